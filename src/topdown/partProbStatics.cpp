#include "topdown/partProbForBrova.h"

std::vector<std::vector<double>> PartitioningProblemForBrova::_weights;
BitBoard PartitioningProblemForBrova::_edgesVisited;
