// The placed design as DEF: the input DEF with its COMPONENTS section
// replaced by that of a DEF written from the placement.
//
// The section header is the first line whose first word is "COMPONENTS";
// the section ends at the first line that starts with the words "END
// COMPONENTS". Every other line is copied as read (a carriage return
// stays), each followed by a newline. Lines longer than 2047 characters
// are refused.
#ifndef DRIVER_DEFCOMPLETE_H
#define DRIVER_DEFCOMPLETE_H

#include <fstream>
#include <string>

// Writes `target` (emptied first) from `inputDEF` and `componentsDEF`. A
// file that cannot be opened or lacks the section's lines is fatal, naming
// the file; `target` is then left as it was.
void defComplete(const std::string& inputDEF, const std::string& componentsDEF,
                 const std::string& target);
// The merge on open streams; fatal as above, with part of the output
// written.
void defComplete(std::ifstream& input, std::ifstream& components, std::ofstream& output);

#endif
