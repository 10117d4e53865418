"""Window test harness: runs real Windows programs under Wine on a private
Xvfb display and drives their windows the way a user would.

Every session owns one Xvfb server (display number chosen by Xvfb itself)
and one Wine prefix (a copy of a booted template prefix, made once per build
under a lock), and ends both on close, also when the test fails. The Windows
side is tools/winprobe (winprobe.exe), kept running in the session's prefix
and spoken to line by line.

Environment (set by tests/gui/CMakeLists.txt for CTest):
    ZRK_GUI_BUILD_DIR  the Windows build directory (prefixes live in its gui-wine/)
    ZRK_WINPROBE       path of winprobe.exe
    ZRK_GUI_OUTPUT     folder for screenshots and logs (kept after the run)
    ZRK_DIALOG_HOST    path of dialog_host.exe (for the dialog tests)

API (all window handles are ints, control ids ints, texts str):

    with WineSession("name") as s:         # or s = WineSession(...); s.close()
        p = s.start(exe, args)             # -> Program; p.wait(), p.output()
        h = s.find_window(cls=None, title=None, timeout=60)   # top-level
        s.windows()                        # [(hwnd, cls, title, owner, enabled)]
        s.wait_gone(h, timeout=60)
        s.read_text(h, id=-1)              # window title (-1) or control text
        s.set_text(h, id, text)
        s.click(h, id)                     # posted BM_CLICK (buttons, radios,
                                           # check boxes; returns at once)
        s.is_checked(h, id), s.set_checked(h, id, state)
        s.is_enabled(h, id), s.has_control(h, id)
        s.slider_position(h, id), s.set_slider_position(h, id, pos)
        s.menu(h, command_id)              # posts WM_COMMAND, as a menu pick
        s.post(h, msg, wparam, lparam), s.close_window(h)
        s.children(h)                      # [(id, cls, text)]
        s.message_box(title="おしらせ", timeout=60) -> (hwnd, text)
        s.close_when_idle(program, hwnd, question)  # -> exit code
        s.drive_c_folder(name)             # -> "C:\\name", a folder of the session
        s.browse_to(picker, windows_path)  # a folder picker selects that folder
        s.selected_folder(picker)          # the name it shows selected
        s.message_icon(box)                # "error", "question", "warning",
                                           # "information", "none" or
                                           # "unknown", asked of the box
                                           # (never read from the screen)
        s.keys(h, "alt+f d")               # keyboard input, h brought to the
                                           # front first (0: as it is)
        s.focused_control(h)               # id of the control with the keyboard
                                           # focus in h's thread (-1: none)
        s.foreground()                     # the foreground window (0: none)
        s.edit_view(h, id)                 # (first visible char, last char
                                           # in view, length) of an edit
        s.screenshot("name", hwnd=None)    # PNG of the screen in the output
                                           # folder (after hwnd has painted)
        s.screenshot_window(h, "name")     # PNG of just that window
        s.settle(h)                        # waits until h has painted
        s.reg_query(key, value)            # (type, data) or None
        s.reg_add(key, value, type, data)
        s.windows_path(unix_path)          # as the program sees it (Z:\\...)
        s.unix_path(windows_path)          # drive C: maps into the prefix
        s.sendto_folder()                  # unix path of the user's SendTo
        s.scratch                          # unix folder for the test's files
        s.wait_until(predicate, timeout)   # polls until predicate() is true

No window manager runs: windows have no title bar, so titles are read with
read_text(h) (GetWindowTextW), never from a screenshot. State is read from
the windows, never from the screen, whose pixels may lag behind, or show
another window, under load; screenshots are evidence, or the subject of a
test about pixels. Clicks and keys are posted and a program finishes
handling them in its own time: wait for the state they lead to
(wait_until) before reading it.
"""

import fcntl
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

DEFAULT_TIMEOUT = 60.0  # a bound for things to happen, generous for a loaded machine
SCREEN = "1024x768x24"

# Files under the prefix's windows folder that Wine never writes after boot:
# hard-linked into a session's prefix instead of copied (the template is
# hundreds of megabytes).
_SHARED_SUFFIXES = (".dll", ".exe", ".drv", ".sys", ".ocx", ".cpl", ".acm",
                    ".tlb", ".ax", ".ds", ".com", ".nls", ".ttf", ".fon",
                    ".msstyles", ".vxd", ".mui", ".efi", ".so")


class HarnessError(Exception):
    pass


def _env_path(name, default=None):
    value = os.environ.get(name, default)
    if value is None:
        raise HarnessError("environment variable %s is not set" % name)
    return value


def _wine_env(prefix, display):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        "WINEARCH": "win32",
        "WINEDEBUG": "-all",
        "LC_ALL": "ja_JP.UTF-8",
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
    })
    if display is not None:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
    return env


def _boot_template(template, display):
    """Boots the build's template prefix once; later sessions only copy it."""
    lock_path = template + ".lock"
    os.makedirs(os.path.dirname(template), exist_ok=True)
    with open(lock_path, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(template, ".zrk-booted")):
            return
        shutil.rmtree(template, ignore_errors=True)
        env = _wine_env(template, display)
        log = open(os.path.join(os.path.dirname(template), "boot.log"), "w")
        try:
            subprocess.run(["wineboot", "-i"], env=env, stdin=subprocess.DEVNULL,
                           stdout=log, stderr=log, timeout=300, check=True)
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\WineDbg",
                            "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0", "/f"],
                           env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                           timeout=120)
            subprocess.run(["wineserver", "-k"], env=env, timeout=60)
            subprocess.run(["wineserver", "-w"], env=env, timeout=60)
        finally:
            log.close()
        open(os.path.join(template, ".zrk-booted"), "w").close()


def _copy_prefix(template, target):
    windows_dir = os.path.join(template, "drive_c", "windows")
    users_dir = os.path.join(template, "drive_c", "users")
    for root, dirs, files in os.walk(template):
        rel = os.path.relpath(root, template)
        out_root = os.path.join(target, rel) if rel != "." else target
        os.makedirs(out_root, exist_ok=True)
        for name in dirs:
            src = os.path.join(root, name)
            if not os.path.islink(src):
                continue
            if root.startswith(users_dir):
                # Wine links the profile's Desktop, Documents, ... to the Unix
                # home folder; a test that lands there must stay in its prefix.
                os.makedirs(os.path.join(out_root, name), exist_ok=True)
            else:
                os.symlink(os.readlink(src), os.path.join(out_root, name))
        # Symlinked folders are not walked into.
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(root, d))]
        for name in files:
            src = os.path.join(root, name)
            dst = os.path.join(out_root, name)
            if os.path.islink(src):
                os.symlink(os.readlink(src), dst)
            elif (root.startswith(windows_dir)
                  and name.lower().endswith(_SHARED_SUFFIXES)):
                os.link(src, dst)
            else:
                shutil.copy2(src, dst)


def _escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\n", "\\n").replace("\r", "\\r"))


def _unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            i += 1
            c = {"t": "\t", "n": "\n", "r": "\r"}.get(text[i], text[i])
        out.append(c)
        i += 1
    return "".join(out)


class Program:
    """One program started in the session."""

    def __init__(self, process, name, log_dir):
        self.process = process
        self.name = name
        self._stdout = None
        self._stderr = None
        self._log_dir = log_dir

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the exit; returns the exit code."""
        if self._stdout is None:
            out, err = self.process.communicate(timeout=timeout)
            self._stdout, self._stderr = out, err
            with open(os.path.join(self._log_dir, self.name + ".log"), "wb") as log:
                log.write(out + b"\n--- stderr ---\n" + err)
        return self.process.returncode

    def output(self, encoding="cp932"):
        """Its standard output after it ended, decoded (ANSI code page)."""
        self.wait()
        return self._stdout.decode(encoding, errors="replace")

    def fields(self):
        """The "name=value" lines of its output as a dict."""
        result = {}
        for line in self.output().splitlines():
            if "=" in line:
                key, value = line.split("=", 1)
                result[key] = value
        return result

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.communicate()


class WineSession:
    def __init__(self, name, build_dir=None, winprobe=None, output_dir=None):
        self.name = name
        self.build_dir = build_dir or _env_path("ZRK_GUI_BUILD_DIR")
        self.winprobe_exe = winprobe or _env_path("ZRK_WINPROBE")
        base_output = output_dir or _env_path(
            "ZRK_GUI_OUTPUT", os.path.join(self.build_dir, "gui-output"))
        self.output_dir = os.path.join(base_output, name)
        os.makedirs(self.output_dir, exist_ok=True)
        self._xvfb = None
        self._probe = None
        self._programs = []
        self._work = None
        self.prefix = None
        self.display = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    # Life cycle -----------------------------------------------------------

    def _start(self):
        self._start_xvfb()
        # Every prefix folder is named "wineprefix", which the build's tools
        # (the import check) know to skip.
        wine_root = os.path.join(self.build_dir, "gui-wine")
        template = os.path.join(wine_root, "wineprefix")
        _boot_template(template, self.display)
        sessions = os.path.join(wine_root, "sessions")
        os.makedirs(sessions, exist_ok=True)
        self._work = tempfile.mkdtemp(prefix="%s-" % self.name, dir=sessions)
        self.prefix = os.path.join(self._work, "wineprefix")
        # Files and folders a test makes for the program; removed with the session.
        self.scratch = os.path.join(self._work, "scratch")
        os.makedirs(self.scratch)
        _copy_prefix(template, self.prefix)
        self.env = _wine_env(self.prefix, self.display)
        subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        self.prepare_prefix()
        self._probe = subprocess.Popen(
            ["wine", self.winprobe_exe, "serve"], env=self.env, bufsize=0,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._pending = b""
        self._request(["windows"], timeout=120)  # the probe is up

    def prepare_prefix(self):
        """Runs in the fresh prefix before any program (the probe included)
        starts; sessions that need registry settings from the first window
        on override it."""

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.time() + 30
        while not number.endswith(b"\n"):
            if time.time() > deadline or self._xvfb.poll() is not None:
                os.close(read_end)
                raise HarnessError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def close(self):
        """Ends every program, the probe, Wine and Xvfb, and removes the prefix."""
        for program in self._programs:
            try:
                program.kill()
            except Exception:
                pass
        if self._probe is not None:
            for stream in (self._probe.stdin, self._probe.stdout):
                try:
                    stream.close()
                except Exception:
                    pass
            self._probe.kill()
            self._probe.wait()
            self._probe = None
        if self.prefix is not None:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self._xvfb is not None:
            self._xvfb.send_signal(signal.SIGTERM)
            try:
                self._xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
            self._xvfb = None
        if self._work is not None:
            shutil.rmtree(self._work, ignore_errors=True)
            self._work = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # Programs -------------------------------------------------------------

    def start(self, exe, args=(), name=None, cpus=None):
        """Starts a Windows program; its output is kept for Program.output().
        cpus (for example "0") pins it to those processors, so that a job
        that would finish in moments on a large machine lasts long enough to
        be watched while it runs."""
        name = name or "%s-%d" % (os.path.splitext(os.path.basename(exe))[0],
                                  len(self._programs))
        command = ["wine", exe] + list(args)
        if cpus is not None:
            command = ["taskset", "-c", cpus] + command
        process = subprocess.Popen(command, env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        program = Program(process, name, self.output_dir)
        self._programs.append(program)
        return program

    def drive_c_folder(self, name):
        """Makes a folder on the session's own drive C: and returns its
        Windows path. A folder picker finds such a folder reliably: no
        other session changes the folders on the way to it, as they do in
        the build tree while tests run side by side."""
        os.makedirs(os.path.join(self.prefix, "drive_c", name), exist_ok=True)
        return "C:\\" + name

    def browse_to(self, picker, windows_path, timeout=60):
        """Moves a folder picker to a folder and waits until its tree shows
        that folder selected; the picker's OK then takes it. Wine's picker
        does not always show the folder its program asked for at start-up,
        so a test never relies on the initial selection. A request the
        picker has not acted on (it was still filling its tree) is made
        again until the selection shows. Give it a folder on drive C:
        (drive_c_folder): on the way to a folder in the build tree, Wine's
        picker may miss one that other tests change meanwhile."""
        name = windows_path.rstrip("\\").split("\\")[-1]
        deadline = time.time() + timeout
        selected = None
        while True:
            self._request(["browse", picker, windows_path], timeout=40)
            settle = time.time() + 3
            while time.time() < settle:
                selected = self.selected_folder(picker)
                if selected == name:
                    return
                time.sleep(0.2)
            if time.time() > deadline:
                raise HarnessError("the folder picker did not select %s (shows %r)"
                                   % (windows_path, selected))

    def selected_folder(self, picker):
        """The name of the folder a folder picker shows selected ("" when none)."""
        return self._request(["selected", picker])[0]

    def close_when_idle(self, program, window, busy_question, timeout=120):
        """Closes a program's main window once the program has wound up its
        work and returns its exit code. While it is busy, closing asks
        busy_question; that is declined and the close made again a moment
        later. Any other message box fails."""
        deadline = time.time() + timeout
        owned = lambda: [h for h, cls, _, owner, _ in self.windows()
                         if cls == "#32770" and owner == window]
        while True:
            self.close_window(window)
            self.wait_until(lambda: not program.running() or owned(), timeout=30)
            if not program.running():
                return program.wait()
            for box in owned():
                text = self._request(["message", box])[0]
                if text != busy_question:
                    raise HarnessError("closing met the message %r" % text)
                self.click(box, 7)  # No
                self.wait_gone(box, timeout=30)
            if time.time() > deadline:
                raise HarnessError("the program did not end; windows: %r" % (self.windows(),))
            time.sleep(0.5)

    def wine(self, args, timeout=120):
        """Runs a Wine tool (reg, winepath, ...) to its end; returns its output."""
        done = subprocess.run(["wine"] + list(args), env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=timeout)
        return done.returncode, done.stdout.decode("cp932", errors="replace")

    # The probe ------------------------------------------------------------

    def _request(self, fields, timeout=DEFAULT_TIMEOUT + 10):
        line = "\t".join(_escape(str(f)) for f in fields) + "\n"
        self._probe.stdin.write(line.encode("utf-8"))
        self._probe.stdin.flush()
        answer = self._read_answer(timeout)
        parts = [_unescape(p) for p in answer.decode("utf-8").rstrip("\r\n").split("\t")]
        if parts[0] != "ok":
            raise HarnessError("%s: %s" % (" ".join(map(str, fields)), " ".join(parts[1:])))
        return parts[1:]

    def _read_answer(self, timeout):
        # The probe answers within its own timeouts; a probe that hangs past
        # ours fails the request instead of the whole test run.
        deadline = time.time() + timeout
        fd = self._probe.stdout.fileno()
        while b"\n" not in self._pending:
            left = deadline - time.time()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise HarnessError("winprobe did not answer within %.0f s" % timeout)
            chunk = os.read(fd, 65536)
            if not chunk:
                raise HarnessError("winprobe ended")
            self._pending += chunk
        answer, self._pending = self._pending.split(b"\n", 1)
        return answer

    def find_window(self, cls=None, title=None, timeout=DEFAULT_TIMEOUT):
        """A visible top-level window by class and/or title ("x*": prefix)."""
        found = self._request(["find", cls or "", title or "", int(timeout * 1000)],
                              timeout=timeout + 30)
        return int(found[0])

    def windows(self):
        f = self._request(["windows"])
        return [(int(f[i]), f[i + 1], f[i + 2], int(f[i + 3]), f[i + 4] == "1")
                for i in range(0, len(f), 5)]

    def wait_gone(self, hwnd, timeout=DEFAULT_TIMEOUT):
        self._request(["gone", hwnd, int(timeout * 1000)], timeout=timeout + 30)

    def read_text(self, hwnd, control_id=-1):
        return self._request(["text", hwnd, control_id])[0]

    def set_text(self, hwnd, control_id, text):
        self._request(["settext", hwnd, control_id, text])

    def click(self, hwnd, control_id):
        self._request(["click", hwnd, control_id])

    def is_checked(self, hwnd, control_id):
        return self._request(["check", hwnd, control_id])[0] == "1"

    def set_checked(self, hwnd, control_id, state):
        self._request(["setcheck", hwnd, control_id, 1 if state else 0])

    def is_enabled(self, hwnd, control_id):
        return self._request(["enabled", hwnd, control_id])[0] == "1"

    def has_control(self, hwnd, control_id):
        return self._request(["exists", hwnd, control_id])[0] == "1"

    def slider_position(self, hwnd, control_id):
        return int(self._request(["pos", hwnd, control_id])[0])

    def set_slider_position(self, hwnd, control_id, position):
        self._request(["setpos", hwnd, control_id, position])

    def menu(self, hwnd, command_id):
        self._request(["command", hwnd, command_id])

    def post(self, hwnd, message, wparam=0, lparam=0):
        self._request(["post", hwnd, message, wparam, lparam])

    def close_window(self, hwnd):
        self._request(["close", hwnd])

    def children(self, hwnd):
        f = self._request(["children", hwnd])
        return [(int(f[i]), f[i + 1], f[i + 2]) for i in range(0, len(f), 3)]

    def rect(self, hwnd, control_id=-1):
        return tuple(int(v) for v in self._request(["rect", hwnd, control_id]))

    def message_box(self, title="おしらせ", timeout=DEFAULT_TIMEOUT):
        """Waits for a message box; returns (hwnd, its text)."""
        hwnd = self.find_window("#32770", title, timeout)
        return hwnd, self.message_text(hwnd)

    def message_text(self, hwnd):
        """The text of the message box hwnd."""
        return self._request(["message", hwnd])[0]

    def message_icon(self, hwnd):
        """Which standard icon a message box holds in its icon control, asked
        in the box's own process: right whether or not the box has been drawn
        yet or is covered."""
        return self._request(["icon", hwnd])[0]

    def keys(self, hwnd, keys):
        """Types keys as a user would ("esc", "alt+f", "d", "enter", ...,
        separated by spaces) after bringing hwnd to the front (0: into
        whatever is in front, such as an open menu)."""
        self._request(["keys", hwnd, keys])

    def focused_control(self, hwnd):
        """The id of the control that has the keyboard focus in the thread
        of hwnd (-1 when none has it)."""
        return int(self._request(["focus", hwnd])[0])

    def foreground(self):
        """The window in front, which has the active caption."""
        return int(self._request(["foreground"])[0])

    def edit_view(self, hwnd, control_id):
        """(index of the first visible character, whether the last one is in
        view, length) of a one-line edit."""
        f = self._request(["editview", hwnd, control_id])
        return int(f[0]), f[1] == "1", int(f[2])

    def wait_until(self, predicate, timeout=DEFAULT_TIMEOUT, interval=0.1):
        deadline = time.time() + timeout
        while True:
            if predicate():
                return True
            if time.time() > deadline:
                return False
            time.sleep(interval)

    # Evidence -------------------------------------------------------------

    def settle(self, hwnd):
        """Waits until the window has painted itself and its controls."""
        self._request(["settle", hwnd])

    def screenshot(self, name, hwnd=None):
        """The whole screen as PNG in the output folder; returns its path.
        With hwnd, first waits until that window has painted itself."""
        if hwnd is not None:
            self.settle(hwnd)
        path = os.path.join(self.output_dir, name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       check=True, timeout=60, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return path

    def screenshot_window(self, hwnd, name, margin=0):
        """Only the window's rectangle (ImageMagick crop of the screen)."""
        self.settle(hwnd)
        left, top, right, bottom = self.rect(hwnd)
        path = os.path.join(self.output_dir, name + ".png")
        geometry = "%dx%d+%d+%d" % (right - left + 2 * margin, bottom - top + 2 * margin,
                                    max(0, left - margin), max(0, top - margin))
        subprocess.run(["import", "-display", self.display, "-window", "root",
                        "-crop", geometry, "+repage", path],
                       check=True, timeout=60, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return path

    # Registry and files ---------------------------------------------------

    def reg_query(self, key, value=None):
        """(type, data) of one value ("" or None: the default value), or None."""
        args = ["reg", "query", key]
        args += ["/ve"] if not value else ["/v", value]
        code, out = self.wine(args)
        if code != 0:
            return None
        for line in out.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                name = parts[0]
                if (not value and name.startswith("(")) or name == value:
                    return parts[1], parts[2] if len(parts) > 2 else ""
            if len(parts) >= 1 and parts[0].startswith("REG_") and not value:
                return parts[0], parts[1] if len(parts) > 1 else ""
        return None

    def reg_key_exists(self, key):
        code, _ = self.wine(["reg", "query", key])
        return code == 0

    def reg_add(self, key, value, reg_type, data):
        args = ["reg", "add", key, "/f", "/t", reg_type, "/d", str(data)]
        args += ["/ve"] if not value else ["/v", value]
        code, out = self.wine(args)
        if code != 0:
            raise HarnessError("reg add failed: " + out)

    def windows_path(self, unix_path):
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def unix_path(self, windows_path):
        drive, rest = windows_path[0].lower(), windows_path[2:].replace("\\", "/")
        if drive == "z":
            return rest
        return os.path.join(self.prefix, "dosdevices", drive + ":") + rest

    def sendto_folder(self):
        users = os.path.join(self.prefix, "drive_c", "users")
        for user in sorted(os.listdir(users)):
            for sub in ("AppData/Roaming/Microsoft/Windows/SendTo", "SendTo"):
                path = os.path.join(users, user, sub)
                if os.path.isdir(path) and user != "Public":
                    return path
        raise HarnessError("no SendTo folder in the prefix")
