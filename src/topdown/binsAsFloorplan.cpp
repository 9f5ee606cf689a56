// A set of bins written as a floorplanning instance: every bin a soft block
// with its cells' area and its own aspect ratio, terminals kept, nets between
// bins and terminals with pins at the cells' relative positions.
#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <set>

#include "HGraph/hgWDims.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"
#include "topdown/placerOutput.h"

namespace {

void infoLines(std::ostream& os) { os << TimeStamp() << User() << Platform(); }

// Width and height of a bin's block: its cells' area at the bin's aspect
// ratio.
Point blockDims(const BrovaBin& b, const HGraphWDimensions& hg) {
  double a = 0.0;
  for (unsigned c : b._cellIds) a += hg.getNodeWidth(c) * hg.getNodeHeight(c);
  const double r = b._bbox.getWidth() / b._bbox.getHeight();
  const double w = std::sqrt(r * a);
  return Point(w, w / r);
}

double blockArea(const BrovaBin& b, const HGraphWDimensions& hg) {
  double a = 0.0;
  for (unsigned c : b._cellIds) a += hg.getNodeWidth(c) * hg.getNodeHeight(c);
  return a;
}

// A number right-aligned in a field of 10; a longer one still gets a blank
// before it, so that two fields never run together.
struct Field10 {
  double v;
};
std::ostream& operator<<(std::ostream& os, Field10 f) {
  const std::string t = fmtNum(f.v);
  return os << (t.size() >= 10 ? " " : "") << std::setw(10) << t;
}

std::ofstream openOrWarn(const std::string& name) {
  std::ofstream out(name);
  zovwarn(out.is_open(), "Cannot open " << name << " for writing; it is not saved");
  return out;
}

}  // namespace

void BrovaPlacer::saveBinsAsFloorplan(const char* base, std::vector<BrovaBin*> bins) {
  const std::string b(base);
  const HGraphWDimensions& hg = _hgWDim;
  const PlacementWOrient& pl = _rbplace.getPlacement();
  const unsigned numTerms = hg.getNumTerminals();
  const bool named = hg.namesExist();
  std::vector<BrovaBin*> list;
  for (BrovaBin* bin : bins)
    if (bin != nullptr) list.push_back(bin);

  {
    std::ofstream out = openOrWarn(b + ".bins");
    out << "PLOM bins 1.0" << '\n';
    infoLines(out);
    out << '\n'
        << "NumSoftRectangularBins : " << list.size() << '\n'
        << "NumHardRectilinearBins : 0" << '\n'
        << "NumTerminals : " << numTerms << '\n'
        << '\n';
    for (const BrovaBin* bin : list)
      out << bin->_name << " softrectangular " << placerNum(blockArea(*bin, hg)) << " 0.5 2.0 "
          << '\n';
    for (unsigned t = 0; t < numTerms; ++t)
      out << hg.getNodeByIdx(t).getName() << " "
          << "terminal " << '\n';
  }
  {
    std::ofstream out = openOrWarn(b + ".pl");
    out << "PLOM pl 1.0" << '\n';
    infoLines(out);
    out << '\n';
    for (const BrovaBin* bin : list) {
      const Point d = blockDims(*bin, hg);
      out << std::setw(8) << bin->_name << " " << Field10{bin->_bbox.xMin}
          << Field10{bin->_bbox.yMin} << " DIMS = (" << placerNum(d.x) << ", " << placerNum(d.y)
          << ")" << '\n';
    }
    for (unsigned t = 0; t < numTerms; ++t) {
      const std::string name = hg.getNodeByIdx(t).getName();
      if (named)
        out << std::setw(8) << name;
      else
        out << name;
      out << " " << Field10{pl[t].x} << Field10{pl[t].y} << '\n';
    }
  }

  std::vector<int> membership;
  getBinMembership(membership, list);
  // A net is left out when it has fewer than two pins or lies inside one
  // bin. Its degree counts terminal pins and distinct bins; nodes in no bin
  // (macros fixed by floorplanning) have no block and add no pin.
  auto isTerm = [numTerms](unsigned v) { return v < numTerms; };
  auto written = [&](const HGFEdge& e) {
    const auto nodes = e.nodes();
    if (nodes.size() < 2) return false;
    const unsigned first = nodes[0]->getIndex();
    if (isTerm(first)) return true;
    for (std::size_t k = 1; k < nodes.size(); ++k) {
      const unsigned v = nodes[k]->getIndex();
      if (isTerm(v) || membership[v] != membership[first]) return true;
    }
    return false;
  };
  std::vector<int> seenBins;
  auto degreeOf = [&](const HGFEdge& e) {
    unsigned degree = 0;
    seenBins.clear();
    for (const HGFNode* n : e.nodes()) {
      const unsigned v = n->getIndex();
      if (isTerm(v)) {
        ++degree;
      } else if (membership[v] >= 0 &&
                 std::find(seenBins.begin(), seenBins.end(), membership[v]) == seenBins.end()) {
        seenBins.push_back(membership[v]);
        ++degree;
      }
    }
    return degree;
  };

  std::vector<unsigned> degrees(hg.getNumEdges(), UINT_MAX);
  unsigned numNets = 0, numPins = 0;
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    if (!written(hg.getEdgeByIdx(e))) continue;
    degrees[e] = degreeOf(hg.getEdgeByIdx(e));
    ++numNets;
    numPins += degrees[e];
  }

  std::ofstream out = openOrWarn(b + ".nets");
  infoLines(out);
  out << '\n' << "NumNets : " << numNets << '\n' << "NumPins : " << numPins << '\n' << '\n';
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    const HGFEdge& edge = hg.getEdgeByIdx(e);
    if (degrees[e] == UINT_MAX) continue;
    out << "NetDegree : " << degrees[e] << " " << '\n';
    seenBins.clear();
    const auto nodes = edge.nodes();
    for (unsigned k = 0; k < nodes.size(); ++k) {
      const unsigned v = nodes[k]->getIndex();
      if (isTerm(v)) {
        out << std::setw(10) << nodes[k]->getName() << " B " << '\n';
        continue;
      }
      const int m = membership[v];
      if (m < 0 || std::find(seenBins.begin(), seenBins.end(), m) != seenBins.end()) continue;
      seenBins.push_back(m);
      const BrovaBin& bin = *list[static_cast<std::size_t>(m)];
      const auto& off = hg.nodesOnEdgePinPoint(k, e);
      const Point c = bin.getCenter();
      const double dx = (pl[v].x + off.x - c.x) * 100 / bin._bbox.getWidth();
      const double dy = (pl[v].y + off.y - c.y) * 100 / bin._bbox.getHeight();
      out << bin._name << " B  : %" << placerNum(dx) << " %" << placerNum(dy) << '\n';
    }
  }
}
