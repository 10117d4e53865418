"""The compression options dialog (templates 117 and 120) and its detail
dialog, driven through dialog_host.exe under Wine."""

import os
import unittest

from dialog_testing import (COMPRESS, DEFAULT_COMPRESS, IDCANCEL, IDOK, SELF_EXTRACT_DETAILS,
                            SETTINGS_KEY, TITLES, DialogTestCase)

LEVELS = (1028, 1029, 1030)
FORMAT_ARCHIVE, FORMAT_EXE = 1031, 1032
CRYPTO_NONE, CRYPTO_PASSWORD, CRYPTO_KEY_FILE = 1049, 1045, 1046
PASSWORD, KEY_FILE, KEY_BROWSE = 1048, 1050, 1051
OUT_SOURCE, OUT_CHOSEN, OUT_PATH, OUT_BROWSE = 1023, 1024, 1025, 1026
NAME, KEEP_EXT, SLIDER, DETAILS, DETAILS_ON = 1012, 1070, 1069, 1054, 1053

JOB = dict(sourceName="report.txt", level=1, priority=0, outputName="old")


class CompressDialogTest(DialogTestCase):

    def test_initial_state_follows_the_record(self):
        s = self.session
        program, h = self.open_dialog(COMPRESS, sourceName="report.txt", level=2, selfExtract=1,
                                      selfExtractOptionsOn=1, cryptoType=2, keyFilePath="Z:\\k.bin",
                                      outputPathFlag=1, outputPath="Z:\\out", priority=2)
        s.screenshot_window(h, "dialog-117-record")
        self.assertEqual(s.read_text(h), "压缩设定")
        self.assertEqual([s.is_checked(h, i) for i in LEVELS], [False, False, True])
        self.assertTrue(s.is_checked(h, 1033) and s.is_checked(h, 1052))
        self.assertFalse(s.is_checked(h, 1034))
        self.assertFalse(s.is_enabled(h, 1033))
        self.assertTrue(s.is_checked(h, FORMAT_EXE))
        self.assertTrue(s.is_checked(h, DETAILS_ON))
        self.assertTrue(s.is_checked(h, CRYPTO_KEY_FILE))
        self.assertEqual(s.read_text(h, KEY_FILE), "Z:\\k.bin")
        self.assertFalse(s.is_enabled(h, PASSWORD))
        self.assertTrue(s.is_enabled(h, KEY_FILE) and s.is_enabled(h, KEY_BROWSE))
        self.assertTrue(s.is_checked(h, OUT_CHOSEN))
        self.assertEqual(s.read_text(h, OUT_PATH), "Z:\\out")
        self.assertTrue(s.is_enabled(h, OUT_PATH) and s.is_enabled(h, OUT_BROWSE))
        self.assertEqual(s.read_text(h, NAME), "report.exe")
        self.assertEqual(s.slider_position(h, SLIDER), 2)
        record = self.finish(program, h, IDCANCEL)
        self.assertEqual(record["action"], "0")
        self.assertEqual(record["level"], "2")
        self.assertEqual(record["outputName"], "")

    def test_default_state_screenshot(self):
        s = self.session
        program, h = self.open_dialog(COMPRESS, **JOB)
        s.screenshot_window(h, "dialog-117")
        self.assertTrue(s.is_checked(h, LEVELS[1]))
        self.assertTrue(s.is_checked(h, CRYPTO_NONE))
        self.assertFalse(s.is_enabled(h, PASSWORD))
        self.assertFalse(s.is_enabled(h, KEY_FILE))
        self.assertTrue(s.is_checked(h, OUT_SOURCE))
        self.assertFalse(s.is_enabled(h, OUT_PATH))
        self.assertFalse(s.is_enabled(h, OUT_BROWSE))
        self.finish(program, h, IDCANCEL)

    def test_name_field_follows_extension_and_format(self):
        s = self.session
        program, h = self.open_dialog(COMPRESS, **JOB)
        self.assertEqual(s.read_text(h, NAME), "report.ZRK")
        s.click(h, KEEP_EXT)
        self.wait_text(h, NAME, "report.txt.ZRK")
        s.click(h, FORMAT_EXE)
        self.wait_text(h, NAME, "report.txt.exe")
        # Typed edits are replaced by the source name when 1070 is clicked.
        s.set_text(h, NAME, "typed.exe")
        s.click(h, KEEP_EXT)
        self.wait_text(h, NAME, "report.exe")
        s.click(h, FORMAT_ARCHIVE)
        self.wait_text(h, NAME, "report.ZRK")
        self.finish(program, h, IDCANCEL)

    def test_ok_stores_every_choice(self):
        s = self.session
        folder = s.windows_path(self.make_folder("out folder"))
        program, h = self.open_dialog(COMPRESS, **JOB)
        s.click(h, LEVELS[2])
        s.click(h, FORMAT_EXE)
        s.click(h, DETAILS_ON)
        s.click(h, CRYPTO_PASSWORD)
        self.wait_enabled(h, PASSWORD)
        s.set_text(h, PASSWORD, "pass word")
        s.click(h, OUT_CHOSEN)
        self.wait_enabled(h, OUT_PATH)
        s.set_text(h, OUT_PATH, folder)
        self.wait_checked(h, FORMAT_EXE)
        s.set_text(h, NAME, "C:\\x\\y.z.ZRK")
        s.set_slider_position(h, SLIDER, 1)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["action"], "1")
        self.assertEqual(record["level"], "2")
        self.assertEqual(record["selfExtract"], "1")
        self.assertEqual(record["selfExtractOptionsOn"], "1")
        self.assertEqual(record["cryptoType"], "1")
        self.assertEqual(record["password"], "pass word")
        self.assertEqual(record["outputPathFlag"], "1")
        self.assertEqual(record["outputPath"], folder)
        self.assertEqual(record["outputName"], "y.z")
        self.assertEqual(record["priority"], "1")

    def test_cancel_changes_nothing(self):
        s = self.session
        program, h = self.open_dialog(COMPRESS, password="keep", cryptoType=1, **JOB)
        s.click(h, LEVELS[0])
        s.click(h, CRYPTO_NONE)
        s.set_text(h, NAME, "other.ZRK")
        s.set_slider_position(h, SLIDER, 2)
        self.wait_checked(h, CRYPTO_NONE)
        record = self.finish(program, h, IDCANCEL)
        self.assertEqual(record["action"], "0")
        self.assertEqual(record["level"], "1")
        self.assertEqual(record["cryptoType"], "1")
        self.assertEqual(record["password"], "keep")
        self.assertEqual(record["outputName"], "old")
        self.assertEqual(record["priority"], "0")

    def test_password_is_kept_when_no_protection_is_chosen(self):
        s = self.session
        program, h = self.open_dialog(COMPRESS, password="stored", cryptoType=1, **JOB)
        s.click(h, CRYPTO_NONE)
        self.wait_enabled(h, PASSWORD, False)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["cryptoType"], "0")
        self.assertEqual(record["password"], "stored")

    def test_output_folder_checks(self):
        s = self.session
        a_file = s.windows_path(self.make_file("not a folder.txt"))
        missing = s.windows_path(s.scratch) + "\\missing"
        program, h = self.open_dialog(COMPRESS, **JOB)
        s.click(h, OUT_CHOSEN)
        self.wait_enabled(h, OUT_PATH)
        cases = [("", "出力先が入力されていません。"),
                 (missing, "指定された出力先(" + missing + ")は存在しません。"),
                 (a_file, "指定された出力先(" + a_file + ")は存在しません。")]
        for text, message in cases:
            with self.subTest(text=text):
                s.set_text(h, OUT_PATH, text)
                # The dialog stays on the user's choice, never on the
                # source folder, which would put the archive elsewhere.
                self.expect_refused(h, message, OUT_CHOSEN, OUT_PATH)
                self.assertFalse(s.is_checked(h, OUT_SOURCE))
        # The folder made meanwhile: OK takes exactly that choice.
        os.makedirs(s.unix_path(missing))
        s.set_text(h, OUT_PATH, missing)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["action"], "1")
        self.assertEqual(record["outputPathFlag"], "1")
        self.assertEqual(record["outputPath"], missing)

    def test_key_file_checks(self):
        s = self.session
        folder = s.windows_path(self.make_folder("a folder"))
        missing = s.windows_path(s.scratch) + "\\no.key"
        program, h = self.open_dialog(COMPRESS, **JOB)
        s.click(h, CRYPTO_KEY_FILE)
        self.wait_enabled(h, KEY_FILE)
        cases = [("", "キーファイルが入力されていません。"),
                 (missing, "指定されたキーファイルは(" + missing + ")は存在しません。"),
                 (folder, "指定されたキーファイルは(" + folder + ")は存在しません。")]
        for text, message in cases:
            with self.subTest(text=text):
                s.set_text(h, KEY_FILE, text)
                # Still the key file: an OK now must not give an archive
                # without any key.
                self.expect_refused(h, message, CRYPTO_KEY_FILE, KEY_FILE)
                self.assertFalse(s.is_checked(h, CRYPTO_NONE))
        with open(s.unix_path(missing), "wb") as f:
            f.write(b"key bytes")
        s.set_text(h, KEY_FILE, missing)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["cryptoType"], "2")
        self.assertEqual(record["keyFilePath"], missing)

    def new_dialog(self, known):
        """The one visible dialog window that is not among the known ones."""
        s = self.session
        found = []

        def appeared():
            found[:] = [w for w in s.windows() if w[1] == "#32770" and w[0] not in known]
            return len(found) == 1
        self.assertTrue(s.wait_until(appeared, timeout=60), s.windows())
        return found[0][0]

    def test_pickers_take_the_chosen_folder_and_cancel_empties(self):
        s = self.session
        program, h = self.open_dialog(COMPRESS, outputPathFlag=1, outputPath="Z:\\typed",
                                      cryptoType=2, keyFilePath="Z:\\typed.key", **JOB)
        chosen = s.drive_c_folder("chosen")
        s.click(h, OUT_BROWSE)
        picker = s.find_window("#32770", "出力先の選択")
        s.click(picker, IDCANCEL)
        s.wait_gone(picker)
        self.wait_text(h, OUT_PATH, "")
        # OK on a folder takes it.
        s.click(h, OUT_BROWSE)
        picker = s.find_window("#32770", "出力先の選択")
        s.browse_to(picker, chosen)
        s.screenshot_window(picker, "folder-picker")
        s.click(picker, IDOK)
        s.wait_gone(picker)
        self.wait_text(h, OUT_PATH, chosen)
        s.click(h, KEY_BROWSE)
        chooser = self.new_dialog({h})
        s.click(chooser, IDCANCEL)
        s.wait_gone(chooser)
        self.wait_text(h, KEY_FILE, "")
        self.finish(program, h, IDCANCEL)

    def test_details_dialog_edits_the_same_record(self):
        s = self.session
        program, h = self.open_dialog(COMPRESS, data2="kept", **JOB)
        s.click(h, DETAILS)
        d = s.find_window("#32770", TITLES[SELF_EXTRACT_DETAILS])
        s.click(d, 1059)
        self.wait_enabled(d, 1061)
        s.set_text(d, 1061, "My title")
        s.click(d, IDOK)
        s.wait_gone(d)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["flag1"], "1")
        self.assertEqual(record["data1"], "My title")
        self.assertEqual(record["data2"], "kept")


class DefaultCompressDialogTest(DialogTestCase):

    def test_defaults_dialog_loads_saves_and_has_no_job_controls(self):
        s = self.session
        s.reg_add(SETTINGS_KEY, "ArchiveLevel", "REG_DWORD", 2)
        s.reg_add(SETTINGS_KEY, "ArcFileExtension", "REG_DWORD", 1)
        program, h = self.open_dialog(DEFAULT_COMPRESS)
        s.screenshot_window(h, "dialog-120")
        self.assertEqual(s.read_text(h), "基本压缩设定")
        self.assertFalse(s.has_control(h, NAME))
        self.assertFalse(s.has_control(h, SLIDER))
        self.assertTrue(s.is_checked(h, LEVELS[2]))
        self.assertTrue(s.is_checked(h, KEEP_EXT))
        s.click(h, LEVELS[0])
        s.click(h, CRYPTO_PASSWORD)
        self.wait_enabled(h, PASSWORD)
        s.set_text(h, PASSWORD, "default secret")
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["action"], "1")
        self.assertEqual(record["outputName"], "")
        self.assertEqual(record["priority"], "0")
        self.assertEqual(self.dword("ArchiveLevel"), 0)
        self.assertEqual(self.dword("ArcCryptoType"), 1)
        spell = s.reg_query(SETTINGS_KEY, "ArcSpell")
        self.assertEqual(spell[0], "REG_BINARY")
        self.assertNotIn("default secret".encode().hex().upper(), spell[1].upper())

    def test_defaults_cancel_writes_nothing(self):
        s = self.session
        s.reg_add(SETTINGS_KEY, "ArchiveLevel", "REG_DWORD", 2)
        program, h = self.open_dialog(DEFAULT_COMPRESS)
        s.click(h, LEVELS[1])
        self.wait_checked(h, LEVELS[1])
        record = self.finish(program, h, IDCANCEL)
        self.assertEqual(record["action"], "0")
        self.assertEqual(self.dword("ArchiveLevel"), 2)


class TwoDialogsAtOnceTest(DialogTestCase):
    """A per-job dialog on another thread and the defaults dialog open
    together: each works on its own record."""

    def test_each_dialog_keeps_its_own_record(self):
        s = self.session
        program = s.start(self.host, ["both", "sourceName=job.txt", "level=1", "password=job pw",
                                      "cryptoType=1"], name="both")
        job = s.find_window("#32770", TITLES[COMPRESS], timeout=60)
        defaults = s.find_window("#32770", TITLES[DEFAULT_COMPRESS], timeout=60)
        s.click(job, LEVELS[0])
        s.click(defaults, LEVELS[2])
        s.click(defaults, CRYPTO_PASSWORD)
        self.wait_enabled(defaults, PASSWORD)
        s.set_text(defaults, PASSWORD, "defaults pw")
        self.wait_checked(job, LEVELS[0])
        s.click(defaults, IDOK)
        s.wait_gone(defaults)
        s.click(job, IDOK)
        self.assertEqual(program.wait(timeout=60), 0)
        out = program.fields()
        self.assertEqual((out["job.action"], out["job.level"], out["job.password"]),
                         ("1", "0", "job pw"))
        self.assertEqual(out["job.outputName"], "job")
        self.assertEqual((out["defaults.action"], out["defaults.level"], out["defaults.password"]),
                         ("1", "2", "defaults pw"))
        self.assertEqual(out["defaults.sourceName"], "")
        self.assertEqual((out["stored.level"], out["stored.password"]), ("2", "defaults pw"))
        self.assertEqual(self.dword("ArchiveLevel"), 2)


if __name__ == "__main__":
    unittest.main()
