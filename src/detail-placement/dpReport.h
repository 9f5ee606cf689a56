// Shared pieces of the legaliser's reports.
#ifndef DETAIL_PLACEMENT_DPREPORT_H
#define DETAIL_PLACEMENT_DPREPORT_H

#include <cmath>
#include <ostream>

// "  % decrease in HPWL is " or "  % increase in HPWL is " with the relative
// change v as a percentage to three decimals, a half going up.
inline void printHPWLChange(std::ostream& os, double v) {
  if (v < 0)
    os << "  % decrease in HPWL is " << std::trunc(-v * 1e5 + 0.5) / 1000 << "\n";
  else
    os << "  % increase in HPWL is " << std::floor(v * 1e5 + 0.5) / 1000 << "\n";
}

#endif
