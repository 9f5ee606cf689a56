// Declarations shared by the top-down placer, its bins, its bin splitters and
// the partitioning problem of a bin. These classes refer to each other in a
// circle; each header includes this one and holds the others by pointer or
// reference.
#ifndef TOPDOWN_TOPDOWNFWD_H
#define TOPDOWN_TOPDOWNFWD_H

#include <utility>

class BrovaParameters;
class BrovaSplitterParams;
class BrovaPlacer;
class BrovaBin;

// Bin splitters: BaseBinSplitter and its subclasses. Each does its whole
// split in its constructor and leaves the children in its child list.
class BaseBinSplitter;
class SplitLargeBinHorizontally;
class SplitLargeBinVertically;
class SplitSmallBinHorizontally;
class SplitSmallBinVertically;
class SplitRowOfBins;
class LookAheadSplitter;
class CutLinePositionOracle;

class PartitioningProblemForBrova;
class SubHGraphForBrova;

// Kind of a bin partitioning problem: chooses its capacity and tolerance
// methods.
enum PartProbSizeType : unsigned { Small = 0, Medium = 1, Large = 2 };

// A site of a bin in one core row: (sub-row index, site offset in it).
using BinRowOffset = std::pair<unsigned, unsigned>;

#endif
