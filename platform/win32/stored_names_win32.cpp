// On Windows the file system already speaks the archive's form: ANSI code
// page bytes separated by "\".
#include "platform/stored_names.h"

bool NativeToStoredName(const std::string& nativeName, std::string* stored) {
    *stored = nativeName;
    return true;
}

bool StoredToNativeName(const std::string& stored, std::string* nativeName) {
    *nativeName = stored;
    return true;
}
