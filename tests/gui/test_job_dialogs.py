"""The options dialogs of the two jobs, driven through dialog_host.exe under
Wine: compression (templates 117 and 120, with its detail dialog 130) and
extraction (templates 119 and 121).

Both dialogs have the protection and output sections, the priority slider of
the per-job template and the same OK and Cancel over their record. Those cases
are written once, in JobDialogCases and DefaultsDialogCases, and run for both
rows of the table below, COMPRESSION and EXTRACTION: a row names a dialog's
templates and the record, clicks and stored values of its own controls. Each
row has test classes of its own, so each dialog has a Wine session (and a
registry) to itself. The cases of one dialog's own controls stand in that
dialog's classes."""

import os
import unittest

from dialog_testing import (COMPRESS, DEFAULT_COMPRESS, DEFAULT_EXTRACT, EXTRACT, IDCANCEL, IDOK,
                            SELF_EXTRACT_DETAILS, SETTINGS_KEY, TITLES, DialogTestCase)

# The sections both dialogs have.
CRYPTO_NONE, CRYPTO_PASSWORD, CRYPTO_KEY_FILE = 1049, 1045, 1046
PROTECTION_CHOICES = {0: CRYPTO_NONE, 1: CRYPTO_PASSWORD, 2: CRYPTO_KEY_FILE}
PASSWORD, KEY_FILE, KEY_BROWSE = 1048, 1050, 1051
OUT_SOURCE, OUT_CHOSEN, OUT_PATH, OUT_BROWSE = 1023, 1024, 1025, 1026
SLIDER = 1069

# The compression dialog's own controls.
LEVELS = (1028, 1029, 1030)
SHOW_ANALYSIS, SHOW_GUIDED, SHOW_VMAX = 1033, 1052, 1034
FORMAT_ARCHIVE, FORMAT_EXE = 1031, 1032
NAME, KEEP_EXT, DETAILS, DETAILS_ON = 1012, 1070, 1054, 1053

# The extraction dialog's own control.
MAKE_FOLDER = 1044


class JobDialog:
    """One row of the table: a dialog and what its own controls do.

    job: a per-job record for the cases that start from a plain one.
    shown: a record for the initial state; shown_checks: control -> checked
      state it gives; shown_disabled, shown_texts: likewise; kept_on_cancel:
      record fields that Cancel gives back as they came in.
    change_own(test, hwnd): changes every own control away from `job`;
      changed: the record fields OK stores from those changes.
    ok_protection: the protection choice the OK case makes (the other of
      password and key file is the record's); ok_priority: its slider position.
    defaults_stored: registry values (name, type, data) set before the
      defaults dialog opens; defaults_checks: control -> checked state they
      give; defaults_absent: per-job controls the template lacks;
      edit_defaults(test, hwnd): the edit before OK; defaults_record: record
      fields after OK; defaults_dwords: the stored values after it; sealed:
      (value name, password text) stored sealed after it.
    cancel_stored, cancel_click, cancel_untouched: for Cancel of the defaults
      dialog: a stored value set first, a click, and (value name, expected
      dword) that Cancel must leave as it was.
    """

    def __init__(self, **row):
        self.__dict__.update(row)


def change_compression_controls(test, h):
    s = test.session
    s.click(h, LEVELS[2])
    s.click(h, FORMAT_EXE)
    s.click(h, DETAILS_ON)
    # The format's click rewrites the name: the typed name comes after it.
    test.wait_checked(h, FORMAT_EXE)
    s.set_text(h, NAME, "C:\\x\\y.z.ZRK")


def change_extraction_controls(test, h):
    test.session.click(h, MAKE_FOLDER)
    test.wait_checked(h, MAKE_FOLDER)


def edit_compression_defaults(test, h):
    s = test.session
    s.click(h, LEVELS[0])
    s.click(h, CRYPTO_PASSWORD)
    test.wait_enabled(h, PASSWORD)
    s.set_text(h, PASSWORD, "default secret")


def edit_extraction_defaults(test, h):
    test.session.click(h, MAKE_FOLDER)
    test.wait_checked(h, MAKE_FOLDER, False)


COMPRESSION = JobDialog(
    name="compress", template=COMPRESS, defaults_template=DEFAULT_COMPRESS, action="1",
    job=dict(sourceName="report.txt", level=1, selfExtract=0, selfExtractOptionsOn=0, priority=0,
             outputName="old"),
    shown=dict(sourceName="report.txt", level=2, selfExtract=1, selfExtractOptionsOn=1, cryptoType=2,
               keyFilePath="Z:\\k.bin", outputPathFlag=1, outputPath="Z:\\out", priority=2),
    shown_checks={LEVELS[0]: False, LEVELS[1]: False, LEVELS[2]: True, SHOW_ANALYSIS: True,
                  SHOW_GUIDED: True, SHOW_VMAX: False, FORMAT_EXE: True, DETAILS_ON: True},
    shown_disabled=[SHOW_ANALYSIS], shown_texts={NAME: "report.exe"},
    kept_on_cancel=dict(level="2", outputName=""),
    change_own=change_compression_controls,
    changed=dict(level="2", selfExtract="1", selfExtractOptionsOn="1", outputName="y.z"),
    ok_protection=CRYPTO_PASSWORD, ok_priority=1,
    defaults_stored=[("ArchiveLevel", "REG_DWORD", 2), ("ArcFileExtension", "REG_DWORD", 1)],
    defaults_checks={LEVELS[2]: True, KEEP_EXT: True}, defaults_absent=[NAME, SLIDER],
    edit_defaults=edit_compression_defaults, defaults_record=dict(outputName=""),
    defaults_dwords=dict(ArchiveLevel=0, ArcCryptoType=1), sealed=("ArcSpell", "default secret"),
    cancel_stored=("ArchiveLevel", "REG_DWORD", 2), cancel_click=LEVELS[1],
    cancel_untouched=("ArchiveLevel", 2))

EXTRACTION = JobDialog(
    name="extract", template=EXTRACT, defaults_template=DEFAULT_EXTRACT, action="2",
    job=dict(makeFolder=0, priority=0),
    shown=dict(makeFolder=1, cryptoType=1, password="pw", outputPathFlag=1, outputPath="Z:\\dest",
               priority=1),
    shown_checks={MAKE_FOLDER: True}, shown_disabled=[], shown_texts={}, kept_on_cancel={},
    change_own=change_extraction_controls, changed=dict(makeFolder="1"),
    ok_protection=CRYPTO_KEY_FILE, ok_priority=2,
    defaults_stored=[("ExtMakeFolder", "REG_DWORD", 1), ("ExtSpell", "REG_SZ", "hand typed"),
                     ("ExtCryptoType", "REG_DWORD", 1)],
    defaults_checks={MAKE_FOLDER: True, CRYPTO_PASSWORD: True}, defaults_absent=[SLIDER],
    edit_defaults=edit_extraction_defaults,
    # The plain-string password was read and is now stored sealed.
    defaults_record=dict(password="hand typed"), defaults_dwords=dict(ExtMakeFolder=0),
    sealed=("ExtSpell", "hand typed"),
    cancel_stored=("ExtOutputPathFlag", "REG_DWORD", 0), cancel_click=MAKE_FOLDER,
    cancel_untouched=("ExtMakeFolder", None))

class FieldCheck:
    """A path field that OK checks, with the choice that uses it.

    fallback: the choice the dialog must never fall back to after a refusal
      (from the output folder to the source folder: the archive would go
      elsewhere, or the files over the originals beside the archive; from the
      key file to none: the job would run without any key).
    empty_message, refusal: the notices for an empty field and, with the path
      put in for %s, for one that is missing or of the wrong kind.
    wrong_kind_name, make_wrong_kind: a path of the wrong kind in the scratch
      folder and the DialogTestCase method that makes it; missing_name, make:
      a missing one, made later of the right kind.
    stored(path): the record fields once OK takes the path.
    """

    def __init__(self, **fields):
        self.__dict__.update(fields)


OUTPUT_FOLDER_CHECK = FieldCheck(
    choice=OUT_CHOSEN, field=OUT_PATH, fallback=OUT_SOURCE,
    empty_message="出力先が入力されていません。", refusal="指定された出力先(%s)は存在しません。",
    wrong_kind_name="not a folder.txt", make_wrong_kind=DialogTestCase.make_file,
    missing_name="missing", make=DialogTestCase.make_folder,
    stored=lambda path: dict(outputPathFlag="1", outputPath=path))

KEY_FILE_CHECK = FieldCheck(
    choice=CRYPTO_KEY_FILE, field=KEY_FILE, fallback=CRYPTO_NONE,
    empty_message="キーファイルが入力されていません。",
    refusal="指定されたキーファイルは(%s)は存在しません。",
    wrong_kind_name="a folder", make_wrong_kind=DialogTestCase.make_folder,
    missing_name="no.key", make=DialogTestCase.make_file,
    stored=lambda path: dict(cryptoType="2", keyFilePath=path))


class JobDialogCases:
    """The per-job dialog of the row `dialog`: its common part."""
    dialog = None

    def open_job_dialog(self, **fields):
        return self.open_dialog(self.dialog.template, **dict(self.dialog.job, **fields))

    def test_initial_state_follows_the_record(self):
        s, d = self.session, self.dialog
        program, h = self.open_dialog(d.template, **d.shown)
        s.screenshot_window(h, "dialog-%d-record" % d.template)
        self.assertEqual(s.read_text(h), TITLES[d.template])
        crypto = d.shown["cryptoType"]
        self.assertTrue(s.is_checked(h, PROTECTION_CHOICES[crypto]))
        self.assertEqual(s.is_enabled(h, PASSWORD), crypto == 1)
        self.assertEqual((s.is_enabled(h, KEY_FILE), s.is_enabled(h, KEY_BROWSE)), (crypto == 2,) * 2)
        self.assertEqual(s.read_text(h, KEY_FILE), d.shown.get("keyFilePath", ""))
        self.assertTrue(s.is_checked(h, OUT_CHOSEN))
        self.assertEqual(s.read_text(h, OUT_PATH), d.shown["outputPath"])
        self.assertTrue(s.is_enabled(h, OUT_PATH) and s.is_enabled(h, OUT_BROWSE))
        self.assertEqual(s.slider_position(h, SLIDER), d.shown["priority"])
        for control, checked in d.shown_checks.items():
            self.assertEqual(s.is_checked(h, control), checked, control)
        for control in d.shown_disabled:
            self.assertFalse(s.is_enabled(h, control), control)
        for control, text in d.shown_texts.items():
            self.assertEqual(s.read_text(h, control), text, control)
        record = self.finish(program, h, IDCANCEL)
        self.assertEqual(record["action"], "0")
        self.assertEqual(record["outputPath"], d.shown["outputPath"])
        for field, value in d.kept_on_cancel.items():
            self.assertEqual(record[field], value, field)

    def choose_protection(self, h, choice):
        """Makes the choice and fills its field; returns what OK stores of it."""
        s = self.session
        s.click(h, choice)
        if choice == CRYPTO_PASSWORD:
            self.wait_enabled(h, PASSWORD)
            self.wait_enabled(h, KEY_FILE, False)
            s.set_text(h, PASSWORD, "pass word")
            return dict(cryptoType="1", password="pass word")
        key = s.windows_path(self.make_file("chosen.key"))
        self.wait_enabled(h, KEY_FILE)
        self.wait_enabled(h, PASSWORD, False)
        s.set_text(h, KEY_FILE, key)
        # The password field is not consulted for the key-file choice.
        return dict(cryptoType="2", keyFilePath=key, password="before")

    def test_ok_stores_every_choice(self):
        s, d = self.session, self.dialog
        folder = s.windows_path(self.make_folder("out folder"))
        # The record holds the protection choice the case does not make.
        other = 1 if d.ok_protection == CRYPTO_KEY_FILE else 2
        program, h = self.open_job_dialog(password="before", cryptoType=other)
        d.change_own(self, h)
        stored = self.choose_protection(h, d.ok_protection)
        s.click(h, OUT_CHOSEN)
        self.wait_enabled(h, OUT_PATH)
        s.set_text(h, OUT_PATH, folder)
        s.set_slider_position(h, SLIDER, d.ok_priority)
        record = self.finish(program, h, IDOK)
        stored.update(d.changed, action=d.action, outputPathFlag="1", outputPath=folder,
                      priority=str(d.ok_priority))
        self.assertEqual({field: record[field] for field in stored}, stored)

    def test_cancel_changes_nothing(self):
        s, d = self.session, self.dialog
        program, h = self.open_job_dialog(password="keep", cryptoType=1)
        d.change_own(self, h)
        s.click(h, CRYPTO_NONE)
        s.set_slider_position(h, SLIDER, 2)
        self.wait_checked(h, CRYPTO_NONE)
        record = self.finish(program, h, IDCANCEL)
        expected = {field: str(d.job[field]) for field in d.changed}
        expected.update(action="0", cryptoType="1", password="keep", priority="0")
        self.assertEqual({field: record[field] for field in expected}, expected)

    def test_password_is_kept_when_no_protection_is_chosen(self):
        s = self.session
        program, h = self.open_job_dialog(password="stored", cryptoType=1)
        s.click(h, CRYPTO_NONE)
        self.wait_enabled(h, PASSWORD, False)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["cryptoType"], "0")
        self.assertEqual(record["password"], "stored")

    def check_field(self, check):
        """OK on each unusable path of the FieldCheck is refused with its
        message; the dialog stays on the user's choice, never on the check's
        fallback. Then the missing path is made and OK takes it."""
        s = self.session
        wrong_kind = s.windows_path(check.make_wrong_kind(self, check.wrong_kind_name))
        missing = s.windows_path(s.scratch) + "\\" + check.missing_name
        program, h = self.open_job_dialog()
        s.click(h, check.choice)
        self.wait_enabled(h, check.field)
        for text, message in [("", check.empty_message), (wrong_kind, check.refusal % wrong_kind),
                              (missing, check.refusal % missing)]:
            with self.subTest(text=text):
                s.set_text(h, check.field, text)
                self.expect_refused(h, message, check.choice, check.field)
                self.assertFalse(s.is_checked(h, check.fallback))
        check.make(self, check.missing_name)
        s.set_text(h, check.field, missing)
        record = self.finish(program, h, IDOK)
        expected = dict(check.stored(missing), action=self.dialog.action)
        self.assertEqual({name: record[name] for name in expected}, expected)

    def test_output_folder_checks(self):
        self.check_field(OUTPUT_FOLDER_CHECK)

    def test_key_file_checks(self):
        self.check_field(KEY_FILE_CHECK)


class DefaultsDialogCases:
    """The defaults dialog of the row `dialog`: loaded from the registry,
    saved there after OK and only then."""
    dialog = None

    def test_defaults_dialog_loads_and_saves(self):
        s, d = self.session, self.dialog
        for name, kind, data in d.defaults_stored:
            s.reg_add(SETTINGS_KEY, name, kind, data)
        program, h = self.open_dialog(d.defaults_template)
        s.screenshot_window(h, "dialog-%d" % d.defaults_template)
        self.assertEqual(s.read_text(h), TITLES[d.defaults_template])
        for control in d.defaults_absent:
            self.assertFalse(s.has_control(h, control), control)
        for control, checked in d.defaults_checks.items():
            self.assertEqual(s.is_checked(h, control), checked, control)
        d.edit_defaults(self, h)
        record = self.finish(program, h, IDOK)
        expected = dict(d.defaults_record, action=d.action, priority="0")
        self.assertEqual({field: record[field] for field in expected}, expected)
        for name, value in d.defaults_dwords.items():
            self.assertEqual(self.dword(name), value, name)
        name, password = d.sealed
        stored = s.reg_query(SETTINGS_KEY, name)
        self.assertEqual(stored[0], "REG_BINARY")
        self.assertNotIn(password.encode().hex().upper(), stored[1].upper())

    def test_defaults_cancel_writes_nothing(self):
        s, d = self.session, self.dialog
        s.reg_add(SETTINGS_KEY, *d.cancel_stored)
        program, h = self.open_dialog(d.defaults_template)
        s.click(h, d.cancel_click)
        self.wait_checked(h, d.cancel_click)
        record = self.finish(program, h, IDCANCEL)
        self.assertEqual(record["action"], "0")
        name, value = d.cancel_untouched
        self.assertEqual(self.dword(name), value)


class CompressDialogTest(JobDialogCases, DialogTestCase):
    dialog = COMPRESSION

    def test_default_state_screenshot(self):
        s = self.session
        program, h = self.open_job_dialog()
        s.screenshot_window(h, "dialog-117")
        self.assertTrue(s.is_checked(h, LEVELS[1]))
        self.assertTrue(s.is_checked(h, CRYPTO_NONE))
        self.assertFalse(s.is_enabled(h, PASSWORD))
        self.assertFalse(s.is_enabled(h, KEY_FILE))
        self.assertTrue(s.is_checked(h, OUT_SOURCE))
        self.assertFalse(s.is_enabled(h, OUT_PATH))
        self.assertFalse(s.is_enabled(h, OUT_BROWSE))
        self.finish(program, h, IDCANCEL)

    def test_name_field_follows_extension_and_format(self):
        s = self.session
        program, h = self.open_job_dialog()
        self.assertEqual(s.read_text(h, NAME), "report.ZRK")
        s.click(h, KEEP_EXT)
        self.wait_text(h, NAME, "report.txt.ZRK")
        s.click(h, FORMAT_EXE)
        self.wait_text(h, NAME, "report.txt.exe")
        # Typed edits are replaced by the source name when 1070 is clicked.
        s.set_text(h, NAME, "typed.exe")
        s.click(h, KEEP_EXT)
        self.wait_text(h, NAME, "report.exe")
        s.click(h, FORMAT_ARCHIVE)
        self.wait_text(h, NAME, "report.ZRK")
        self.finish(program, h, IDCANCEL)

    def new_dialog(self, known):
        """The one visible dialog window that is not among the known ones."""
        s = self.session
        found = []

        def appeared():
            found[:] = [w for w in s.windows() if w[1] == "#32770" and w[0] not in known]
            return len(found) == 1
        self.assertTrue(s.wait_until(appeared, timeout=60), s.windows())
        return found[0][0]

    def test_pickers_take_the_chosen_folder_and_cancel_empties(self):
        s = self.session
        program, h = self.open_job_dialog(outputPathFlag=1, outputPath="Z:\\typed", cryptoType=2,
                                          keyFilePath="Z:\\typed.key")
        chosen = s.drive_c_folder("chosen")
        s.click(h, OUT_BROWSE)
        picker = s.find_window("#32770", "出力先の選択")
        s.click(picker, IDCANCEL)
        s.wait_gone(picker)
        self.wait_text(h, OUT_PATH, "")
        # OK on a folder takes it.
        s.click(h, OUT_BROWSE)
        picker = s.find_window("#32770", "出力先の選択")
        s.browse_to(picker, chosen)
        s.screenshot_window(picker, "folder-picker")
        s.click(picker, IDOK)
        s.wait_gone(picker)
        self.wait_text(h, OUT_PATH, chosen)
        s.click(h, KEY_BROWSE)
        chooser = self.new_dialog({h})
        s.click(chooser, IDCANCEL)
        s.wait_gone(chooser)
        self.wait_text(h, KEY_FILE, "")
        self.finish(program, h, IDCANCEL)

    def test_details_dialog_edits_the_same_record(self):
        s = self.session
        program, h = self.open_job_dialog(data2="kept")
        s.click(h, DETAILS)
        d = s.find_window("#32770", TITLES[SELF_EXTRACT_DETAILS])
        s.click(d, 1059)
        self.wait_enabled(d, 1061)
        s.set_text(d, 1061, "My title")
        s.click(d, IDOK)
        s.wait_gone(d)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["flag1"], "1")
        self.assertEqual(record["data1"], "My title")
        self.assertEqual(record["data2"], "kept")


class DefaultCompressDialogTest(DefaultsDialogCases, DialogTestCase):
    dialog = COMPRESSION


class TwoDialogsAtOnceTest(DialogTestCase):
    """A per-job compression dialog on another thread and the defaults dialog
    open together: each works on its own record."""

    def test_each_dialog_keeps_its_own_record(self):
        s = self.session
        program = s.start(self.host, ["both", "sourceName=job.txt", "level=1", "password=job pw",
                                      "cryptoType=1"], name="both")
        job = s.find_window("#32770", TITLES[COMPRESS], timeout=60)
        defaults = s.find_window("#32770", TITLES[DEFAULT_COMPRESS], timeout=60)
        s.click(job, LEVELS[0])
        s.click(defaults, LEVELS[2])
        s.click(defaults, CRYPTO_PASSWORD)
        self.wait_enabled(defaults, PASSWORD)
        s.set_text(defaults, PASSWORD, "defaults pw")
        self.wait_checked(job, LEVELS[0])
        s.click(defaults, IDOK)
        s.wait_gone(defaults)
        s.click(job, IDOK)
        self.assertEqual(program.wait(timeout=60), 0)
        out = program.fields()
        self.assertEqual((out["job.action"], out["job.level"], out["job.password"]),
                         ("1", "0", "job pw"))
        self.assertEqual(out["job.outputName"], "job")
        self.assertEqual((out["defaults.action"], out["defaults.level"], out["defaults.password"]),
                         ("1", "2", "defaults pw"))
        self.assertEqual(out["defaults.sourceName"], "")
        self.assertEqual((out["stored.level"], out["stored.password"]), ("2", "defaults pw"))
        self.assertEqual(self.dword("ArchiveLevel"), 2)


class ExtractDialogTest(JobDialogCases, DialogTestCase):
    dialog = EXTRACTION

    def test_double_byte_folder_names(self):
        # 表 ends in the byte 0x5C in Shift-JIS: the path must survive the
        # trip through the ANSI code page whole.
        s = self.session
        existing = s.windows_path(self.make_folder("表示フォルダ"))
        missing = s.windows_path(s.scratch) + "\\表の中"
        program, h = self.open_job_dialog()
        s.click(h, OUT_CHOSEN)
        self.wait_enabled(h, OUT_PATH)
        s.set_text(h, OUT_PATH, missing)
        self.expect_refused(h, "指定された出力先(" + missing + ")は存在しません。", OUT_CHOSEN, OUT_PATH)
        s.set_text(h, OUT_PATH, existing)
        record = self.finish(program, h, IDOK)
        self.assertEqual(record["outputPathFlag"], "1")
        self.assertEqual(record["outputPath"], existing)


class DefaultExtractDialogTest(DefaultsDialogCases, DialogTestCase):
    dialog = EXTRACTION


if __name__ == "__main__":
    unittest.main()
