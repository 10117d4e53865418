/*
 * Keeps the report mode and owner window in one shared state and turns an error into a caption and
 * text for ShowErrorReport. The setters change that state at any time; ReportError takes a
 * snapshot of it, and the text is built only if the mode is not 0.
 */
#include "platform/error_reporter.h"

#include <cstdio>

#include "platform/lock.h"
#include "platform/vml_exception.h"

// The reporter's process-wide state. Built on first use, which the
// application's start-up (setting the mode to 0) makes happen before any
// second thread exists; lives until the process exits.
struct ReporterState {
    Lock lock;
    uint32_t mode = ReportNothing;
    void* owner = nullptr;
};

// A function-local static is built on the first call, so code that runs during another file's
// static initialisation can use it too.
static ReporterState& State() {
    static ReporterState state;
    return state;
}

// Initialise the state during static initialisation, before main runs.
static const bool kStateReady = (State(), true);

// The two trailing spaces bring the first name to 11 characters, the length of the other.
std::string ErrorKindName(uint32_t kind) {
    return kind == 0 ? "VMLibrary  " : "UnknownType";
}

std::string ErrorCodeName(uint32_t kind, uint32_t code) {
    if (kind != 0) {
        char buffer[32];
        // The decimal part is signed: 0xffffffff prints as -1, padded to 10 places, then
        // (0xffffffff). The longest result has 23 characters, so the buffer suffices.
        std::snprintf(buffer, sizeof buffer, "%10d(0x%08x)", static_cast<int>(code), code);
        return buffer;
    }
    switch (code) {
        case VMLERR_HWND: return "VMLERR_HWND";
        case VMLERR_FILE: return "VMLERR_FILE";
        case VMLERR_NOMEMORY: return "VMLERR_NOMEMORY";
        case VMLERR_UNKNOWN_EXCEPTION: return "VMLERR_UNKNOWN_EXCEPTION";
        default: return "UnknownError";
    }
}

ErrorReportText BuildErrorReport(uint32_t kind, uint32_t code, const std::string& message) {
    ErrorReportText report;
    report.caption = ErrorKindName(kind);
    report.text = ErrorCodeName(kind, code) + "\n" + message;
    return report;
}

void SetReportMode(uint32_t mode) {
    ReporterState& state = State();
    LockGuard guard(state.lock);
    state.mode = mode;
}

uint32_t GetReportMode() {
    ReporterState& state = State();
    LockGuard guard(state.lock);
    return state.mode;
}

void SetReportOwner(void* window) {
    ReporterState& state = State();
    LockGuard guard(state.lock);
    state.owner = window;
}

void* GetReportOwner() {
    ReporterState& state = State();
    LockGuard guard(state.lock);
    return state.owner;
}

void ReportError(uint32_t kind, uint32_t code, const std::string& message) {
    uint32_t mode;
    void* owner;
    {
        // Mode and owner are copied under a single hold of the lock, so they belong together. A
        // change made after this block affects only later reports.
        ReporterState& state = State();
        LockGuard guard(state.lock);
        mode = state.mode;
        owner = state.owner;
    }
    if (mode == ReportNothing) return;
    ShowErrorReport(owner, BuildErrorReport(kind, code, message));
}
