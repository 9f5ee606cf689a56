/*
 * Holds the single copy of the work areas that all problems share.
 */
#include "topdown/partProbForBrova.h"

std::vector<std::array<double, 3>> PartitioningProblemForBrova::_weights;
BitBoard PartitioningProblemForBrova::_edgesVisited;
