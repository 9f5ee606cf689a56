// Placeholders until their operations land; each does nothing.
#include <iostream>

#include "topdown/brovaPlacer.h"

void BrovaPlacer::buildPointSetsFromScratch() {}
void BrovaPlacer::printNetlistStats() const {}
void BrovaPlacer::readCutlineFile(const std::string&) {}
std::ostream& BrovaParameters::printHelp() const { return std::cout; }
