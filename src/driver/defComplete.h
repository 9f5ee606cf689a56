// The placed design as DEF: the input DEF with the placement of each of its
// components taken from a DEF written from the placement.
//
// The section header is the first line whose first word is "COMPONENTS";
// the section ends at the first line that starts with the words "END
// COMPONENTS". In the input's section only the placement clause of a
// component that is not FIXED or COVER changes (set, or added before its
// ';'), with its coordinates in the input's distance units; every other
// text, and every line outside the section, is copied as read (a carriage
// return stays), each line followed by a newline. Lines may be of any
// length.
#ifndef DRIVER_DEFCOMPLETE_H
#define DRIVER_DEFCOMPLETE_H

#include <fstream>
#include <string>

// Writes `target` (emptied first) from `inputDEF` and `componentsDEF`. A
// file that cannot be opened, read or written ends the run with exit status
// 1, one that lacks the section's lines is fatal, each naming the file;
// `target` is then left as it was.
void defComplete(const std::string& inputDEF, const std::string& componentsDEF,
                 const std::string& target);
// The same, but a file that cannot be opened, read or written is not fatal:
// the report's text is returned (empty when the target was written).
std::string defCompleteOrWhy(const std::string& inputDEF, const std::string& componentsDEF,
                             const std::string& target);
// The merge on open streams; fatal as above, with part of the output
// written.
void defComplete(std::ifstream& input, std::ifstream& components, std::ofstream& output);

#endif
