"""A window-harness session around Zirkonpack.exe: the settings written to
the registry before the program starts, a work folder of sample files, and
checks of what the program wrote (archives unpacked with zrk, trees
compared byte for byte)."""

import filecmp
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

SETTINGS_KEY = r"HKCU\Software\Quorim\Zirkonpack\CurrentSettings"
NOTICE = "おしらせ"
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
WM_CLOSE, WM_COMMAND, WM_SYSCOMMAND, SC_MINIMIZE, WM_LBUTTONUP, WM_RBUTTONUP = (
    0x0010, 0x0111, 0x0112, 0xF020, 0x0202, 0x0205)

FORCE_QUIT = "強制終了しますか？"
COMPRESS_DONE = re.compile(r"^圧縮処理が終了しました。\(処理時間 \d+\.\d{3}秒\)\n?$")
EXTRACT_DONE = re.compile(r"^展開処理が終了しました。\(処理時間 \d+\.\d{3}秒\)\n?$")

QUIET = {"SetupArc": 0, "SetupExt": 0, "EndArcMB": 1, "EndExtMB": 1, "AutoClose": 0,
         "TaskTray": 0, "Minimize": 0, "Animation": 0, "Priority": 0}


def tree(folder):
    """{relative path: bytes} of every file below a folder."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


class AppTestCase(unittest.TestCase):
    """One Wine session per test; self.work holds the sample files."""

    settings = QUIET

    def setUp(self):
        self.exe = os.environ["ZRK_ZIRKONPACK"]
        name = "app-" + self.id().split(".")[-1]
        self.s = harness.WineSession(name)
        self.addCleanup(self.s.close)
        self.work = tempfile.mkdtemp(prefix="zrk-app-", dir=self.s.build_dir)
        self.addCleanup(shutil.rmtree, self.work, True)
        self.write_settings(self.settings)
        self.make_samples()

    # Setting up -----------------------------------------------------------

    def write_settings(self, values):
        for name, value in values.items():
            if isinstance(value, str):
                self.s.reg_add(SETTINGS_KEY, name, "REG_SZ", value)
            else:
                self.s.reg_add(SETTINGS_KEY, name, "REG_DWORD", value)

    def make_samples(self):
        self.src = os.path.join(self.work, "src")
        os.makedirs(os.path.join(self.src, "docs", "deep"))
        with open(os.path.join(self.src, "docs", "readme.txt"), "wb") as f:
            f.write(b"Zirkonpack sample text\r\n" * 300)
        with open(os.path.join(self.src, "docs", "deep", "data.bin"), "wb") as f:
            f.write(bytes(range(256)) * 64)
        with open(os.path.join(self.src, "single.txt"), "wb") as f:
            f.write(b"one file only " * 1000)
        with open(os.path.join(self.src, "second.txt"), "wb") as f:
            f.write(b"another file " * 500)

    def make_big_input(self):
        """A folder of 288 MiB that does not compress: a job on it lasts.

        The tests that cut a job off answer two or three questions while it
        runs on one processor; the job must outlast them, with room to spare
        for a loaded machine and a faster codec: at 144 MiB, once packing had
        got faster, the job under Wine could end before the last answer."""
        big = os.path.join(self.work, "big")
        os.makedirs(big)
        for i in range(12):
            with open(os.path.join(big, "part%d.bin" % i), "wb") as f:
                f.write(os.urandom(24 * 1024 * 1024))
        return big

    def win(self, *parts):
        return self.s.windows_path(os.path.join(*parts))

    # The program ----------------------------------------------------------

    def start(self, *args, cpus=None):
        program = self.s.start(self.exe, list(args), cpus=cpus)
        window = self.s.find_window(cls="Zirkonpack", timeout=60)
        return program, window

    def expect_message(self, pattern=None, text=None, title=NOTICE, answer=IDOK, timeout=60):
        box, shown = self.s.message_box(title=title, timeout=timeout)
        if text is not None:
            self.assertEqual(shown.rstrip("\n"), text.rstrip("\n"))
        if pattern is not None:
            self.assertRegex(shown, pattern)
        self.s.click(box, answer)
        self.s.wait_gone(box)
        return shown

    def dialog(self, title, timeout=60):
        return self.s.find_window(cls="#32770", title=title, timeout=timeout)

    def press(self, dialog, button):
        self.s.click(dialog, button)
        self.s.wait_gone(dialog)

    def close_program(self, program, window):
        # A job counts as running until the job thread's next cycle starts,
        # a few milliseconds after its last message; closing earlier rightly
        # asks whether to force the exit, which is declined.
        try:
            code = self.s.close_when_idle(program, window, FORCE_QUIT)
        except harness.HarnessError:
            self.s.screenshot("close-timeout")
            raise
        self.assertEqual(code, 0)

    # Checks ---------------------------------------------------------------

    def unpack(self, archive, into):
        """Unpacks with the native zrk (or zrk.exe under Wine)."""
        os.makedirs(into, exist_ok=True)
        native = os.environ.get("ZRK_NATIVE_ZRK")
        if native:
            done = subprocess.run([native, "x", "-y", "-o", into, archive],
                                  capture_output=True, timeout=300)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            return
        program = self.s.start(os.environ["ZRK_WIN_ZRK"],
                               ["x", "-y", "-o", self.s.windows_path(into),
                                self.s.windows_path(archive)])
        self.assertEqual(program.wait(timeout=300), 0)

    def assertSameTree(self, left, right):
        self.assertEqual(tree(left), tree(right))
