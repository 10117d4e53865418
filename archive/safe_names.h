// Stored names come from outside: an archive may carry any bytes as a name.
// Extraction writes an entry only when its name is a clean relative path, so
// that nothing lands outside the output folder.
#pragma once

#include <string>

// A stored name ("\"-separated, the archive's code page, double-byte aware)
// is clean when it is not empty, has no drive, colon or "/" anywhere, does
// not begin with a separator, carries no zero byte, and none of its
// components is empty or made of dots and spaces only ("." and ".." and the
// forms Windows reads as them).
bool IsCleanStoredName(const std::string& name);

// The same test on a native relative path after conversion, with the native
// separator (a conversion must not bring back what the stored check refused).
bool IsCleanNativeName(const std::string& name);

// Why Windows cannot create a file or folder of this stored name, or empty
// when it can: a component that is a device name Windows reserves (CON, PRN,
// AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, with or without an
// extension, with trailing dots or spaces), that holds one of ? * " < > | or
// a control character, or that ends in a dot or a space (Windows drops them,
// so it would make another name).
std::string WhyWindowsCannotCreate(const std::string& storedName);

// Why ExtractAll does not write an entry of this stored name below
// `outputFolder`, or empty when it does; fills `native` with its relative
// path on disk (the stored bytes with native separators when the name has
// no form in the code page: such an entry fails as one that cannot be
// written). Refused: a name that is not clean in either form, a device name
// on Windows, and one that a link or junction inside the output folder
// would lead elsewhere. `below` (when given) receives what the look for
// links found along the native path (no_follow.h), left as it was when the
// name is refused before that look.
struct PathBelow;
std::string WhyNotExtracted(const std::string& outputFolder, const std::string& stored, std::string* native,
                            PathBelow* below = nullptr);
