// The congestion-aware row writer. Kept apart: removeSitesFromCongestedRgn
// comes with the congestion maps.
#include "RBPlace/rbplace.h"

void RBPlacement::saveAsSCLCong(const char* baseName) {
  removeSitesFromCongestedRgn(40);
  saveAsSCL(baseName);
}
