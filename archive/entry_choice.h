// The entries an extraction handles (ArchiveEngine::ChooseEntries): one
// flag per entry of the loaded directory; a choice of any other size, the
// empty one among them, takes every entry.
#pragma once

#include <cstddef>
#include <vector>

inline bool IsEntryChosen(const std::vector<bool>& choice, size_t entryCount, size_t index) {
    return choice.size() != entryCount || choice[index];
}
