// The gnuplot layout plotter of a row-based placement.
//
// A plotter writes one self-contained gnuplot script: comment lines, a title
// with the half-perimeter wirelength, optional name labels, one plot command,
// the drawing data inline in the script and a closing pause. Node sets are
// drawn as outlined rectangles with an orientation mark (four data blocks per
// set: small movable, small fixed, large movable, large fixed nodes), net node
// sets as stars from a centre to every pin, and the sites and rows as shallow
// marks along the bottom of each row.
//
// Every text that comes from input (node names, file names) is written as a
// single-quoted gnuplot string or inside a comment, so loading a script never
// runs anything.
#ifndef RBPLACE_RBPLACEPLOT_H
#define RBPLACE_RBPLACEPLOT_H

#include <cfloat>
#include <iosfwd>
#include <string>
#include <vector>

class RBPlacement;

namespace Plotters {

// The plotter's options (RBPlacePlotter::Parameters).
class RBPlacePlotterParameters {
 public:
  // Nothing drawn but fillers allowed, window unset, no data files.
  RBPlacePlotterParameters() = default;
  RBPlacePlotterParameters(const RBPlacePlotterParameters&) = default;
  RBPlacePlotterParameters& operator=(const RBPlacePlotterParameters&) = default;
  // The detail flags (dpPlotNodes, dpPlotNodesNames, dpPlotNets,
  // dpPlotSiteMap, dpPlotRows) only when withDetailPlotOptions is set; the
  // window (xmin, xmax, ymin, ymax) always.
  RBPlacePlotterParameters(int argc, const char** argv, bool withDetailPlotOptions);

  bool plotNodes = false;
  bool plotNodesNames = false;
  bool plotNets = false;
  bool plotSiteMap = false;
  bool plotRows = false;
  bool plotFPOutlines = false;
  bool plotCutLines = false;
  bool plotFillers = true;
  // A bound at -DBL_MAX (minimum) or +DBL_MAX (maximum) is not set.
  double xmin = -DBL_MAX;
  double xmax = DBL_MAX;
  double ymin = -DBL_MAX;
  double ymax = DBL_MAX;
  // Data files written elsewhere, added to the plot command on request.
  std::string fpOutlinesFile;
  std::string cutLinesFile;
};

class RBPlacePlotter {
 public:
  using Parameters = RBPlacePlotterParameters;

  // `rbp` must outlive the plotter.
  RBPlacePlotter(Parameters params, std::string baseName, const RBPlacement& rbp);
  ~RBPlacePlotter() = default;
  RBPlacePlotter(const RBPlacePlotter&) = delete;
  RBPlacePlotter& operator=(const RBPlacePlotter&) = delete;

  void addNodeSet(const std::vector<unsigned>& nodes);
  void addNodeSetForLabels(const std::vector<unsigned>& nodes);
  void addNodeSetForNets(const std::vector<unsigned>& nodes);

  // Recomputes the block count and the colours from the sets and flags.
  void update();
  void setFilesAndColors();
  // Number of inline data blocks the script carries.
  unsigned getFileCount() const;
  void assignStandardColors() const;
  // Line types 1..7 drawn at random (no flow uses them).
  void assignRandomColors() const;

  // Pieces of the script, in the order operator<< writes them.
  std::ostream& writeGnuplotFileHeader(std::ostream& os) const;
  std::ostream& writeGnuplotDataFilesNameLabels(std::ostream& os) const;
  std::ostream& writeGnuplotNodeNameLabels(std::ostream& os,
                                           const std::vector<unsigned>& nodes) const;
  std::ostream& writeGnuplotPlotCommand(std::ostream& os) const;
  std::ostream& writeGnuplotDataFilesContents(std::ostream& os) const;
  std::ostream& writeGnuplotSiteMap(std::ostream& os) const;
  std::ostream& writeGnuplotRows(std::ostream& os) const;
  std::ostream& writeGnuplotFileFooter(std::ostream& os) const;

  // One data block each (ending in "EOF" and a blank line).
  std::ostream& writeGnuplotSmallMovableNodes(std::ostream& os,
                                              const std::vector<unsigned>& nodes) const;
  std::ostream& writeGnuplotSmallFixedNodes(std::ostream& os,
                                            const std::vector<unsigned>& nodes) const;
  std::ostream& writeGnuplotLargeMovableNodes(std::ostream& os,
                                              const std::vector<unsigned>& nodes) const;
  std::ostream& writeGnuplotLargeFixedNodes(std::ostream& os,
                                            const std::vector<unsigned>& nodes) const;
  // The nets touching the set; the caller ends the block.
  std::ostream& writeGnuplotNets(std::ostream& os, const std::vector<unsigned>& nodes) const;

  // A plot of the groups of nodes tied by nets whose names hold "temp",
  // written to name + ".plt".
  static void plotFreeshapeFloorplan(std::string name, const RBPlacement& rbp, int argc,
                                     const char** argv);

  const Parameters& getParameters() const { return _params; }
  const std::string& getBaseName() const { return _baseName; }
  const std::vector<int>& getColors() const { return _colors; }
  const std::vector<std::vector<unsigned>>& getNodeSets() const { return _nodeSets; }

 private:
  enum class NodeKind { SmallMovable, SmallFixed, LargeMovable, LargeFixed };
  std::ostream& writeNodeBlock(std::ostream& os, const std::vector<unsigned>& nodes,
                               NodeKind kind) const;
  std::ostream& writeSmallNodes(std::ostream& os, const std::vector<unsigned>& nodes,
                                bool fixed) const;
  std::ostream& writeLargeNodes(std::ostream& os, const std::vector<unsigned>& nodes,
                                bool fixed) const;

  Parameters _params;
  std::string _baseName;
  const RBPlacement& _rbPlacement;
  std::vector<std::vector<unsigned>> _nodeSets;
  std::vector<std::vector<unsigned>> _labelNodeSets;
  std::vector<std::vector<unsigned>> _netNodeSets;
  mutable std::vector<int> _colors;
  unsigned _fileCount = 0;
};

// The whole script.
std::ostream& operator<<(std::ostream& os, const RBPlacePlotter& plotter);

// Single-quoted gnuplot string of a file name; a name that gnuplot would run
// as a command ('<' or '|' first) or read as inline data ("-") is made a
// plain path by a leading "./".
std::string gnuplotFileName(const std::string& name);

}  // namespace Plotters

// Union-find over node ids: -1 marks a root, any other entry the parent.
unsigned set_of(unsigned node, std::vector<int> parent);
void join(unsigned a, unsigned b, std::vector<int>& parent, bool firstUnderSecond);
// "Tree: " and every entry in a field of 10, to standard output.
void spam_tree(const std::vector<int>& parent);

#endif
