// Names as the archive stores them: byte strings in the archive's ANSI code
// page with "\" separators. On Windows the file system already speaks that
// form. On POSIX the file system speaks UTF-8 with "/", so names are converted
// at this boundary; a name that cannot be converted is an error, never a
// silent change.
#pragma once

#include <string>

// Archive code page used on POSIX (932 by default). No effect on Windows.
void SetArchiveCodePage(unsigned codePage);
unsigned GetArchiveCodePage();

// Native walk name ("\"-separated, file-system encoding) -> stored name.
bool NativeToStoredName(const std::string& nativeName, std::string* stored);
// Stored name -> native relative path (native encoding and separators).
bool StoredToNativeName(const std::string& stored, std::string* nativeName);
// A stored name as the user sees it on this system: its native path, or
// the stored bytes with native separators when it has none.
std::string DisplayedStoredName(const std::string& stored);
// Stored name -> the text it stands for, as Unicode code points (the
// separator "\" stays U+005C). False when the bytes are not valid in the
// code page (a lone lead byte, an unassigned code). Two stored names that
// give the same text name one file on every system, whatever their bytes
// (code page 932 has several codes for some characters).
bool StoredNameToText(const std::string& stored, std::u32string* text);
