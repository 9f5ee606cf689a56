// The .blk, .fix and .sol files of a partitioning problem: readers and
// writers.
#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "HGraph/hgFixed.h"
#include "Partitioning/partProb.h"
#include "Partitioning/partProbFileTables.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovio.h"

namespace partProbFiles {
std::vector<bool> relativeCaps;
std::vector<double> tolerances;
std::vector<unsigned> tolType;
}  // namespace partProbFiles

using namespace partProbFiles;

namespace {

// PartitionIds has room for ids 0 to 31, and the error texts below spell out 32 literally, so this
// value cannot be changed on its own.
constexpr unsigned kMaxPartitions = 32;
// More pad blocks than this cannot come from a sane file.
constexpr unsigned kMaxPadBlocks = 1u << 26;

// End of input counts as a line end, so the id loop in readNodeLines also stops after a last line
// that has no newline.
bool isLineEnd(int c) { return c == '\n' || c == '\r' || c == std::char_traits<char>::eof(); }

// One whitespace-delimited word of at most maxLen characters.
std::string readWord(std::istream& in, std::size_t maxLen, int line, const char* what) {
  in >> eatblank;
  std::string w;
  in >> w;
  zovfatal(!w.empty(), " " << what << " expected in line " << line);
  zovfatal(w.size() <= maxLen,
           " " << what << " longer than " << maxLen << " characters in line " << line);
  return w;
}

// A decimal count: digits only, checked for overflow.
unsigned readCount(std::istream& in, int line) {
  in >> my_isnumber(line);
  const std::string w = readWord(in, kMaxNameLength, line, "Number");
  // The bound is tested after every digit, so v never gets past 42949672959 and cannot wrap in 64
  // bits. 4294967295 is accepted, 4294967296 is refused at its last digit, and 12a stops at the
  // letter.
  unsigned long long v = 0;
  bool ok = !w.empty();
  for (char c : w) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > UINT_MAX) {
      ok = false;
      break;
    }
  }
  zovfatal(ok, " Bad count '" << w << "' in line " << line);
  return static_cast<unsigned>(v);
}

// A number field: it must begin with a digit or '-' and be a finite number.
double readNumber(std::istream& in, int line) {
  in >> my_isnumber(line);
  const std::string w = readWord(in, kMaxNameLength, line, "Number");
  char* end = nullptr;
  const double v = std::strtod(w.c_str(), &end);
  // strtod has to use up the whole word, so 3x or 10% is refused; isfinite turns away inf, nan and
  // values like 1e999 that do not fit a double.
  zovfatal(end != w.c_str() && *end == '\0' && std::isfinite(v),
           " Number expected near line " << line << ", got '" << w << "'");
  return v;
}

// The decimal number after `prefixLen` letters of an id word; characters
// after the digits are ignored. UINT_MAX when there are no digits or the
// number does not fit (every bound check then refuses it).
unsigned idNumber(const std::string& w, std::size_t prefixLen) {
  // UINT_MAX is given up as an id so that it can mean "no usable number". b12 and b12x both yield
  // 12; a lone b yields UINT_MAX, which fails the callers' tests against n or m because no count
  // is larger than UINT_MAX.
  unsigned long long v = 0;
  std::size_t i = prefixLen;
  for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i) {
    v = v * 10 + static_cast<unsigned>(w[i] - '0');
    if (v >= UINT_MAX) return UINT_MAX;
  }
  return i == prefixLen ? UINT_MAX : static_cast<unsigned>(v);
}

bool startsWithPad(const std::string& w) { return w.size() >= 2 && w[0] == 'p' && w[1] == 'b'; }

// Leaves the stream behind the header line. The version text that writeHeader puts after the kind
// is skipped without being checked.
void readHeader(std::istream& in, int& line, const char* kind) {
  // Any first word (the format name) is accepted; the kind must match.
  in >> eathash(line);
  readWord(in, 1023, line, "Header");
  in >> needcaseword(kind, line) >> skiptoeol;
}

// "<First> <second> : <count>" and the line end.
unsigned readCountLine(std::istream& in, int& line, const char* first, const char* second) {
  in >> eathash(line) >> needcaseword(first, line) >> needcaseword(second, line) >>
      needword(":", line);
  const unsigned n = readCount(in, line);
  in >> needeol(line);
  return n;
}

// Used for .fix and .sol files, which need two partitions or more; readBLK tests its own count and
// accepts a single one.
void checkPartitionCount(unsigned n) {
  zovfatal(n >= 2, " Need at least two regular partitions");
  zovfatal(n <= kMaxPartitions, " Can't have more than 32 regular partitions");
}

// The "<node> : <ids>" lines of a .fix or .sol file, numLines of them. A
// line's partition ids (all n when it names none) become the node's entry in
// `entries`; the pad block id of a terminal goes to onPad(node, name, id).
template <class OnPad>
void readNodeLines(std::istream& in, int& line, const HGraphFixed& hg, const char* fileName,
                   unsigned long long numLines, unsigned n, Partitioning& entries, OnPad onPad) {
  PartitionIds all;
  all.setToAll(n);
  for (unsigned long long k = 0; k < numLines; ++k) {
    in >> eathash(line) >> isword(line);
    const std::string name = readWord(in, kMaxNameLength, line, "Node name");
    in >> needword(":", line);
    const unsigned node = hg.findNodeIndex(name);
    zovfatal(node != UINT_MAX,
             " Unknown node '" << name << "' in " << fileName << " line " << line);
    const bool terminal = hg.isTerminal(node);
    PartitionIds mask;
    in >> noeol(line);
    for (;;) {
      in >> eatblank;
      if (isLineEnd(in.peek())) break;
      const std::string id = readWord(in, kMaxNameLength, line, "Id");
      if (terminal) {
        if (!id.empty() && id[0] == 'b') {
          const unsigned p = idNumber(id, 1);
          zovfatal(p < n, "Partition Id out of range in line " << line);
          mask.addToPart(p);
        } else if (startsWithPad(id)) {
          // Only a terminal may name a pad block. The word is handed on unparsed, so readFIX can
          // check and store it while readSOL passes a callback that drops it.
          onPad(node, name, id);
        } else {
          zovfatal(false,
                   " Block or partition Id expected in line " << line << ".\n Got " << id << " ");
        }
      } else {
        zovfatal(!id.empty() && id[0] == 'b',
                 " NonPad node can be constrained to regular partitions only "
                     << "in line " << line);
        const unsigned p = idNumber(id, 1);
        zovfatal(p < n, "Bad partition Id in line " << line);
        mask.addToPart(p);
      }
    }
    // The entry is replaced, not merged, so a second line for the same node wins. For a terminal
    // line holding just pb3 the mask stays empty: the entry becomes all n partitions, and the 3 is
    // known only to onPad.
    entries[node] = mask.isEmpty() ? all : mask;
    in >> needeol(line);
  }
}

// The stamps land between the header and the first count line, so whatever they print has to be
// something the reader's eathash passes over.
void writeHeader(std::ostream& out, const char* kind) {
  out << "VESK " << kind << " 1.0 \n" << TimeStamp() << User() << Platform() << "\n";
}

// All four extremes must match exactly. A box with even one ordinary coordinate is written as
// numbers, so nothing of it is lost.
bool isDefaultEmpty(const BBox& b) {
  return b.xMin == DBL_MAX && b.yMin == DBL_MAX && b.xMax == -DBL_MAX && b.yMax == -DBL_MAX;
}

void writeBlockLine(std::ostream& out, const std::string& name, const BBox& b) {
  // setw holds for the next item only, which is why the loop below sets it again for each
  // coordinate. It pads short text and never cuts long text.
  out << std::setw(7) << name << " rect ";
  // Only the box of no extent at all is written as "Empty" (which the reader
  // takes back); any other box keeps its exact coordinates.
  if (isDefaultEmpty(b)) {
    out << "        Empty ";
  } else {
    for (double c : {b.xMin, b.yMin, b.xMax, b.yMax}) out << std::setw(9) << fmtNum(c) << " ";
  }
}

// The tolerance field for weight w: the percent value whose reading gives
// back the bounds of every partition exactly, else an absolute value that
// does, else the first partition's margin in percent.
std::string toleranceField(const CapacityTable& caps, const CapacityTable& maxCaps,
                           const CapacityTable& minCaps, unsigned w) {
  // A zero capacity gives no percentage, so the first partition with a nonzero capacity for w
  // serves as reference. If all are zero, ref ends on the last one. The table must have at least
  // one row; save checks n > 0 before calling.
  std::size_t ref = 0;
  while (ref + 1 < caps.size() && caps[ref][w] == 0) ++ref;
  const double c0 = caps[ref][w];
  // With capacity 200, maximum 250 and minimum 150, v0 is 25. The text 25 gives t = 0.25, then
  // 1.25 * 200 = 250 and 0.75 * 200 = 150 both match, so 25% is written.
  const double v0 = c0 == 0 ? 0.0 : std::fabs(maxCaps[ref][w] - c0) * 100 / c0;
  // The comparison is exact, so the scaling must stay the same expression as in readBLK, v * 0.01.
  // Dividing by 100 in one of the two places could differ in the last bit and make a matching text
  // look wrong.
  auto reproducesPercent = [&](double v) {
    const double t = v * 0.01;
    for (std::size_t p = 0; p < caps.size(); ++p)
      if ((1 + t) * caps[p][w] != maxCaps[p][w] || (1 - t) * caps[p][w] != minCaps[p][w])
        return false;
    return true;
  };
  if (std::isfinite(v0)) {
    // Short texts first (10 rather than 10.000000000000002), then neighbours.
    for (int digits : {6, 10, 13, 15}) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*g", digits, v0);
      const double v = std::strtod(buf, nullptr);
      if (reproducesPercent(v)) return fmtNum(v) + "%";
    }
    // v0 carries rounding from a subtraction, a product and a division, so the true percentage may
    // lie a few representable values away. The search covers v0 itself and up to 63 neighbours on
    // each side.
    double up = v0, down = v0;
    for (int k = 0; k < 64; ++k) {
      if (reproducesPercent(up)) return fmtNum(up) + "%";
      if (reproducesPercent(down)) return fmtNum(down) + "%";
      up = std::nextafter(up, DBL_MAX);
      down = std::nextafter(down, -DBL_MAX);
    }
  }
  // Reached when no percentage fits every partition. Capacities 100 and 200 with maxima 110 and
  // 210 and minima 90 and 190 fail as 10%, but t = 10 fits both, so 10 is written without a
  // percent sign.
  const double t = maxCaps[ref][w] - c0;
  bool absolute = std::isfinite(t);
  for (std::size_t p = 0; p < caps.size() && absolute; ++p)
    absolute = caps[p][w] + t == maxCaps[p][w] && caps[p][w] - t == minCaps[p][w];
  if (absolute) return fmtNum(t);
  // Last resort: the bounds read back may then differ from those in memory.
  return fmtNum(v0) + "%";
}

}  // namespace

// ---------------------------------------------------------------- readers

void PartitioningProblem::_matchPartitionCount(unsigned n, int line) {
  // Files read one after another must agree on the number of partitions. Without a .blk file the
  // first .fix or .sol sets it, through a table of n rows that hold no capacities yet; later reads
  // are compared with that table.
  zovfatal(!_partitions || _partitions->size() == n,
           "Mismatch with #partitions from blk file: line " << line << std::endl);
  if (!_capacities) _capacities = new CapacityTable(n);
  zovfatal(_capacities->size() == n, "Mismatch with #partitions from blk file: line " << line);
}

void PartitioningProblem::_makeSolnBuffers(unsigned numPartitions) {
  // One slot with a cap of 30, which lets the constructor accept up to 31457279 nodes. It fills
  // the slot with all 32 bits set, so the loop below has to narrow the entries to the real
  // partitions.
  _solnBuffers = new PartitioningBuffer(_hgraph->getNumNodes(), 1, 30);
  PartitionIds all;
  all.setToAll(numPartitions);
  // Nodes without a line in the .sol file keep these starting values: a zero mask for terminals,
  // every partition for the rest.
  Partitioning& s0 = (*_solnBuffers)[0];
  for (unsigned i = 0; i < _hgraph->getNumNodes(); ++i)
    s0[i] = _hgraph->isTerminal(i) ? PartitionIds(0) : all;
}

bool PartitioningProblem::readBLK(std::istream& in, const char* fileName) {
  zovfatal(_hgraph != nullptr, " _hgraph is not yet initialized in PartProb");
  zovfatal(!in.fail(), " Can't open .blk file for reading");
  const unsigned W = _hgraph->getNumWeights();
  // The lightest node per weight, terminals included, is the unit for tolerances such as 2b.
  // Without nodes the value stays at DBL_MAX.
  std::vector<double> minWeight(W, DBL_MAX);
  for (unsigned i = 0; i < _hgraph->getNumNodes(); ++i)
    for (unsigned w = 0; w < W; ++w)
      minWeight[w] = std::min(minWeight[w], _hgraph->getWeight(i, w));

  int line = 1;
  readHeader(in, line, "blk");
  const unsigned n = readCountLine(in, line, "Regular", "partitions");
  zovfatal(n >= 1, " Need at least one regular partition in " << fileName);
  zovfatal(n <= kMaxPartitions, " Can't have more than 32 regular partitions");
  auto* partitions = new std::vector<BBox>(n);
  _partitions = partitions;
  // Constraints already present, for instance from a .fix file read earlier, are kept; only a
  // missing table is created, with every node free to go anywhere.
  if (!_fixedConstr) {
    PartitionIds all;
    all.setToAll(n);
    _fixedConstr = new Partitioning(_hgraph->getNumNodes(), all);
  }
  // -1 marks a capacity not yet set. The block lines below fill this table, while the maximum and
  // minimum tables are still at -1 when readBLK returns.
  auto* capacities = new CapacityTable(n, std::vector<double>(W, -1));
  _capacities = capacities;
  _maxCapacities = std::make_unique<CapacityTable>(n, std::vector<double>(W, -1));
  _minCapacities = std::make_unique<CapacityTable>(n, std::vector<double>(W, -1));

  const unsigned m = readCountLine(in, line, "Pad", "partitions");
  zovfatal(m <= kMaxPadBlocks, " Too many pad partitions (" << m << ") in line " << line);

  relativeCaps.assign(W, false);
  in >> eathash(line) >> needcaseword("Relative", line) >> needcaseword("Capacities", line) >>
      needword(":", line);
  for (unsigned w = 0; w < W; ++w) {
    in >> noeol(line);
    const std::string flag = readWord(in, kMaxFlagLength, line, "Flag");
    if (strcasecmp(flag.c_str(), "yes") == 0 || strcasecmp(flag.c_str(), "y") == 0)
      relativeCaps[w] = true;
    else
      zovfatal(strcasecmp(flag.c_str(), "no") == 0 || strcasecmp(flag.c_str(), "n") == 0,
               "'yes' or 'no' expected in line " << line);
  }
  in >> needeol(line);

  // Both tables are reset before parsing, so nothing from an earlier .blk read survives, even if
  // that problem had more weights.
  tolerances.assign(W, 0.0);
  tolType.assign(W, kPercent);
  in >> eathash(line) >> needcaseword("Capacity", line) >> needcaseword("tolerances", line) >>
      needword(":", line);
  for (unsigned w = 0; w < W; ++w) {
    in >> noeol(line) >> my_isnumber(line);
    const std::string field = readWord(in, kMaxFlagLength, line, "Tolerance");
    const std::size_t b = field.find('b'), pct = field.find('%');
    // A b takes precedence over a percent sign, and the text from the marker on is dropped before
    // conversion. With neither, cut is npos and substr returns the whole field.
    const std::size_t cut = b != std::string::npos ? b : pct;
    const std::string number = field.substr(0, cut);
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    const bool haveNumber = end != number.c_str() && std::isfinite(v);
    if (b != std::string::npos) {
      zovfatal(haveNumber && v >= 1,
               " Capacity tolerance less than min node weight in line " << line);
      tolType[w] = kNodeWeightMultiple;
      // Already multiplied out: with a lightest node of 4, the field 2b stores 8. Whoever reads
      // the table must not multiply by the node weight again.
      tolerances[w] = v * minWeight[w];
    } else if (pct != std::string::npos) {
      zovfatal(haveNumber, " Expected a number in line " << line);
      tolType[w] = kPercent;
      // Stored as a fraction, so 10% becomes 0.1, unlike the other two kinds, which are in units
      // of weight.
      tolerances[w] = v * 0.01;
    } else {
      zovfatal(haveNumber, " Expected a number in line " << line);
      zovfatal(*end == '\0', " Trailing characters near tolerance in line " << line);
      tolType[w] = kAbsolute;
      tolerances[w] = v;
    }
  }

  // Each block has one line. The pad blocks are sized once their lines are
  // read, so a false count cannot claim memory the file does not back.
  struct PadLine {
    // The line number is kept because duplicates are found only after all lines are read, and the
    // message should still name the right line.
    unsigned id;
    int line;
    BBox box;
  };
  std::vector<PadLine> padLines;
  // Room for at most 65536 lines is set aside up front although m may be as large as 67108864;
  // beyond that the vector grows with the lines really read.
  padLines.reserve(std::min(m, 1u << 16));
  std::vector<bool> partitionSeen(n, false);
  // Blocks may come in any order. As ids are below n or m and repeats are refused, n + m accepted
  // lines mean that every block was given exactly once. The limits on n and m keep the sum well
  // within unsigned.
  for (unsigned k = 0; k < n + m; ++k) {
    in >> eathash(line) >> isword(line);
    const std::string name = readWord(in, kMaxNameLength, line, "Block name");
    const std::string rect = readWord(in, kMaxNameLength, line, "'rect'");
    zovfatal(strcasecmp(rect.c_str(), "rect") == 0, "'rect' expected in line" << line);
    // "Empty" stands for the box of no extent, as the writer puts it.
    BBox box;
    in >> eatblank;
    // One character decides, since no number starts with an E.
    if (in.peek() == 'E' || in.peek() == 'e') {
      const std::string word = readWord(in, kMaxNameLength, line, "Coordinate");
      zovfatal(strcasecmp(word.c_str(), "Empty") == 0,
               " Number expected near line " << line << ", got '" << word << "'");
    } else {
      box.xMin = readNumber(in, line);
      box.yMin = readNumber(in, line);
      box.xMax = readNumber(in, line);
      box.yMax = readNumber(in, line);
    }
    // A regular block's line goes on with a colon and one capacity per weight; a pad block's line
    // ends after its box.
    if (!name.empty() && name[0] == 'b') {
      const unsigned id = idNumber(name, 1);
      zovfatal(id < n, " Bad partition Id in line " << line);
      zovfatal(!partitionSeen[id], " Partition b" << id << " given twice, again in line " << line);
      partitionSeen[id] = true;
      (*partitions)[id] = box;
      in >> needword(":", line);
      for (unsigned w = 0; w < W; ++w) (*capacities)[id][w] = readNumber(in, line);
    } else if (startsWithPad(name)) {
      const unsigned id = idNumber(name, 2);
      zovfatal(id < m, " Bad pad block Id (too big a number) in line " << line);
      padLines.push_back({id, line, box});
    } else {
      zovfatal(false, "Partition Id starting with b or pb expected in line " << line << "\n Got '"
                                                                             << name << "' ");
    }
    in >> needeol(line);
  }
  // By now m lines for pad blocks have been read, so this size is backed by the file.
  auto* padBlocks = new std::vector<BBox>(m);
  _padBlocks = padBlocks;
  std::vector<bool> padSeen(m, false);
  for (const PadLine& p : padLines) {
    zovfatal(!padSeen[p.id], " Pad block pb" << p.id << " given twice, again in line " << p.line);
    padSeen[p.id] = true;
    (*padBlocks)[p.id] = p.box;
  }
  return true;
}

bool PartitioningProblem::readFIX(std::istream& in, const char* fileName) {
  zovfatal(_hgraph != nullptr, " _hgraph is not yet initialized in PartProb");
  zovfatal(!in.fail(), " Can't open .fix file for reading");
  // A problem takes one .fix file only; a second read stops here instead of mixing two
  // assignments.
  zovfatal(_terminalToBlock == nullptr, " _terminalToBlock is already init'd");
  // UINT_MAX marks a terminal without a pad block. The table is sized by the number of terminals
  // but indexed by node index, so terminals must have the lowest indices.
  auto* termToBlock = new std::vector<unsigned>(_hgraph->getNumTerminals(), UINT_MAX);
  _terminalToBlock = termToBlock;
  // Write access is needed because padBlock sets the weights of pads to zero in the shared
  // hypergraph itself.
  HGraphFixed& hg = const_cast<HGraphFixed&>(*_hgraph);

  int line = 1;
  readHeader(in, line, "fix");
  const unsigned n = readCountLine(in, line, "Regular", "partitions");
  checkPartitionCount(n);
  _matchPartitionCount(n, line);
  const unsigned m = readCountLine(in, line, "Pad", "partitions");
  const unsigned a = readCountLine(in, line, "Fixed", "Pads");
  const unsigned b = readCountLine(in, line, "Fixed", "NonPads");
  PartitionIds all;
  all.setToAll(n);
  if (!_fixedConstr) _fixedConstr = new Partitioning(hg.getNumNodes(), all);

  // A pad's block; a pad's weight does not count in the partitions.
  auto padBlock = [&](unsigned node, const std::string& name, const std::string& id) {
    const unsigned blk = idNumber(id, 2);
    zovfatal(blk < m, "Block Id out of range in line " << line);
    zovfatal((*termToBlock)[node] == UINT_MAX,
             " Pad " << name << " is constrained to >1 pad block in line " << line << "\n");
    (*termToBlock)[node] = blk;
    for (unsigned w = 0; w < hg.getNumWeights(); ++w) hg.setWeight(node, 0.0, w);
  };
  // The sum is formed in 64 bits, as two counts near 4294967295 would wrap in unsigned. Only the
  // total matters to the reader: whether a line is for a pad is decided by its node, so both sorts
  // may be mixed.
  readNodeLines(in, line, hg, fileName, static_cast<unsigned long long>(a) + b, n, *_fixedConstr,
                padBlock);
  return true;
}

bool PartitioningProblem::readSOL(std::istream& in, const char* fileName) {
  zovfatal(_hgraph != nullptr, " _hgraph is not yet initialized in PartProb");
  zovfatal(!in.fail(), " Can't open .sol file for reading");
  const HGraphFixed& hg = *_hgraph;

  int line = 1;
  readHeader(in, line, "sol");
  const unsigned n = readCountLine(in, line, "Regular", "partitions");
  checkPartitionCount(n);
  // Buffers that already exist are kept, and nodes not named in the file then keep their old
  // entries in slot 0.
  if (!_solnBuffers) _makeSolnBuffers(n);
  _matchPartitionCount(n, line);
  // The count is read only to get past its line; pad ids in a .sol file are not checked against
  // it.
  readCountLine(in, line, "Pad", "partitions");
  const unsigned a = readCountLine(in, line, "Fixed", "Pads");
  const unsigned b = readCountLine(in, line, "Fixed", "NonPads");
  Partitioning& s0 = (*_solnBuffers)[0];

  // Pad block ids are allowed and left to the .fix file.
  readNodeLines(in, line, hg, fileName, static_cast<unsigned long long>(a) + b, n, s0,
                [](unsigned, const std::string&, const std::string&) {});
  // Every slot ends up with the same solution, so any of them can be picked as the best one
  // afterwards.
  for (std::size_t s = 1; s < _solnBuffers->size(); ++s) (*_solnBuffers)[s] = s0;
  return true;
}

// ---------------------------------------------------------------- writers

bool PartitioningProblem::save(const char* blkFile, const char* fixFile, const char* solFile,
                               bool numericNames) const {
  // Without capacities nothing is written, and this still counts as success.
  if (!_capacities) return true;
  const unsigned W = _totalWeight ? static_cast<unsigned>(_totalWeight->size())
                                  : (_hgraph ? _hgraph->getNumWeights() : 0);
  const CapacityTable& caps = *_capacities;
  const unsigned n = static_cast<unsigned>(caps.size());
  // The rows are indexed up to W below, so a short row is stopped before any file is opened and
  // truncated.
  for (const auto& row : caps)
    zovfatal(row.size() >= W, " Capacity table has fewer entries than the netlist has weights");
  const unsigned numPads = _padBlocks ? static_cast<unsigned>(_padBlocks->size()) : 0;

  if (blkFile && _partitions) {
    std::cout << " Writing " << blkFile << " ... " << std::endl;
    std::ofstream out(blkFile, std::ios::trunc);
    zovfatal(out.good(), " Can't open .blk file for writing");
    writeHeader(out, "blk");
    out << "Regular partitions : " << n << "\n";
    out << "Pad partitions : " << numPads << "\n";
    // Capacities are written absolute (flag "no") with every digit, so they
    // read back exactly.
    out << "Relative capacities : ";
    for (unsigned w = 0; w < W; ++w) out << "no ";
    out << "\n";
    out << "Capacity tolerances : ";
    for (unsigned w = 0; w < W; ++w)
      out << ((_maxCapacities && _minCapacities && n > 0)
                  ? toleranceField(caps, *_maxCapacities, *_minCapacities, w)
                  : std::string("0%"))
          << "   ";
    out << "\n";
    // Pad blocks come first here, though readBLK takes both kinds in any order.
    for (unsigned k = 0; k < numPads; ++k) {
      writeBlockLine(out, "pb" + std::to_string(k), (*_padBlocks)[k]);
      out << "\n";
    }
    for (unsigned k = 0; k < n; ++k) {
      // n comes from the capacity table; if the block list is shorter, the remaining blocks get a
      // default box.
      const BBox box = k < _partitions->size() ? (*_partitions)[k] : BBox();
      writeBlockLine(out, "b" + std::to_string(k), box);
      out << " : ";
      for (unsigned w = 0; w < W; ++w) out << std::setw(5) << fmtNum(caps[k][w]) << " ";
      out << "\n";
    }
    // close flushes what is still buffered, so the test has to come after it to notice a full
    // disk.
    out.close();
    zovfatal(!out.fail(), " Can't write .blk file " << blkFile);
  }

  // A .fix file whenever there are terminals or restricted nodes, so the
  // constraints read back.
  const HGraphFixed& hg = *_hgraph;
  const unsigned k = _partitions ? static_cast<unsigned>(_partitions->size()) : n;
  PartitionIds all;
  all.setToAll(k);
  // Masking comes first because an unrestricted entry may have all 32 bits set. With k = 2,
  // 0xFFFFFFFF becomes 3, which equals all and so is no restriction; an empty entry is none
  // either.
  auto restricted = [&](unsigned i) {
    const PartitionIds f = (*_fixedConstr)[i] & all;
    return !f.isEmpty() && f != all;
  };
  auto hasBlock = [&](unsigned i) {
    return _terminalToBlock && i < _terminalToBlock->size() && (*_terminalToBlock)[i] != UINT_MAX;
  };
  bool anyRestricted = false;
  if (_fixedConstr)
    for (unsigned i = 0; i < hg.getNumNodes() && !anyRestricted; ++i) anyRestricted = restricted(i);
  if (fixFile && ((_terminalToBlock && !_terminalToBlock->empty()) || anyRestricted)) {
    std::ofstream out(fixFile, std::ios::trunc);
    zovfatal(out.good(), " Can't open .fix file for writing");
    std::cout << " Writing " << fixFile << " ... " << std::endl;
    // The counts precede the lines in the file, hence a separate pass. Its condition must stay the
    // same as in the writing loop, since the reader takes exactly pads + nonPads lines.
    unsigned pads = 0, nonPads = 0;
    for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
      if (!(hasBlock(i) || (_fixedConstr && restricted(i)))) continue;
      (hg.isTerminal(i) ? pads : nonPads) += 1;
    }
    writeHeader(out, "fix");
    out << "Regular partitions : " << k << "\n";
    out << "Pad partitions : " << numPads << "\n";
    out << "Fixed Pads : " << pads << "\n";
    out << "Fixed NonPads : " << nonPads << "\n";
    for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
      const bool block = hasBlock(i), limited = _fixedConstr && restricted(i);
      if (!block && !limited) continue;
      out << std::setw(10) << (numericNames ? hg.makeUpNodeName(i) : hg.getNodeByIdx(i).getName());
      out << " : ";
      // A pad can have both a block and a partition limit, for example "pb4 b0 b1"; readNodeLines
      // takes both from one line.
      if (block) out << "pb" << (*_terminalToBlock)[i] << " ";
      if (limited) {
        const PartitionIds f = (*_fixedConstr)[i] & all;
        for (unsigned p = 0; p < k; ++p)
          if (f.isInPart(p)) out << "b" << p << " ";
      }
      out << "\n";
    }
    out.close();
    zovfatal(!out.fail(), " Can't write .fix file " << fixFile);
  }

  // saveBestSol indexes the buffers directly, so the slot number is checked here first.
  if (solFile && _solnBuffers && _bestSolnNum < _solnBuffers->size()) saveBestSol(solFile);
  return true;
}

bool PartitioningProblem::saveBestSol(const char* solFile) const {
  const Partitioning& sol = (*_solnBuffers)[getBestSolnNum()];
  std::ofstream out(solFile, std::ios::trunc);
  zovfatal(out.good(), " Can't open .sol file for writing");
  std::cout << " Writing " << solFile << " ... " << std::endl;
  const HGraphFixed& hg = *_hgraph;
  const unsigned k = getNumPartitions();
  PartitionIds all;
  all.setToAll(k);
  // Entries outside the partitions are left out; an empty entry has no line
  // (the reader leaves such a node alone).
  auto written = [&](unsigned i) {
    const PartitionIds e = sol[i] & all;
    return !e.isEmpty() && e != all;
  };
  unsigned pads = 0, nonPads = 0;
  for (unsigned i = 0; i < hg.getNumNodes(); ++i)
    if (written(i)) (hg.isTerminal(i) ? pads : nonPads) += 1;
  writeHeader(out, "sol");
  out << "Regular partitions : " << k << "\n";
  out << "Pad partitions : " << (_padBlocks ? _padBlocks->size() : 0) << "\n";
  out << "Fixed Pads : " << pads << "\n";
  out << "Fixed NonPads : " << nonPads << "\n";
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    if (!written(i)) continue;
    out << std::setw(10) << hg.getNodeByIdx(i).getName() << " : ";
    const PartitionIds e = sol[i] & all;
    for (unsigned p = 0; p < k; ++p)
      if (e.isInPart(p)) out << "b" << p << " ";
    out << "\n";
  }
  out.close();
  zovfatal(!out.fail(), " Can't write .sol file " << solFile);
  return true;
}
