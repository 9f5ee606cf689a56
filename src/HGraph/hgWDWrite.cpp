// The dimensioned netlist writer (.nodes with sizes, .nets with pin offsets,
// .wts, .aux) and the pieces it shares with the other writers.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <optional>

#include "HGraph/hgWDWriteUtil.h"
#include "HGraph/hgWDims.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"

namespace hgWDWrite {

OutFile::OutFile(std::string name) : _name(std::move(name)), _buffer(new char[kBufferSize]) {
  // The buffer is installed before the file is opened, because standard libraries may ignore one
  // set afterwards. It must live as long as the stream uses it.
  _os.rdbuf()->pubsetbuf(_buffer.get(), kBufferSize);
  _os.open(_name, std::ios::out | std::ios::trunc);
  zovuserfatal(_os.is_open(),
               " Could not open " << _name << " for writing: " << zov_files::lastReason());
}

OutFile::~OutFile() {
  // Writers call close themselves; this catches a file that was left open, with the same error
  // check.
  if (!_closed) close();
}

void OutFile::close() {
  if (_closed) return;
  // Set before the check, so that if the fatal report unwinds the stack, the destructor does not
  // close the file a second time.
  _closed = true;
  // Clears an error left by earlier calls, so the reason reported belongs to this close.
  errno = 0;
  const std::string why = zov_files::closeAndCheck(_os);
  zovuserfatal(why.empty(), " Error writing " << _name << ": " << why);
}

// All four files are opened, and thus emptied, on construction. Arguments that may be rejected
// should be checked before one of these is created.
NetlistFiles::NetlistFiles(const std::string& base)
    : nets(base + ".nets"), nodes(base + ".nodes"), wts(base + ".wts"), aux(base + ".aux") {}

// Right-aligns by writing blanks first: "ab" in width 10 gets 8 of them. Text longer than the
// width is written in full, never cut, and the stream's own width and fill settings play no part.
std::ostream& operator<<(std::ostream& os, padded p) {
  static const char blanks[] = "                                ";
  for (std::size_t fill = p.text.size() < p.width ? p.width - p.text.size() : 0; fill > 0;) {
    const std::size_t n = std::min(fill, sizeof(blanks) - 1);
    os.write(blanks, static_cast<std::streamsize>(n));
    fill -= n;
  }
  return os.write(p.text.data(), static_cast<std::streamsize>(p.text.size()));
}

std::ostream& operator<<(std::ostream& os, paddedNum p) {
  // The string is reused between calls to save allocations, and each thread has its own. Its
  // content is written out before the function returns.
  thread_local std::string text;
  text.clear();
  appendNum(text, p.value);
  return os << padded{text, p.width};
}

void writeInfoHeader(std::ostream& os, const char* formatLine) {
  os << formatLine << '\n' << TimeStamp() << User() << Platform() << '\n';
}

void writeNodeCounts(std::ostream& os, std::size_t nodes, std::size_t terminals) {
  os << "NumNodes :     " << padded{std::to_string(nodes), 10} << '\n';
  os << "NumTerminals : " << padded{std::to_string(terminals), 10} << '\n';
}

void writeNetCounts(std::ostream& os, std::size_t nets, std::size_t pins) {
  os << "NumNets : " << nets << '\n';
  os << "NumPins : " << pins << '\n';
}

void writeNetsHeader(std::ostream& os, const HGraphWDimensions& hg, std::size_t extraNets) {
  writeInfoHeader(os, "VESK nets 1.0");
  unsigned nets, pins;
  countWrittenNets(hg, nets, pins);
  // Every extra net is taken to have two pins, so 5 of them add 10 pins. Callers that add nets of
  // another degree must write their own counts.
  writeNetCounts(os, nets + extraNets, pins + 2 * extraNets);
}

std::string fileBase(const char* baseName) {
  const std::string_view b(baseName);
  // Only the last path component is kept: "out/run/chip" gives "chip". The aux line thus names its
  // companions without a directory.
  const std::size_t slash = b.rfind('/');
  return std::string(slash == std::string_view::npos ? b : b.substr(slash + 1));
}

void countWrittenNets(const HGraphWDimensions& hg, unsigned& nets, unsigned& pins) {
  nets = pins = 0;
  for (const HGFEdge* e : hg.edges())
    if (e->getDegree() >= 2) {
      ++nets;
      pins += e->getDegree();
    }
}

// The view refers either to the name stored in the hypergraph or to scratch. In the second case
// the next call with the same scratch overwrites it, so it has to be used at once.
std::string_view nodeName(const HGraphWDimensions& hg, unsigned i, std::string& scratch) {
  if (hg.namesExist() && i < hg.getNodeNames().size()) return hg.getNodeNames()[i];
  scratch = hg.makeUpNodeName(i);
  return scratch;
}

void writeNodeLine(std::ostream& os, const HGraphWDimensions& hg, unsigned i, bool asTerminal) {
  std::string scratch;
  const std::string_view name = nodeName(hg, i, scratch);
  if (name.empty())
    os << ' ' << hg.makeUpNodeName(i) << ' ';
  else
    os << padded{name, 10} << "  ";
  // Sizes are written even for a 0 x 0 node: without them it would read
  // back as 1 x 1.
  os << paddedNum{hg._nodeWidths[i], 10} << ' ' << paddedNum{hg._nodeHeights[i], 10} << ' ';
  if (asTerminal) os << "terminal ";
  // The symmetry table may be shorter than the node list, and nodes beyond its end get no symmetry
  // text.
  if (i < hg._nodeSymmetries.size() && !hg._nodeSymmetries[i].isNone())
    os << " : " << hg._nodeSymmetries[i];
  os << '\n';
}

const char* sectionText(const HGFEdge& e, unsigned k) {
  // The nodes of a net are ordered sources first, then those that are both, then sinks. With 1
  // source and 2 of the mixed kind, position 0 gives O, 1 and 2 give B, and 3 onwards give I.
  const unsigned srcEnd = e.getNumSrcs(), srcSnkEnd = srcEnd + e.getNumSrcSnks();
  return k < srcEnd ? " O " : k < srcSnkEnd ? " B " : " I ";
}

void writePinLine(std::ostream& os, std::string_view name, const char* section, double dx,
                  double dy, double halfW, double halfH) {
  os << padded{name, 10} << section;
  // dx and dy are measured from the node's centre, and a pin there gets no offset text. If just
  // one of them is non-zero, both are written.
  if (std::fabs(dx) > 1e-10 || std::fabs(dy) > 1e-10)
    os << " : " << fmtFloatOffset(dx, halfW) << ' ' << fmtFloatOffset(dy, halfH);
  os << '\n';
}

void writeNetWithPins(std::ostream& os, const HGraphWDimensions& hg, unsigned j) {
  const HGFEdge& e = hg.getEdgeByIdx(j);
  const std::string netName = hg.getNetNameByIndex(j);
  os << "NetDegree : " << e.getDegree() << ' ';
  // An unnamed net is called "net" and its index, the same text that writeNetWeightLine uses, so
  // the two lines match.
  if (netName.empty())
    os << " net" << j;
  else
    os << padded{netName, 10};
  os << '\n';
  // Without pin tables every pin is at its node's centre.
  const bool tables = hg._noeFirst.size() == hg.getNumEdges() + 1;
  auto list = e.nodes();
  std::string scratch;
  for (unsigned k = 0; k < list.size(); ++k) {
    const unsigned v = list[k]->getIndex();
    double dx = 0.0, dy = 0.0;
    if (tables) {
      const Point p = hg.nodesOnEdgePinOffset(k, j, Orient());
      // The table holds offsets from the node's corner, and half the node size turns them into
      // offsets from its centre.
      dx = p.x - hg._nodeWidths[v] / 2;
      dy = p.y - hg._nodeHeights[v] / 2;
    }
    writePinLine(os, nodeName(hg, v, scratch), sectionText(e, k), dx, dy, hg._nodeWidths[v] / 2,
                 hg._nodeHeights[v] / 2);
  }
}

void writeNetsWithPins(std::ostream& os, const HGraphWDimensions& hg) {
  for (unsigned j = 0; j < hg.getNumEdges(); ++j)
    if (hg.getEdgeByIdx(j).getDegree() >= 2) writeNetWithPins(os, hg, j);
}

void writeNodeWeightLines(std::ostream& os, const HGraphWDimensions& hg) {
  const unsigned numWeights = hg.getNumWeights();
  std::string scratch;
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    os << padded{nodeName(hg, i, scratch), 10} << "  ";
    for (unsigned k = 0; k < numWeights; ++k) os << ' ' << paddedNum{hg.getWeight(i, k), 6};
    os << '\n';
  }
}

bool hasOwnWeight(const HGraphWDimensions& hg, unsigned j) {
  // Weight 1 counts as the default and gets no line. The tolerance absorbs rounding in computed
  // weights.
  return std::fabs(hg.getEdgeByIdx(j).getWeight() - 1.0) >= 1e-10;
}

void writePlainWeights(std::ostream& os, const HGraphWDimensions& hg) {
  writeInfoHeader(os, "VESK wts 1.0");
  if (hg.getNumWeights() > 0) writeNodeWeightLines(os, hg);
  for (unsigned j = 0; j < hg.getNumEdges(); ++j)
    if (hasOwnWeight(hg, j)) writeNetWeightLine(os, hg, j, hg.getEdgeByIdx(j).getWeight());
}

void writeNetWeightLine(std::ostream& os, const HGraphWDimensions& hg, unsigned j, double weight) {
  const std::string netName = hg.getNetNameByIndex(j);
  os << ' ';
  if (netName.empty())
    os << "net" << j;
  else
    os << padded{netName, 10};
  os << ' ' << paddedNum{weight, 10} << '\n';
}

void writeAuxLine(std::ostream& os, const char* baseName, bool withWts) {
  const std::string b = fileBase(baseName);
  os << "HGraphWPins : " << b << ".nets " << b << ".nodes ";
  if (withWts) os << b << ".wts";
  os << '\n';
}

}  // namespace hgWDWrite

using namespace hgWDWrite;

void HGraphWDimensions::saveAsNodesNetsWts(const char* baseName, bool macrosAsTerminals,
                                           bool saveNodeWeights, bool saveNetWeights) const {
  // Nets that the threshold left out of placement are the design's all the
  // same.
  if (const std::unique_ptr<HGraphWDimensions> whole = wholeNetlist())
    return whole->saveAsNodesNetsWts(baseName, macrosAsTerminals, saveNodeWeights, saveNetWeights);
  const std::string base(baseName);
  const bool withWts = saveNodeWeights || saveNetWeights;
  OutFile nets(base + ".nets");
  OutFile nodes(base + ".nodes");
  // Optional, so that no weights file is created or emptied when neither kind of weight is asked
  // for.
  std::optional<OutFile> wts;
  if (withWts) wts.emplace(base + ".wts");
  OutFile aux(base + ".aux");

  const unsigned n = getNumNodes();
  // One predicate serves both the count in the header and the marks on the lines, so the two
  // cannot drift apart. Nodes keep their index order, which means macros marked as terminals may
  // stand among ordinary cells.
  auto asTerminal = [&](unsigned i) {
    return i < _numTerminals || (macrosAsTerminals && i < _isMacro.size() && _isMacro[i]);
  };
  unsigned numTerms = 0;
  for (unsigned i = 0; i < n; ++i) numTerms += asTerminal(i) ? 1 : 0;

  std::ostream& no = nodes.os();
  writeInfoHeader(no, "VESK nodes 1.0");
  writeNodeCounts(no, n, numTerms);
  for (unsigned i = 0; i < n; ++i) writeNodeLine(no, *this, i, asTerminal(i));
  nodes.close();

  std::ostream& ne = nets.os();
  writeNetsHeader(ne, *this, 0);
  writeNetsWithPins(ne, *this);
  nets.close();

  if (wts) {
    std::ostream& wo = wts->os();
    writeInfoHeader(wo, "VESK wts 1.0");
    if (saveNodeWeights && getNumWeights() > 0) {
      wo << "# Node weights\n";
      writeNodeWeightLines(wo, *this);
    }
    if (saveNetWeights) {
      wo << "# Net weights\n";
      for (unsigned j = 0; j < getNumEdges(); ++j)
        if (hasOwnWeight(*this, j)) writeNetWeightLine(wo, *this, j, _edges[j]->getWeight());
    }
    wts->close();
  }

  // The weights file is named only when it was written above.
  writeAuxLine(aux.os(), baseName, withWts);
  aux.close();
}
