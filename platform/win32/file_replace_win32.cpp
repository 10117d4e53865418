#include <windows.h>

#include "platform/file_replace.h"
#include "platform/file_info.h"
#include "platform/base_directory.h"
#include "platform/win32/system_function.h"

#ifndef MOVEFILE_REPLACE_EXISTING
#define MOVEFILE_REPLACE_EXISTING 0x1
#endif

bool MayReplaceFile(const std::string& target) {
    const DWORD attributes = GetFileAttributesA(MakeFullPath(target).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

enum OneStepOutcome { kOneStepReplaced, kOneStepFailed, kOneStepMissing };

// NT replaces a file in one step: MoveFileExA with MOVEFILE_REPLACE_EXISTING,
// looked up at run time. Windows 95, 98 and Me export the name without a
// working function behind it (it fails as not implemented); there, and
// wherever it is missing, kOneStepMissing.
static OneStepOutcome ReplaceInOneStep(const std::string& from, const std::string& to) {
    typedef BOOL(WINAPI * MoveFileExFunction)(LPCSTR, LPCSTR, DWORD);
    static const MoveFileExFunction moveFileEx =
        (GetVersion() & 0x80000000u) == 0 ? SystemFunction<MoveFileExFunction>("kernel32.dll", "MoveFileExA")
                                          : nullptr;
    if (moveFileEx == nullptr) return kOneStepMissing;
    if (moveFileEx(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return kOneStepReplaced;
    return GetLastError() == ERROR_CALL_NOT_IMPLEMENTED ? kOneStepMissing : kOneStepFailed;
}

bool MoveFileOver(const std::string& finished, const std::string& target,
                  const std::function<std::string()>& asideName) {
    const std::string from = MakeFullPath(finished);
    const std::string to = MakeFullPath(target);
    // A plain move never replaces a file: where it succeeds nothing was
    // there. Asking first would look the missing name up once more, which
    // under Wine reads the whole folder.
    if (MoveFileA(from.c_str(), to.c_str())) return true;
    // Windows renames a read-only file without complaint; it would then
    // stay behind as the aside file and the archive would be replaced.
    if (!MayReplaceFile(to)) return false;
    // Only a file is replaced: a folder, a device or a link stays.
    if (GetPathKind(to) != kPathFile) return false;
    const OneStepOutcome oneStep = ReplaceInOneStep(from, to);
    if (oneStep != kOneStepMissing) return oneStep == kOneStepReplaced;
    // Without it the old file is moved aside for the moment of the move.
    const std::string aside = asideName();
    if (aside.empty()) return false;
    const std::string old = MakeFullPath(aside);
    if (!MoveFileA(to.c_str(), old.c_str())) return false;
    if (!MoveFileA(from.c_str(), to.c_str())) {
        MoveFileA(old.c_str(), to.c_str());
        return false;
    }
    DeleteFileA(old.c_str());
    return true;
}
