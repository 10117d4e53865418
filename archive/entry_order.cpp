/*
 * Sorts indices, not strings: each name is split once into a key, and a recursive merge sort
 * compares keys while moving indices through a scratch buffer. The keys point into the caller's
 * strings, which must stay alive and unchanged until the sort returns. A single comparison of two
 * names builds its keys on the spot and follows the same rules.
 */
#include "archive/entry_order.h"

#include <cstring>

#include "platform/path_syntax.h"

// Bytes compare as unsigned values, so case matters; when one run is a prefix of the other, the
// shorter comes first ("ab" before "abc").
static int CompareBytes(const char* a, size_t lengthA, const char* b, size_t lengthB) {
    size_t common = lengthA < lengthB ? lengthA : lengthB;
    int result = std::memcmp(a, b, common);
    if (result != 0) return result;
    if (lengthA == lengthB) return 0;
    return lengthA < lengthB ? -1 : 1;
}

// Where a name's folder part ends and its extension begins, found once per
// name rather than in every comparison.
struct NameKey {
    const std::string* name;
    int slash;          // the last "\", or -1
    const char* file;   // the file part, after the slash
    size_t fileLength;
    // Counted from `file`, not from the start of the name.
    int dot;            // the last "." of the file part, or -1
};

static NameKey KeyOf(const std::string& name) {
    NameKey key;
    key.name = &name;
    key.slash = FindLastChar(name, '\\');
    // Without a folder, slash is -1 and the file part starts at offset 0.
    key.file = name.c_str() + key.slash + 1;
    key.fileLength = name.size() - static_cast<size_t>(key.slash + 1);
    key.dot = FindLastChar(key.file, '.');
    return key;
}

static int CompareKeys(const NameKey& a, const NameKey& b) {
    // A trailing dot counts as an empty extension: "a" sorts before "a.", and "a." before "a.c".
    if (a.dot < 0 && b.dot >= 0) return -1;
    if (a.dot >= 0 && b.dot < 0) return 1;
    if (a.dot >= 0) {
        int result = CompareBytes(a.file + a.dot + 1, a.fileLength - a.dot - 1, b.file + b.dot + 1,
                                  b.fileLength - b.dot - 1);
        if (result != 0) return result;
    }
    int result = CompareBytes(a.file, a.fileLength, b.file, b.fileLength);
    if (result != 0) return result;
    const int folderLength = a.slash < b.slash ? a.slash : b.slash;
    if (folderLength > 0) {
        result = std::memcmp(a.name->data(), b.name->data(), static_cast<size_t>(folderLength));
        if (result != 0) return result;
    }
    // The shared folder bytes are equal here, so the shorter folder part goes first; 0 is left
    // only for identical names.
    return a.slash - b.slash;
}

int CompareStoredNames(const std::string& a, const std::string& b) { return CompareKeys(KeyOf(a), KeyOf(b)); }

static void MergeSort(const std::vector<NameKey>& keys, std::vector<size_t>& order,
                      std::vector<size_t>& scratch, size_t low, size_t high) {
    // Sorts order[low..high] inclusive.
    if (low >= high) return;
    const size_t middle = (low + high) / 2;
    MergeSort(keys, order, scratch, low, middle);
    MergeSort(keys, order, scratch, middle + 1, high);
    size_t left = low, right = middle + 1, out = low;
    while (left <= middle && right <= high) {
        // The right element goes first only when it is strictly smaller, so
        // ties keep the walk's order.
        if (CompareKeys(keys[order[right]], keys[order[left]]) < 0) {
            scratch[out++] = order[right++];
        } else {
            scratch[out++] = order[left++];
        }
    }
    while (left <= middle) scratch[out++] = order[left++];
    while (right <= high) scratch[out++] = order[right++];
    for (size_t i = low; i <= high; ++i) order[i] = scratch[i];
}

void SortByStoredName(const std::vector<std::string>& names, std::vector<size_t>& order) {
    // Also keeps order.size() - 1 below from wrapping around on an empty list.
    if (order.size() < 2) return;
    std::vector<NameKey> keys;
    keys.reserve(names.size());
    for (const std::string& name : names) keys.push_back(KeyOf(name));
    std::vector<size_t> scratch(order.size());
    MergeSort(keys, order, scratch, 0, order.size() - 1);
}
