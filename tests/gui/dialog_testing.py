"""Shared parts of the option dialog tests: one WineSession per test class,
dialog_host.exe started on a record, and the checks every dialog test makes."""

import os
import unittest

import harness

COMPRESS = 117
ENVIRONMENT = 118
EXTRACT = 119
DEFAULT_COMPRESS = 120
DEFAULT_EXTRACT = 121
SELF_EXTRACT_DETAILS = 130

TITLES = {
    COMPRESS: "压缩设定",
    ENVIRONMENT: "环境设定",
    EXTRACT: "解压设定",
    DEFAULT_COMPRESS: "基本压缩设定",
    DEFAULT_EXTRACT: "基本解压设定",
    SELF_EXTRACT_DETAILS: "自解压形式详细设定",
}

IDOK = 1
IDCANCEL = 2
SETTINGS_KEY = r"HKCU\Software\Quorim\Zirkonpack\CurrentSettings"


class DialogTestCase(unittest.TestCase):
    session = None

    @classmethod
    def setUpClass(cls):
        cls.session = harness.WineSession(cls.__name__)
        cls.host = harness._env_path("ZRK_DIALOG_HOST")

    @classmethod
    def tearDownClass(cls):
        if cls.session is not None:
            cls.session.close()
            cls.session = None

    def open_dialog(self, template, **fields):
        """Starts dialog_host on the record; returns (program, dialog hwnd)."""
        args = [str(template)] + ["%s=%s" % (k, v) for k, v in fields.items()]
        program = self.session.start(self.host, args, name="%s-%d" % (self.id().split(".")[-1], template))
        try:
            hwnd = self.session.find_window("#32770", TITLES[template], timeout=60)
        except harness.HarnessError:
            program.kill()
            raise
        return program, hwnd

    def finish(self, program, hwnd, button):
        """Presses OK or Cancel; returns the printed record."""
        self.session.click(hwnd, button)
        self.assertEqual(program.wait(timeout=60), 0)
        return program.fields()

    def expect_notice(self, text):
        """A message box "おしらせ" with exactly this text; closes it."""
        box, shown = self.session.message_box("おしらせ", timeout=60)
        self.assertEqual(shown, text)
        self.session.click(box, IDOK)
        self.session.wait_gone(box)

    def expect_refused(self, hwnd, message, choice, field):
        """Presses OK and expects it refused with this notice. The box is
        owned by the dialog; once it is closed the user's choice is still
        made, its field enabled and holding the keyboard focus."""
        s = self.session
        s.click(hwnd, IDOK)
        box, shown = s.message_box("おしらせ", timeout=60)
        self.assertEqual(shown, message)
        self.assertEqual([owner for h, _, _, owner, _ in s.windows() if h == box], [hwnd])
        s.click(box, IDOK)
        s.wait_gone(box)
        self.assertTrue(s.is_checked(hwnd, choice), "the choice %d was undone" % choice)
        self.assertTrue(s.is_enabled(hwnd, field))
        ok = s.wait_until(lambda: s.focused_control(hwnd) == field, timeout=60)
        self.assertTrue(ok, "the focus is on %d, not on %d" % (s.focused_control(hwnd), field))

    def wait_text(self, hwnd, control_id, expected):
        s = self.session
        ok = s.wait_until(lambda: s.read_text(hwnd, control_id) == expected, timeout=60)
        self.assertTrue(ok, "control %d shows %r, expected %r"
                        % (control_id, s.read_text(hwnd, control_id), expected))

    def wait_checked(self, hwnd, control_id, state=True):
        s = self.session
        ok = s.wait_until(lambda: s.is_checked(hwnd, control_id) == state, timeout=60)
        self.assertTrue(ok, "control %d checked should be %s" % (control_id, state))

    def wait_enabled(self, hwnd, control_id, state=True):
        s = self.session
        ok = s.wait_until(lambda: s.is_enabled(hwnd, control_id) == state, timeout=60)
        self.assertTrue(ok, "control %d enabled should be %s" % (control_id, state))

    def make_folder(self, name):
        path = os.path.join(self.session.scratch, name)
        os.makedirs(path, exist_ok=True)
        return path

    def make_file(self, name, data=b"key bytes"):
        path = os.path.join(self.session.scratch, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def dword(self, name):
        found = self.session.reg_query(SETTINGS_KEY, name)
        if found is None:
            return None
        self.assertEqual(found[0], "REG_DWORD")
        return int(found[1], 16)
