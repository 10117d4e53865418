// The one form of every message zrk prints on standard error:
//   zrk: error: <text>      the run fails (exit status 2)
//   zrk: warning: <text>    the run goes on and ends with exit status 1
//   zrk: note: <text>       something to know that changes neither
// and the pieces messages are made of: names quoted and escaped as zrk l
// shows them, counts with the right plural.
//
// Inside a run, call ReportError / ReportWarning / ReportNote of the
// session (zrk_session.h): they clear the progress bar and count the
// message for the exit status. PrintMessage is for code without a session,
// such as the command-line parser.
#pragma once

#include <cstddef>
#include <string>

enum class MessageKind { kError, kWarning, kNote };

// Prints "zrk: error: <text>" (or warning:, note:) and a line end on
// standard error.
void PrintMessage(MessageKind kind, const std::string& text);

// 'name', its control characters escaped (\xNN) so that a name can neither
// end the line nor move the cursor.
std::string QuotedName(const std::string& name);

// "1 file", "2 files", "0 files".
std::string CountOf(size_t count, const char* one, const char* many);
