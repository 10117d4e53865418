"""Closing while a job runs and answering Yes to "強制終了しますか？" ends the
program, wherever the job is cut off: the killed threads may have held the
heap or a lock, and the job's codec workers were still running. Cut off at
a different point each time, many times over, the program ends every time
and leaves its partial output under the temporary name."""

import os
import subprocess
import sys
import time
import unittest

import harness
from app_session import AppTestCase, FORCE_QUIT, IDYES

ATTEMPTS = 15


class ForcedQuit(AppTestCase):

    def partial_outputs(self):
        # The archive's lock file (big.ZRK.lock) stays too: the next run
        # that writes the archive takes it over.
        return [n for n in os.listdir(self.work) if n.startswith("big.ZRK") and n.endswith(".partial")]

    def partial_size(self):
        names = self.partial_outputs()
        return os.path.getsize(os.path.join(self.work, names[0])) if names else -1

    def seen(self, attempt, what):
        """What the attempt saw so far, for the failure message and the log."""
        return "attempt %d: %s; outputs %r; windows %r" % (
            attempt, what, self.partial_outputs(), self.s.windows())

    def test_the_program_ends_every_time(self):
        big = self.make_big_input()
        for attempt in range(ATTEMPTS):
            for name in os.listdir(self.work):
                if name.startswith("big.ZRK"):
                    os.remove(os.path.join(self.work, name))
            began = time.time()
            # One processor: the job lasts long enough to be cut off.
            program, window = self.start(self.win(big), cpus="0")
            written = (attempt % 5) * 700000
            self.assertTrue(self.s.wait_until(lambda: self.partial_size() > written,
                                              timeout=180, interval=0.05),
                            self.seen(attempt, "no output past %d bytes" % written))
            cut = time.time()
            self.s.close_window(window)
            try:
                self.expect_message(text=FORCE_QUIT, answer=IDYES)
            except harness.HarnessError as error:
                self.s.screenshot("forced-quit-no-question")
                self.fail(self.seen(attempt, "closing asked nothing (%s)" % error))
            answered = time.time()
            try:
                code = program.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.s.screenshot("forced-quit-stuck")
                self.fail(self.seen(attempt, "the program did not end after Yes"))
            print("attempt %d: output past %d bytes after %.1f s, asked and answered in "
                  "%.1f s, ended %.1f s later" % (attempt, written, cut - began,
                                                  answered - cut, time.time() - answered),
                  file=sys.stderr, flush=True)
            self.assertEqual(code, 0, self.seen(attempt, "exit code %d" % code))
            # Ended this way, the program leaves its window and its instance
            # mutex to Wine's server, which drops them once it has noticed
            # that the process is gone; that may come a moment after the exit
            # is seen here. Until then the next start could find this window
            # instead of its own, or take itself for a second instance.
            self.s.wait_gone(window)
            names = self.partial_outputs()
            self.assertEqual(len(names), 1, self.seen(attempt, "after the end"))
            self.assertTrue(names[0].endswith(".partial"), names)


if __name__ == "__main__":
    unittest.main()
