/*
 * Holds partition assignments, one PartitionIds set per node, in slots of a capped buffer, and
 * sums up a finished assignment per partition. A double buffer keeps two copies of such a buffer
 * and lends them out as a pair through two pointers. The order of calls is checkout_, work on the
 * pair, checkInBuf with the same two pointers, then swapBuf to exchange their roles. The
 * used-module and used-slot counters must agree in both copies, and nearly every double-buffer
 * call checks this. PartitioningSolution recomputes its areas, counts and pins from the hypergraph
 * in one pass.
 */
#include "Partitioning/partitionData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>

#include "HGraph/hgFixed.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"

// ---------------------------------------------------------------- printers

std::ostream& operator<<(std::ostream& os, PartitionIds ids) {
  os << "[ ";
  // 32 is the number of partitions a PartitionIds can hold, the same limit that randomize
  // enforces.
  for (unsigned p = 0; p < 32; ++p)
    if (ids.isInPart(p)) os << p << " ";
  os << " ]" << std::endl;
  return os;
}

std::ostream& operator<<(std::ostream& os, const Partitioning& part) {
  os << "Begining of the partitioning" << std::endl;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (i % 10 == 0) {
      if (i != 0) os << std::endl;
      os << "     ";
    }
    os << std::setw(6) << part[i] << " ";
  }
  os << "\n";
  return os;
}

void Partitioning::randomize(unsigned k) {
  // Tested before the empty case, so a bad k is refused even when there is nothing to fill. Zero
  // would divide by zero in the modulo below.
  zovfatal(k >= 1 && k <= 32,
           " Partitioning::randomize needs 1 to 32 partitions, not " << k << "\n");
  if (empty()) return;
  RandomRawUnsignedT<RandomKernel250> ru(UINT_MAX, Verbosity("silent"));
  for (auto& ids : *this) ids.setToPart(ru.draw() % k);
}

// ---------------------------------------------------------------- buffers

PartitioningBuffer::PartitioningBuffer(unsigned numModules, unsigned numSlots, double memCap)
    : _numModulesUsed(numModules), _beginUsedSoln(0), _endUsedSoln(numSlots), _memCap(memCap) {
  zovfatal(numSlots != 0, " Can't create empty partition buffer");
  // Checked before allocating, so a buffer over the cap is refused without
  // touching its memory.
  zovfatal(memCap * 1024.0 * 1024.0 > double(numModules) * double(numSlots),
           " Memory cap for partitioning buffers reached");
  // All 32 bits set puts each module in every partition until a caller narrows it.
  assign(numSlots, Partitioning(numModules, PartitionIds(0xFFFFFFFFu)));
}

// Changes only how many modules count as used. The slots keep their size, so the number can be
// raised again later up to that size.
void PartitioningBuffer::setNumModulesUsed(unsigned n) {
  unsigned perSlot = empty() ? 0 : static_cast<unsigned>(front().size());
  zovfatal(n <= perSlot, " Not enough modules in PartitioningBuffer ");
  _numModulesUsed = n;
}

void PartitioningBuffer::setBeginUsedSoln(unsigned s) {
  zovfatal(s < size(), " first used solution # too big");
  _beginUsedSoln = s;
}

// Grows the buffer if needed but never shrinks it; a smaller n just moves the end mark.
void PartitioningBuffer::setEndUsedSoln(unsigned n) {
  if (size() < n) {
    // A copy, not a reference: reserve moves the slots, and a reference to the first one would
    // dangle in the loop.
    Partitioning first = front();
    reserve(n);
    while (size() < n) push_back(first);
  }
  _endUsedSoln = n;
}

// ---------------------------------------------------------- double buffer

namespace {
bool sameCounters(const PartitioningBuffer& a, const PartitioningBuffer& b) {
  return a.getNumModulesUsed() == b.getNumModulesUsed() && a.beginUsedSoln() == b.beginUsedSoln() &&
         a.endUsedSoln() == b.endUsedSoln();
}

// A null file name is shown as empty text, so this also works before the first check-out.
std::string position(const char* file, int line) {
  char buf[64];
  std::snprintf(buf, sizeof buf, ":%d\n", line);
  return std::string(file ? file : "") + buf;
}
}  // namespace

// Both copies start out equal to the source. The two pointers aim at members of this very object,
// so a plain member-wise copy of it would still point into the original.
PartitioningDoubleBuffer::PartitioningDoubleBuffer(const PartitioningBuffer& source)
    : _mainBuf(source), _shadowBuf(source), _curPtr(&_mainBuf), _shadowPtr(&_shadowBuf) {}

PartitioningDoubleBuffer::~PartitioningDoubleBuffer() {
  zovwarn(!_checkedOut, "PartitioningDoubleBuffer just destructed was checked out in "
                            << position(_checkOutFile, _checkOutLine));
}

// The place of the check-out is recorded so that later messages, including the destructor's
// warning, can name who still holds the buffers.
void PartitioningDoubleBuffer::checkout_(PartitioningBuffer*& buf, PartitioningBuffer*& shadow,
                                         const char* file, unsigned line) {
  zovfatal(!_checkedOut, "Can't check out PartitioningDoubleBuffer checked out in "
                             << position(_checkOutFile, _checkOutLine));
  zovfatal(_mainBuf.getNumModulesUsed() == _shadowBuf.getNumModulesUsed(),
           "Conflicting PartitioningBuffers during check-out");
  zovfatal(sameCounters(_mainBuf, _shadowBuf), "Conflicting PartitioningBuffers");
  _checkOutFile = file;
  _checkOutLine = static_cast<int>(line);
  buf = _curPtr;
  shadow = _shadowPtr;
  _checkedOut = true;
}

void PartitioningDoubleBuffer::checkInBuf(const PartitioningBuffer* buf,
                                          const PartitioningBuffer* shadow) {
  zovfatal(_checkedOut, "Can't check in PartitioningDoubleBuffer that wasn't checked out\n");
  // The pair must come back in the order it was handed out. The counters are compared again
  // afterwards because the borrower had write access and may have changed just one copy.
  zovfatal(buf == _curPtr, "  Check-in error pointers do not match\n");
  zovfatal(shadow == _shadowPtr, "  Check-in error: shadow pointers do not match\n");
  zovfatal(_mainBuf.getNumModulesUsed() == _shadowBuf.getNumModulesUsed(),
           "Conflicting PartitioningBuffers during check-in");
  zovfatal(sameCounters(_mainBuf, _shadowBuf), "Conflicting PartitioningBuffers");
  _checkedOut = false;
}

// Exchanges pointers, not contents, so the cost does not depend on the buffer size. It is barred
// during a check-out because checkInBuf compares the borrower's pointers with the current ones.
void PartitioningDoubleBuffer::swapBuf() {
  zovfatal(!_checkedOut, "Can't swap PartitioningDoubleBuffer checked out in "
                             << position(_checkOutFile, _checkOutLine));
  zovfatal(sameCounters(_mainBuf, _shadowBuf), "Conflicting PartitioningBuffers");
  std::swap(_curPtr, _shadowPtr);
}

unsigned PartitioningDoubleBuffer::getNumModulesUsed() const {
  zovfatal(_mainBuf.getNumModulesUsed() == _shadowBuf.getNumModulesUsed(),
           "Conflicting PartitioningBuffers");
  return _mainBuf.getNumModulesUsed();
}
unsigned PartitioningDoubleBuffer::beginUsedSoln() const {
  zovfatal(_mainBuf.beginUsedSoln() == _shadowBuf.beginUsedSoln(),
           "Conflicting PartitioningBuffers");
  return _mainBuf.beginUsedSoln();
}
unsigned PartitioningDoubleBuffer::endUsedSoln() const {
  zovfatal(_mainBuf.endUsedSoln() == _shadowBuf.endUsedSoln(), "Conflicting PartitioningBuffers");
  return _mainBuf.endUsedSoln();
}
// The setters always change both copies; setting one alone would make the next check-out or swap
// fail.
void PartitioningDoubleBuffer::setNumModulesUsed(unsigned n) {
  _mainBuf.setNumModulesUsed(n);
  _shadowBuf.setNumModulesUsed(n);
}
void PartitioningDoubleBuffer::setBeginUsedSoln(unsigned s) {
  _mainBuf.setBeginUsedSoln(s);
  _shadowBuf.setBeginUsedSoln(s);
}
void PartitioningDoubleBuffer::setEndUsedSoln(unsigned n) {
  _mainBuf.setEndUsedSoln(n);
  _shadowBuf.setEndUsedSoln(n);
}

// ------------------------------------------------------- solution summary

PartitioningSolution::PartitioningSolution(Partitioning& p, const HGraphFixed& hgraph,
                                           unsigned numParts, unsigned initialCost)
    : part(p), numPartitions(numParts), cost(initialCost) {
  calculatePartData(hgraph);
}

// Starts from zero each time, so it can be called again after the assignment changes. The cost is
// not touched.
void PartitioningSolution::calculatePartData(const HGraphFixed& hgraph) {
  const unsigned numWeights = hgraph.getNumWeights();
  totalArea = 0;
  partCount.assign(numPartitions, 0);
  partPins.assign(numPartitions, 0);
  partArea.assign(numPartitions, std::vector<double>(numWeights, 0.0));

  const unsigned n = hgraph.getNumNodes();
  zovfatal(part.size() >= n, "Size mismatch in PartitioningSolution: HGraph.nodes == "
                                 << n << ", Partitioning.size() == " << part.size() << "\n");
  for (unsigned i = 0; i < n; ++i) {
    // A node allowed in several partitions counts only in the lowest: one with partitions 1 and 3
    // adds to partition 1.
    unsigned p = part[i].lowestNumPart();
    // Such a node is reported and left out of the partition sums but still adds to totalArea, so
    // unless its weight is negligible the check below stops the program.
    if (p >= numPartitions) {
      std::cout << "Node in an invalid partition" << std::endl
                << "Node: " << i << " in " << part[i];
    } else {
      partCount[p] += 1;
      partPins[p] += hgraph.getNodeByIdx(i).getDegree();
      for (unsigned d = 0; d < numWeights; ++d) partArea[p][d] += hgraph.getWeight(i, d);
    }
    totalArea += hgraph.getWeight(i, 0);
  }

  double s = 0;
  for (unsigned p = 0; p < numPartitions; ++p) s += numWeights ? partArea[p][0] : 0.0;
  const double t = totalArea;
  // The two sums add the same weights in different order and may differ by rounding. For totals
  // near 1000000 a difference of 0.5 passes and 2 does not; if either total is zero, the limit is
  // an absolute 1e-6.
  bool ok = (s == t);
  if (!ok) {
    double diff = std::fabs(s - t);
    if (s != 0 && t != 0)
      ok = diff < 1e-6 * std::fabs(s) && diff < 1e-6 * std::fabs(t);
    else
      ok = diff < 1e-6;
  }
  zovfatal(ok, "partitions do not sum to the total area");
  // minmax_element returns end iterators for an empty range, which must not be dereferenced.
  // Otherwise pin counts of 12, 7 and 9 give an imbalance of 5.
  if (numPartitions == 0) {
    pinImbalance = 0;
  } else {
    auto [mn, mx] = std::minmax_element(partPins.begin(), partPins.end());
    pinImbalance = *mx - *mn;
  }
}
