// Shows one message box for the harness's own tests and prints the button
// that closed it. Usage:
//   message_box_host ICON TITLE
// ICON: error, question, warning, information or none. Every box has the
// same text and buttons, so boxes shown together cover each other exactly.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    static const struct {
        const char* name;
        UINT style;
    } kIcons[] = {{"error", MB_ICONERROR},
                  {"question", MB_ICONQUESTION},
                  {"warning", MB_ICONWARNING},
                  {"information", MB_ICONINFORMATION},
                  {"none", 0}};
    if (argc != 3) return 2;
    for (const auto& icon : kIcons) {
        if (std::strcmp(argv[1], icon.name) != 0) continue;
        int pressed = MessageBoxA(nullptr, "message box host", argv[2], MB_OKCANCEL | icon.style);
        std::printf("pressed=%d\n", pressed);
        return 0;
    }
    return 2;
}
