#include <new>

#include "Trinex/trinexInternal.h"
#include "ZovCommon/zovassert.h"

namespace trinex {

void fatal(const char* msg) { zovfatal(false, msg); }

void outOfMemory() {
  // Nothing stays half-made: every array goes, the capacities with it.
  stnr1_package_done();
  throw std::bad_alloc();
}

}  // namespace trinex
