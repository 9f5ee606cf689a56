// What a .blk file leaves for the step that applies it once the whole
// problem is read: per weight, whether capacities are relative, the
// tolerance and its kind. Replaced by every .blk read (one read at a time).
#ifndef PARTITIONING_PARTPROBFILETABLES_H
#define PARTITIONING_PARTPROBFILETABLES_H

#include <vector>

namespace partProbFiles {

// Kinds of tolerance: percent (10%), absolute (250), node-weight multiple (2b).
enum TolType : unsigned { kPercent = 0, kAbsolute = 1, kNodeWeightMultiple = 2 };

extern std::vector<bool> relativeCaps;
extern std::vector<double> tolerances;
extern std::vector<unsigned> tolType;

// The longest names and ids the files may hold.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxFlagLength = 254;

}  // namespace partProbFiles

#endif
