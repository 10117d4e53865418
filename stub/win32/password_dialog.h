// The stub's password dialog (resource 104): no key, a password, or a key
// file chosen with the file picker.
#pragma once

#include <windows.h>

#include "stub/stub_extraction.h"

// Shows the dialog modally over `owner`, starting from `choice` and writing
// the user's choice back into it. True on OK, false on Cancel.
bool RunPasswordDialog(HINSTANCE instance, HWND owner, StubKeyChoice* choice);
