"""Failures as the user meets them: every message names the file it is
about on its second line and, where the system says it, the cause on the
third; the job's own failure message comes last."""

import os
import subprocess
import unittest

from app_session import AppTestCase, COMPRESS_DONE, IDCANCEL, IDYES, tree

COMPRESS_FAILED = "圧縮処理に失敗しました。"
OPEN_FAILED = "ファイルのオープンに失敗しました。"
ERROR = "エラー"


def mount_tmpfs(path, size):
    """A small file system of its own at path (False when this machine
    lets no test mount one)."""
    os.makedirs(path, exist_ok=True)
    if os.geteuid() != 0:
        return False
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", path],
                          capture_output=True, timeout=60)
    return done.returncode == 0


class Failures(AppTestCase):

    def failure(self, text, title="おしらせ", icon=None):
        """Expects one message with exactly this text (and icon)."""
        box, shown = self.s.message_box(title=title)
        if icon is not None:
            self.assertEqual(self.s.message_icon(box), icon)
        self.s.click(box, 1)
        self.s.wait_gone(box)
        self.assertEqual(shown.rstrip("\n"), text)

    def small_disk(self, name, size="1m"):
        folder = os.path.join(self.work, name)
        if not mount_tmpfs(folder, size):
            self.skipTest("no file system of its own can be mounted here")
        self.addCleanup(subprocess.run, ["umount", "-l", folder], timeout=60)
        return folder

    def test_missing_source_on_the_command_line(self):
        missing = self.win(self.src, "no such folder")
        program, window = self.start(missing)
        self.failure("ファイルをオープンできませんでした。\n%s\n見つかりません。" % missing, title=ERROR,
                     icon="error")
        self.failure(COMPRESS_FAILED)
        self.close_program(program, window)

    def test_read_only_archive(self):
        archive = os.path.join(self.src, "single.ZRK")
        with open(archive, "wb") as f:
            f.write(b"an old archive")
        os.chmod(archive, 0o444)  # the read-only attribute under Wine
        program, window = self.start(self.win(self.src, "single.txt"))
        self.expect_message(text="出力ファイル(%s)が、既に存在します。\n上書きしますか？" % self.win(archive),
                            answer=IDYES)
        self.failure("アーカイブへの書き込みエラー\n%s\n読み取り専用のファイルです。" % self.win(archive))
        self.failure(COMPRESS_FAILED)
        self.close_program(program, window)
        with open(archive, "rb") as f:
            self.assertEqual(f.read(), b"an old archive")

    def test_full_disk(self):
        disk = self.small_disk("full")
        with open(os.path.join(disk, "big.bin"), "wb") as f:
            f.write(os.urandom(700 * 1024))  # its archive does not fit beside it
        program, window = self.start(self.win(disk, "big.bin"))
        archive = self.win(disk, "big.ZRK")
        self.failure("アーカイブへの書き込みエラー\n%s\nディスクの空き容量が足りません。" % archive)
        self.failure(COMPRESS_FAILED)
        self.close_program(program, window)
        self.assertEqual(os.listdir(disk), ["big.bin"])  # nothing left behind

    def test_read_only_drive(self):
        disk = self.small_disk("cdrom")
        with open(os.path.join(disk, "song.txt"), "wb") as f:
            f.write(b"la la la\r\n" * 100)
        done = subprocess.run(["mount", "-o", "remount,ro", disk], capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        program, window = self.start(self.win(disk, "song.txt"))
        # Wine tells a read-only mount as access denied (a write-protected
        # medium on Windows says so: 書き込み禁止のドライブです。).
        self.failure("アーカイブへの書き込みエラー\n%s\nアクセスが拒否されました。" % self.win(disk, "song.ZRK"))
        self.failure(COMPRESS_FAILED)
        self.close_program(program, window)

    def test_text_file_renamed_and_truncated_archive(self):
        notes = os.path.join(self.work, "notes.ZRK")
        with open(notes, "wb") as f:
            f.write(b"just some notes, renamed\r\n" * 40)
        program, window = self.start(self.win(self.src, "docs"))
        self.expect_message(COMPRESS_DONE)
        with open(os.path.join(self.src, "docs.ZRK"), "rb") as f:
            whole = f.read()
        cut = os.path.join(self.work, "cut.ZRK")
        with open(cut, "wb") as f:
            f.write(whole[:len(whole) // 2])
        for path, cause in ((notes, "ZRKのアーカイブではありません。"), (cut, "アーカイブが壊れています。")):
            with self.subTest(path=path):
                self.s.start(self.exe, [self.win(path)])
                self.failure("%s\n%s\n%s" % (OPEN_FAILED, self.win(path), cause))
        self.close_program(program, window)
        self.assertFalse(os.path.exists(os.path.join(self.work, "docs")))

    def test_folder_at_the_archive_path_is_refused_at_once(self):
        folder = os.path.join(self.src, "single.ZRK")
        os.makedirs(folder)
        program, window = self.start(self.win(self.src, "single.txt"))
        # No overwrite question whose Yes could only fail: the refusal, then
        # the dialog to choose another name or folder.
        self.failure("出力先(%s)はファイルではないため、アーカイブで置き換えられません" % self.win(folder),
                     title=ERROR)
        self.press(self.dialog("压缩设定"), IDCANCEL)
        self.close_program(program, window)
        self.assertEqual(os.listdir(folder), [])

    def test_entries_of_one_path_never_overwrite_each_other(self):
        # A solid archive made where case tells names apart: A.txt and
        # a.txt, Notes\b.txt and NOTES\b.TXT. Windows keeps the first of
        # each pair, names the second, and writes every other file.
        folder = os.path.join(self.work, "names")
        os.makedirs(folder)
        archive = os.path.join(folder, "names.zrk")
        expected = os.path.join(self.work, "expected")
        maker = self.s.start(os.environ["ZRK_NAME_CASE_ARCHIVE"],
                             ["two files whose names differ in case", "2", self.win(archive),
                              self.win(expected)])
        self.assertEqual(maker.wait(timeout=120), 0)
        refused = maker.output().splitlines()
        self.assertEqual(len(refused), 2, refused)
        # Unpacked beside the archive.
        program, window = self.start(self.win(archive))
        for name in refused:
            self.failure("同じ名前のファイルを既に展開したため、展開しませんでした。\n%s" % self.win(folder, name))
        self.failure("展開処理に失敗しました。")
        self.close_program(program, window)
        unpacked = tree(folder)
        del unpacked["names.zrk"]
        self.assertEqual(unpacked, tree(expected))
        self.assertEqual(len(unpacked), 2)


if __name__ == "__main__":
    unittest.main()
