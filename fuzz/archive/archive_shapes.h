// The fuzz mode of the archive target (archive_shape_fuzz): the input is a
// recipe, not an archive. Its first byte picks a shape that plain mutation
// of archives rarely reaches, its next bytes the shape's numbers, and the
// rest is raw material:
//
//   0: a solid archive whose data area starts with damaged bytes full of
//      candidate block tags (at a stride and with lengths the recipe
//      picks), followed by none, one or two good blocks, plain or with the
//      key "fuzz";
//   1: a compressed directory that expands far: blocks of 1 MiB of zeros,
//      with a stored block of recipe bytes among them, an entry count and a
//      plain length from the recipe, and a CRC that matches;
//   2: the rest of the input as the archive itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> BuildArchiveShape(const uint8_t* data, size_t size);
