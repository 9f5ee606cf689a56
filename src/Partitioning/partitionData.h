// Partition sets, partitionings, solution buffers and per-slot summaries.
//
// A PartitionIds is a 32-bit mask of partitions (bit p = partition p). A
// Partitioning holds one mask per hypergraph node: a solution (one bit per
// node) or a set of fixed constraints (the partitions a node may take).
#ifndef PARTITIONING_PARTITIONDATA_H
#define PARTITIONING_PARTITIONDATA_H

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <iosfwd>
#include <vector>

class HGraphFixed;

class PartitionIds {
 public:
  PartitionIds() = default;
  // Any mask; 3 is {0, 1}.
  PartitionIds(unsigned mask) : _mask(mask) {}  // NOLINT: masks read as numbers

  // Bits 0 .. k-1 (all 32 for k >= 32).
  void setToAll(unsigned k) { _mask = k >= 32 ? 0xFFFFFFFFu : ((1u << k) - 1u); }
  void setToPart(unsigned p) { _mask = 1u << p; }
  void addToPart(unsigned p) { _mask |= 1u << p; }
  void removeFromPart(unsigned p) { _mask &= ~(1u << p); }
  bool isInPart(unsigned p) const { return (_mask >> p) & 1u; }
  bool isEmpty() const { return _mask == 0; }
  void clear() { _mask = 0; }
  unsigned numberPartitions() const { return static_cast<unsigned>(std::popcount(_mask)); }
  // Index of the lowest set bit; 32 for the empty set.
  unsigned lowestNumPart() const { return static_cast<unsigned>(std::countr_zero(_mask)); }

  unsigned getUnsigned() const { return _mask; }

  PartitionIds& operator&=(PartitionIds o) {
    _mask &= o._mask;
    return *this;
  }
  PartitionIds& operator|=(PartitionIds o) {
    _mask |= o._mask;
    return *this;
  }
  friend PartitionIds operator&(PartitionIds a, PartitionIds b) { return a._mask & b._mask; }
  friend PartitionIds operator|(PartitionIds a, PartitionIds b) { return a._mask | b._mask; }
  friend bool operator==(PartitionIds a, PartitionIds b) { return a._mask == b._mask; }
  friend bool operator!=(PartitionIds a, PartitionIds b) { return a._mask != b._mask; }

 private:
  std::uint32_t _mask = 0;
};

// "[ " then every set index followed by a blank, then " ]" and a line end.
std::ostream& operator<<(std::ostream& os, PartitionIds ids);

class Partitioning : public std::vector<PartitionIds> {
 public:
  using std::vector<PartitionIds>::vector;

  // Every entry becomes one random partition below k (1 <= k <= 32), drawn
  // from a local generator with an automatic seed.
  void randomize(unsigned k);
};

// "Begining of the partitioning", then the entries ten to a group.
std::ostream& operator<<(std::ostream& os, const Partitioning& part);

// Solution slots of equal length plus the range of slots in use.
class PartitioningBuffer : public std::vector<Partitioning> {
 public:
  // numSlots slots of numModules entries, every entry all 32 bits; memCap is
  // in units of 2^20 ids over all slots.
  PartitioningBuffer(unsigned numModules, unsigned numSlots, double memCap = 30);

  unsigned getNumModulesUsed() const { return _numModulesUsed; }
  unsigned beginUsedSoln() const { return _beginUsedSoln; }
  unsigned endUsedSoln() const { return _endUsedSoln; }
  double getMemCap() const { return _memCap; }

  void setNumModulesUsed(unsigned n);
  void setBeginUsedSoln(unsigned s);
  // Grows the buffer with copies of slot 0 up to n slots, then ends the used
  // range at n.
  void setEndUsedSoln(unsigned n);

 private:
  unsigned _numModulesUsed;
  unsigned _beginUsedSoln;
  unsigned _endUsedSoln;
  double _memCap;
};

// A current and a shadow buffer of equal shape, handed out by check-out.
class PartitioningDoubleBuffer {
 public:
  explicit PartitioningDoubleBuffer(const PartitioningBuffer& source);
  ~PartitioningDoubleBuffer();
  PartitioningDoubleBuffer(const PartitioningDoubleBuffer&) = delete;
  PartitioningDoubleBuffer& operator=(const PartitioningDoubleBuffer&) = delete;

  void checkout_(PartitioningBuffer*& buf, PartitioningBuffer*& shadow, const char* file,
                 unsigned line);
  void checkInBuf(const PartitioningBuffer* buf, const PartitioningBuffer* shadow);
  void swapBuf();

  bool isCheckedOut() const { return _checkedOut; }

  unsigned getNumModulesUsed() const;
  unsigned beginUsedSoln() const;
  unsigned endUsedSoln() const;
  void setNumModulesUsed(unsigned n);
  void setBeginUsedSoln(unsigned s);
  void setEndUsedSoln(unsigned n);

 private:
  PartitioningBuffer _mainBuf;
  PartitioningBuffer _shadowBuf;
  PartitioningBuffer* _curPtr;
  PartitioningBuffer* _shadowPtr;
  bool _checkedOut = false;
  const char* _checkOutFile = nullptr;
  int _checkOutLine = -1;
};

// Check-out with the caller's source position.
#define checkOutBuf(buf, shadow) checkout_(buf, shadow, __FILE__, __LINE__)

// Summary of one solution slot.
class PartitioningSolution {
 public:
  PartitioningSolution(Partitioning& part, const HGraphFixed& hgraph, unsigned numPartitions,
                       unsigned initialCost);
  PartitioningSolution(const PartitioningSolution&) = default;
  ~PartitioningSolution() = default;

  // Recomputes the tallies; cost, imbalance and violation stay.
  void calculatePartData(const HGraphFixed& hgraph);

  Partitioning& part;
  unsigned numPartitions;
  double totalArea = 0;
  std::vector<unsigned> partCount;
  std::vector<std::vector<double>> partArea;
  std::vector<unsigned> partPins;
  unsigned cost;
  double imbalance = DBL_MAX;
  double violation = DBL_MAX;
  unsigned pinImbalance = 0;
};

#endif
