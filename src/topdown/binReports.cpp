// Which bin holds each cell, which nets the bins cut, and hierarchical cell
// names made from the names of the placed bins.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "ZovCommon/zovassert.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

// A bin's number is its position in _placedBins followed by the current layer: with 3 placed bins,
// the layer's first bin is 3. Cells in no bin stay at -1, and a cell listed twice keeps the later
// number.
void BrovaPlacer::getBinMembership(std::vector<int>& membership) const {
  membership.assign(_hgWDim.getNumNodes(), -1);
  int num = 0;
  for (const BrovaBin* b : _placedBins) {
    if (b != nullptr)
      for (unsigned c : b->_cellIds) membership[c] = num;
    // Null bins use up a number too, which keeps the numbers in step with the arrays getNetCutInfo
    // sizes from both lists.
    ++num;
  }
  if (_curLayerBins == nullptr) return;
  for (const BrovaBin* b : *_curLayerBins) {
    if (b != nullptr)
      for (unsigned c : b->_cellIds) membership[c] = num;
    ++num;
  }
}

void BrovaPlacer::getBinMembership(std::vector<int>& membership,
                                   std::vector<BrovaBin*> bins) const {
  membership.assign(_hgWDim.getNumNodes(), -1);
  for (std::size_t i = 0; i < bins.size(); ++i)
    if (bins[i] != nullptr)
      for (unsigned c : bins[i]->_cellIds) membership[c] = static_cast<int>(i);
}

unsigned BrovaPlacer::getTotalNetCut() const {
  std::vector<int> membership;
  getBinMembership(membership);
  unsigned cut = 0;
  for (const HGFEdge* e : _hgWDim.edges()) {
    const auto nodes = e->nodes();
    if (nodes.empty()) continue;
    // Being in no bin counts as a group of its own here, so a net joining a binned cell and an
    // unbinned one is cut.
    const int first = membership[nodes[0]->getIndex()];
    for (const HGFNode* n : nodes)
      if (membership[n->getIndex()] != first) {
        ++cut;
        break;
      }
  }
  return cut;
}

// cutNets[b] counts the cut nets that touch bin b, and each net counts once per bin however many
// pins it has there.
void BrovaPlacer::getNetCutInfo(std::vector<unsigned>& cutNets,
                                std::vector<unsigned>& termCutNets) const {
  std::vector<int> membership;
  getBinMembership(membership);
  const std::size_t numBins =
      _placedBins.size() + (_curLayerBins != nullptr ? _curLayerBins->size() : 0);
  cutNets.assign(numBins, 0);
  termCutNets.assign(numBins, 0);
  std::vector<int> recorded;
  auto record = [&](int b) {
    if (b == -1 || std::find(recorded.begin(), recorded.end(), b) != recorded.end()) return;
    recorded.push_back(b);
    ++cutNets[static_cast<std::size_t>(b)];
  };
  for (const HGFEdge* e : _hgWDim.edges()) {
    const auto nodes = e->nodes();
    if (nodes.empty()) continue;
    recorded.clear();
    const int first = membership[nodes[0]->getIndex()];
    for (std::size_t k = 1; k < nodes.size(); ++k) {
      const int m = membership[nodes[k]->getIndex()];
      if (m == first) continue;
      record(first);
      record(m);
    }
    // A single recorded bin means the rest of the net lies outside the bins. Memberships 2, -1, 2
    // record only bin 2 and raise termCutNets[2]. The test on `first` keeps -1 from becoming an
    // index.
    if (recorded.size() == 1 && first != -1) ++termCutNets[static_cast<std::size_t>(first)];
  }
}

// _netCutBins outlives the call and remembers the bins already seen for each cut net. A net goes
// to newlyCut when it has no entry yet, and to cutAgain when a later call meets a bin not in its
// entry: with {0, 1} stored, memberships 0 and 2 add 2 and report the net again.
void BrovaPlacer::collectNetStats(std::vector<HGFEdge*>& newlyCut,
                                  std::vector<HGFEdge*>& cutAgain) {
  newlyCut.clear();
  cutAgain.clear();
  std::vector<int> membership;
  getBinMembership(membership);
  auto add = [](std::vector<unsigned>& list, int b) {
    const unsigned v = static_cast<unsigned>(b);
    if (std::find(list.begin(), list.end(), v) != list.end()) return false;
    list.push_back(v);
    return true;
  };
  for (HGFEdge* e : _hgWDim.edges()) {
    const auto nodes = e->nodes();
    // Leading nodes in no bin are skipped, so `first` is a real bin number; a net without binned
    // nodes is passed over.
    std::size_t k = 0;
    while (k < nodes.size() && membership[nodes[k]->getIndex()] == -1) ++k;
    if (k == nodes.size()) continue;
    const int first = membership[nodes[k]->getIndex()];
    for (++k; k < nodes.size(); ++k) {
      const int g = membership[nodes[k]->getIndex()];
      if (g == first) continue;
      auto it = _netCutBins.find(e->getIndex());
      if (it == _netCutBins.end()) {
        newlyCut.push_back(e);
        _netCutBins[e->getIndex()] = {static_cast<unsigned>(first), static_cast<unsigned>(g)};
        break;
      }
      // Two separate statements, because joining the calls with || would skip the second whenever
      // the first added something.
      const bool a = add(it->second, first);
      const bool b = add(it->second, g);
      if (a || b) {
        cutAgain.push_back(e);
        break;
      }
    }
  }
}

void BrovaPlacer::printBinMembership(std::ostream& os) const {
  std::vector<int> membership;
  getBinMembership(membership);
  os << "# every line below is of the form  \"<CellName> <BinNumber>\"\n"
     << "# cells that do not belong to any bin will have BinNumber = -1\n";
  // With no placed bins, size() - 1 would wrap to a huge number.
  if (!_placedBins.empty())
    os << "# bins with BinNumber from 0 to " << _placedBins.size() - 1 << " are placed bins\n";
  for (unsigned i = 0; i < membership.size(); ++i)
    os << std::setw(50) << _hgWDim.getNodeByIdx(i).getName() << "  " << std::setw(4)
       << membership[i] << '\n';
  os.flush();
}

void BrovaPlacer::printBinMembership(const char* fileName) const {
  std::ofstream out(fileName);
  if (!out) {
    zovwarn(false, "Cannot open " << fileName << " for writing; bin membership not saved");
    return;
  }
  printBinMembership(out);
}

// Cells of placed bins are named after the bin and their own index, so cell 7 in bin "B1" becomes
// "B1_7". Bins of the current layer are not consulted, and their cells keep the netlist name.
void BrovaPlacer::getHierCellNames(std::vector<std::string>& names) const {
  names.assign(_hgWDim.getNumNodes(), std::string());
  for (const BrovaBin* b : _placedBins) {
    if (b == nullptr) continue;
    zovfatal(!b->_name.empty(),
             " NULL bin name in BrovaPlacer::getHierCellName() --- make sure "
             "that small bins were not replaced earlier\n");
    for (unsigned c : b->_cellIds) {
      // Relies on all names starting out empty: a name already set means that two bins, or one bin
      // twice, list the cell.
      zovfatal(names[c].empty(), "already found this cell");
      names[c] = b->_name + "_" + std::to_string(c);
    }
  }
  for (unsigned i = 0; i < names.size(); ++i)
    if (names[i].empty()) names[i] = _hgWDim.getNodeByIdx(i).getName();
}

void BrovaPlacer::printHierCellNames(std::ostream& os) const {
  std::vector<std::string> names;
  getHierCellNames(names);
  os << "# every line below is of the form  \"<CellName> <NewCellName>\"\n"
     << "# cells that do not belong to any bin keep original names \n";
  for (unsigned i = 0; i < names.size(); ++i)
    os << std::setw(45) << _hgWDim.getNodeByIdx(i).getName() << "  " << std::setw(25) << names[i]
       << '\n';
  os.flush();
}

void BrovaPlacer::printHierCellNames(const char* fileName) const {
  std::ofstream out(fileName);
  if (!out) {
    zovwarn(false, "Cannot open " << fileName << " for writing; cell names not saved");
    return;
  }
  printHierCellNames(out);
}

// Prints the longest net and a ten-bucket histogram of net lengths. Length is the half perimeter
// of the box around the node locations, without pin offsets.
void BrovaPlacer::printNetStat() const {
  BBox core;
  for (const RBPCoreRow& row : _rbplace.coreRows()) {
    // A row without subrows has no front or back to read.
    if (row._subRows.empty()) continue;
    core.add(row._subRows.front().getXStart(), row.getY());
    core.add(row._subRows.back().getXEnd(), row.getY() + row.getHeight());
  }
  std::vector<double> lens;
  double longest = 0.0;
  for (const HGFEdge* e : _hgWDim.edges()) {
    BBox b;
    for (const HGFNode* n : e->nodes()) b += _placement[n->getIndex()];
    const double len = e->getDegree() == 0 ? 0.0 : b.getHalfPerim();
    lens.push_back(len);
    longest = std::max(longest, len);
  }
  std::printf("Max edge len is %.2f\n", longest);
  // Nets of ten bucket widths or more count in the last bucket.
  const double w = (core.getWidth() + core.getHeight()) / 9;
  double counts[10] = {};
  for (double len : lens) {
    // A bucket is a ninth of the core's half perimeter wide. For a 60 by 30 core that is 10, so a
    // net of length 25 falls in bucket 2 and one of 90 or more in bucket 9.
    const double k = w > 0.0 ? std::floor(len / w) : 0.0;
    // The comparison comes before the cast, so a quotient too large for int is never converted.
    counts[k >= 9.0 ? 9 : static_cast<int>(k)] += 1;
  }
  for (int k = 0; k < 10; ++k) std::printf("%d %.2f\n", k, counts[k]);
  std::fflush(stdout);
}
