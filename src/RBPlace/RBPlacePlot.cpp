// The layout plotter: options, colours, the frame of the script (header,
// labels, plot command, site map, rows, footer), the entry points on
// RBPlacement and the freeshape floorplan plot. Node and net drawing is in
// RBPlacePlotDraw.cpp.
#include "RBPlace/RBPlacePlot.h"

#include <cfloat>
#include <climits>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/scriptText.h"
#include "ZovCommon/zovassert.h"

namespace Plotters {

namespace {

// The double options' value that leaves a bound unset.
constexpr double kUnsetOption = -1.29384756657;

// Both comparisons are strict, so a point exactly on a bound is left out. Only the node's
// placement point counts, not its width or height.
bool inWindow(const RBPlacePlotterParameters& p, const Point& pt) {
  return p.xmin < pt.x && pt.x < p.xmax && p.ymin < pt.y && pt.y < p.ymax;
}

// A run-information text (ending in its own line end) as a comment line.
void writeInfoComment(std::ostream& os, const InfoLine& line) {
  // Trailing line ends are stripped first, so the one written after the comment is the only one
  // and no blank line follows.
  std::string text = line.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  os << gnuplotComment(text) << "\n";
}

}  // namespace

// ------------------------------------------------------------- parameters

RBPlacePlotterParameters::RBPlacePlotterParameters(int argc, const char** argv,
                                                   bool withDetailPlotOptions) {
  // Each switch is set from the mere presence of its option, so a missing option turns it off
  // whatever its default was. Without detail options the defaults stay.
  if (withDetailPlotOptions) {
    plotNodes = Param("dpPlotNodes", Param::BOOL, argc, argv).found();
    plotNodesNames = Param("dpPlotNodesNames", Param::BOOL, argc, argv).found();
    plotNets = Param("dpPlotNets", Param::BOOL, argc, argv).found();
    plotSiteMap = Param("dpPlotSiteMap", Param::BOOL, argc, argv).found();
    plotRows = Param("dpPlotRows", Param::BOOL, argc, argv).found();
  }
  // A bound is changed only if its option is present and holds a real value; otherwise the field
  // keeps what it had.
  auto readBound = [argc, argv](const char* key, double& field) {
    Param p(key, Param::DOUBLE, argc, argv);
    if (p.found() && p.getDouble() != kUnsetOption) field = p.getDouble();
  };
  // The help names the window -minx, -maxx, -miny, -maxy.
  readBound("minx", xmin);
  readBound("maxx", xmax);
  readBound("miny", ymin);
  readBound("maxy", ymax);
  // These spellings are read last and win over the ones above: with -minx 5 and -xmin 8, xmin ends
  // up as 8.
  readBound("xmin", xmin);
  readBound("xmax", xmax);
  readBound("ymin", ymin);
  readBound("ymax", ymax);
}

// Gnuplot gives special meaning to names that start with <, | or $ and to the whole names -, + and
// ++. Putting "./" in front makes them plain relative paths, so "<data" becomes "./<data". Leading
// blanks are skipped for the test but kept in the name, and a blank name matches none of the
// cases.
std::string gnuplotFileName(const std::string& name) {
  const std::size_t first = name.find_first_not_of(" \t");
  const char c = first == std::string::npos ? '\0' : name[first];
  const bool special =
      c == '<' || c == '|' || c == '$' || name == "-" || name == "+" || name == "++";
  return gnuplotString(special ? "./" + name : name);
}

// ---------------------------------------------------------------- plotter

RBPlacePlotter::RBPlacePlotter(Parameters params, std::string baseName, const RBPlacement& rbp)
    : _params(std::move(params)), _baseName(std::move(baseName)), _rbPlacement(rbp) {
  // The count and the colours must agree even before a set is added, because a plotter with only
  // rows or a site map can be written straight away.
  update();
}

void RBPlacePlotter::addNodeSet(const std::vector<unsigned>& nodes) {
  _nodeSets.push_back(nodes);
  update();
}

void RBPlacePlotter::addNodeSetForLabels(const std::vector<unsigned>& nodes) {
  // Labels are script commands and not data blocks, so these sets don't change the file count.
  _labelNodeSets.push_back(nodes);
  update();
}

void RBPlacePlotter::addNodeSetForNets(const std::vector<unsigned>& nodes) {
  _netNodeSets.push_back(nodes);
  update();
}

void RBPlacePlotter::update() { setFilesAndColors(); }

// Count and colours have to be refreshed together whenever a set is added, since
// writeGnuplotPlotCommand stops the program if their numbers differ.
void RBPlacePlotter::setFilesAndColors() {
  _fileCount = getFileCount();
  assignStandardColors();
}

// Counts the inline data blocks, so it must follow writeGnuplotDataFilesContents exactly. A node
// set takes four blocks, for small and large nodes, each movable and fixed. Two node sets, one net
// set and the rows, all switched on, make 4*2 + 1 + 1 = 10.
unsigned RBPlacePlotter::getFileCount() const {
  unsigned n = 0;
  if (_params.plotNodes) n += 4 * static_cast<unsigned>(_nodeSets.size());
  if (_params.plotNets) n += static_cast<unsigned>(_netNodeSets.size());
  if (_params.plotRows) ++n;
  if (_params.plotSiteMap) ++n;
  _colors.reserve(n);
  return n;
}

// Colours are matched to blocks by position, so this order must be the one in which the data is
// written: four per node set, one per net set, then site map and rows. Node and net sets get
// colours whatever the switches say, while getFileCount skips those switched off, so a set may be
// added only when its switch is on.
void RBPlacePlotter::assignStandardColors() const {
  _colors.clear();
  for (std::size_t i = 0; i < _nodeSets.size(); ++i) _colors.insert(_colors.end(), {3, 7, 2, 7});
  for (std::size_t i = 0; i < _netNodeSets.size(); ++i) _colors.push_back(0);
  if (_params.plotSiteMap) _colors.push_back(4);
  if (_params.plotRows) _colors.push_back(4);
}

void RBPlacePlotter::assignRandomColors() const {
  _colors.clear();
  RandomRawUnsignedT<RandomKernel250> rng(UINT_MAX, Verbosity("silent"));
  // The remainder is 0 to 6, so the line types run from 1 to 7. The loop relies on _fileCount
  // being current, and a later update() puts the standard colours back.
  for (unsigned i = 0; i < _fileCount; ++i) _colors.push_back(1 + static_cast<int>(rng.draw() % 7));
}

std::ostream& RBPlacePlotter::writeGnuplotFileHeader(std::ostream& os) const {
  const RBPlacement& rbp = _rbPlacement;
  os << "#Use this file as a script for gnuplot\n"
     << "#(See http://www.gnuplot.info/documentation.html for details)\n";
  writeInfoComment(os, TimeStamp());
  writeInfoComment(os, User());
  writeInfoComment(os, Platform());
  os << "\n";
  const double hpwl = rbp.evalHPWL(rbp._placement, *rbp._hgWDims, true);
  std::ostringstream hp;
  // The title shows four significant digits, so a length of 1234567 appears as 1.235e+06.
  hp << std::setprecision(4) << hpwl;
  // The base name is input text: it stays inside a single-quoted string.
  os << "set title '"
     << gnuplotQuoted(" " + _baseName + " HPWL= " + hp.str() +
                      ", #Cells= " + std::to_string(rbp._placement.size()) +
                      ", #Nets= " + std::to_string(rbp._hgWDims->getNumEdges()) + " ")
     << "' font \"Times , 22\"\n\n";
  os << "set nokey\n"
     << "#   Uncomment these two lines starting with \"set\"\n"
     << "#   to save an EPS file for inclusion into a latex document\n"
     << "# set terminal postscript eps color solid 20\n"
     << "# set output " << gnuplotComment(gnuplotFileName(_baseName + ".eps")) << "\n\n"
     << "#   Uncomment these two lines starting with \"set\"\n"
     << "#   to save a PS file for printing\n"
     << "# set terminal postscript portrait color solid 20\n"
     << "# set output " << gnuplotComment(gnuplotFileName(_baseName + ".ps")) << "\n\n";
  return os;
}

// Gnuplot applies labels at the next plot command, so they have to be written before it.
std::ostream& RBPlacePlotter::writeGnuplotDataFilesNameLabels(std::ostream& os) const {
  if (!_params.plotNodesNames) return os;
  for (const std::vector<unsigned>& set : _labelNodeSets) writeGnuplotNodeNameLabels(os, set);
  return os;
}

std::ostream& RBPlacePlotter::writeGnuplotNodeNameLabels(std::ostream& os,
                                                         const std::vector<unsigned>& nodes) const {
  const RBPlacement& rbp = _rbPlacement;
  const HGraphWDimensions& hg = *rbp._hgWDims;
  std::string line;
  for (unsigned n : nodes) {
    const Point& p = rbp._placement[n];
    line = "set label ";
    line += gnuplotString(hg.getNodeByIdx(n).getName());
    line += " at ";
    // The label starts a quarter of the width right of the node's placement point and a third of
    // the height above it. A node at (10, 20) of size 8 by 9 gets its label at (12, 23).
    line += rbtext::num(p.x + 0.25 * hg._nodeWidths[n]);
    line += " , ";
    line += rbtext::num(p.y + hg._nodeHeights[n] / 3);
    line += '\n';
    os << line;
  }
  os << "\n\n";
  return os;
}

std::ostream& RBPlacePlotter::writeGnuplotPlotCommand(std::ostream& os) const {
  // A bound still at its extreme value is written as nothing, which leaves that end of the axis to
  // gnuplot's autoscaling.
  auto bound = [](double v, double unset) { return v == unset ? std::string() : rbtext::num(v); };
  os << " plot[" << bound(_params.xmin, -DBL_MAX) << ":" << bound(_params.xmax, DBL_MAX) << "]["
     << bound(_params.ymin, -DBL_MAX) << ":" << bound(_params.ymax, DBL_MAX) << "]";
  // The loop below takes one colour per file, so a mismatch would read past the colours or give
  // blocks the wrong ones.
  if (_colors.size() != _fileCount) {
    std::cout << "There are " << _colors.size() << " colors and " << _fileCount << " files"
              << std::endl;
    zovfatalNow("Colors and Files do not match, Internal Brova Error, Please report this bug");
  }
  bool any = false;
  // Each '-' makes gnuplot read the next inline block from the script itself, so the number and
  // order of these entries must equal those of the blocks that follow.
  for (unsigned i = 0; i < _fileCount; ++i) {
    if (i > 0) os << ",";
    // "lt" before the line type: current gnuplot takes no bare number there.
    os << " '-' w l lt " << _colors[i];
    any = true;
  }
  // Cut lines and floorplan outlines are read from separate files, so they aren't part of
  // _fileCount. The flag any avoids a leading comma when there are no inline blocks before them.
  if (_params.plotCutLines) {
    if (any) os << ",";
    os << " " << gnuplotFileName(_params.cutLinesFile) << " w l lt 1 lw 2";
    any = true;
  }
  if (_params.plotFPOutlines) {
    if (any) os << ",";
    os << " " << gnuplotFileName(_params.fpOutlinesFile) << " w l lt 1";
  }
  os << "\n\n";
  return os;
}

// The order of the blocks is fixed by the plot command, which refers to them only by position. Net
// blocks get their EOF line here, while the site map and row writers end their own blocks.
std::ostream& RBPlacePlotter::writeGnuplotDataFilesContents(std::ostream& os) const {
  if (_params.plotNodes)
    for (const std::vector<unsigned>& set : _nodeSets) {
      writeGnuplotSmallMovableNodes(os, set);
      writeGnuplotSmallFixedNodes(os, set);
      writeGnuplotLargeMovableNodes(os, set);
      writeGnuplotLargeFixedNodes(os, set);
    }
  if (_params.plotNets)
    for (const std::vector<unsigned>& set : _netNodeSets) {
      writeGnuplotNets(os, set);
      os << "EOF\n\n";
    }
  if (_params.plotSiteMap) writeGnuplotSiteMap(os);
  if (_params.plotRows) writeGnuplotRows(os);
  return os;
}

namespace {

// One shallow trapezoid along the bottom of a row: x in a field of 10, y as
// it comes.
void appendMark(std::string& out, double x1, double x2, double y, double h, double w) {
  auto line = [&out](double x, double yy) {
    rbtext::appendRight(out, rbtext::num(x), 10);
    out += "  ";
    out += rbtext::num(yy);
    out += '\n';
  };
  // For x1 = 0, x2 = 10, y = 0 and h = w = 10 the corners are (0, 1), (1, 0), (9, 0) and (10, 1).
  // The slanted ends depend on w and not on x2 - x1, so a long row keeps ends as short as a
  // site's. The blank line at the end stops gnuplot from joining this mark to the next.
  line(x1, y + 0.1 * h);
  line(x1 + 0.1 * w, y);
  line(x2 - 0.1 * w, y);
  line(x2, y + 0.1 * h);
  out += '\n';
}

}  // namespace

std::ostream& RBPlacePlotter::writeGnuplotSiteMap(std::ostream& os) const {
  std::string buf;
  for (const RBPCoreRow& row : _rbPlacement._coreRows)
    for (const RBPSubRow& sr : row._subRows) {
      for (unsigned i = 0; i < sr._numSites; ++i) {
        // Sites start one spacing apart but are drawn one site width wide, so a spacing larger
        // than the width shows as gaps. From a start of 100 with spacing 4, site 2 begins at 108.
        const double x0 = sr._xStart + i * row._siteSpacing;
        appendMark(buf, x0, x0 + row._siteWidth, row._y, row._height, row._siteWidth);
      }
      os << buf;
      // Writing out after each subrow keeps the buffer small, as a site map can hold a great many
      // marks.
      buf.clear();
    }
  os << "EOF\n";
  return os;
}

std::ostream& RBPlacePlotter::writeGnuplotRows(std::ostream& os) const {
  std::string buf;
  for (const RBPCoreRow& row : _rbPlacement._coreRows)
    for (const RBPSubRow& sr : row._subRows)
      appendMark(buf, sr._xStart, sr._xStart + sr._numSites * row._siteWidth, row._y, row._height,
                 row._siteWidth);
  // All rows share one block, so the single EOF comes after the last mark; an extra one would
  // shift every later block by one position.
  os << buf << "EOF\n";
  return os;
}

std::ostream& RBPlacePlotter::writeGnuplotFileFooter(std::ostream& os) const {
  // Without the pause the plot window could close as soon as gnuplot reaches the end of the
  // script.
  return os << "pause -1 'Press any key' \n";
}

std::ostream& operator<<(std::ostream& os, const RBPlacePlotter& plotter) {
  // The order is required by gnuplot: settings and labels before the plot command, the inline data
  // directly after it, and the pause last.
  plotter.writeGnuplotFileHeader(os);
  plotter.writeGnuplotDataFilesNameLabels(os);
  plotter.writeGnuplotPlotCommand(os);
  plotter.writeGnuplotDataFilesContents(os);
  plotter.writeGnuplotFileFooter(os);
  return os;
}

// ------------------------------------------------------ freeshape floorplan

namespace {

// The root of `node`, shortening the path on the way. Compression never
// changes which node is a root, so the groups and their order are those of
// set_of and join.
unsigned findRoot(unsigned node, std::vector<int>& parent) {
  // The first loop only climbs to the root. The second repeats the climb and points each node on
  // the way at it: with 3 under 2 and 2 under 1, a call for 3 leaves both 3 and 2 directly under
  // 1.
  unsigned r = node;
  while (parent[r] != -1) r = static_cast<unsigned>(parent[r]);
  while (parent[node] != -1) {
    const unsigned next = static_cast<unsigned>(parent[node]);
    if (next != r) parent[node] = static_cast<int>(r);
    node = next;
  }
  return r;
}

}  // namespace

// Merges nodes that share a net with "temp" in its name and plots each resulting group as its own
// node set. Nodes left alone are gathered into one common set, and the script goes to name.plt.
void RBPlacePlotter::plotFreeshapeFloorplan(std::string name, const RBPlacement& rbp, int argc,
                                            const char** argv) {
  Parameters params(argc, argv, true);
  // Nodes are forced on because the groups are added as node sets, and nets are forced off
  // whatever the options say. The remaining switches keep their option values.
  params.plotNodes = true;
  params.plotNets = false;
  RBPlacePlotter plotter(params, name, rbp);

  const HGraphWDimensions& hg = *rbp._hgWDims;
  const unsigned n = hg.getNumNodes();
  std::vector<int> parent(n, -1);
  RandomRawUnsignedT<RandomKernel250> links(UINT_MAX, Verbosity("silent"));
  for (unsigned e = 0; e < hg.getNumEdges(); ++e) {
    if (hg.getNetNameByIndex(e).find("temp") == std::string::npos) continue;
    const HGFEdge& edge = hg.getEdgeByIdx(e);
    // A net without nodes has no first node to read below.
    if (edge.getDegree() == 0) continue;
    const unsigned v = edge.nodes()[0]->getIndex();
    for (const HGFNode* node : edge.nodes()) {
      const unsigned m = node->getIndex();
      if (m == v) continue;
      // The draw comes before the test for equal roots, so each pair uses up one number whether or
      // not it leads to a merge.
      const bool firstUnderSecond = (links.draw() & 1u) != 0;
      const unsigned ra = findRoot(v, parent), rb = findRoot(m, parent);
      if (ra == rb) continue;
      // Only roots are linked, and only when they differ, so no cycle can arise. The drawn bit
      // decides which root survives and thereby the key of the merged group.
      if (firstUnderSecond)
        parent[ra] = static_cast<int>(rb);
      else
        parent[rb] = static_cast<int>(ra);
    }
  }

  // The map is keyed by root index, so groups are plotted in rising order of their roots, and the
  // members of a group are in rising order too.
  std::map<unsigned, std::vector<unsigned>> groups;
  for (unsigned i = 0; i < n; ++i) groups[findRoot(i, parent)].push_back(i);
  std::vector<unsigned> singles;
  for (auto it = groups.begin(); it != groups.end();) {
    if (it->second.size() == 1) {
      singles.push_back(it->second[0]);
      // Erasing invalidates the iterator, so the loop goes on from the one that erase() returns.
      it = groups.erase(it);
    } else {
      ++it;
    }
  }
  // An empty set would still add four blocks to the script, so it isn't added.
  if (!singles.empty()) plotter.addNodeSet(singles);
  for (const auto& g : groups) {
    zovfatal(!g.second.empty(), "Cannot plot an empty node set\n");
    plotter.addNodeSet(g.second);
  }

  std::ofstream out;
  rbtext::openOrDie(out, name + ".plt", "plot file");
  // Declared after the stream, so it is destroyed first, while the stream still exists; swapping
  // the two declarations would break that.
  const rbtext::CheckedClose closeCheck(out, name + ".plt", "plot file");
  out << plotter;
}

}  // namespace Plotters

// Works on its own copy of the array, so the caller's links stay as they are, at the price of
// copying the array on each call. The walk ends at an entry of -1, so the links must not form a
// cycle.
unsigned set_of(unsigned node, std::vector<int> parent) {
  while (parent[node] != -1) node = static_cast<unsigned>(parent[node]);
  return node;
}

// Links root to root, not a to b, so whole groups are merged. If a has root 2 and b has root 5,
// firstUnderSecond sets parent[2] to 5; otherwise parent[5] becomes 2.
void join(unsigned a, unsigned b, std::vector<int>& parent, bool firstUnderSecond) {
  const unsigned ra = set_of(a, parent), rb = set_of(b, parent);
  if (ra == rb) return;
  if (firstUnderSecond)
    parent[ra] = static_cast<int>(rb);
  else
    parent[rb] = static_cast<int>(ra);
}

// Prints the parents in index order in columns of 10; an entry of -1 marks a root.
void spam_tree(const std::vector<int>& parent) {
  std::cout << "Tree: ";
  for (int p : parent) std::cout << std::setw(10) << p;
  std::cout << std::endl;
}

// ---------------------------------------------------- RBPlacement entry points

void RBPlacement::plot(const Plotters::RBPlacePlotterParameters& params,
                       const std::vector<unsigned>& nodes, const char* name) const {
  // The name is turned into a string several times below, which must not happen with a null
  // pointer.
  zovfatal(name != nullptr, "RBPlacement::plot needs a file name");
  std::cout << "Saving " << name << ".plt" << std::endl;
  Plotters::RBPlacePlotter plotter(params, name, *this);
  // Sets are added only for switches that are on, which keeps the colours equal in number to the
  // data blocks.
  if (params.plotNodes) plotter.addNodeSet(nodes);
  if (params.plotNodesNames) plotter.addNodeSetForLabels(nodes);
  if (params.plotNets) plotter.addNodeSetForNets(nodes);
  std::ofstream out;
  rbtext::openOrDie(out, std::string(name) + ".plt", "plot file");
  const rbtext::CheckedClose closeCheck(out, std::string(name) + ".plt", "plot file");
  out << plotter;
}

// Keeps the nodes whose points lie strictly inside the window. The same bounds also become the
// axis ranges in the script.
void RBPlacement::saveAsPlot(const Plotters::RBPlacePlotterParameters& params,
                             const char* name) const {
  std::vector<unsigned> nodes;
  for (unsigned i = 0; i < _placement.size(); ++i)
    if (Plotters::inWindow(params, _placement[i])) nodes.push_back(i);
  plot(params, nodes, name);
}

// Selects nodes with "dummy" anywhere in the name, not just at the start. If there are none, the
// script is still written, with an empty selection.
void RBPlacement::plotDummy(const Plotters::RBPlacePlotterParameters& params,
                            const char* name) const {
  std::vector<unsigned> nodes;
  for (unsigned i = 0; i < _hgWDims->getNumNodes(); ++i)
    if (_hgWDims->getNodeByIdx(i).getName().find("dummy") != std::string::npos) nodes.push_back(i);
  plot(params, nodes, name);
}

void RBPlacement::plotGrpConstr(const Plotters::RBPlacePlotterParameters& params,
                                const char* name) const {
  std::vector<unsigned> nodes;
  for (const GroupRegion& g : _groupRegions)
    nodes.insert(nodes.end(), g.cells.begin(), g.cells.end());
  plot(params, nodes, name);
}
