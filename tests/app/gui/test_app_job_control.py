"""Keeping an eye on a job and stopping it, as a user does: the caption's
percentage while a job runs, Esc and the tray menu's 中止 cancelling a long
compression and a long extraction, SendTo requests that arrive while an
options dialog is open, a CRC error that names its file, inputs left out
with a notice, the icons of the message boxes, and the menu's access
keys."""

import os
import random
import re
import subprocess
import unittest

from app_session import (AppTestCase, COMPRESS_DONE, EXTRACT_DONE, IDCANCEL, IDOK, IDYES,
                         SC_MINIMIZE, WM_COMMAND, WM_RBUTTONUP, WM_SYSCOMMAND, tree)

CANCEL_QUESTION = "処理を中止しますか？"
FILES_EXIST = "出力先にファイルが、既に存在します。\n上書きしますか？"
FOLDER_IN_THE_WAY = "同じ名前のフォルダが既に存在するため、展開できませんでした。"
BUSY_CAPTION = re.compile(r"^(\d+)% - Zirkonpack$")
TRAY_ICON = 40016
WORDS = ("archive", "block", "sorting", "stream", "folder", "entry", "window", "record",
         "piece", "range", "coder", "model", "table", "index", "cipher", "key")


class JobControl(AppTestCase):

    # Helpers --------------------------------------------------------------

    def pack(self, archive, folder, level="-1"):
        """An archive of a folder made with zrk (natively when there is one)."""
        native = os.environ.get("ZRK_NATIVE_ZRK")
        if native:
            done = subprocess.run([native, "a", level, archive, folder], capture_output=True,
                                  cwd=os.path.dirname(folder), timeout=600)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            return
        program = self.s.start(os.environ["ZRK_WIN_ZRK"],
                               ["a", level, self.s.windows_path(archive), self.s.windows_path(folder)])
        self.assertEqual(program.wait(timeout=600), 0, program.output())

    def big_text_folder(self):
        """Text that compresses and takes a while to unpack: a small file
        first (names sort by extension, then name), then four big ones."""
        folder = os.path.join(self.work, "text")
        os.makedirs(folder)
        rng = random.Random(17)
        with open(os.path.join(folder, "a-first.txt"), "w") as f:
            f.write("the first, small file\n" * 2000)
        for i in range(4):
            lines = [" ".join(rng.choice(WORDS) for _ in range(12)) for _ in range(4096)]
            block = ("\n".join(lines) + "\n").encode()
            with open(os.path.join(folder, "b-part%d.txt" % i), "wb") as f:
                for _ in range(32 * 1024 * 1024 // len(block)):
                    f.write(block)
        return folder

    def caption(self, window):
        return self.s.read_text(window)

    def wait_busy(self, window, below=90):
        """Waits until the caption shows a running job's percentage (below
        `below`, so that it is surely still running); returns it."""
        seen = []
        def busy():
            match = BUSY_CAPTION.match(self.caption(window))
            if match and 1 <= int(match.group(1)) < below:
                seen.append(int(match.group(1)))
                return True
            return False
        self.assertTrue(self.s.wait_until(busy, timeout=300, interval=0.2),
                        "caption: %r" % self.caption(window))
        return seen[-1]

    def wait_idle(self, window):
        self.assertTrue(self.s.wait_until(lambda: self.caption(window) == "Zirkonpack", timeout=120),
                        "caption: %r" % self.caption(window))

    def message_boxes(self):
        return [w for w in self.s.windows() if w[1] == "#32770"]

    def answer_cancel_question(self, window, box=None):
        """Yes to the cancel question (the given box, or the next one)."""
        if box is None:
            box, text = self.s.message_box(timeout=60)
        else:
            text = self.s.message_text(box)
        self.assertEqual(text, CANCEL_QUESTION)
        self.assertEqual(self.s.message_icon(box), "question")
        self.assertIn((box, window), [(h, owner) for h, _, _, owner, _ in self.message_boxes()])
        self.s.click(box, IDYES)
        self.s.wait_gone(box)

    def partial_files(self, folder):
        return [n for _, _, names in os.walk(folder) for n in names if ".partial" in n]

    # Cases ----------------------------------------------------------------

    def test_esc_cancels_a_long_compression_and_keeps_the_old_archive(self):
        big = self.make_big_input()
        archive = os.path.join(self.work, "big.ZRK")
        old = b"the archive that was here before"
        with open(archive, "wb") as f:
            f.write(old)
        program, window = self.start(cpus="0")  # one processor: the job lasts
        self.wait_idle(window)  # the caption once the program takes messages
        self.s.start(self.exe, [self.win(big)])
        question = "出力ファイル(%s)が、既に存在します。\n上書きしますか？" % self.win(archive)
        box, text = self.s.message_box()
        self.assertEqual(text, question)
        self.assertEqual(self.s.message_icon(box), "question")
        self.s.click(box, IDYES)
        self.s.wait_gone(box)
        self.wait_busy(window)
        self.s.keys(window, "esc")
        self.answer_cancel_question(window)
        self.wait_idle(window)
        self.assertEqual(self.message_boxes(), [])  # no failure message
        with open(archive, "rb") as f:
            self.assertEqual(f.read(), old)
        self.assertEqual(self.partial_files(self.work), [])
        self.close_program(program, window)

    def test_tray_menu_cancels_a_long_extraction_and_keeps_finished_files(self):
        self.write_settings({"TaskTray": 1})
        source = self.big_text_folder()
        arc = os.path.join(self.work, "arc")
        os.makedirs(arc)
        archive = os.path.join(arc, "pack.zrk")
        self.pack(archive, source)
        # A folder where the third big file goes: the job stops there with a
        # notice, still running, however fast the pieces before it went, and
        # the tray menu's 中止 finds it there.
        os.makedirs(os.path.join(arc, "text", "b-part2.txt"))
        program, window = self.start(cpus="0")
        self.s.post(window, WM_SYSCOMMAND, SC_MINIMIZE, 0)
        self.assertTrue(self.s.wait_until(lambda: all(h != window for h, *_ in self.s.windows())))
        self.s.start(self.exe, [self.win(archive)])
        self.expect_message(text=FILES_EXIST, answer=IDYES)
        notice, text = self.s.message_box(timeout=300)
        self.assertTrue(text.startswith(FOLDER_IN_THE_WAY), text)
        self.assertRegex(self.caption(window), BUSY_CAPTION)  # the caption follows the job in the tray
        self.s.post(window, WM_COMMAND, TRAY_ICON, WM_RBUTTONUP)
        menu = self.s.find_window(cls="#32768")
        self.s.keys(0, "c")  # 中止(&C)
        self.s.wait_gone(menu)
        self.assertTrue(self.s.wait_until(lambda: len(self.message_boxes()) == 2))
        question = [h for h, *_ in self.message_boxes() if h != notice][0]
        self.answer_cancel_question(window, question)
        self.s.click(notice, IDOK)
        self.s.wait_gone(notice)
        self.wait_idle(window)
        self.assertEqual(self.message_boxes(), [])  # cancelled: no failure message
        out = tree(os.path.join(arc, "text"))
        expected = tree(source)
        self.assertEqual(sorted(out), ["a-first.txt", "b-part0.txt", "b-part1.txt"])
        for name, content in out.items():
            self.assertEqual(content, expected[name], name)  # the finished files are whole
        self.assertEqual(self.partial_files(arc), [])  # the one being written is gone
        self.s.post(window, WM_COMMAND, TRAY_ICON, WM_RBUTTONUP)
        menu = self.s.find_window(cls="#32768")
        self.s.keys(0, "r")  # 元のサイズに戻す(&R)
        self.s.wait_gone(menu)
        self.assertTrue(self.s.wait_until(lambda: any(h == window for h, *_ in self.s.windows())))
        self.close_program(program, window)

    def test_sendto_requests_during_an_options_dialog_are_all_made(self):
        self.write_settings({"SetupArc": 1})
        program, window = self.start()
        first = self.s.start(self.exe, [self.win(self.src, "single.txt")])
        dialog = self.dialog("压缩设定")
        self.assertEqual(first.wait(timeout=60), 0)
        # Two more files sent while the dialog is open.
        for name in ("second.txt", "docs"):
            sender = self.s.start(self.exe, [self.win(self.src, name)])
            self.assertEqual(sender.wait(timeout=60), 0)
        self.press(dialog, IDOK)
        self.expect_message(COMPRESS_DONE)
        for _ in range(2):
            self.press(self.dialog("压缩设定"), IDOK)
            self.expect_message(COMPRESS_DONE)
        for name, source in (("single", "single.txt"), ("second", "second.txt"), ("docs", "docs")):
            out = os.path.join(self.work, "check-" + name)
            self.unpack(os.path.join(self.src, name + ".ZRK"), out)
            if source == "docs":
                self.assertSameTree(os.path.join(out, "docs"), os.path.join(self.src, "docs"))
            else:
                self.assertEqual(tree(out), {source: tree(self.src)[source]})
        self.close_program(program, window)

    def test_crc_error_names_the_file_and_boxes_carry_their_icons(self):
        archive = os.path.join(self.work, "stored.zrk")
        self.pack(archive, os.path.join(self.src, "docs"), "-0")
        with open(archive, "rb") as f:
            data = bytearray(f.read())
        # Stored data starts behind the lead record: the first file's bytes.
        marker = data.find(b"Zirkonpack sample text")
        if marker < 0:
            marker = data.find(bytes(range(256)))
        self.assertGreater(marker, 0)
        data[marker + 5] ^= 0x01
        with open(archive, "wb") as f:
            f.write(data)
        program, window = self.start(self.win(archive))
        box, text = self.s.message_box()
        first, _, path = text.partition("\n")
        self.assertEqual(first, "ファイルのCRCエラー")
        self.assertTrue(path.startswith(self.win(self.work, "docs")), path)
        self.assertIn((box, window), [(h, owner) for h, _, _, owner, _ in self.message_boxes()])
        self.assertEqual(self.s.message_icon(box), "information")
        self.s.click(box, IDOK)
        self.s.wait_gone(box)
        # A job with a damaged file is no success: the failure and the count.
        self.expect_message(text="展開処理に失敗しました。\n壊れているファイルが1個ありました。")

        # A notice: a file whose path is too long for the system is named
        # and left out, and the rest is packed (an error's icon is shown
        # for a missing source, in test_app_failures).
        deep = os.path.join(self.work, "deep")
        longest = os.path.join(deep, "d" * 200, "f" * 120 + ".txt")
        os.makedirs(os.path.dirname(longest))
        with open(longest, "w") as f:
            f.write("out of reach")
        with open(os.path.join(deep, "kept.txt"), "w") as f:
            f.write("within reach")
        self.s.start(self.exe, [self.win(deep)])
        box, text = self.s.message_box()
        first, _, rest = text.partition("\n")
        self.assertEqual(first, "読み込めないため、圧縮しませんでした。")
        self.assertTrue(rest.startswith(self.win(deep, "d" * 200)), rest)
        self.assertEqual(self.s.message_icon(box), "information")
        self.s.click(box, IDOK)
        self.s.wait_gone(box)
        self.expect_message(COMPRESS_DONE)
        # Unpacked by zrk.exe where the long folder's path fits the system.
        out = self.s.drive_c_folder("check-deep")
        unpacked = self.s.start(os.environ["ZRK_WIN_ZRK"],
                                ["x", "-o", out, self.win(self.work, "deep.ZRK")])
        self.assertEqual(unpacked.wait(timeout=300), 0)
        self.assertEqual(tree(self.s.unix_path(out)), {os.path.join("deep", "kept.txt"): b"within reach"})

        # A notice: of two inputs that Windows unpacks to one file (names
        # that differ only in case), the second is named with the first it
        # meets and left out, and the rest is packed.
        inputs = (("c1", "Notes.txt", b"upper"), ("c2", "NOTES.txt", b"lower"), ("c2", "kept.txt", b"kept"))
        for folder, name, content in inputs:
            os.makedirs(os.path.join(self.work, folder), exist_ok=True)
            with open(os.path.join(self.work, folder, name), "wb") as f:
                f.write(content)
        self.s.start(self.exe, [self.win(self.work, folder, name) for folder, name, _ in inputs])
        box, text = self.s.message_box()
        lines = text.split("\n")
        self.assertEqual(lines[:2], ["展開先が重なるため、圧縮しませんでした。", self.win(self.work, "c2", "NOTES.txt")])
        self.assertTrue(lines[2].endswith(self.win(self.work, "c1", "Notes.txt")), text)
        self.assertEqual(self.s.message_icon(box), "information")
        self.s.click(box, IDOK)
        self.s.wait_gone(box)
        self.expect_message(COMPRESS_DONE)
        out = self.s.drive_c_folder("check-case")
        unpacked = self.s.start(os.environ["ZRK_WIN_ZRK"],
                                ["x", "-o", out, self.win(self.work, "c1", "Notes.ZRK")])
        self.assertEqual(unpacked.wait(timeout=300), 0)
        self.assertEqual(tree(self.s.unix_path(out)), {"Notes.txt": b"upper", "kept.txt": b"kept"})
        self.close_program(program, window)

    def test_alt_f_opens_the_file_menu(self):
        program, window = self.start()
        self.s.keys(window, "alt+f")
        menu = self.s.find_window(cls="#32768")
        self.s.keys(0, "d")  # 文件夹压缩(&D)
        self.s.wait_gone(menu)
        picker = self.s.find_window(cls="#32770", title="フォルダの選択")
        self.press(picker, IDCANCEL)
        self.close_program(program, window)


if __name__ == "__main__":
    unittest.main()
