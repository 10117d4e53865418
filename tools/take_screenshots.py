#!/usr/bin/env python3
"""Takes the user guide's screenshots (docs/screenshots/) as a user sees the
programs: under Wine in a virtual desktop of 1024 x 768 (so windows have
their title bars), with the shipped Zirkonpack.exe in C:\\Program Files and a
prepared folder of ordinary names in C:\\Data.

    python3 tools/take_screenshots.py [--build build/windows] [--release build/windows-release]
                                      [--zrk build/package-native/cli/zrk] [--out docs/screenshots]

The window tests' harness (tests/gui/harness.py) runs the session; its
winprobe comes from the Windows test build."""
import argparse
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "gui"))
import harness  # noqa: E402

IDOK, IDCANCEL = 1, 2
IDM_ENVIRONMENT, IDM_DEFAULT_COMPRESS, IDM_DEFAULT_EXTRACT = 40001, 40010, 40011
IDC_SELF_EXTRACT_DETAILS = 1054
PROGRAM_FOLDER = r"C:\Program Files\Zirkonpack"
WINE_FONTS = "/usr/share/wine/fonts"
DATA_FOLDER = r"C:\Data"


# Wine's own entry for the Unix file system in the shell's namespace.
UNIX_ROOT_KEY = (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Desktop\Namespace"
                 r"\{9D20AAE8-0625-44B0-9CA7-71889C2254D9}")


class DesktopSession(harness.WineSession):
    """Every window of the prefix in one Wine virtual desktop."""

    def prepare_prefix(self):
        # Wine's own fonts (Debian's fonts-wine): Marlett draws the title
        # bars' buttons, which otherwise show as letters. Copied into the
        # prefix's font folder, which Wine reads at every start.
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        for name in sorted(os.listdir(WINE_FONTS)) if os.path.isdir(WINE_FONTS) else []:
            if name.lower().endswith(".ttf"):
                shutil.copy(os.path.join(WINE_FONTS, name), fonts)
        for key, value, data in ((r"HKCU\Software\Wine\Explorer", "Desktop", "Default"),
                                 (r"HKCU\Software\Wine\Explorer\Desktops", "Default", "1024x768")):
            self.run_tool(["reg", "add", key, "/v", value, "/d", data, "/f"])
        self.run_tool(["reg", "delete", UNIX_ROOT_KEY, "/f"])

    def hide_unix_drive(self):
        """Takes away Wine's drive Z: (the Unix root), so that the folder
        pickers show no Unix folders (the probe, started from a Unix path,
        is up by now)."""
        os.remove(os.path.join(self.prefix, "dosdevices", "z:"))

    def run_tool(self, args):
        subprocess.run(["wine"] + args, env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\r\n") as f:
        f.write(text)


def prepare(session, release, zrk):
    """The program in C:\\Program Files, the sample folder and its archives in C:\\Data."""
    program = session.unix_path(PROGRAM_FOLDER)
    os.makedirs(program, exist_ok=True)
    for exe in ("app/Zirkonpack.exe", "cli/zrk.exe"):
        shutil.copy(os.path.join(release, exe), program)
    data = session.unix_path(DATA_FOLDER)
    reports = os.path.join(data, "Reports")
    write(os.path.join(reports, "Minutes March.txt"),
          "Minutes of the March meeting\n\n" + "".join("Item %d: agreed.\n" % i for i in range(1, 41)))
    write(os.path.join(reports, "Budget 2026.csv"),
          "Month;Income;Costs\n" + "".join("%02d;%d;%d\n" % (m, 1200 + 37 * m, 900 + 11 * m)
                                           for m in range(1, 13)))
    write(os.path.join(reports, "Letters", "To the council.txt"), "Dear members of the council,\n")
    write(os.path.join(reports, "Letters", "Thank you.txt"), "Thank you for your help.\n")
    subprocess.run([zrk, "a", "-y", "Reports.zrk", "Reports"], cwd=data, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([zrk, "a", "-y", "--sfx", "Reports.exe", "Reports"], cwd=data, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([zrk, "a", "-y", "--sfx", "-pletmein", "Private.exe", "Reports"], cwd=data,
                   check=True, stdout=subprocess.DEVNULL)
    return PROGRAM_FOLDER + r"\Zirkonpack.exe"


def shoot(session, hwnd, name, out):
    time.sleep(1.5)  # the frame and the controls finish painting
    path = session.screenshot_window(hwnd, name)
    shutil.copy(path, os.path.join(out, name + ".png"))
    print("  %s.png" % name)


def dialog(session, title, timeout=60):
    return session.find_window("#32770", title, timeout=timeout)


def shoot_and_cancel(session, box, name, out):
    shoot(session, box, name, out)
    session.click(box, IDCANCEL)
    session.wait_gone(box)


def archiver_shots(session, exe, out):
    session.start(exe, [], name="main")
    main = session.find_window("Zirkonpack", timeout=60)
    shoot(session, main, "main-window", out)
    for command, title, name in ((IDM_ENVIRONMENT, "环境设定", "dialog-118"),
                                 (IDM_DEFAULT_COMPRESS, "基本压缩设定", "dialog-120"),
                                 (IDM_DEFAULT_EXTRACT, "基本解压设定", "dialog-121")):
        session.menu(main, command)
        shoot_and_cancel(session, dialog(session, title), name, out)
    # A second start hands its paths to the running program, as the shell does.
    session.start(exe, [DATA_FOLDER + r"\Reports"], name="compress")
    box = dialog(session, "压缩设定")
    shoot(session, box, "dialog-117", out)
    session.click(box, IDC_SELF_EXTRACT_DETAILS)
    shoot_and_cancel(session, dialog(session, "自解压形式详细设定"), "dialog-130", out)
    session.click(box, IDCANCEL)
    session.wait_gone(box)
    session.start(exe, [DATA_FOLDER + r"\Reports.zrk"], name="extract")
    shoot_and_cancel(session, dialog(session, "解压设定"), "dialog-119", out)
    session.close_window(main)


def stub_shots(session, out):
    session.start(DATA_FOLDER + r"\Reports.exe", [], name="sfx")
    picker = dialog(session, "展開先フォルダの選択")
    time.sleep(3)  # the picker fills its tree and selects its initial folder
    shoot_and_cancel(session, picker, "stub-picker", out)
    session.start(DATA_FOLDER + r"\Private.exe", [], name="private")
    picker = dialog(session, "展開先フォルダの選択")
    time.sleep(2)
    session.click(picker, IDOK)
    box, _ = session.message_box(timeout=60)
    session.click(box, IDOK)
    password = dialog(session, "暗号設定")
    session.click(password, 1045)  # the password choice, as a user starts
    shoot_and_cancel(session, password, "stub-password", out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--release", default=os.path.join(ROOT, "build", "windows-release"))
    parser.add_argument("--zrk", default=os.path.join(ROOT, "build", "package-native", "cli", "zrk"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    session = DesktopSession("screenshots", build_dir=args.build,
                             winprobe=os.path.join(args.build, "tools", "winprobe", "winprobe.exe"))
    try:
        exe = prepare(session, args.release, args.zrk)
        session.hide_unix_drive()
        archiver_shots(session, exe, args.out)
        stub_shots(session, args.out)
    finally:
        session.close()


if __name__ == "__main__":
    main()
