"""The extraction options dialog (templates 119 and 121) through dialog_host.exe."""

import os
import unittest

from dialog_testing import DEFAULT_EXTRACT, EXTRACT, IDCANCEL, IDOK, SETTINGS_KEY, DialogTestCase

MAKE_FOLDER = 1044
CRYPTO_NONE, CRYPTO_PASSWORD, CRYPTO_KEY_FILE = 1049, 1045, 1046
PASSWORD, KEY_FILE, KEY_BROWSE = 1048, 1050, 1051
OUT_SOURCE, OUT_CHOSEN, OUT_PATH, OUT_BROWSE = 1023, 1024, 1025, 1026
SLIDER = 1069


class ExtractDialogTest(DialogTestCase):

    def test_initial_state_follows_the_record(self):
        s = self.session
        program, h = self.open_dialog(EXTRACT, makeFolder=1, cryptoType=1, password="pw",
                                      outputPathFlag=1, outputPath="Z:\\dest", priority=1)
        s.screenshot_window(h, "dialog-119-record")
        self.assertEqual(s.read_text(h), "解压设定")
        self.assertTrue(s.is_checked(h, MAKE_FOLDER))
        self.assertTrue(s.is_checked(h, CRYPTO_PASSWORD))
        self.assertTrue(s.is_enabled(h, PASSWORD))
        self.assertFalse(s.is_enabled(h, KEY_FILE) or s.is_enabled(h, KEY_BROWSE))
        self.assertTrue(s.is_checked(h, OUT_CHOSEN))
        self.assertEqual(s.read_text(h, OUT_PATH), "Z:\\dest")
        self.assertTrue(s.is_enabled(h, OUT_PATH) and s.is_enabled(h, OUT_BROWSE))
        self.assertEqual(s.slider_position(h, SLIDER), 1)
        record = self.finish(program, h, IDCANCEL)
        self.assertEqual(record["action"], "0")
        self.assertEqual(record["outputPath"], "Z:\\dest")

    def test_ok_stores_every_choice(self):
        s = self.session
        folder = s.windows_path(self.make_folder("dest"))
        key = s.windows_path(self.make_file("extract.key"))
        program, h = self.open_dialog(EXTRACT, password="before", cryptoType=1)
        s.click(h, MAKE_FOLDER)
        s.click(h, OUT_CHOSEN)
        self.wait_enabled(h, OUT_PATH)
        s.set_text(h, OUT_PATH, folder)
        s.click(h, CRYPTO_KEY_FILE)
        self.wait_enabled(h, KEY_FILE)
        self.wait_enabled(h, PASSWORD, False)
        s.set_text(h, KEY_FILE, key)
        s.set_slider_position(h, SLIDER, 2)
        self.wait_checked(h, MAKE_FOLDER)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["action"], "2")
        self.assertEqual(record["makeFolder"], "1")
        self.assertEqual(record["cryptoType"], "2")
        self.assertEqual(record["keyFilePath"], key)
        # The password field is not consulted for the key-file choice.
        self.assertEqual(record["password"], "before")
        self.assertEqual(record["outputPathFlag"], "1")
        self.assertEqual(record["outputPath"], folder)
        self.assertEqual(record["priority"], "2")

    def test_cancel_changes_nothing(self):
        s = self.session
        program, h = self.open_dialog(EXTRACT, makeFolder=0, priority=0)
        s.click(h, MAKE_FOLDER)
        s.set_slider_position(h, SLIDER, 2)
        self.wait_checked(h, MAKE_FOLDER)
        record = self.finish(program, h, IDCANCEL)
        self.assertEqual(record["action"], "0")
        self.assertEqual(record["makeFolder"], "0")
        self.assertEqual(record["priority"], "0")

    def test_output_folder_checks(self):
        s = self.session
        a_file = s.windows_path(self.make_file("plain.txt"))
        missing = s.windows_path(s.scratch) + "\\out4"
        program, h = self.open_dialog(EXTRACT)
        s.click(h, OUT_CHOSEN)
        self.wait_enabled(h, OUT_PATH)
        for text, message in [(a_file, "指定された出力先(" + a_file + ")は存在しません。"),
                              (missing, "指定された出力先(" + missing + ")は存在しません。"),
                              ("", "出力先が入力されていません。")]:
            with self.subTest(text=text):
                s.set_text(h, OUT_PATH, text)
                # Never back to the archive's own folder: the next OK would
                # overwrite the originals beside it.
                self.expect_refused(h, message, OUT_CHOSEN, OUT_PATH)
                self.assertFalse(s.is_checked(h, OUT_SOURCE))
        os.makedirs(s.unix_path(missing))
        s.set_text(h, OUT_PATH, missing)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["action"], "2")
        self.assertEqual(record["outputPathFlag"], "1")
        self.assertEqual(record["outputPath"], missing)

    def test_key_file_checks(self):
        s = self.session
        missing = s.windows_path(s.scratch) + "\\missing.key"
        program, h = self.open_dialog(EXTRACT)
        s.click(h, CRYPTO_KEY_FILE)
        self.wait_enabled(h, KEY_FILE)
        for text, message in [(missing, "指定されたキーファイルは(" + missing + ")は存在しません。"),
                              ("", "キーファイルが入力されていません。")]:
            with self.subTest(text=text):
                s.set_text(h, KEY_FILE, text)
                self.expect_refused(h, message, CRYPTO_KEY_FILE, KEY_FILE)
        with open(s.unix_path(missing), "wb") as f:
            f.write(b"key bytes")
        s.set_text(h, KEY_FILE, missing)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["cryptoType"], "2")
        self.assertEqual(record["keyFilePath"], missing)

    def test_choosing_none_keeps_the_password(self):
        s = self.session
        program, h = self.open_dialog(EXTRACT, cryptoType=1, password="stored")
        s.click(h, CRYPTO_NONE)
        self.wait_enabled(h, PASSWORD, False)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["cryptoType"], "0")
        self.assertEqual(record["password"], "stored")


    def test_double_byte_folder_names(self):
        # 表 ends in the byte 0x5C in Shift-JIS: the path must survive the
        # trip through the ANSI code page whole.
        s = self.session
        existing = s.windows_path(self.make_folder("表示フォルダ"))
        missing = s.windows_path(s.scratch) + "\\表の中"
        program, h = self.open_dialog(EXTRACT)
        s.click(h, OUT_CHOSEN)
        self.wait_enabled(h, OUT_PATH)
        s.set_text(h, OUT_PATH, missing)
        self.expect_refused(h, "指定された出力先(" + missing + ")は存在しません。", OUT_CHOSEN, OUT_PATH)
        s.set_text(h, OUT_PATH, existing)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["outputPathFlag"], "1")
        self.assertEqual(record["outputPath"], existing)

class DefaultExtractDialogTest(DialogTestCase):

    def test_defaults_dialog_loads_and_saves(self):
        s = self.session
        s.reg_add(SETTINGS_KEY, "ExtMakeFolder", "REG_DWORD", 1)
        s.reg_add(SETTINGS_KEY, "ExtSpell", "REG_SZ", "hand typed")
        s.reg_add(SETTINGS_KEY, "ExtCryptoType", "REG_DWORD", 1)
        program, h = self.open_dialog(DEFAULT_EXTRACT)
        s.screenshot_window(h, "dialog-121")
        self.assertEqual(s.read_text(h), "基本解压设定")
        self.assertFalse(s.has_control(h, SLIDER))
        self.assertTrue(s.is_checked(h, MAKE_FOLDER))
        self.assertTrue(s.is_checked(h, CRYPTO_PASSWORD))
        s.click(h, MAKE_FOLDER)
        self.wait_checked(h, MAKE_FOLDER, False)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["action"], "2")
        # The plain-string password was read and is now stored sealed.
        self.assertEqual(record["password"], "hand typed")
        self.assertEqual(record["priority"], "0")
        self.assertEqual(self.dword("ExtMakeFolder"), 0)
        spell = s.reg_query(SETTINGS_KEY, "ExtSpell")
        self.assertEqual(spell[0], "REG_BINARY")
        self.assertNotIn("hand typed".encode().hex().upper(), spell[1].upper())

    def test_defaults_cancel_writes_nothing(self):
        s = self.session
        s.reg_add(SETTINGS_KEY, "ExtOutputPathFlag", "REG_DWORD", 0)
        program, h = self.open_dialog(DEFAULT_EXTRACT)
        s.click(h, MAKE_FOLDER)
        self.wait_checked(h, MAKE_FOLDER)
        record = self.finish(program, h, IDCANCEL)
        self.assertEqual(record["action"], "0")
        self.assertIsNone(self.dword("ExtMakeFolder"))


if __name__ == "__main__":
    unittest.main()
