// The archive name shown in the compression dialog's name field and the
// base name taken back from it. Every split uses FindLastChar, so a
// double-byte character whose second byte looks like "\" or "." is kept whole.
#pragma once

#include <string>

// "report.txt" -> "report.ZRK" (or "report.txt.ZRK" when the extension is
// kept; ".exe" instead of ".ZRK" for a self-extracting executable).
std::string BuildArchiveDisplayName(const std::string& sourceName, bool keepExtension,
                                    bool selfExtract);
// Removes everything up to the last "\" and then everything from the last ".".
std::string StripFolderAndExtension(const std::string& text);
// The name field after a format change: the typed name with its folder and
// extension replaced by the format's extension.
std::string ReplaceArchiveExtension(const std::string& text, bool selfExtract);
