// Splitting a command line into paths: tokens separated by spaces (0x20
// only), each optionally in double quotes. No escape character; a quote
// inside an unquoted token is an ordinary byte.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> SplitCommandLine(const std::string& text);

// The text of a copy-data block: its bytes up to the first zero byte, never
// beyond its length.
std::string TextOfDataBlock(const void* data, size_t length);
