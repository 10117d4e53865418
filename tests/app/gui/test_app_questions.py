"""The questions and failures a user meets: existing archive and existing
files (No brings the dialog back, Yes overwrites), a wrong password and then
the right one, a file that is no archive, a damaged archive."""

import os
import unittest

from app_session import (AppTestCase, COMPRESS_DONE, EXTRACT_DONE, IDNO, IDOK, IDYES, tree)


class Questions(AppTestCase):

    def test_existing_archive_no_then_yes(self):
        archive = os.path.join(self.src, "single.ZRK")
        with open(archive, "wb") as f:
            f.write(b"an old archive")
        program, window = self.start(self.win(self.src, "single.txt"))
        question = "出力ファイル(%s)が、既に存在します。\n上書きしますか？" % self.win(archive)
        self.expect_message(text=question, answer=IDNO)
        # SetupArc is off, yet No brings the options dialog back.
        self.press(self.dialog("压缩设定"), IDOK)
        self.expect_message(text=question, answer=IDYES)
        self.expect_message(COMPRESS_DONE)
        out = os.path.join(self.work, "check")
        self.unpack(archive, out)
        self.assertEqual(tree(out), {"single.txt": tree(self.src)["single.txt"]})
        self.close_program(program, window)

    def test_existing_files_no_then_yes(self):
        program, window = self.start(self.win(self.src, "docs"))
        self.expect_message(COMPRESS_DONE)
        readme = os.path.join(self.src, "docs", "readme.txt")
        original = tree(os.path.join(self.src, "docs"))
        with open(readme, "wb") as f:
            f.write(b"changed by the user")
        os.chmod(readme, 0o444)
        self.s.start(self.exe, [self.win(self.src, "docs.ZRK")])
        files_exist = "出力先にファイルが、既に存在します。\n上書きしますか？"
        self.expect_message(text=files_exist, answer=IDNO)
        self.press(self.dialog("解压设定"), IDOK)
        self.expect_message(text=files_exist, answer=IDYES)
        self.expect_message(EXTRACT_DONE)
        self.assertEqual(tree(os.path.join(self.src, "docs")), original)
        self.close_program(program, window)

    def test_wrong_password_then_the_right_one(self):
        self.write_settings({"ArcCryptoType": 1, "ArcSpell": "right one"})
        program, window = self.start(self.win(self.src, "docs"))
        self.expect_message(COMPRESS_DONE)
        out = os.path.join(self.work, "out")
        os.makedirs(out)
        self.write_settings({"ExtCryptoType": 1, "ExtSpell": "wrong", "ExtOutputPathFlag": 1,
                             "ExtOutputPath": self.win(out)})
        self.close_program(program, window)

        program, window = self.start(self.win(self.src, "docs.ZRK"))
        self.expect_message(text="暗号が違うか、暗号解除に失敗しました")
        dialog = self.dialog("解压设定")
        self.s.set_text(dialog, 1048, "right one")
        self.press(dialog, IDOK)
        self.expect_message(EXTRACT_DONE)
        self.assertSameTree(os.path.join(out, "docs"), os.path.join(self.src, "docs"))
        self.close_program(program, window)

    def test_unknown_file(self):
        junk = os.path.join(self.work, "junk.zrk")
        with open(junk, "wb") as f:
            f.write(b"this is not an archive at all" * 40)
        program, window = self.start(self.win(junk))
        # The engine names an unknown format where it recognises the lead
        # record; the open failure is always the last word.
        shown = self.expect_message()
        if shown.startswith("未知の形式のアーカイブです"):
            shown = self.expect_message()
        self.assertEqual(shown.rstrip("\n"), "ファイルのオープンに失敗しました。\n%s\nZRKのアーカイブではありません。"
                         % self.win(junk))
        # The program goes on and can still work.
        self.s.start(self.exe, [self.win(self.src, "single.txt")])
        self.expect_message(COMPRESS_DONE)
        self.close_program(program, window)

    def test_damaged_archive(self):
        program, window = self.start(self.win(self.src, "docs"))
        self.expect_message(COMPRESS_DONE)
        with open(os.path.join(self.src, "docs.ZRK"), "rb") as f:
            data = bytearray(f.read())
        data[-20] ^= 0x5A  # inside the directory
        damaged = os.path.join(self.work, "damaged.zrk")
        with open(damaged, "wb") as f:
            f.write(data)
        self.s.start(self.exe, [self.win(damaged)])
        shown = self.expect_message()
        # The first line says what failed, the second names the archive.
        first, named = shown.rstrip("\n").split("\n")[:2]
        self.assertIn(first, ("ヘッダのCRCエラー", "ファイルのオープンに失敗しました。", "未知の形式のアーカイブです"))
        self.assertEqual(named, self.win(damaged))
        if shown.startswith("未知"):
            self.assertTrue(self.expect_message().startswith("ファイルのオープンに失敗しました。\n"))
        self.assertFalse(os.path.exists(os.path.join(self.work, "docs")))
        self.close_program(program, window)


if __name__ == "__main__":
    unittest.main()
