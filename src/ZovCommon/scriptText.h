// Text from input files that goes into a gnuplot script.
#ifndef ZOVCOMMON_SCRIPTTEXT_H
#define ZOVCOMMON_SCRIPTTEXT_H

#include <string>
#include <string_view>

// Body of a single-quoted gnuplot string holding `text`: gnuplot expands
// nothing inside single quotes ('' stands for one quote); control characters,
// which would end the script line, become '?'.
std::string gnuplotQuoted(std::string_view text);
// The same, with the surrounding single quotes.
std::string gnuplotString(std::string_view text);
// Text for a gnuplot comment line: line ends replaced so the comment cannot
// end early and start a command.
std::string gnuplotComment(std::string_view text);

#endif
