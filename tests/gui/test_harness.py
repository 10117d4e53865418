"""The harness itself: the probe's requests that the dialog tests do not
exercise (window lists, children, menu commands, message box icons,
screenshots, shutdown)."""

import os
import unittest

import harness
from dialog_testing import ENVIRONMENT, IDCANCEL, IDOK, SELF_EXTRACT_DETAILS, TITLES, DialogTestCase


class HarnessTest(DialogTestCase):

    def test_lists_windows_and_children(self):
        s = self.session
        program, h = self.open_dialog(SELF_EXTRACT_DETAILS, data1="probe text")
        listed = [w for w in s.windows() if w[0] == h]
        self.assertEqual(len(listed), 1)
        self.assertEqual(listed[0][1:3], ("#32770", TITLES[SELF_EXTRACT_DETAILS]))
        self.assertTrue(listed[0][4])
        children = {c[0]: c for c in s.children(h)}
        self.assertEqual(children[1055][1:], ("Button", "ZRK不指示"))
        self.assertEqual(children[1061][1:], ("Edit", "probe text"))
        self.assertTrue(s.has_control(h, 1061))
        self.assertFalse(s.has_control(h, 4242))
        left, top, right, bottom = s.rect(h)
        self.assertGreater(right - left, 100)
        self.assertGreater(bottom - top, 100)
        # A menu pick is a WM_COMMAND with the item's id; IDOK ends the dialog.
        s.menu(h, IDOK)
        s.wait_gone(h)
        self.assertEqual(program.wait(), 0)
        self.assertEqual(program.fields()["accepted"], "1")

    def test_missing_windows_and_controls_are_errors(self):
        s = self.session
        with self.assertRaises(harness.HarnessError):
            s.find_window("#32770", "no such title", timeout=0.3)
        program, h = self.open_dialog(ENVIRONMENT)
        with self.assertRaises(harness.HarnessError):
            s.read_text(h, 4242)
        # A title pattern ending in "*" matches its prefix.
        self.assertEqual(s.find_window(title=TITLES[ENVIRONMENT][:2] + "*"), h)
        shot = s.screenshot("harness-screen", hwnd=h)
        self.assertTrue(os.path.getsize(shot) > 1000)
        s.close_window(h)
        s.wait_gone(h)
        self.assertEqual(program.wait(), 0)
        self.assertEqual(program.fields()["accepted"], "0")

    def test_message_icons_come_from_the_box_not_the_screen(self):
        s = self.session
        host = harness._env_path("ZRK_MESSAGE_BOX_HOST")
        icons = ("none", "error", "question", "warning", "information")
        # The boxes are centred, those with an icon all of one size: each new
        # one covers the ones before, and each box still tells its own icon.
        boxes = []
        for icon in icons:
            program = s.start(host, [icon, "box " + icon], name="message-box-" + icon)
            boxes.append((icon, program, s.find_window("#32770", "box " + icon)))
        rects = [s.rect(box) for _, _, box in boxes]
        self.assertEqual(len(set(rects[1:])), 1, rects)
        left, top, right, bottom = rects[1]
        self.assertTrue(left <= rects[0][0] and top <= rects[0][1]
                        and right >= rects[0][2] and bottom >= rects[0][3], rects)
        for icon, _, box in boxes:
            self.assertEqual(s.message_icon(box), icon)
        for _, program, box in reversed(boxes):
            s.click(box, IDCANCEL)
            self.assertEqual(program.wait(), 0)
            self.assertEqual(program.fields()["pressed"], str(IDCANCEL))

    def test_close_ends_everything(self):
        with harness.WineSession("HarnessTest-close") as inner:
            prefix, work = inner.prefix, inner._work
            program = inner.start(self.host, [str(ENVIRONMENT)])
            inner.find_window("#32770", TITLES[ENVIRONMENT], timeout=30)
            xvfb = inner._xvfb
        self.assertIsNotNone(program.process.poll())
        self.assertIsNotNone(xvfb.poll())
        self.assertFalse(os.path.exists(prefix))
        self.assertFalse(os.path.exists(work))


if __name__ == "__main__":
    unittest.main()
