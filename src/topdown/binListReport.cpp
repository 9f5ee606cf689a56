// The bin-list report; kept apart so that code without bin reports does not
// pull in the bin report.
#include <iostream>

#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

std::ostream& operator<<(std::ostream& os, const std::vector<BrovaBin*>& bins) {
  os << "BrovaPlacer Layout" << '\n' << " Total Bins " << bins.size() << '\n' << '\n';
  for (const BrovaBin* b : bins) os << *b << '\n';
  return os;
}
