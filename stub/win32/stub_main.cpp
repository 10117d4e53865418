// The self-extractor: finds the marker block and the archive behind its own
// image, asks for a destination (or makes a temporary one), extracts, then
// opens a file, runs a command or removes the temporary folder as the
// marker's options say. No arguments; the exit code is always 0.
#include <windows.h>

#include <string>

#include "platform/win32/browse_dialogs.h"
#include "platform/base_directory.h"
#include "stub/stub_extraction.h"
#include "stub/stub_marker.h"
#include "stub/win32/stub_actions.h"
#include "stub/win32/stub_dialogs.h"
#include "stub/win32/stub_window.h"
#include "platform/win32/program_path.h"
#include "platform/win32/text_conversion.h"

static std::string AskDestination(const StubWindow& window, const StubOptions& options) {
    const std::wstring caption =
        options.pickerCaption.empty() ? std::wstring(L"展開先フォルダの選択") : WideFromText(options.pickerCaption, CP_ACP);
    return BrowseForFolder(window.Handle(), caption, WideFromText(options.pickerPrompt, CP_ACP), GetBaseDirectory());
}

// The actions after the extraction, also after a failed or declined one.
static void RunActions(const StubOptions& options, const std::string& destination, StubWindow& window) {
    window.Hide();
    SetCurrentDirectoryA(destination.c_str());
    if (options.openFile) OpenWithShell(options.openFilePath);
    if (options.runCommand) RunCommandAndWait(options.commandLine, destination, window);
    SetCurrentDirectoryA(GetBaseDirectory().c_str());
    if (options.temporaryExtraction) DeleteFolderTree(destination);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    InitBaseDirectory();
    const std::string ownPath = ProgramPath();
    StubMarker marker;
    if (!LoadStubMarker(ownPath, &marker)) return 0;

    StubWindow window;
    if (!window.Create(instance, marker.options.windowTitle, marker.options.hideWindow, showCommand)) {
        return 0;
    }
    const std::string destination = marker.options.temporaryExtraction
                                        ? CreateTemporaryFolder()
                                        : AskDestination(window, marker.options);
    if (destination.empty()) return 0;

    WindowStubDialogs dialogs(instance, window);
    RunStubExtraction(ownPath, marker.archiveStart, destination, dialogs);
    RunActions(marker.options, destination, window);
    return 0;
}
