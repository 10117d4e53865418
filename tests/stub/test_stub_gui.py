"""The self-extractor as its users meet it: real self-extracting executables
run under Wine on a private Xvfb display, driven through the window harness
(tests/gui/harness.py).

Environment (set by tests/stub/CMakeLists.txt): ZRK_STUB (stub.exe),
ZRK_SFX_MAKER (sfx_maker.exe, writes self-extracting executables from the
embedded stub), and the harness's own variables.
"""

import os
import shutil
import struct
import tempfile
import unittest

from harness import WineSession

STUB_CLASS = "ZRK SelfExtractor"
PICKER_TITLE = "展開先フォルダの選択"
PASSWORD_TITLE = "暗号設定"
IDOK, IDCANCEL, IDNO = 1, 2, 7
KEY_PASSWORD, PASSWORD_EDIT, KEY_NONE, KEY_FILE, KEY_FILE_EDIT = 1045, 1048, 1049, 1046, 1050
KEY_FILE_BROWSE = 1051
README = "read me first\r\n"
TABLE = bytes(range(256)) * 1200


def keep_user_folders_in_prefix(session):
    """Wine links the user's desktop and documents to the Unix home folder.
    The folder picker starts at the desktop until it has selected its
    initial folder, so they become folders of the session's own prefix:
    nothing a test does can land in the home folder."""
    users = os.path.join(session.prefix, "drive_c", "users")
    for user in os.listdir(users):
        for name in os.listdir(os.path.join(users, user)):
            path = os.path.join(users, user, name)
            if os.path.islink(path) and not os.path.realpath(path).startswith(session.prefix):
                os.remove(path)
                os.makedirs(path)


def left_in(folder):
    """What is left below a folder that should be gone (None when it is)."""
    if not os.path.exists(folder):
        return None
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, dirs, files in os.walk(folder) for name in dirs + files)


class StubWindows(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stub = os.environ["ZRK_STUB"]
        cls.maker = os.environ["ZRK_SFX_MAKER"]
        cls.session = WineSession("stub")
        cls.shots = cls.session.output_dir
        keep_user_folders_in_prefix(cls.session)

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

    def run_to_picker(self, path, title=PICKER_TITLE):
        """Runs the executable until its folder picker shows the folder the
        executable is in selected. Wine's picker does not always show the
        folder it was asked to start in (the picker's own test checks the
        start folder), so the harness moves it there."""
        program = self.run_sfx(path)
        picker = self.session.find_window("#32770", title, timeout=60)
        self.session.browse_to(picker, self.win(self.folder))
        return program, picker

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
            for root, dirs, _ in os.walk(os.path.join(self.session.prefix, "drive_c")):
                if "pack" in dirs:
                    print("extracted into", root)
            raise

    # Cases ----------------------------------------------------------------

    def test_without_options_asks_for_a_folder_and_extracts_there(self):
        program, picker = self.run_to_picker(self.make_sfx())
        self.assertTrue(self.stub_window_visible())
        stub = self.session.find_window(STUB_CLASS)
        self.assertEqual(self.session.read_text(stub), "ZRK SelfExtractor")
        self.session.screenshot_window(picker, "stub-picker", margin=4)
        # OK on the executable's own folder.
        self.session.click(picker, IDOK)
        self.expect_exit(program)
        self.expect_extracted(self.folder)

    def test_window_title_and_picker_caption_come_from_the_options(self):
        program, picker = self.run_to_picker(
            self.make_sfx("-f", "1", "Setup of Pack", "-f", "2", "Where to?"), "Where to?")
        stub = self.session.find_window(STUB_CLASS)
        self.assertEqual(self.session.read_text(stub), "Setup of Pack")
        self.session.click(picker, IDCANCEL)
        self.expect_exit(program)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack")))

    def test_hidden_window_shows_only_the_picker(self):
        program, picker = self.run_to_picker(self.make_sfx("-f", "0", ""))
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
        self.assertIsNone(left_in(self.session.unix_path(folder)), folder)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack")))

    def test_declining_the_overwrite_still_runs_the_command(self):
        os.makedirs(os.path.join(self.folder, "pack"))
        with open(os.path.join(self.folder, "pack", "readme.txt"), "w") as f:
            f.write("old")
        after = os.path.join(self.work, "after.txt")
        command = 'cmd.exe /c copy pack\\readme.txt "%s"' % self.win(after)
        program, picker = self.run_to_picker(self.make_sfx("-f", "5", command))
        self.session.click(picker, IDOK)
        self.answer_box("出力先にファイルが、既に存在します。\n上書きしますか？", IDNO)
        self.expect_exit(program)
        with open(after) as f:
            self.assertEqual(f.read(), "old")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack", "data")))

    def test_open_file_runs_the_shells_action_on_an_extracted_file(self):
        opened = os.path.join(self.work, "opened.txt")
        with open(os.path.join(self.source, "hello.bat"), "w", newline="") as f:
            f.write('@echo opened> "%s"\r\n' % self.win(opened))
        program, picker = self.run_to_picker(self.make_sfx("-f", "4", "pack\\hello.bat"))
        self.session.click(picker, IDOK)
        self.expect_exit(program)
        self.expect_extracted(self.folder)
        # The shell starts the file and does not wait for it.
        self.assertTrue(self.session.wait_until(lambda: os.path.exists(opened), timeout=60))
        with open(opened) as f:
            self.assertEqual(f.read().strip(), "opened")

    def open_encrypted(self):
        program, picker = self.run_to_picker(self.make_sfx("-p", "secret"))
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

    def refused_key_file(self, dialog, expected_text):
        """OK refused: the box is the dialog's, and afterwards the key file
        is still the choice, with the keyboard focus in its field."""
        s = self.session
        s.click(dialog, IDOK)
        box, text = s.message_box()
        self.assertEqual(text, expected_text)
        self.assertEqual([owner for h, _, _, owner, _ in s.windows() if h == box], [dialog])
        s.click(box, IDOK)
        s.wait_gone(box)
        self.assertTrue(s.is_checked(dialog, KEY_FILE))
        self.assertFalse(s.is_checked(dialog, KEY_NONE))
        self.assertTrue(s.wait_until(lambda: s.focused_control(dialog) == KEY_FILE_EDIT),
                        s.focused_control(dialog))

    def test_encrypted_right_password_after_a_refused_key_file(self):
        s = self.session
        program, dialog = self.open_encrypted()
        s.click(dialog, KEY_FILE)
        self.assertTrue(s.wait_until(lambda: s.is_enabled(dialog, KEY_FILE_EDIT)))
        self.refused_key_file(dialog, "キーファイルが入力されていません。")
        key = os.path.join(self.work, "nokey.bin")
        s.set_text(dialog, KEY_FILE_EDIT, self.win(key))
        self.refused_key_file(dialog, "指定されたキーファイルは(" + self.win(key) + ")は存在しません。")
        # Once the file is there, OK tries exactly that key (a wrong one),
        # not the archive without a key.
        with open(key, "wb") as f:
            f.write(b"not the key")
        s.click(dialog, IDOK)
        self.answer_box("暗号が違うか、暗号解除に失敗しました")
        dialog = s.find_window("#32770", PASSWORD_TITLE)
        self.assertTrue(s.is_checked(dialog, KEY_FILE))
        s.click(dialog, KEY_PASSWORD)
        self.assertTrue(s.wait_until(lambda: s.is_enabled(dialog, PASSWORD_EDIT)))
        s.set_text(dialog, PASSWORD_EDIT, "secret")
        s.click(dialog, IDOK)
        self.expect_exit(program)
        self.expect_extracted(self.folder)

    def test_a_long_key_file_path_shows_its_end(self):
        keys = os.path.join(self.work, "keys", "a folder with a rather long name", "and one level more")
        os.makedirs(keys)
        key = os.path.join(keys, "the-key-file-of-this-archive.bin")
        with open(key, "wb") as f:
            f.write(b"not the key")
        program, dialog = self.open_encrypted()
        self.session.click(dialog, KEY_FILE)
        self.assertTrue(self.session.wait_until(lambda: self.session.is_enabled(dialog, KEY_FILE_BROWSE)))
        # The field takes the dialog's width beside its browse button.
        left, _, right, _ = self.session.rect(dialog, KEY_FILE_EDIT)
        dialog_left, _, dialog_right, _ = self.session.rect(dialog)
        self.assertGreater(right - left, (dialog_right - dialog_left) * 2 // 3)
        self.session.click(dialog, KEY_FILE_BROWSE)
        self.assertTrue(self.session.wait_until(
            lambda: any(w[0] not in (dialog,) and w[1] == "#32770" and self.file_name_field(w[0])
                        for w in self.session.windows())))
        picker = [w[0] for w in self.session.windows()
                  if w[0] != dialog and w[1] == "#32770" and self.file_name_field(w[0])][0]
        field = self.file_name_field(picker)
        self.session.set_text(picker, field, self.win(key))
        self.assertTrue(self.session.wait_until(
            lambda: self.session.read_text(picker, field) == self.win(key)))
        self.session.click(picker, IDOK)
        self.session.wait_gone(picker)
        # The dialog shows the chosen file once the picker's call has
        # returned, a moment after the picker is gone.
        self.assertTrue(self.session.wait_until(
            lambda: self.session.read_text(dialog, KEY_FILE_EDIT) == self.win(key)),
            self.session.read_text(dialog, KEY_FILE_EDIT))
        first, last_in_view, length = self.session.edit_view(dialog, KEY_FILE_EDIT)
        self.assertEqual(length, len(self.win(key)))
        self.assertGreater(first, 0)  # the start is scrolled away...
        self.assertTrue(last_in_view)  # ...and the file's name shows
        self.session.screenshot_window(dialog, "stub-password-key-file", margin=4)
        self.session.click(dialog, IDCANCEL)
        self.expect_exit(program)

    def file_name_field(self, window):
        for field in (0x480, 0x47C):  # classic and Explorer-style open dialogs
            if self.session.has_control(window, field):
                return field
        return None

    def test_a_damaged_archive_names_itself_in_boxes_of_the_stub(self):
        path = self.make_sfx()
        with open(path, "rb") as f:
            data = bytearray(f.read())
        start = os.path.getsize(self.stub) + 16  # behind the marker block without entries
        self.assertEqual(bytes(data[start:start + 4]), b"ZRKX")
        for i in range(start, start + 24):
            data[i] ^= 0x5A
        with open(path, "wb") as f:
            f.write(data)
        program, picker = self.run_to_picker(path)
        self.session.click(picker, IDOK)
        stub = self.session.find_window(STUB_CLASS)
        box, text = self.session.message_box()
        self.assertEqual(text, "ファイルのオープンに失敗しました。\n" + self.win(path))
        self.assertEqual([owner for h, _, _, owner, _ in self.session.windows() if h == box], [stub])
        self.assertEqual(self.session.message_icon(box), "information")
        self.assertTrue(self.session.wait_until(lambda: self.session.foreground() == box))
        self.session.click(box, IDOK)
        self.session.wait_gone(box)
        self.answer_box("展開処理に失敗しました。")
        self.expect_exit(program)

    def test_the_stub_alone_ends_at_once(self):
        alone = os.path.join(self.folder, "stub.exe")
        shutil.copy(self.stub, alone)
        program = self.run_sfx(alone)
        self.expect_exit(program, timeout=60)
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
        self.expect_exit(program, timeout=60)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "pack")))


SETTINGS_KEY = r"HKCU\Software\Quorim\Zirkonpack\CurrentSettings"


@unittest.skipUnless(os.environ.get("ZRK_ZIRKONPACK"), "the build has no Zirkonpack.exe")
class ArchiverToStub(unittest.TestCase):
    """The options the user stores in the archiver's settings reach the
    self-extracting executable it writes, and that executable acts on them."""

    def setUp(self):
        self.session = WineSession("stub-" + self._testMethodName)
        self.addCleanup(self.session.close)
        keep_user_folders_in_prefix(self.session)
        drive_c = os.path.join(self.session.prefix, "drive_c")
        self.work = os.path.join(drive_c, "e2e")
        os.makedirs(os.path.join(self.work, "src", "docs"))
        with open(os.path.join(self.work, "src", "docs", "readme.txt"), "w", newline="") as f:
            f.write(README)

    def close_when_idle(self, program, window):
        """Closes the archiver once its job has wound up."""
        self.assertEqual(self.session.close_when_idle(program, window, "強制終了しますか？"), 0)

    def test_stored_options_become_the_executables_actions(self):
        s = self.session
        record = "C:\\e2e\\cwd.txt"
        copied = "C:\\e2e\\copied.txt"
        settings = {"SetupArc": 0, "EndArcMB": 1, "AutoClose": 0, "TaskTray": 0, "Minimize": 0,
                    "SelfExtractFlag": 1, "SelfExtractOption": 1,
                    "SelfExtractOptionFlag5": 1, "SelfExtractOptionFlag6": 1,
                    # Stored, but switched off: no entry.
                    "SelfExtractOptionFlag3": 0, "SelfExtractOptionData3": "not used",
                    "SelfExtractOptionData5":
                        'cmd.exe /c cd > "%s" & copy docs\\readme.txt "%s"' % (record, copied)}
        for name, value in settings.items():
            s.reg_add(SETTINGS_KEY, name, "REG_SZ" if isinstance(value, str) else "REG_DWORD", value)
        archiver = s.start(os.environ["ZRK_ZIRKONPACK"], ["C:\\e2e\\src\\docs"], name="archiver")
        window = s.find_window(cls="Zirkonpack", timeout=60)
        box, text = s.message_box(timeout=120)
        self.assertTrue(text.startswith("圧縮処理が終了しました。"), text)
        s.click(box, IDOK)
        s.wait_gone(box)
        self.close_when_idle(archiver, window)

        sfx = os.path.join(self.work, "src", "docs.exe")
        with open(sfx, "rb") as f:
            image = f.read()
        with open(os.environ["ZRK_STUB"], "rb") as f:
            stub = f.read()
        self.assertTrue(image.startswith(stub), "the executable starts with the stub")
        # The marker block: the run command and the temporary extraction,
        # nothing for the option that is off.
        tag, length, count = struct.unpack_from("<4sII", image, len(stub))
        self.assertEqual((tag, count), (b"ZRKS", 2))
        command = settings["SelfExtractOptionData5"].encode("cp932")
        self.assertEqual(image[len(stub) + 12:len(stub) + length - 4],
                         struct.pack("<HH", 0x0031, len(command)) + command + struct.pack("<HH", 0x0041, 0))
        program = s.start("C:\\e2e\\src\\docs.exe", [], name="docs")
        self.assertEqual(program.wait(90), 0)
        with open(os.path.join(self.work, "cwd.txt"), encoding="cp932") as f:
            folder = f.read().strip()
        with open(os.path.join(self.work, "copied.txt"), newline="") as f:
            self.assertEqual(f.read(), README)
        self.assertIsNone(left_in(s.unix_path(folder)), folder)


if __name__ == "__main__":
    unittest.main()
