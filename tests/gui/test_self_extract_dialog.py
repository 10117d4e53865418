"""The self-extract detail dialog (template 130) through dialog_host.exe."""

import unittest

from dialog_testing import IDCANCEL, IDOK, SELF_EXTRACT_DETAILS, DialogTestCase

# check box -> (flag index, edit or None)
FLAGS = {1055: (0, None), 1059: (1, 1061), 1056: (2, 1062), 1057: (3, 1063),
         1058: (4, 1064), 1065: (5, 1066), 1060: (6, None)}


class SelfExtractDialogTest(DialogTestCase):

    def test_initial_state_follows_the_record(self):
        s = self.session
        program, h = self.open_dialog(SELF_EXTRACT_DETAILS, flag0=1, flag1=2, flag3=1, flag6=1,
                                      data1="title", data3="main.exe", data5="cmd")
        s.screenshot_window(h, "dialog-130-record")
        self.assertEqual(s.read_text(h), "自解压形式详细设定")
        expected = {1055: True, 1059: False, 1056: False, 1057: True, 1058: False, 1065: False,
                    1060: True}
        for box, state in expected.items():
            self.assertEqual(s.is_checked(h, box), state, box)
            edit = FLAGS[box][1]
            if edit:
                self.assertEqual(s.is_enabled(h, edit), state, edit)
        self.assertEqual(s.read_text(h, 1061), "title")
        self.assertEqual(s.read_text(h, 1066), "cmd")
        # The caption's own line break would cut its closing note in two: the
        # text flows as one and wraps between phrases.
        self.assertEqual(s.read_text(h, 1060),
                         "自动运行操作后,它被指定的签署程序生效。 在程序终止之后,自动删除原文件"
                         "(注意:解压先选择主文件无效)")
        fields = self.finish(program, h, IDCANCEL)
        self.assertEqual(fields["accepted"], "0")
        self.assertEqual(fields["flag1"], "2")

    def test_ok_stores_states_and_every_text(self):
        s = self.session
        program, h = self.open_dialog(SELF_EXTRACT_DETAILS, flag1=2, flag2=1, data2="kept folder")
        # Clicking a check box enables or disables its field.
        s.click(h, 1056)
        self.wait_enabled(h, 1062, False)
        s.click(h, 1065)
        self.wait_enabled(h, 1066)
        s.set_text(h, 1066, "run.bat")
        s.click(h, 1060)
        self.wait_checked(h, 1060)
        fields = self.finish(program, h, IDOK)
        self.assertEqual(fields["accepted"], "1")
        self.assertEqual(fields["flag1"], "0")  # stored as 2: shown unchecked, saved as 0
        self.assertEqual(fields["flag2"], "0")
        self.assertEqual(fields["data2"], "kept folder")  # kept although unchecked
        self.assertEqual(fields["flag5"], "1")
        self.assertEqual(fields["data5"], "run.bat")
        self.assertEqual(fields["flag6"], "1")

    def test_cancel_changes_nothing(self):
        s = self.session
        program, h = self.open_dialog(SELF_EXTRACT_DETAILS, flag4=1, data4="open.txt")
        s.click(h, 1058)
        s.set_text(h, 1064, "other.txt")
        self.wait_checked(h, 1058, False)
        fields = self.finish(program, h, IDCANCEL)
        self.assertEqual(fields["flag4"], "1")
        self.assertEqual(fields["data4"], "open.txt")


if __name__ == "__main__":
    unittest.main()
