// The command line checked before any work: every option set of the program
// reads it, so that a value an option does not take is refused up front, and
// the arguments that nothing reads are reported.
#ifndef DRIVER_OPTIONCHECK_H
#define DRIVER_OPTIONCHECK_H

#include <string>
#include <vector>

#include "floorplanner/CommandLine.h"

// Refuses (exit status 1) a bad option value; warns about unknown options,
// stray words and options that have no effect. Returns the number of
// warnings.
unsigned checkCommandLine(int argc, const char** argv);

// The options (keys in lower case) that the program reads for a run of this
// command line and that have an effect.
std::vector<std::string> optionsRead(int argc, const char** argv);

// A floorplanning instance's options. Without -s they seed the C library's
// generator from the clock; it is started again as a run that reads no such
// options finds it, so that a run repeats for its -seed (the placer draws a
// node order from it).
dovrelfp::Command_Line floorplanningOptions(int argc, const char** argv);

#endif
