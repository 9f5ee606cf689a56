// The placed design as DEF: the input DEF with the placement of each of its
// components taken from a DEF written from the placement.
//
// The input's COMPONENTS section is where the DEF reader found it, however
// the file lays it out. In that section only the placement clause of a
// component that is not FIXED or COVER changes (set, or added before its
// ';'), with its coordinates in the input's distance units; every other byte
// of the input is copied as read, and a last line without a newline gets
// one. In the written DEF the section header is the first line whose first
// word is "COMPONENTS" and it ends at the first line that starts with the
// words "END COMPONENTS". Lines may be of any length.
#ifndef DRIVER_DEFCOMPLETE_H
#define DRIVER_DEFCOMPLETE_H

#include <string>

#include "DB/dbDEFSection.h"

// Writes `target` (emptied first) from `inputDEF`, whose COMPONENTS section
// is `section`, and `componentsDEF`. The report's text when that fails, else
// empty: a file that cannot be opened, read or written, an input whose
// section is no longer where it was read, a written DEF without its section.
// `target` is then left as it was.
std::string defCompleteOrWhy(const std::string& inputDEF, const dbDEFSection& section,
                             const std::string& componentsDEF, const std::string& target);
// The same; a failure ends the run with exit status 1.
void defComplete(const std::string& inputDEF, const dbDEFSection& section,
                 const std::string& componentsDEF, const std::string& target);

#endif
