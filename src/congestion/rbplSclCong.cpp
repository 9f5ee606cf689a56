// The congestion-aware row writer of RBPlacement; it lives with the
// congestion maps, which removeSitesFromCongestedRgn builds.
#include "RBPlace/rbplace.h"

void RBPlacement::saveAsSCLCong(const char* baseName) {
  removeSitesFromCongestedRgn(40);
  saveAsSCL(baseName);
}
