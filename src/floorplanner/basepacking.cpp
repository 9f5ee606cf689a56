/*
 * Fills the block table that packing reads: sizes and aspect-ratio ranges per orientation, indexed
 * so that odd orientations are quarter turns. The constructor from a DB loads the blocks one by
 * one and then calls setWalls, which overwrites the last two entries and so needs them allocated
 * beforehand.
 */
#include "floorplanner/basepacking.h"

#include <cstdlib>
#include <iostream>

#include "floorplanner/DB.h"

int MixedBlockInfoType::Orient_Num = HardBlockInfoType::Orient_Num;

namespace OrientedPacking {

std::ostream& operator<<(std::ostream& os, ORIENT o) {
  // Undefined is -1 and would otherwise fall into the range error below.
  if (o == Undefined) return os << "--";
  if (o < 0 || o > 7) {
    std::cout << "ERROR in outputting orientations." << std::endl;
    std::exit(1);
  }
  return os << dovrelfp::toChar(static_cast<dovrelfp::ORIENT>(o));
}

}  // namespace OrientedPacking

void HardBlockInfoType::set_dimensions(int i, float width, float height) {
  basepacking_h::Dimension& d = m_blocks[i];
  d.width.resize(Orient_Num);
  d.height.resize(Orient_Num);
  for (int o = 0; o < Orient_Num; ++o) {
    // A 4 x 2 block is stored as 4 x 2 at even indices and as 2 x 4 at odd ones.
    d.width[o] = o % 2 == 0 ? width : height;
    d.height[o] = o % 2 == 0 ? height : width;
  }
}

void HardBlockInfoType::setWalls() {
  const float Infty = basepacking_h::Dimension::Infty;
  const int n = static_cast<int>(m_blocks.size()) - 2;
  set_dimensions(n, 0.f, Infty);
  m_block_names[n] = "LEFT";
  set_dimensions(n + 1, Infty, 0.f);
  m_block_names[n + 1] = "BOTTOM";
}

void MixedBlockInfoType::setRatios(int i, float lo, float hi) {
  BlockARInfo& ar = _blockARinfo[i];
  ar.minAR.resize(Orient_Num);
  ar.maxAR.resize(Orient_Num);
  for (int o = 0; o < Orient_Num; ++o) {
    // Inverting swaps the bounds too: 0.5 .. 4 becomes 0.25 .. 2, so minAR stays the smaller. Both
    // bounds must be nonzero.
    ar.minAR[o] = o % 2 == 0 ? lo : 1 / hi;
    ar.maxAR[o] = o % 2 == 0 ? hi : 1 / lo;
  }
}

void MixedBlockInfoType::setWalls() {
  const float Infty = basepacking_h::Dimension::Infty;
  _blockinfo.setWalls();
  const std::size_t n = _blockARinfo.size() - 2;
  _blockARinfo[n] = {0.f, std::vector<float>(Orient_Num, 0.f), std::vector<float>(Orient_Num, 0.f),
                     false};
  _blockARinfo[n + 1] = {0.f, std::vector<float>(Orient_Num, Infty),
                         std::vector<float>(Orient_Num, Infty), false};
}

MixedBlockInfoTypeFromDB::MixedBlockInfoTypeFromDB(const dovrelfp::DB& db)
    : MixedBlockInfoType(static_cast<int>(db.getNumNodes())) {
  const int n = static_cast<int>(db.getNumNodes());
  const std::vector<float> widths = db.getNodeWidths(), heights = db.getNodeHeights();
  const std::vector<dovrelfp::Node>& nodes = db.getNodes()->_nodes;
  for (int i = 0; i < n; ++i) {
    const dovrelfp::Node& nd = nodes[i];
    // A block now lying in a quarter turn has its sides swapped back first: 2 x 4 in E is entered
    // as 4 x 2, so index E yields 2 x 4 again.
    if (nd._orient % 2 == 1)
      set_dimensions(i, heights[i], widths[i]);
    else
      set_dimensions(i, widths[i], heights[i]);
    _blockinfo.m_block_names[i] = nd._name;
    _blockARinfo[i].area = nd._area;
    setRatios(i, nd._minAR, nd._maxAR);
    _blockARinfo[i].isSoft = nd._maxAR > nd._minAR;
  }
  setWalls();
}
