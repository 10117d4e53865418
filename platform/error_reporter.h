// Shows the user whatever error reaches the application's outermost handler:
// a message box on Windows (owned by the owner window), a line on stderr
// elsewhere. The report mode and the owner window are process-wide and
// guarded by one lock, which is never held while the box is open.
#pragma once

#include <cstdint>
#include <string>

enum ReportModeBits : uint32_t {
    ReportNothing = 0,
    ReportByMessageBox = 2,
};

// What one report shows: the caption (the error family's name) and the text
// (the code's name, a line feed, the message).
struct ErrorReportText {
    std::string caption;
    std::string text;
};

// "VMLibrary  " for family 0, "UnknownType" for any other.
std::string ErrorKindName(uint32_t kind);
// Family 0: the code's name or "UnknownError"; other families: the code as
// "%10d(0x%08x)".
std::string ErrorCodeName(uint32_t kind, uint32_t code);
ErrorReportText BuildErrorReport(uint32_t kind, uint32_t code, const std::string& message);

void SetReportMode(uint32_t mode);
uint32_t GetReportMode();
// The window that owns the message box (HWND); null for none.
void SetReportOwner(void* window);
void* GetReportOwner();

// Shows the report unless the mode is 0; waits until the user closes it.
void ReportError(uint32_t kind, uint32_t code, const std::string& message);

// The target's way of showing one report (message box or stderr).
void ShowErrorReport(void* owner, const ErrorReportText& report);
