/*
 * Both constructors let the base settle the seed first, and only then have the generator's buffer
 * encrypted from it.
 */
#include "ZovCommon/r250.h"

#include <iostream>

RandomKernel250::RandomKernel250(unsigned seed, const Verbosity& verb) : Tausworthe(seed, verb) {
  if (_verb.forMajStats) std::cout << "_seed = " << _seed << std::endl;
  _encryptBufWithSeed();
}

RandomKernel250::RandomKernel250(const char* locIdent, unsigned counter, const Verbosity& verb)
    : Tausworthe(locIdent, counter, verb) {
  _encryptBufMultipartiteSeed();
}
