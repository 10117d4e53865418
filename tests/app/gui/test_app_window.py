"""The main window as the user meets it: each menu command with its picker
cancelled and used, dropped files, the tray icon, closing while busy, and
the progress bar's pixels while a long job runs and while idle."""

import os
import shutil
import subprocess
import unittest

from app_session import (AppTestCase, COMPRESS_DONE, EXTRACT_DONE, IDCANCEL, IDNO, IDOK, IDYES,
                         SC_MINIMIZE, WM_COMMAND, WM_LBUTTONUP, WM_RBUTTONUP, WM_SYSCOMMAND, tree)

FILE_NAME_FIELDS = (0x480, 0x47C)  # classic and Explorer-style open dialogs


def stripe_palette():
    """The 16 stripe colours of the animated bar, dark blue to white."""
    colours = []
    for i in range(16):
        t = i / 16.0
        a = (t + 1) / 2
        b = 256 * t ** 3
        colours.append(tuple(max(0, min(255, int(b + k * a))) for k in (48, 128, 272)))
    return colours


class MainWindowCase(AppTestCase):

    def setUp(self):
        super().setUp()
        # The pickers start in the program's folder: a copy of its own.
        self.prog = os.path.join(self.work, "prog")
        os.makedirs(self.prog)
        shutil.copy(self.exe, self.prog)
        self.exe = os.path.join(self.prog, os.path.basename(self.exe))

    def picker(self, timeout=60):
        return self.s.find_window(cls="#32770", timeout=timeout)

    def choose_file(self, window, command, path):
        self.s.menu(window, command)
        dialog = self.picker()
        fields = [f for f in FILE_NAME_FIELDS if self.s.has_control(dialog, f)]
        self.assertTrue(fields, self.s.children(dialog))
        typed = self.win(path)

        def typed_in():
            for field in fields:
                self.s.set_text(dialog, field, typed)
            return all(self.s.read_text(dialog, field) == typed for field in fields)
        self.assertTrue(self.s.wait_until(typed_in, timeout=30))
        self.press(dialog, IDOK)

    def cancel_picker(self, window, command):
        self.s.menu(window, command)
        self.press(self.picker(), IDCANCEL)

    def assert_idle_close(self, program, window):
        # Nothing queued: closing exits without a question.
        self.close_program(program, window)

    def pixel(self, shot, x, y):
        out = subprocess.run(["convert", shot, "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]",
                              "-crop", "1x1+%d+%d" % (x, y), "info:"],
                             capture_output=True, timeout=60, text=True)
        return tuple(int(v) for v in out.stdout.strip().split(","))

    def row(self, shot_path, x, y):
        """The 320 pixels of one bar row as (r, g, b) tuples."""
        out = subprocess.run(["convert", shot_path, "-crop", "320x1+%d+%d" % (x, y), "+repage",
                              "-depth", "8", "rgb:-"], capture_output=True, timeout=60)
        data = out.stdout
        return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]

    def bar_origin(self, window):
        left, top, right, bottom = self.s.rect(window)
        # The client area is the window's bottom 320 x 32, framed evenly.
        frame = (right - left - 320) // 2
        return left + frame, bottom - frame - 32


class MenuCommands(MainWindowCase):

    def test_compress_folder_cancelled_and_chosen(self):
        program, window = self.start()
        self.cancel_picker(window, 40003)
        chosen = self.s.unix_path(self.s.drive_c_folder("chosen"))
        shutil.copytree(os.path.join(self.src, "docs"), os.path.join(chosen, "docs"))
        self.s.menu(window, 40003)
        dialog = self.picker()
        self.s.browse_to(dialog, "C:\\chosen")
        self.press(dialog, IDOK)
        self.expect_message(COMPRESS_DONE)
        out = os.path.join(self.work, "check")
        self.unpack(os.path.join(os.path.dirname(chosen), "chosen.ZRK"), out)
        self.assertSameTree(os.path.join(out, "chosen"), chosen)
        self.assert_idle_close(program, window)

    def test_compress_file_cancelled_and_chosen(self):
        program, window = self.start()
        self.cancel_picker(window, 40004)
        self.choose_file(window, 40004, os.path.join(self.src, "single.txt"))
        self.expect_message(COMPRESS_DONE)
        out = os.path.join(self.work, "check")
        self.unpack(os.path.join(self.src, "single.ZRK"), out)
        self.assertEqual(tree(out)["single.txt"], tree(self.src)["single.txt"])
        self.assert_idle_close(program, window)

    def test_extract_archive_cancelled_and_chosen(self):
        program, window = self.start(self.win(self.src, "docs"))
        self.expect_message(COMPRESS_DONE)
        archive = os.path.join(self.work, "pack.zrk")
        os.rename(os.path.join(self.src, "docs.ZRK"), archive)
        self.cancel_picker(window, 40005)
        self.choose_file(window, 40005, archive)
        self.expect_message(EXTRACT_DONE)
        self.assertSameTree(os.path.join(self.work, "docs"), os.path.join(self.src, "docs"))
        self.assert_idle_close(program, window)

    def test_extract_self_extracting_cancelled_plain_and_real(self):
        self.write_settings({"SelfExtractFlag": 1})
        program, window = self.start(self.win(self.src, "docs"))
        self.expect_message(COMPRESS_DONE)
        sfx = os.path.join(self.src, "docs.exe")
        stub = os.path.join(self.s.build_dir, "stub", "stub.exe")
        with open(sfx, "rb") as f, open(stub, "rb") as g:
            stub_bytes = g.read()
            self.assertEqual(f.read(len(stub_bytes) + 4), stub_bytes + b"ZRKS")  # stub, then the marker
        self.cancel_picker(window, 40013)
        plain = os.path.join(self.work, "plain.exe")
        shutil.copy(os.environ["ZRK_DROP_FILES"], plain)
        self.choose_file(window, 40013, plain)
        self.expect_message(text="指定されたファイルはZRKの自己展開形式ではありません。")
        moved = os.path.join(self.work, "setup.exe")
        os.rename(sfx, moved)
        self.choose_file(window, 40013, moved)
        self.expect_message(EXTRACT_DONE)
        self.assertSameTree(os.path.join(self.work, "docs"), os.path.join(self.src, "docs"))
        self.assert_idle_close(program, window)

    def test_settings_dialogs_version_box_and_exit(self):
        program, window = self.start()
        for command, title in ((40001, "环境设定"), (40010, "基本压缩设定"), (40011, "基本解压设定")):
            self.s.menu(window, command)
            self.press(self.dialog(title), IDCANCEL)
        # The defaults dialog confirmed: the record is stored.
        self.s.menu(window, 40010)
        dialog = self.dialog("基本压缩设定")
        self.s.click(dialog, 1030)  # solid
        self.press(dialog, IDOK)
        self.assertTrue(self.s.wait_until(
            lambda: (self.s.reg_query(r"HKCU\Software\Quorim\Zirkonpack\CurrentSettings",
                                      "ArchiveLevel") or ("", ""))[1] in ("0x2", "2")))
        self.s.menu(window, 40002)
        shown = self.expect_message(title="ZRKのバージョン情報")
        self.assertIn("Zirkonpack", shown)
        self.assertIn("Quorim", shown)
        # The systems on a line of their own, which never wraps inside "NT 4.0".
        self.assertIn("Windows 95/98/Me/NT 4.0/2000/XP", shown.split("\n"))
        self.s.menu(window, 40006)
        self.assertEqual(program.wait(timeout=60), 0)

    def test_environment_dialog_turns_the_completion_message_off(self):
        program, window = self.start()
        self.s.menu(window, 40001)
        dialog = self.dialog("环境设定")
        self.assertTrue(self.s.is_checked(dialog, 1041))  # "EndArcMB" as stored
        self.s.set_checked(dialog, 1041, False)
        self.press(dialog, IDOK)
        second = self.s.start(self.exe, [self.win(self.src, "single.txt")])
        self.assertEqual(second.wait(timeout=60), 0)
        archive = os.path.join(self.src, "single.ZRK")
        self.assertTrue(self.s.wait_until(lambda: os.path.exists(archive), timeout=60))
        # The job ends silently: a completion message would keep it busy and
        # fail the close.
        self.assert_idle_close(program, window)
        out = os.path.join(self.work, "check")
        self.unpack(archive, out)
        self.assertEqual(tree(out)["single.txt"], tree(self.src)["single.txt"])


class WindowBehaviour(MainWindowCase):

    def test_dropped_files_make_one_request(self):
        program, window = self.start()
        dropper = self.s.start(os.environ["ZRK_DROP_FILES"],
                               ["Zirkonpack", self.win(self.src, "second.txt"),
                                self.win(self.src, "single.txt"), self.win(self.src, "docs")])
        self.assertEqual(dropper.wait(timeout=60), 0)
        self.expect_message(COMPRESS_DONE)
        out = os.path.join(self.work, "check")
        self.unpack(os.path.join(self.src, "second.ZRK"), out)  # named after the first
        expected = {k: v for k, v in tree(self.src).items() if not k.endswith(".ZRK")}
        self.assertEqual(tree(out), expected)
        self.assert_idle_close(program, window)

    def test_minimise_to_tray_and_restore(self):
        self.write_settings({"TaskTray": 1})
        program, window = self.start()
        visible = lambda: any(h == window for h, *_ in self.s.windows())
        self.assertTrue(visible())
        self.s.post(window, WM_SYSCOMMAND, SC_MINIMIZE, 0)
        self.assertTrue(self.s.wait_until(lambda: not visible()))
        self.s.post(window, WM_COMMAND, 40016, WM_RBUTTONUP)  # ignored
        # The version box shows once the window has handled the posted click.
        self.s.menu(window, 40002)
        self.expect_message(title="ZRKのバージョン情報")
        self.assertFalse(visible())
        self.s.post(window, WM_COMMAND, 40016, WM_LBUTTONUP)
        self.assertTrue(self.s.wait_until(visible))
        self.assert_idle_close(program, window)

    def test_animated_bar_stripes(self):
        self.write_settings({"Animation": 1})
        big = self.make_big_input()
        program, window = self.start(cpus="0")  # one processor: the job lasts
        x, y = self.bar_origin(window)
        # Empty bar: black, once the animation has drawn its first frame.
        self.assertTrue(self.s.wait_until(
            lambda: self.row(self.s.screenshot("animated-idle"), x, y + 16) == [(0, 0, 0)] * 320,
            timeout=60, interval=0.5))
        self.s.start(self.exe, [self.win(big)])
        # The rows are read from the very screenshot that showed the stripes:
        # a later one may catch the bar erased and not yet drawn again.
        shots = []
        def striped():
            shots.append(self.s.screenshot("animated-job"))
            return self.pixel(shots[-1], x + 20, y + 8) != (0, 0, 0)
        self.assertTrue(self.s.wait_until(striped, timeout=180, interval=0.5))
        palette = stripe_palette()
        rows = [self.row(shots[-1], x, y + r) for r in range(32)]
        shot = self.s.screenshot_window(window, "main-window-animated", margin=8)
        for r in range(32):
            self.assertIn(rows[r][0], palette, r)
            self.assertEqual(rows[r][319], (0, 0, 0), r)
        self.assertEqual(rows[0][0], rows[31][0])   # rows mirror around the middle
        self.assertEqual(rows[15][0], rows[16][0])
        self.s.close_window(window)
        self.expect_message(text="強制終了しますか？", answer=IDYES)
        self.assertEqual(program.wait(timeout=60), 0)
        self.assertTrue(os.path.exists(shot))

    def test_progress_bar_and_closing_while_busy(self):
        big = self.make_big_input()
        program, window = self.start(cpus="0")  # one processor: the job lasts
        x, y = self.bar_origin(window)
        # Idle: an empty white bar, once the animation has drawn its first frame.
        self.assertTrue(self.s.wait_until(
            lambda: self.row(self.s.screenshot("idle"), x, y + 16) == [(255, 255, 255)] * 320,
            timeout=60, interval=0.5))
        self.s.start(self.exe, [self.win(big)])
        # Wait until the bar has filled a little, then look at it in that
        # same screenshot: a later one may catch the bar erased to the
        # window's black background and not yet drawn again.
        rows = []
        def filling():
            rows.append(self.row(self.s.screenshot("during-job"), x, y + 16))
            return rows[-1][30] == (0, 0, 0)
        self.assertTrue(self.s.wait_until(filling, timeout=180, interval=0.5))
        row = rows[-1]
        shot = self.s.screenshot_window(window, "main-window-during-job", margin=8)
        self.assertIn((255, 255, 255), row, "the bar is full or not drawn")
        filled = row.index((255, 255, 255))
        self.assertGreaterEqual(filled, 30)
        self.assertLess(filled, 320)  # still running
        self.assertEqual(row[:filled], [(0, 0, 0)] * filled)  # black from the left
        self.assertEqual(row[filled:], [(255, 255, 255)] * (320 - filled))
        self.s.close_window(window)
        self.expect_message(text="強制終了しますか？", answer=IDNO)
        self.assertTrue(program.running())
        self.s.close_window(window)
        self.expect_message(text="強制終了しますか？", answer=IDYES)
        self.assertEqual(program.wait(timeout=60), 0)
        self.assertTrue(os.path.exists(shot))
        # The cut-off job leaves its partial output as it was.
        self.assertTrue([n for n in os.listdir(self.work) if n.startswith("big.ZRK") and n.endswith(".partial")])
        self.assertFalse(os.path.exists(os.path.join(self.work, "big.ZRK")))


if __name__ == "__main__":
    unittest.main()
