// Helpers shared by the library's units; not exported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The statistics lines of a table of 65,537 free lists under `title`.
void qelListStatLines(std::vector<std::string>& lines, const char* title, void* const* lists);

// Links `count` objects of `size` bytes at `base` in address order, the last to null.
void qelThreadBlock(char* base, uint64_t size, uint64_t count);
