// Where a section of a DEF file lies in the file, as the DEF reader found it.
#ifndef DB_DBDEFSECTION_H
#define DB_DBDEFSECTION_H

#include <cstddef>

// Byte offsets from the start of the file: the header "NAME n ;" runs from
// `begin` to `bodyBegin` (one past its ';'), the closing "END NAME" from
// `bodyEnd` to `end`. `line` is the header's line.
struct dbDEFSection {
  std::size_t begin = 0, bodyBegin = 0, bodyEnd = 0, end = 0;
  unsigned line = 0;
};

#endif
