// Pieces shared by the writers of the dimensioned netlist: output files that
// report failures, right-aligned fields, exact numbers and the common lines.
#ifndef HGRAPH_HGWDWRITEUTIL_H
#define HGRAPH_HGWDWRITEUTIL_H

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class HGFEdge;
class HGraphWDimensions;

namespace hgWDWrite {

// A file created (or emptied) at construction; a file that cannot be
// created, or whose writing fails, ends the run with a fatal report.
class OutFile {
 public:
  explicit OutFile(std::string name);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  std::ostream& os() { return _os; }
  const std::string& name() const { return _name; }
  // Flushes and closes; fatal when anything could not be written.
  void close();

 private:
  static constexpr std::size_t kBufferSize = 1 << 18;
  std::string _name;
  std::unique_ptr<char[]> _buffer;
  std::ofstream _os;
  bool _closed = false;
};

// The four files of a netlist with weights, created in this order.
struct NetlistFiles {
  explicit NetlistFiles(const std::string& base);
  OutFile nets, nodes, wts, aux;
};

// Text right-aligned in a field; a longer text is written whole.
struct padded {
  std::string_view text;
  unsigned width;
};
std::ostream& operator<<(std::ostream& os, padded p);

// The shortest text that reads back as the same double, right-aligned.
struct paddedNum {
  double value;
  unsigned width;
};
std::ostream& operator<<(std::ostream& os, paddedNum p);

// The format line ("VESK nodes 1.0"), then the time-stamp, user and
// platform lines and an empty line.
void writeInfoHeader(std::ostream& os, const char* formatLine);
// "NumNodes :" and "NumTerminals :" lines, the counts right-aligned.
void writeNodeCounts(std::ostream& os, std::size_t nodes, std::size_t terminals);
// "NumNets :" and "NumPins :" lines.
void writeNetCounts(std::ostream& os, std::size_t nets, std::size_t pins);
// Header of a nets file: the info header, then the counts of the nets of at
// least two pins and their pins, plus `extraNets` nets of two pins.
void writeNetsHeader(std::ostream& os, const HGraphWDimensions& hg, std::size_t extraNets);

// `baseName` after its last '/'.
std::string fileBase(const char* baseName);

// The node's name as HGFNode::getName gives it, without a copy when the
// graph holds names (`scratch` keeps a made-up one).
std::string_view nodeName(const HGraphWDimensions& hg, unsigned nodeIdx, std::string& scratch);

// Number of nets with at least two pins, and the pins on them.
void countWrittenNets(const HGraphWDimensions& hg, unsigned& nets, unsigned& pins);

// The node line of the dimensioned node file: name, size, terminal word,
// symmetry.
void writeNodeLine(std::ostream& os, const HGraphWDimensions& hg, unsigned nodeIdx,
                   bool asTerminal);
// " O ", " B " or " I ": the section of the k-th pin of e.
const char* sectionText(const HGFEdge& e, unsigned k);
// Name, section and, unless both are 0, the offset from the node's centre.
// Offsets dx, dy from the centre of a node of half sizes halfW, halfH; the
// reader stores the pin in single precision from its corner.
void writePinLine(std::ostream& os, std::string_view name, const char* section, double dx,
                  double dy, double halfW, double halfH);
// "NetDegree : " line (the name, or " net" and the index) and the pin lines
// with offsets from the node centres.
void writeNetWithPins(std::ostream& os, const HGraphWDimensions& hg, unsigned edgeIdx);
// writeNetWithPins for every net of at least two pins.
void writeNetsWithPins(std::ostream& os, const HGraphWDimensions& hg);
// One line per node: name, two blanks, the weights in fields of 6.
void writeNodeWeightLines(std::ostream& os, const HGraphWDimensions& hg);
// A blank, the net's name (or "net" and the index), a blank, the weight.
void writeNetWeightLine(std::ostream& os, const HGraphWDimensions& hg, unsigned edgeIdx,
                        double weight);
// The net's weight differs from 1 by at least 1e-10.
bool hasOwnWeight(const HGraphWDimensions& hg, unsigned edgeIdx);
// The body of a weight file without section lines: node weights, then the
// nets whose weight is not 1.
void writePlainWeights(std::ostream& os, const HGraphWDimensions& hg);
// "HGraphWPins : b.nets b.nodes[ b.wts]" and a line end.
void writeAuxLine(std::ostream& os, const char* baseName, bool withWts);

}  // namespace hgWDWrite

#endif
