#include <cstdio>

#include "platform/error_reporter.h"

// No message box here: the report goes to stderr as "caption: text".
void ShowErrorReport(void*, const ErrorReportText& report) {
    std::fprintf(stderr, "%s: %s\n", report.caption.c_str(), report.text.c_str());
    std::fflush(stderr);
}
