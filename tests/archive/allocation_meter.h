// Counts the bytes the program holds through operator new, and the most it
// held at once since the last Restart: the test executable that links
// allocation_meter.cpp replaces the global operator new and delete with
// ones that keep these counts (every thread).
#pragma once

#include <cstddef>

namespace allocation_meter {

// Bytes allocated through operator new and not yet freed.
size_t Live();
// The most bytes live at once since the last Restart.
size_t Peak();
// Starts a new peak at what is live now.
void Restart();

}  // namespace allocation_meter
