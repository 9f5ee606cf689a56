// Block-floorplan writers: every block a soft rectangle of fixed area, pin
// offsets in percent of the block's size.
#include <cmath>
#include <string>

#include "HGraph/hgWDWriteUtil.h"
#include "HGraph/hgWDims.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"

using namespace hgWDWrite;

namespace {

void writeFloorplanHeader(std::ostream& os, const char* formatLine) {
  os << formatLine << '\n' << '#' << TimeStamp() << User() << Platform() << '\n';
}

// Name field of a block line: the name right-aligned in 10 and a blank.
void writeBlockName(std::ostream& os, const HGraphWDimensions& hg, unsigned i) {
  const std::string name = hg.getNodeByIdx(i).getName();
  if (name.empty())
    os << ' ' << hg.makeUpNodeName(i) << ' ';
  else
    os << padded{name, 10} << ' ';
}

void writeBlockSymmetry(std::ostream& os, const HGraphWDimensions& hg, unsigned i) {
  if (i < hg._nodeSymmetries.size() && !hg._nodeSymmetries[i].isNone())
    os << " : " << hg._nodeSymmetries[i];
}

// The count of hard rectilinear blocks is the fixed text 0, since both writers here emit soft
// rectangles and terminals and no other kind of block.
void writeBlockCounts(std::ostream& os, unsigned soft, unsigned terminals) {
  os << "NumSoftRectangularBlocks :     " << padded{std::to_string(soft), 10} << '\n';
  os << "NumHardRectilinearBlocks :     " << padded{"0", 10} << '\n';
  os << "NumTerminals : " << padded{std::to_string(terminals), 10} << '\n';
}

// Offset from the centre in percent of the extent; an axis without extent
// has its pins on its centre line, so it gets 0.
double percentOfExtent(double offset, double extent) {
  // This return also keeps the division below from running with a zero divisor.
  if (extent == 0.0) return 0.0;
  // With an extent of 8, an offset of 6 gives (6 - 4) / 8 * 100 = 25, and an offset of 0, on the
  // lower edge, gives -50.
  return (offset - extent / 2) / extent * 100;
}

}  // namespace

void HGraphWDimensions::saveAsNodesNetsFloorplan(const char* baseName) const {
  // With the nets that the threshold left out of placement.
  if (const std::unique_ptr<HGraphWDimensions> whole = wholeNetlist())
    return whole->saveAsNodesNetsFloorplan(baseName);
  // Reached when no nets were left out. The graph that wholeNetlist builds has no threshold, so
  // the call above recurses one level at most, and it comes before the files are opened.
  const std::string base(baseName);
  OutFile nets(base + ".nets");
  OutFile blocks(base + ".blocks");
  const unsigned n = getNumNodes(), m = getNumEdges();

  std::ostream& bo = blocks.os();
  writeFloorplanHeader(bo, "VESK blocks 1.0");
  // Terminals take the first _numTerminals indices, so the rest of the nodes are the soft blocks.
  writeBlockCounts(bo, n - _numTerminals, _numTerminals);
  for (unsigned i = 0; i < n; ++i) {
    writeBlockName(bo, *this, i);
    if (i < _numTerminals) {
      bo << "terminal \n";
      continue;
    }
    // The ratio is width over height and is written twice: a node 4 wide and 2 high becomes "8 2
    // 2".
    const double w = _nodeWidths[i], h = _nodeHeights[i], ar = w / h;
    bo << "softrectangular " << exactNum(w * h) << ' ' << exactNum(ar) << ' ' << exactNum(ar);
    writeBlockSymmetry(bo, *this, i);
    bo << '\n';
  }
  blocks.close();

  std::ostream& ne = nets.os();
  writeFloorplanHeader(ne, "VESK nets 1.0");
  unsigned numNets, numPins;
  // The counts cover nets of at least two pins, the same rule as the skip in the loop below.
  // Change both together, or the header no longer matches the nets that follow.
  countWrittenNets(*this, numNets, numPins);
  writeNetCounts(ne, numNets, numPins);
  // Without a pin table that fits the current nets, the pins are written with name and section
  // only.
  const bool tables = _noeFirst.size() == m + 1;
  for (unsigned j = 0; j < m; ++j) {
    const HGFEdge& e = *_edges[j];
    if (e.getDegree() < 2) continue;
    ne << "NetDegree : " << e.getDegree() << " \n";
    auto list = e.nodes();
    for (unsigned k = 0; k < list.size(); ++k) {
      const unsigned v = list[k]->getIndex();
      ne << padded{list[k]->getName(), 10} << sectionText(e, k);
      if (tables) {
        const Point p = nodesOnEdgePinOffset(k, j, Orient());
        const double px = percentOfExtent(p.x, _nodeWidths[v]);
        const double py = percentOfExtent(p.y, _nodeHeights[v]);
        // A pin on the centre gets no offset text; the tolerance absorbs rounding left by the
        // percent calculation.
        if (std::fabs(px) > 1e-10 || std::fabs(py) > 1e-10)
          ne << " : %" << exactNum(px) << " %" << exactNum(py);
      }
      ne << '\n';
    }
  }
  nets.close();
}

void HGraphWDimensions::saveMacrosAsNodesNetsFloorplan(const char* baseName) const {
  const std::string base(baseName);
  OutFile nets(base + ".nets");
  OutFile blocks(base + ".blocks");
  const unsigned n = getNumNodes();

  unsigned numMacros = 0;
  // The same test as in the writing loop below, so that the header count equals the lines written.
  // A node beyond the end of _isMacro counts as no macro.
  for (unsigned i = _numTerminals; i < n; ++i)
    if (i < _isMacro.size() && _isMacro[i]) ++numMacros;

  std::ostream& bo = blocks.os();
  writeFloorplanHeader(bo, "VESK blocks 1.0");
  writeBlockCounts(bo, numMacros, _numTerminals);
  for (unsigned i = 0; i < n; ++i) {
    const bool terminal = i < _numTerminals;
    if (!terminal && !(i < _isMacro.size() && _isMacro[i])) continue;
    writeBlockName(bo, *this, i);
    if (terminal) {
      bo << "terminal \n";
      continue;
    }
    // The ratio is fixed at 1 whatever the sides are: a macro 4 wide and 2 high becomes area 8
    // with "1.0 1.0".
    bo << "softrectangular " << exactNum(_nodeHeights[i] * _nodeWidths[i]) << ' ' << "1.0 1.0";
    writeBlockSymmetry(bo, *this, i);
    bo << '\n';
  }
  blocks.close();

  std::ostream& ne = nets.os();
  writeFloorplanHeader(ne, "VESK nets 1.0");
  // The nets file consists of its header and two zero counts, as no net is written for the macros.
  writeNetCounts(ne, 0, 0);
  nets.close();
}
