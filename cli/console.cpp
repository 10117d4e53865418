#include "cli/console.h"

#include <cstdio>

// C stdio rather than iostreams: the program then needs no file-buffer
// code of the C++ runtime (whose Windows build imports functions that
// Windows 95 lacks).
bool ReadAnswerLine(std::string* line) {
    line->clear();
    char buffer[256];
    bool any = false;
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        any = true;
        line->append(buffer);
        if (!line->empty() && line->back() == '\n') {
            line->pop_back();
            break;
        }
    }
    return any;
}

