/*
 * Ranks stored names and sorts a list of indices by that rank. CompareStoredNames cuts each name
 * at its last backslash and last dot, then tries extension, file name and folder in turn; bytes go
 * through memcmp, so case counts. SortByStoredName allocates one scratch buffer for the whole
 * recursion, and only the indices move, not the names.
 */
#include "archive/entry_order.h"

#include <cstring>

#include "platform/path_syntax.h"

static int CompareBytes(const char* a, size_t lengthA, const char* b, size_t lengthB) {
    size_t common = lengthA < lengthB ? lengthA : lengthB;
    int result = std::memcmp(a, b, common);
    if (result != 0) return result;
    // The shorter run goes first when it begins the longer one: "c" against "cpp" agrees on one
    // byte, then 1 < 3 gives -1.
    if (lengthA == lengthB) return 0;
    return lengthA < lengthB ? -1 : 1;
}

int CompareStoredNames(const std::string& a, const std::string& b) {
    const int slashA = FindLastChar(a, '\\');
    const int slashB = FindLastChar(b, '\\');
    const char* fileA = a.c_str() + slashA + 1;
    const char* fileB = b.c_str() + slashB + 1;
    const size_t fileLengthA = a.size() - static_cast<size_t>(slashA + 1);
    const size_t fileLengthB = b.size() - static_cast<size_t>(slashB + 1);
    const int dotA = FindLastChar(fileA, '.');
    const int dotB = FindLastChar(fileB, '.');
    if (dotA < 0 && dotB >= 0) return -1;
    if (dotA >= 0 && dotB < 0) return 1;
    if (dotA >= 0) {
        int result = CompareBytes(fileA + dotA + 1, fileLengthA - dotA - 1, fileB + dotB + 1,
                                  fileLengthB - dotB - 1);
        if (result != 0) return result;
    }
    int result = CompareBytes(fileA, fileLengthA, fileB, fileLengthB);
    if (result != 0) return result;
    // Only the folder bytes both names have are compared, then the shorter folder wins: for
    // "a\x.c" and "a\b\x.c" the slashes are at 1 and 3, the one shared byte is equal, and 1 - 3
    // puts the first name ahead.
    const int folderLength = slashA < slashB ? slashA : slashB;
    if (folderLength > 0) {
        result = std::memcmp(a.data(), b.data(), static_cast<size_t>(folderLength));
        if (result != 0) return result;
    }
    return slashA - slashB;
}

static void MergeSort(const std::vector<std::string>& names, std::vector<size_t>& order,
                      std::vector<size_t>& scratch, size_t low, size_t high) {
    // Sorts order[low..high] inclusive.
    if (low >= high) return;
    const size_t middle = (low + high) / 2;
    MergeSort(names, order, scratch, low, middle);
    MergeSort(names, order, scratch, middle + 1, high);
    size_t left = low, right = middle + 1, out = low;
    while (left <= middle && right <= high) {
        // The right element goes first only when it is strictly smaller, so
        // ties keep the walk's order.
        if (CompareStoredNames(names[order[right]], names[order[left]]) < 0) {
            scratch[out++] = order[right++];
        } else {
            scratch[out++] = order[left++];
        }
    }
    while (left <= middle) scratch[out++] = order[left++];
    while (right <= high) scratch[out++] = order[right++];
    // The calling level merges from order, so this range must be back there in sorted form before
    // returning.
    for (size_t i = low; i <= high; ++i) order[i] = scratch[i];
}

void SortByStoredName(const std::vector<std::string>& names, std::vector<size_t>& order) {
    // Also keeps size() - 1 from wrapping round on an empty list.
    if (order.size() < 2) return;
    std::vector<size_t> scratch(order.size());
    MergeSort(names, order, scratch, 0, order.size() - 1);
}
