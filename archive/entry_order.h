// The order in which the writer stores the entries of one source: names
// without extension first, then grouped by extension, each group by file
// name and then by folder, so that files of one kind lie next to each other
// in a solid archive's blocks.
#pragma once

#include <string>
#include <vector>

// Negative when stored name a comes first, positive when b does, 0 for a tie.
int CompareStoredNames(const std::string& a, const std::string& b);

// Stable merge sort of `order` (indices into `names`) by CompareStoredNames.
void SortByStoredName(const std::vector<std::string>& names, std::vector<size_t>& order);
