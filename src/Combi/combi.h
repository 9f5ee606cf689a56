// Bit boards, mappings and permutations.
#ifndef COMBI_COMBI_H
#define COMBI_COMBI_H

#include "Combi/bitBoard.h"
#include "Combi/mapping.h"
#include "Combi/permut.h"

#endif
