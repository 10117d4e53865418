"""Zirkonpack.exe started with paths, as the open verb and SendTo start it,
and second instances handing their command lines over."""

import os
import unittest

from app_session import (AppTestCase, COMPRESS_DONE, EXTRACT_DONE, IDOK, QUIET)


class CommandLineJobs(AppTestCase):

    def test_compress_file_without_dialog(self):
        program, window = self.start(self.win(self.src, "single.txt"))
        self.expect_message(COMPRESS_DONE)
        archive = os.path.join(self.src, "single.ZRK")
        self.assertTrue(os.path.exists(archive))
        out = os.path.join(self.work, "check")
        self.unpack(archive, out)
        with open(os.path.join(out, "single.txt"), "rb") as f, \
                open(os.path.join(self.src, "single.txt"), "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.close_program(program, window)

    def test_compress_folder_with_dialog(self):
        self.write_settings({"SetupArc": 1})
        program, window = self.start(self.win(self.src, "docs"))
        dialog = self.dialog("压缩设定")
        self.s.screenshot("compress-dialog")
        self.press(dialog, IDOK)
        self.expect_message(COMPRESS_DONE)
        out = os.path.join(self.work, "check")
        self.unpack(os.path.join(self.src, "docs.ZRK"), out)
        self.assertSameTree(os.path.join(out, "docs"), os.path.join(self.src, "docs"))
        self.close_program(program, window)

    def test_extract_archive_from_command_line(self):
        program, window = self.start(self.win(self.src, "docs"))
        self.expect_message(COMPRESS_DONE)
        archive = os.path.join(self.src, "docs.ZRK")
        moved = os.path.join(self.work, "pack.zrk")
        os.rename(archive, moved)
        self.close_program(program, window)

        program, window = self.start(self.win(moved))
        self.expect_message(EXTRACT_DONE)
        self.assertSameTree(os.path.join(self.work, "docs"), os.path.join(self.src, "docs"))
        self.close_program(program, window)

    def test_second_instance_hands_over_its_paths(self):
        program, window = self.start()
        second = self.s.start(self.exe, [self.win(self.src, "single.txt")])
        self.assertEqual(second.wait(timeout=60), 0)
        self.expect_message(COMPRESS_DONE)
        self.assertTrue(os.path.exists(os.path.join(self.src, "single.ZRK")))
        # Without paths nothing is queued: the hand-over is sent before the
        # third instance ends, and a job made of it would show a message,
        # which fails the close.
        third = self.s.start(self.exe, [])
        self.assertEqual(third.wait(timeout=60), 0)
        self.close_program(program, window)

    def test_auto_close_after_command_line_job(self):
        self.write_settings({"AutoClose": 1})
        program = self.s.start(self.exe, [self.win(self.src, "single.txt")])
        self.expect_message(COMPRESS_DONE)
        self.assertEqual(program.wait(timeout=60), 0)
        self.assertTrue(os.path.exists(os.path.join(self.src, "single.ZRK")))


if __name__ == "__main__":
    unittest.main()
