#include <cstdlib>
#include <iostream>

#include "Trinex/trinexInternal.h"
#include "ZovCommon/seed.h"

namespace trinex {

void fatal(const char* msg) {
  std::cerr << msg << std::endl;
  // Like every fatal report, leave the seed log marked complete.
  SeedHandler::clean();
  std::exit(1);
}

}  // namespace trinex
