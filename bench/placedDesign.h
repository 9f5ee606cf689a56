// A Bookshelf design with a placement read over it and its cells put in rows,
// as the measurement programs that judge or improve a saved placement need it.
#ifndef BENCH_PLACEDDESIGN_H
#define BENCH_PLACEDDESIGN_H

#include <memory>

#include "RBPlace/rbplace.h"

inline std::unique_ptr<RBPlacement> readPlacedDesign(const char* program, const char* aux,
                                                     const char* pl) {
  const char* pargs[] = {program, "-verb", "0_0_0"};
  RBPlacement::Parameters params(3, pargs);
  auto rbp = std::make_unique<RBPlacement>(aux, params);
  rbp->readPlFile(pl);
  rbp->setCellsInRows();
  rbp->populateCC();
  return rbp;
}

#endif
