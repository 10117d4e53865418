"""Closing while a job runs and answering Yes to "強制終了しますか？" ends the
program, wherever the job is cut off: the killed threads may have held the
heap or a lock, and the job's codec workers were still running. Cut off at
a different point each time, many times over, the program ends every time
and leaves its partial output under the temporary name."""

import os
import subprocess
import unittest

from app_session import AppTestCase, FORCE_QUIT, IDYES

ATTEMPTS = 15


class ForcedQuit(AppTestCase):

    def partial_outputs(self):
        return [n for n in os.listdir(self.work) if n.startswith("big.ZRK")]

    def partial_size(self):
        names = self.partial_outputs()
        return os.path.getsize(os.path.join(self.work, names[0])) if names else -1

    def test_the_program_ends_every_time(self):
        big = self.make_big_input()
        for attempt in range(ATTEMPTS):
            for name in self.partial_outputs():
                os.remove(os.path.join(self.work, name))
            # One processor: the job lasts long enough to be cut off.
            program, window = self.start(self.win(big), cpus="0")
            written = (attempt % 5) * 700000
            self.assertTrue(self.s.wait_until(lambda: self.partial_size() > written,
                                              timeout=180, interval=0.05), attempt)
            self.s.close_window(window)
            self.expect_message(text=FORCE_QUIT, answer=IDYES)
            try:
                code = program.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.s.screenshot("forced-quit-stuck")
                self.fail("attempt %d: the program did not end after Yes" % attempt)
            self.assertEqual(code, 0, attempt)
            names = self.partial_outputs()
            self.assertEqual(len(names), 1, names)
            self.assertTrue(names[0].endswith(".partial"), names)


if __name__ == "__main__":
    unittest.main()
