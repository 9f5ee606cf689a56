/*
 * Holds what the annealers share: the outline derived from the options, the random seed, the
 * analytical start and the printed summary. The constructor fixes outline and seed before a
 * derived annealer draws its first number. solveQP and postHPWLOpt act on the database alone, so a
 * derived class has to refresh its own representation afterwards.
 */
#include "floorplanner/BaseAnnealer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "MD5/md5.h"

namespace dovrelfp {

BaseAnnealer::BaseAnnealer(const Command_Line* params, DB* db)
    : _db(db),
      _params(params),
      _analSolve(std::make_unique<AnalytSolve>(const_cast<Command_Line*>(params), db)) {
  computeOutline();
  if (_params->getSeed) {
    // Time, process id and random bytes are hashed together, so that runs started at the same
    // moment still differ. If the random device cannot be read, time and process id must do.
    char text[128];
    const double now = Timer::getUnixTime();
    const int pid = static_cast<int>(getpid());
    std::int32_t noise = 0;
    const int fd = open("/dev/urandom", O_RDONLY);
    if (fd >= 0 && read(fd, &noise, sizeof(noise)) == static_cast<ssize_t>(sizeof(noise)))
      std::snprintf(text, sizeof(text), "%g %d %d", now, pid, static_cast<int>(noise));
    else
      std::snprintf(text, sizeof(text), "%g %d", now, pid);
    if (fd >= 0) close(fd);
    _seed = static_cast<unsigned>(MD5(text, true));
  } else {
    _seed = static_cast<unsigned>(_params->seed);
  }
  // Both generators are global to the process, so constructing another annealer restarts their
  // sequences.
  std::srand(_seed);
  srand48(static_cast<long>(_seed));
  if (_params->verb.forMajStats)
    std::cout << "The random seed for this run is: " << _seed << std::endl;
  _baseFile = _params->inFileName;
}

BaseAnnealer::~BaseAnnealer() = default;

void BaseAnnealer::computeOutline() {
  _isFixedOutline = _params->reqdAR != FREE_OUTLINE;
  if (!_isFixedOutline) {
    // Without an outline the limits are set so high that no ordinary packing exceeds them.
    _maxWSFactor = _outlineArea = _outlineWidth = _outlineHeight = FLT_MAX;
    return;
  }
  _maxWSFactor = static_cast<float>(1.0 + _params->maxWS / 100.0);
  _outlineArea = _db->getNodesArea() * _maxWSFactor;
  // Width times height gives the area and width over height gives reqdAR. Block area 1000, maxWS
  // 15 and ratio 2 give area 1150, width about 47.96 and height about 23.98.
  _outlineWidth = std::sqrt(_params->reqdAR * _outlineArea);
  _outlineHeight = std::sqrt(_outlineArea / _params->reqdAR);
}

void BaseAnnealer::solveQP() {
  _analSolve->solveSOR();
  _db->updatePlacement(_analSolve->getXLocs(), _analSolve->getYLocs());
}

void BaseAnnealer::printResults(const Timer& timer, const SolutionInfo& info) const {
  const double userTime = timer.getUserTime(), realTime = timer.getRealTime();
  const float A = _db->getNodesArea();
  const float Ao = static_cast<float>((_params->maxWS / 100.0 + 1.0) * A);
  // With a free outline the negative marker makes both sides not a number, so each use below is
  // guarded by fixed.
  const float w = std::sqrt(_params->reqdAR * Ao), h = std::sqrt(Ao / _params->reqdAR);
  const bool fixed = _params->reqdAR != FREE_OUTLINE;
  std::cout.precision(6);
  const Verbosity& v = _params->verb;
  if (v.forMajStats && fixed && info.width <= w && info.height <= h)
    std::cout << "Fixed-outline FPing SUCCESS" << std::endl;
  if (v.forSysRes)
    std::cout << "realTime:" << static_cast<float>(realTime)
              << "\tuserTime:" << static_cast<float>(userTime) << std::endl;
  if (!v.forMajStats) return;
  // White space is relative to the block area here but to the packing's area in the last line:
  // blocks of 100 in a packing of 125 print 25% here and 20% there.
  std::cout << "Final Area: " << info.area << " WhiteSpace " << (info.area - A) * 100 / A << "%"
            << " AR " << info.width / info.height << " HPWL " << info.HPWL << std::endl;
  const bool macrosOnly = _params->dontClusterMacros && _params->solveTop;
  if (macrosOnly)
    std::cout << "width w/ macros only: " << _db->getXSizeWMacroOnly();
  else
    std::cout << "width:  " << info.width;
  std::cout << " ";
  if (fixed) std::cout << "(outline width:  " << w << ") ";
  std::cout << std::endl;
  if (macrosOnly)
    std::cout << "height w/ macros only: " << _db->getYSizeWMacroOnly();
  else
    std::cout << "height: " << info.height;
  std::cout << " ";
  if (fixed) std::cout << "(outline height: " << h << ") ";
  std::cout << std::endl;
  std::cout << "area utilization (wrt. total current area): " << A / info.area * 100 << "%"
            << std::endl;
  std::cout << "whitespace       (wrt. total current area): " << (1 - A / info.area) * 100 << "%"
            << std::endl;
}

void BaseAnnealer::postHPWLOpt() {
  if (!_isFixedOutline) return;
  // Derived again because the block area may have changed since construction.
  computeOutline();
  _db->shiftOptimizeDesign(_outlineWidth, _outlineHeight, _params->scaleTerms,
                           Verbosity(_params->verb));
}

}  // namespace dovrelfp
