// Files the placer writes under fixed or given names (cut lines, bin plots,
// intermediate placements, statistics).
#ifndef TOPDOWN_PLACEROUTPUT_H
#define TOPDOWN_PLACEROUTPUT_H

#include <fstream>
#include <ostream>
#include <string>

#include "ZovCommon/numFormat.h"

// Opens the file for writing (appending when asked); a file that cannot be
// opened is a fatal report naming it. Write numbers as placerNum(x) so they
// read back as the same value.
std::ofstream openPlacerOutput(const std::string& fileName, bool append = false);

inline exactNum placerNum(double v) { return exactNum(v); }

#endif
