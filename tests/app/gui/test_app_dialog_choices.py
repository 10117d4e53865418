"""The options dialogs of a job refuse a key file or an output folder that
is not there and keep the user's choice: the job that runs afterwards is
the one the user chose, or none. Their messages belong to the dialog, so the
main window stays disabled beneath it."""

import os
import subprocess
import unittest

from app_session import AppTestCase, COMPRESS_DONE, EXTRACT_DONE, IDCANCEL, IDOK, QUIET, tree

CRYPTO_NONE, CRYPTO_KEY_FILE, KEY_FILE = 1049, 1046, 1050
OUT_SOURCE, OUT_CHOSEN, OUT_PATH = 1023, 1024, 1025


class DialogChoices(AppTestCase):

    settings = dict(QUIET, SetupArc=1, SetupExt=1)

    def zrk(self, *args):
        """Runs the native zrk (or zrk.exe under Wine); its exit code."""
        native = os.environ.get("ZRK_NATIVE_ZRK")
        if native:
            return subprocess.run([native] + list(args), capture_output=True, timeout=300).returncode
        windows_args = [self.win(a) if os.path.isabs(a) else a for a in args]
        return self.s.start(os.environ["ZRK_WIN_ZRK"], windows_args).wait(timeout=300)

    def main_window_enabled(self, window):
        return [enabled for h, _, _, _, enabled in self.s.windows() if h == window][0]

    def refuse(self, window, dialog, message, choice, field):
        """OK with a field that names nothing: the notice belongs to the
        dialog; after it the main window is still disabled and the dialog
        still shows the user's choice, the focus in the field."""
        self.assertFalse(self.main_window_enabled(window))
        # A dialog of the request thread comes to the front with an active caption.
        self.assertTrue(self.s.wait_until(lambda: self.s.foreground() == dialog))
        self.s.click(dialog, IDOK)
        box, shown = self.s.message_box()
        self.assertEqual(shown, message)
        self.assertEqual([owner for h, _, _, owner, _ in self.s.windows() if h == box], [dialog])
        self.s.click(box, IDOK)
        self.s.wait_gone(box)
        self.assertFalse(self.main_window_enabled(window), "the main window came alive under its dialog")
        self.assertTrue(self.s.is_checked(dialog, choice))
        self.assertTrue(self.s.wait_until(lambda: self.s.focused_control(dialog) == field))

    def test_missing_key_file_then_made(self):
        key = os.path.join(self.work, "nokey.bin")
        program, window = self.start(self.win(self.src, "docs"))
        dialog = self.dialog("压缩设定")
        self.s.click(dialog, CRYPTO_KEY_FILE)
        self.assertTrue(self.s.wait_until(lambda: self.s.is_enabled(dialog, KEY_FILE)))
        self.s.set_text(dialog, KEY_FILE, self.win(key))
        self.refuse(window, dialog, "指定されたキーファイルは(%s)は存在しません。" % self.win(key),
                    CRYPTO_KEY_FILE, KEY_FILE)
        with open(key, "wb") as f:
            f.write(b"the key of this archive")
        self.press(dialog, IDOK)
        self.expect_message(COMPRESS_DONE)
        self.close_program(program, window)
        # The archive needs exactly that key.
        archive = os.path.join(self.src, "docs.ZRK")
        self.assertNotEqual(self.zrk("t", archive), 0)
        out = os.path.join(self.work, "check")
        self.assertEqual(self.zrk("x", "-y", "-k", key, "-o", out, archive), 0)
        self.assertSameTree(os.path.join(out, "docs"), os.path.join(self.src, "docs"))

    def test_missing_key_file_then_cancel_makes_no_archive(self):
        program, window = self.start(self.win(self.src, "docs"))
        dialog = self.dialog("压缩设定")
        self.s.click(dialog, CRYPTO_KEY_FILE)
        self.assertTrue(self.s.wait_until(lambda: self.s.is_enabled(dialog, KEY_FILE)))
        self.refuse(window, dialog, "キーファイルが入力されていません。", CRYPTO_KEY_FILE, KEY_FILE)
        self.press(dialog, IDCANCEL)
        self.close_program(program, window)
        self.assertFalse(os.path.exists(os.path.join(self.src, "docs.ZRK")))

    def test_missing_output_folder_then_made(self):
        self.write_settings({"SetupArc": 0})
        program, window = self.start(self.win(self.src, "docs"))
        self.expect_message(COMPRESS_DONE)
        original = tree(os.path.join(self.src, "docs"))
        # The originals changed since: extracting beside them would ask to
        # overwrite them.
        with open(os.path.join(self.src, "docs", "readme.txt"), "wb") as f:
            f.write(b"newer than the archive")
        changed = tree(os.path.join(self.src, "docs"))
        out = os.path.join(self.work, "out4")
        self.s.start(self.exe, [self.win(self.src, "docs.ZRK")])
        dialog = self.dialog("解压设定")
        self.s.click(dialog, OUT_CHOSEN)
        self.assertTrue(self.s.wait_until(lambda: self.s.is_enabled(dialog, OUT_PATH)))
        self.s.set_text(dialog, OUT_PATH, self.win(out))
        self.refuse(window, dialog, "指定された出力先(%s)は存在しません。" % self.win(out),
                    OUT_CHOSEN, OUT_PATH)
        self.assertFalse(self.s.is_checked(dialog, OUT_SOURCE))
        os.makedirs(out)
        self.press(dialog, IDOK)
        self.expect_message(EXTRACT_DONE)
        self.close_program(program, window)
        self.assertEqual(tree(os.path.join(out, "docs")), original)
        self.assertEqual(tree(os.path.join(self.src, "docs")), changed)

    def test_defaults_dialog_message_keeps_the_main_window_disabled(self):
        program, window = self.start()
        self.s.menu(window, 40011)
        dialog = self.dialog("基本解压设定")
        self.s.click(dialog, OUT_CHOSEN)
        self.assertTrue(self.s.wait_until(lambda: self.s.is_enabled(dialog, OUT_PATH)))
        self.refuse(window, dialog, "出力先が入力されていません。", OUT_CHOSEN, OUT_PATH)
        self.press(dialog, IDCANCEL)
        self.assertTrue(self.s.wait_until(lambda: self.main_window_enabled(window)))
        self.close_program(program, window)


if __name__ == "__main__":
    unittest.main()
