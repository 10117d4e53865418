"""The environment dialog (template 118): registry values, the ".zrk"
association and the SendTo shortcut, checked in the Wine prefix."""

import os
import unittest

from dialog_testing import ENVIRONMENT, IDCANCEL, IDOK, SETTINGS_KEY, DialogTestCase

CHECK_BOXES = {
    1000: "Associate", 1001: "SendTo", 1002: "SetupArc", 1020: "SetupExt",
    1041: "EndArcMB", 1042: "EndExtMB", 1043: "AutoClose", 1075: "TaskTray",
    1076: "Minimize", 1067: "Animation",
}
STORED = [name for name in CHECK_BOXES.values() if name != "Associate"] + ["Priority"]
SLIDER = 1069


class EnvironmentDialogTest(DialogTestCase):

    def link_path(self):
        return os.path.join(self.session.sendto_folder(), "ZRK.lnk")

    def test_1_first_run_shows_defaults_and_cancel_writes_nothing(self):
        s = self.session
        program, h = self.open_dialog(ENVIRONMENT)
        s.screenshot_window(h, "dialog-118")
        self.assertEqual(s.read_text(h), "环境设定")
        checked = {name: s.is_checked(h, i) for i, name in CHECK_BOXES.items()}
        self.assertEqual(checked, {"Associate": False, "SendTo": False, "SetupArc": True,
                                   "SetupExt": True, "EndArcMB": True, "EndExtMB": True,
                                   "AutoClose": False, "TaskTray": False, "Minimize": False,
                                   "Animation": False})
        self.assertEqual(s.slider_position(h, SLIDER), 0)
        s.click(h, 1001)
        s.click(h, 1043)
        self.wait_checked(h, 1043)
        fields = self.finish(program, h, IDCANCEL)
        self.assertEqual(fields["accepted"], "0")
        self.assertEqual(fields["SendTo"], "0")
        for name in STORED:
            self.assertIsNone(self.dword(name), name)
        self.assertFalse(os.path.exists(self.link_path()))
        # The first start registered the type; the extension key is empty.
        self.assertEqual(s.reg_query(r"HKCR\Zirkonpack", None), ("REG_SZ", "Archive file"))
        self.assertTrue(s.reg_key_exists(r"HKCR\.zrk"))

    def test_2_ok_saves_values_association_and_shortcut(self):
        s = self.session
        other = os.path.join(s.sendto_folder(), "Other.txt")
        with open(other, "w") as f:
            f.write("not ours")
        program, h = self.open_dialog(ENVIRONMENT)
        for control in (1000, 1001, 1002, 1075):
            s.click(h, control)
        s.set_slider_position(h, SLIDER, 2)
        self.wait_checked(h, 1075)
        fields = self.finish(program, h, IDOK)
        self.assertEqual(fields["accepted"], "1")
        self.assertEqual(self.dword("SendTo"), 1)
        self.assertEqual(self.dword("SetupArc"), 0)
        self.assertEqual(self.dword("SetupExt"), 1)
        self.assertEqual(self.dword("TaskTray"), 1)
        self.assertEqual(self.dword("Priority"), 2)
        self.assertEqual(s.reg_query(r"HKCR\.zrk", None), ("REG_SZ", "Zirkonpack"))
        self.assertTrue(os.path.exists(self.link_path()))
        self.assertTrue(os.path.exists(other))

        # The next run shows what was saved; turning both off removes them.
        program, h = self.open_dialog(ENVIRONMENT)
        self.assertTrue(s.is_checked(h, 1000))
        self.assertTrue(s.is_checked(h, 1001))
        self.assertFalse(s.is_checked(h, 1002))
        self.assertEqual(s.slider_position(h, SLIDER), 2)
        s.click(h, 1000)
        s.click(h, 1001)
        self.wait_checked(h, 1001, False)
        fields = self.finish(program, h, IDOK)
        self.assertEqual(fields["Associate"], "0")
        self.assertEqual(self.dword("SendTo"), 0)
        self.assertFalse(s.reg_key_exists(r"HKCR\.zrk"))
        self.assertFalse(os.path.exists(self.link_path()))
        self.assertTrue(os.path.exists(other))
        os.remove(other)


if __name__ == "__main__":
    unittest.main()
