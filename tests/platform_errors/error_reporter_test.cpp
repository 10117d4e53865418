/*
 * Tests error reporting in two parts. BuildErrorReport is checked as a plain function from kind,
 * code and message to caption and text, using a table of cases. The report mode and owner are
 * settings that outlive a single test, so the tests changing them share a fixture that puts them
 * back, and what ReportError emits is caught from stderr.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/error_reporter.h"
#include "platform/vml_exception.h"

// The first three fields are the input of BuildErrorReport, the last two the exact strings
// expected from it.
struct ReportCase {
    uint32_t kind;
    uint32_t code;
    const char* message;
    const char* caption;
    const char* text;
};

class ErrorReportTextTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReportTextTest, CaptionAndText) {
    const ReportCase& c = GetParam();
    ErrorReportText report = BuildErrorReport(c.kind, c.code, c.message);
    EXPECT_EQ(report.caption, c.caption);
    EXPECT_EQ(report.text, c.text);
}

// The two trailing spaces in "VMLibrary  " are part of the expected caption. A newline follows the
// name or number even when the message is empty. The decimal column is signed while the hex one is
// not, so 0xFFFFFFFF appears as -1, padded to 10 columns.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorReportTextTest,
    ::testing::Values(
        ReportCase{0, 1, "", "VMLibrary  ", "VMLERR_HWND\n"},
        ReportCase{0, 2, "disk", "VMLibrary  ", "VMLERR_FILE\ndisk"},
        ReportCase{0, 3, "", "VMLibrary  ", "VMLERR_NOMEMORY\n"},
        ReportCase{0, 4, "", "VMLibrary  ", "VMLERR_UNKNOWN_EXCEPTION\n"},
        // Read and write failures and anything else have no name.
        ReportCase{0, 0, "", "VMLibrary  ", "UnknownError\n"},
        ReportCase{0, 5, "", "VMLibrary  ", "UnknownError\n"},
        ReportCase{0, 6, "", "VMLibrary  ", "UnknownError\n"},
        ReportCase{0, 9, "x", "VMLibrary  ", "UnknownError\nx"},
        // Other families print the code in decimal, 10 columns, and in hex.
        ReportCase{3, 255, "", "UnknownType", "       255(0x000000ff)\n"},
        ReportCase{1, 42, "m", "UnknownType", "        42(0x0000002a)\nm"},
        ReportCase{7, 0, "", "UnknownType", "         0(0x00000000)\n"},
        ReportCase{2, 0xFFFFFFFFu, "", "UnknownType", "        -1(0xffffffff)\n"},
        ReportCase{2, 1234567890u, "", "UnknownType", "1234567890(0x499602d2)\n"}));

TEST(ErrorReportTextTest, MessageKeepsItsBytes) {
    // Shift-JIS bytes pass through untouched; only the box converts them.
    std::string message = "\x83\x74\x83\x40\x83\x43\x83\x8b\n2";
    ErrorReportText report = BuildErrorReport(0, VMLERR_FILE, message);
    EXPECT_EQ(report.text, "VMLERR_FILE\n" + message);
}

class ErrorReporterState : public ::testing::Test {
protected:
    // Runs after each test of this fixture, also after a failed one, so no mode or owner leaks
    // into the next.
    void TearDown() override {
        SetReportMode(ReportNothing);
        SetReportOwner(nullptr);
    }
};

TEST_F(ErrorReporterState, StartsSilentWithoutOwner) {
    // The cast gives both sides the same unsigned type for the comparison.
    EXPECT_EQ(GetReportMode(), uint32_t(ReportNothing));
    EXPECT_EQ(GetReportOwner(), nullptr);
}

TEST_F(ErrorReporterState, ModeAndOwnerAreKept) {
    int window = 0;
    SetReportMode(ReportByMessageBox);
    // The address of a local stands in for a window handle. It is only stored and compared, so no
    // error may be reported while it is set.
    SetReportOwner(&window);
    EXPECT_EQ(GetReportMode(), 2u);
    EXPECT_EQ(GetReportOwner(), &window);
}

TEST_F(ErrorReporterState, ModeZeroShowsNothing) {
    SetReportMode(ReportNothing);
    ::testing::internal::CaptureStderr();
    ReportError(0, VMLERR_FILE, "disk");  // on Windows a box would block here
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

#ifndef _WIN32
TEST_F(ErrorReporterState, BoxModeReportsOnStderr) {
    SetReportMode(ReportByMessageBox);
    ::testing::internal::CaptureStderr();
    ReportError(0, VMLERR_FILE, "disk");
    // On stderr the caption and text are joined by a colon and a space, and a final newline is
    // added after the message.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "VMLibrary  : VMLERR_FILE\ndisk\n");
}
#endif
