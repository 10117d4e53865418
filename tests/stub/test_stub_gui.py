"""The self-extractor as its users meet it: real self-extracting executables
run under Wine on a private Xvfb display, driven through the window harness
(tests/gui/harness.py).

Environment (set by tests/stub/CMakeLists.txt): ZRK_STUB (stub.exe),
ZRK_SFX_MAKER (sfx_maker.exe, writes self-extracting executables from the
embedded stub), and the harness's own variables.
"""

import os
import shutil
import tempfile
import time
import unittest

from harness import HarnessError, WineSession

STUB_CLASS = "ZRK SelfExtractor"
PICKER_TITLE = "展開先フォルダの選択"
PASSWORD_TITLE = "暗号設定"
IDOK, IDCANCEL, IDNO = 1, 2, 7
KEY_PASSWORD, PASSWORD_EDIT, KEY_NONE, KEY_FILE, KEY_FILE_EDIT = 1045, 1048, 1049, 1046, 1050
README = "read me first\r\n"
TABLE = bytes(range(256)) * 1200


class StubWindows(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stub = os.environ["ZRK_STUB"]
        cls.maker = os.environ["ZRK_SFX_MAKER"]
        cls.session = WineSession("stub")
        cls.shots = cls.session.output_dir

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        # On drive C: of the prefix, a few folders deep: the folder picker
        # opens at the executable's folder quickly.
        drive_c = os.path.join(self.session.prefix, "drive_c")
        self.work = tempfile.mkdtemp(prefix="stub-", dir=drive_c)
        self.programs = []
        self.source = os.path.join(self.work, "src", "pack")
        os.makedirs(os.path.join(self.source, "data"))
        with open(os.path.join(self.source, "readme.txt"), "w", newline="") as f:
            f.write(README)
        with open(os.path.join(self.source, "data", "table.bin"), "wb") as f:
            f.write(TABLE)
        self.folder = os.path.join(self.work, "dist")  # where the .exe sits
        os.makedirs(self.folder)

    def tearDown(self):
        for program in self.programs:
            program.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    # Helpers --------------------------------------------------------------

    def win(self, path):
        """The Windows path of a file of the test (on drive C:)."""
        drive_c = os.path.join(self.session.prefix, "drive_c")
        return "C:\\" + os.path.relpath(path, drive_c).replace("/", "\\")

    def make_sfx(self, *options):
        """dist/setup.exe from src/pack; options as sfx_maker takes them."""
        path = os.path.join(self.folder, "setup.exe")
        maker = self.session.start(self.maker, [self.win(path), self.win(self.source)] + list(options))
        self.assertEqual(maker.wait(60), 0, maker.output())
        return path

    def run_sfx(self, path):
        name = "%s-%d" % (self._testMethodName, len(self.programs))
        program = self.session.start(self.win(path), [], name=name)
        self.programs.append(program)
        return program

    def open_picker(self, title=PICKER_TITLE):
        picker = self.session.find_window("#32770", title, timeout=30)
        # The picker selects its initial folder once it has shown itself.
        self.session.settle(picker)
        time.sleep(1)
        return picker

    def stub_window_visible(self):
        return any(cls == STUB_CLASS for _, cls, _, _, _ in self.session.windows())

    def answer_box(self, expected_text, button=IDOK):
        box, text = self.session.message_box()
        self.assertEqual(text, expected_text)
        self.session.click(box, button)
        self.session.wait_gone(box)

    def expect_extracted(self, folder):
        with open(os.path.join(folder, "pack", "readme.txt"), newline="") as f:
            self.assertEqual(f.read(), README)
        with open(os.path.join(folder, "pack", "data", "table.bin"), "rb") as f:
            self.assertEqual(f.read(), TABLE)

    def expect_exit(self, program, timeout=60):
        try:
            self.assertEqual(program.wait(timeout), 0)
        except Exception:
            self.session.screenshot(self._testMethodName + "-stuck")
            raise

    # Cases ----------------------------------------------------------------

    def test_without_options_asks_for_a_folder_starting_beside_itself(self):
        program = self.run_sfx(self.make_sfx())
        picker = self.open_picker()
        self.assertTrue(self.stub_window_visible())
        stub = self.session.find_window(STUB_CLASS)
        self.assertEqual(self.session.read_text(stub), "ZRK SelfExtractor")
        self.session.screenshot_window(picker, "stub-picker", margin=4)
        # OK without moving: the picker starts in the executable's folder.
        self.session.click(picker, IDOK)
        self.expect_exit(program)
        self.expect_extracted(self.folder)

    def test_window_title_and_picker_caption_come_from_the_options(self):
        program = self.run_sfx(self.make_sfx("-f", "1", "Setup of Pack", "-f", "2", "Where to?"))
        picker = self.open_picker("Where to?")
        stub = self.session.find_window(STUB_CLASS)
        self.assertEqual(self.session.read_text(stub), "Setup of Pack")
        self.session.click(picker, IDCANCEL)
        self.expect_exit(program)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack")))

    def test_hidden_window_shows_only_the_picker(self):
        program = self.run_sfx(self.make_sfx("-f", "0", ""))
        picker = self.open_picker()
        self.assertFalse(self.stub_window_visible())
        self.session.click(picker, IDCANCEL)
        self.expect_exit(program)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack")))

    def test_temporary_extraction_runs_the_command_there_then_removes_it(self):
        record = os.path.join(self.work, "cwd.txt")
        copied = os.path.join(self.work, "copied.txt")
        command = 'cmd.exe /c cd > "%s" & copy pack\\readme.txt "%s"' % (self.win(record), self.win(copied))
        program = self.run_sfx(self.make_sfx("-f", "5", command, "-f", "6", ""))
        self.expect_exit(program)
        with open(record, encoding="cp932") as f:
            folder = f.read().strip()
        self.assertIn("ZRK", os.path.basename(folder.upper()))
        with open(copied, newline="") as f:
            self.assertEqual(f.read(), README)
        self.assertFalse(os.path.exists(self.session.unix_path(folder)), folder)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack")))

    def test_declining_the_overwrite_still_runs_the_command(self):
        os.makedirs(os.path.join(self.folder, "pack"))
        with open(os.path.join(self.folder, "pack", "readme.txt"), "w") as f:
            f.write("old")
        after = os.path.join(self.work, "after.txt")
        command = 'cmd.exe /c copy pack\\readme.txt "%s"' % self.win(after)
        program = self.run_sfx(self.make_sfx("-f", "5", command))
        picker = self.open_picker()
        self.session.click(picker, IDOK)
        self.answer_box("出力先にファイルが、既に存在します。\n上書きしますか？", IDNO)
        self.expect_exit(program)
        with open(after) as f:
            self.assertEqual(f.read(), "old")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack", "data")))

    def open_encrypted(self):
        program = self.run_sfx(self.make_sfx("-p", "secret"))
        picker = self.open_picker()
        self.session.click(picker, IDOK)
        self.answer_box("このアーカイブは暗号化されています")
        return program, self.session.find_window("#32770", PASSWORD_TITLE)

    def test_encrypted_wrong_password_asks_again_and_cancel_ends_quietly(self):
        program, dialog = self.open_encrypted()
        self.session.screenshot_window(dialog, "stub-password", margin=4)
        self.assertTrue(self.session.is_checked(dialog, KEY_NONE))
        self.assertFalse(self.session.is_enabled(dialog, PASSWORD_EDIT))
        self.session.click(dialog, KEY_PASSWORD)
        self.assertTrue(self.session.wait_until(lambda: self.session.is_enabled(dialog, PASSWORD_EDIT)))
        self.session.set_text(dialog, PASSWORD_EDIT, "wrong")
        self.session.click(dialog, IDOK)
        self.answer_box("暗号が違うか、暗号解除に失敗しました")
        dialog = self.session.find_window("#32770", PASSWORD_TITLE)
        self.session.click(dialog, IDCANCEL)
        # A failure message would keep the program waiting for its OK.
        self.expect_exit(program)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack")))

    def test_encrypted_right_password_after_a_refused_key_file(self):
        program, dialog = self.open_encrypted()
        self.session.click(dialog, KEY_FILE)
        self.assertTrue(self.session.wait_until(lambda: self.session.is_enabled(dialog, KEY_FILE_EDIT)))
        self.session.click(dialog, IDOK)
        self.answer_box("キーファイルが入力されていません。")
        missing = self.win(os.path.join(self.work, "nokey.bin"))
        self.assertTrue(self.session.is_checked(dialog, KEY_NONE))
        self.session.click(dialog, KEY_FILE)
        self.session.set_text(dialog, KEY_FILE_EDIT, missing)
        self.session.click(dialog, IDOK)
        self.answer_box("指定されたキーファイルは(" + missing + ")は存在しません。")
        self.session.click(dialog, KEY_PASSWORD)
        self.session.set_text(dialog, PASSWORD_EDIT, "secret")
        self.session.click(dialog, IDOK)
        self.expect_exit(program)
        self.expect_extracted(self.folder)

    def test_the_stub_alone_ends_at_once(self):
        alone = os.path.join(self.folder, "stub.exe")
        shutil.copy(self.stub, alone)
        program = self.run_sfx(alone)
        self.expect_exit(program, timeout=30)
        self.assertFalse(self.stub_window_visible())

    def test_a_damaged_marker_block_is_not_found(self):
        path = self.make_sfx("-f", "1", "Title")
        with open(path, "rb") as f:
            data = bytearray(f.read())
        marker = data.rfind(b"ZRKS", 0, os.path.getsize(self.stub) + 64)
        self.assertEqual(marker, os.path.getsize(self.stub))
        data[marker + 18] ^= 0x01  # one byte of the title entry
        with open(path, "wb") as f:
            f.write(data)
        program = self.run_sfx(path)
        self.expect_exit(program, timeout=30)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack")))


if __name__ == "__main__":
    unittest.main()
