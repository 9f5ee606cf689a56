// Writers for other tools: a Plato command script (.spc), a Cplace input
// file (_cpin) and the rows' box with the row y values (.simplelc).
#include <iostream>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/zovassert.h"

using rbtext::num;

namespace {

// Offset of the k-th pin of node n, for orientation N as stored.
Point storedPinOffset(const HGraphWDimensions& hg, unsigned n, unsigned k) {
  // The netlist call takes the pin first and the node second, the reverse of this helper's order.
  const PinPoint& p = hg.edgesOnNodePinPoint(k, n);
  return Point(p.x, p.y);
}

}  // namespace

// The script's order is regions, cell library, instances with their pins, then locations. Both
// node loops number pins by the same k, which is what ties an instance's pin to the one in its
// library cell.
void RBPlacement::saveAsPlato(const char* baseName) {
  const std::string fileName = std::string(baseName) + ".spc";
  std::cout << "Saving in Plato format. Output File is " << fileName << std::endl;
  const HGraphWDimensions& hg = *_hgWDims;
  // The net names are read as stored: a netlist without names ends here.
  const std::vector<std::string>& netNames = hg.getNetNames();
  std::ofstream out;
  rbtext::openOrDie(out, fileName, "Plato file");
  const rbtext::CheckedClose closeCheck(out, fileName, "Plato file");

  std::string buf;
  const BBox core = getBBox(false);
  // The region is given as a corner with width and height, whereas the Cplace writer gives two
  // opposite corners.
  buf += "add_region_rectangle CORE " + num(core.xMin) + " " + num(core.yMin) + " " +
         num(core.xMax - core.xMin) + " " + num(core.yMax - core.yMin) + " 1 0 0 \n";
  for (const RBPCoreRow& row : _coreRows)
    for (const RBPSubRow& sr : row._subRows)
      buf += "add_region_row CORE " + num(sr._xStart) + " " + num(row._y) + " " +
             num(sr._xEnd - sr._xStart) + " " + num(row._height) + "\n";
  out << buf;

  // Terminals occupy the indices below T; both writers tell them from movable nodes by that alone.
  const unsigned T = hg.getNumTerminals();
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    const HGFNode& node = hg.getNodeByIdx(i);
    const std::string name = node.getName();
    // Each node gets a library cell of its own, because the pin offsets below are already turned
    // to that node's orientation and so cannot be shared between nodes.
    buf = "add_module " + name + "_proto " + num(hg._nodeWidths[i]) + " " +
          num(hg._nodeHeights[i]) + (i < T ? " 0 " : " 2 ") + "0 \n";
    for (unsigned k = 0; k < node.getDegree(); ++k) {
      Point off = storedPinOffset(hg, i, k);
      hg.calcRealOffset(i, off, _placement.getOrient(i));
      buf += "add_pin_celllib_sequential pin" + std::to_string(k) + " 0 0 " + num(off.x) + " " +
             num(off.y) + " 3 \n";
    }
    out << buf;
  }
  out << "finish_read_celllib\n";

  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    const HGFNode& node = hg.getNodeByIdx(i);
    const std::string name = node.getName();
    buf = "add_instance " + name + " " + name + "_proto " + num(_placement[i].x) + " " +
          num(_placement[i].y) + " 0 " + (i < T ? "0 0 " : "1 2 ") + "\n";
    for (unsigned k = 0; k < node.getDegree(); ++k) {
      const unsigned e = node.edges()[k]->getIndex();
      // The conditional yields a temporary string, and binding it to a const reference keeps it
      // alive for the rest of the loop body. An index past the stored names gives an empty one.
      const std::string& net = e < netNames.size() ? netNames[e] : std::string();
      buf += "add_pin pin" + std::to_string(k) + " " + name;
      // A net without a name is written by its index, so net 17 becomes "edge17".
      buf += net.empty() ? " edge" + std::to_string(e) : " " + net;
      buf += " 3 \n";
    }
    out << buf;
  }
  buf.clear();
  // Starting at T leaves the terminals without a region; only the movable nodes are assigned to
  // CORE.
  for (unsigned i = T; i < hg.getNumNodes(); ++i)
    buf += "set_instance_location " + hg.getNodeByIdx(i).getName() + " CORE \n";
  buf += "finish_read_netlist\n";
  out << buf;
}

void RBPlacement::saveAsCplace(const char* baseName) {
  const std::string fileName = std::string(baseName) + "_cpin";
  std::cout << "Saving in Cplace format. Output File is " << fileName << std::endl;
  std::ofstream out;
  rbtext::openOrDie(out, fileName, "Cplace file");
  const rbtext::CheckedClose closeCheck(out, fileName, "Cplace file");
  const HGraphWDimensions& hg = *_hgWDims;
  const BBox L = getBBox(true);
  // Built once because the start window and the io boundary must be the same rectangle.
  const std::string box =
      num(L.xMin) + " " + num(L.yMin) + " " + num(L.xMax) + " " + num(L.yMax) + " ";

  std::string buf;
  buf += "begin_control\n  multilevel 4\n  default_number_of_tries 4\n  density_target .9\n";
  buf += "  start_window  " + box + "\n";
  buf +=
      "  number_of_cuts -9999\n  auto_dp easy\n  write_brova /tmp/trash\n"
      "  write_cplaceout /tmp/cpout\nend_control\n\n";
  buf += "begin_orientation_spec\n  mirror=no\n  rotate=0\nend_orientation_spec\n\n";
  // These sections are written as empty begin and end pairs.
  for (const char* section : {"prewire", "multi_bit_area", "blocked_areas", "edge", "io_level",
                              "blocked_io", "bit_def", "clk_regen"}) {
    buf += std::string("begin_") + section + "\n";
    buf += std::string("end_") + section + "\n";
  }
  buf += "\n";
  buf += "begin_image\nio_boundary " + box + "\n";
  for (const RBPCoreRow& row : _coreRows)
    for (const RBPSubRow& sr : row._subRows)
      buf += "row " + num(row._y) + " " + num(sr._xStart) + " " + num(row._y) + " " +
             num(sr._xEnd) + " " + num(row._y + row._height) + " -9999\n";
  buf += "end_image\n";
  buf += "begin_net_weight\nend_net_weight\n";
  buf += "begin_object_list\n";
  out << buf;

  const unsigned T = hg.getNumTerminals();
  for (unsigned i = 0; i < hg.getNumNodes(); ++i) {
    const HGFNode& node = hg.getNodeByIdx(i);
    buf = "object  " + node.getName() + "  ";
    // Only terminals carry their coordinates; movable nodes go out without their current position.
    if (i < T)
      buf += "fixedio  " + num(_placement[i].x) + "  " + num(_placement[i].y) + "  ";
    else
      buf += "movable  -9999  -9999  ";
    buf += num(hg._nodeWidths[i]) + "  " + num(hg._nodeHeights[i]) + " 0 0 0 0\n";
    for (unsigned k = 0; k < node.getDegree(); ++k) {
      const HGFEdge* edge = node.edges()[k];
      const std::string net = hg.getNetNameByIndex(edge->getIndex());
      buf += "pin dummy_" + std::to_string(k) + "  ";
      // The fallback prefix differs from the Plato writer's: unnamed net 17 is "net17" here, so
      // such names do not match between the two outputs.
      if (net.empty())
        buf += " net" + std::to_string(edge->getIndex());
      else
        rbtext::appendRight(buf, net, 10);
      // The source test comes first: a source pin is O, a pin that is both source and sink is B,
      // and the rest are I.
      buf += node.isEdgeSrc(edge) ? " O " : node.isEdgeSrcSnk(edge) ? " B " : " I ";
      buf += "\n";
      // The offset goes out as stored for orientation N; unlike in the Plato writer, the node's
      // orientation is not applied.
      const Point off = storedPinOffset(hg, i, k);
      buf += "pinrpt " + num(off.x) + " " + num(off.y) + "\n";
    }
    out << buf;
  }
  out << "end_object_list\n";
}

// The box grows from the first sub-row's start and the last one's end in each row, which relies on
// sub-rows in ascending x. Two rows at y = 0 and 10, of height 10 and spanning 5 to 95, give the
// box (5, 0, 95, 20) and the y list "0, 10".
void RBPlacement::saveAsSpatialConstraints(const char* baseName) const {
  const std::string fileName = std::string(baseName) + ".simplelc";
  if (_coreRows.empty()) {
    zovwarn(false, "No core rows: " << fileName << " not written");
    return;
  }
  BBox R;
  std::string ys;
  for (const RBPCoreRow& row : _coreRows) {
    // A row without sub-rows has no extent; its y is still listed.
    if (!row._subRows.empty()) {
      R.add(row._subRows.front()._xStart, row._y);
      R.add(row._subRows.back()._xEnd, row._y + row._height);
    }
    if (!ys.empty()) ys += ", ";
    ys += num(row._y);
  }
  std::ofstream out;
  rbtext::openOrDie(out, fileName, "constraint file");
  const rbtext::CheckedClose closeCheck(out, fileName, "constraint file");
  out << "Layout BBox (" << num(R.xMin) << ", " << num(R.yMin) << ", " << num(R.xMax) << ", "
      << num(R.yMax) << ")\n"
      << "validY      (" << ys << ")\n";
}
