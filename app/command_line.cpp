/*
 * Cuts a string into tokens in a single left-to-right scan, and turns a bounded byte block into a
 * string.
 */
#include "app/command_line.h"

#include <cstring>

std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> tokens;
    size_t position = 0;
    const size_t end = text.size();
    while (position < end) {
        while (position < end && text[position] == ' ') ++position;
        if (position >= end) break;
        if (text[position] == '"') {
            size_t close = text.find('"', position + 1);
            // An unclosed quote takes the rest of the text, spaces included.
            if (close == std::string::npos) close = end;
            // Empty quotes add no token, since close is then position + 1.
            if (close > position + 1) tokens.push_back(text.substr(position + 1, close - position - 1));
            // The closing quote ends the token even without a space after it, so "a"b gives a and
            // b.
            position = close < end ? close + 1 : end;
        } else {
            size_t space = text.find(' ', position);
            if (space == std::string::npos) space = end;
            tokens.push_back(text.substr(position, space - position));
            position = space;
        }
    }
    return tokens;
}

std::string TextOfDataBlock(const void* data, size_t length) {
    if (data == nullptr || length == 0) return std::string();
    const char* bytes = static_cast<const char*>(data);
    const void* zero = std::memchr(bytes, 0, length);
    size_t used = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : length;
    return std::string(bytes, used);
}
