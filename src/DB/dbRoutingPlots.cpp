// Viewer scripts of the routing section: gnuplot scripts of one routed net
// and of every routing layer, MATLAB maps of the routed wirelength per bin.
// Numbers are written so that they read back as the same values.
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DB/dbContext.h"
#include "DB/dbRoutingInfo.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/scriptText.h"
#include "ZovCommon/zovassert.h"

namespace {

// Lines 1 to 19 of a script: comments, title, output hints, plot line.
void gnuplotHeader(std::ostream& os, const std::string& title, const std::string& outBase,
                   const char* plotLine) {
  // The EPS and PS output lines stay behind a comment sign, so the script draws on screen until a
  // user uncomments one pair. The plot line must come last: its '-' inputs read their points from
  // the lines that follow, so callers have to write the data right after this header.
  os << "#Use this file as a script for gnuplot\n"
     << "#(See the gnuplot documentation for the commands used below)\n\n"
     << "set title " << gnuplotString(title) << " font \"Times, 24\"\n\n"
     << "set nokey\n\n"
     << "#   Uncomment these two lines starting with \"set\"\n"
     << "#   to save an EPS file for inclusion into a latex document\n"
     << "# set terminal postscript eps landscape color solid 20\n"
     << "# set output " << gnuplotComment(outBase + ".eps") << "\n\n"
     << "#   Uncomment these two lines starting with \"set\"\n"
     << "#   to save a PS file for printing\n"
     << "# set terminal postscript landscape color solid 20\n"
     << "# set output " << gnuplotComment(outBase + ".ps") << "\n\n"
     << plotLine << "\n\n";
}

// The blank line after the two end points makes gnuplot lift the pen; without it the end of one
// segment would be joined to the start of the next.
void segmentLines(std::ostream& os, const dbRoutingElement& s) {
  const Point e = s.getEnd();
  os << exactNum(s._origin.x) << "\t" << exactNum(s._origin.y) << "\n"
     << exactNum(e.x) << "\t" << exactNum(e.y) << "\n\n";
}

bool isRouting(const dbLayer* l) { return l->_type == dbLayer::ROUTING; }

// Per layer index: the routing layers' streams, null for other layers.
std::vector<std::unique_ptr<std::ofstream>> layerFiles(const dbContext& context,
                                                       const std::string& base, const char* ext) {
  // Slots are addressed by _index and not by position in _layers, so each routing layer's _index
  // must be below _layers.size().
  std::vector<std::unique_ptr<std::ofstream>> files(context._layers.size());
  for (const dbLayer* l : context._layers)
    if (isRouting(l))
      files[l->_index] = std::make_unique<std::ofstream>(base + "_" + l->_name + ext);
  return files;
}

// Null covers both a layer number out of range and a layer without a stream. The vector keeps
// ownership of the stream.
std::ofstream* fileOf(std::vector<std::unique_ptr<std::ofstream>>& files, unsigned layer) {
  return layer < files.size() ? files[layer].get() : nullptr;
}

}  // namespace

void dbRoutingInfo::drawRoutedNet(const dbRoutedNet& net, const char* base) const {
  const std::string b(base);
  std::ofstream os(b + "_routedNet.plt");
  gnuplotHeader(os, "Routed Net: " + b, b + "_routedNet", "plot [:][:] '-' w l");
  for (const dbRoutingElement& s : net._segments) segmentLines(os, s);
  // The EOF line ends the inline data, and the pause keeps the plot window open when the script is
  // run as a file.
  os << "\nEOF\n\npause -1 'Press any key'\n";
}

// Writes one script per routing layer in passes over all nets: headers, segments, then vias. The
// passes can't be merged, because with vias each script holds two inline data sets, which gnuplot
// reads one after the other in the order of the plot line.
void dbRoutingInfo::drawRoutedElements(const dbContext& context, const char* base,
                                       bool withVias) const {
  const std::string b(base);
  auto files = layerFiles(context, b, ".plt");
  const char* plotLine = withVias ? "plot [:][:] '-' w l, '-' w lp 3" : "plot [:][:] '-' w l";
  for (const dbLayer* l : context._layers)
    if (std::ofstream* f = fileOf(files, l->_index))
      gnuplotHeader(*f, b + " Layer: " + l->_name, b + "_" + l->_name, plotLine);
  bool warned = false;
  auto warnOnce = [&] {
    // The warning fires when its condition is false, so passing the flag itself reports the first
    // stray piece and silences the later ones.
    zovwarn(warned, "Routed pieces on layers that are not routing layers are not drawn");
    warned = true;
  };
  for (const auto& n : _routedNets) {
    if (!n) continue;
    for (const dbRoutingElement& s : n->_segments) {
      if (std::ofstream* f = fileOf(files, s._layer))
        segmentLines(*f, s);
      else
        warnOnce();
    }
  }
  if (withVias) {
    // Closes the segment data in each script before the first via point is written, also in
    // scripts that received no segment.
    for (auto& f : files)
      if (f) *f << "\nEOF\n\n";
    // A via is drawn as a single point on both layers it joins: one from layer 1 to layer 2 puts
    // the same origin into both scripts.
    for (const auto& n : _routedNets) {
      if (!n) continue;
      for (const dbRoutingElement& v : n->_vias)
        for (unsigned layer : {v._layer, v._toLayer}) {
          if (std::ofstream* f = fileOf(files, layer))
            *f << exactNum(v._origin.x) << "\t" << exactNum(v._origin.y) << "\n\n";
          else
            warnOnce();
        }
    }
  }
  // Ends the last open data set: the vias if they were requested, otherwise the segments.
  for (auto& f : files)
    if (f) *f << "\nEOF\n\npause -1 'Press any key'\n";
}

namespace {

using Map = std::vector<std::vector<double>>;  // [column][row]

// The axes carry bin numbers from 0 to numBins - 1, not die coordinates.
void indexBlocks(std::ostream& os, unsigned numBins) {
  for (const char* axis : {" X = [ ", " Y = [ "}) {
    os << axis << "\n";
    for (unsigned i = 0; i < numBins; ++i) os << i << ";\n";
    os << " ] ; \n";
  }
}

// MATLAB takes the rows of Z as Y, so the outer loop runs over rows j although the map is stored
// by column. With two bins the lines are m[0][0] m[1][0] and then m[0][1] m[1][1].
void zBlock(std::ostream& os, const Map& m, unsigned numBins) {
  os << " Z = [ \n";
  for (unsigned j = 0; j < numBins; ++j) {
    for (unsigned i = 0; i < numBins; ++i) os << exactNum(m[i][j]) << " ";
    os << ";\n";
  }
  os << " ] ; \n";
}

// view(0,90) looks straight down, which turns the surface into a flat colour map.
void closingLines(std::ostream& os) {
  os << "surf(X,Y,Z)\ncolormap hot\nxlabel('X Axis')\nylabel('Y Axis')\n"
     << "zlabel('Congestion')\ntitle('Total Congestion')\nview(0,90)\n";
}

// Spreads the extent [a, b] (a <= b) of a line whose bins start at `origin`
// and are `size` long over the bins it meets: each receives the length of
// the extent inside it. Computed in coordinates, so that whole bins get
// exactly their size.
template <class Add>
void spread(double a, double b, double origin, double size, unsigned numBins, Add add) {
  // Needs a >= origin, since a negative value has no valid conversion to unsigned. With origin 0,
  // size 25 and four bins, the extent 10 to 60 starts in bin 0 and adds 15, 25 and 10; bin 3
  // starts at 75, past the end, and stops the loop.
  const unsigned first = static_cast<unsigned>(std::floor((a - origin) / size));
  for (unsigned i = first; i < numBins; ++i) {
    const double lo = origin + i * size, hi = origin + (i + 1) * size;
    if (lo >= b) break;
    const double part = std::min(b, hi) - std::max(a, lo);
    if (part > 0) add(i, part);
  }
}

}  // namespace

// Sums the segment lengths of all nets into one numBins by numBins map per routing layer and one
// for all layers together. Vias add nothing.
void dbRoutingInfo::drawRoutedWirelengthMap(const dbContext& context, const char* base,
                                            unsigned numBins) const {
  zovfatal(numBins >= 1, "A wirelength map needs at least one bin");
  const std::string b(base);
  const BBox& die = context._bbox;
  const double w = (die.xMax - die.xMin) / numBins, h = (die.yMax - die.yMin) / numBins;

  std::ofstream all(b + "_METALALL.m");
  indexBlocks(all, numBins);
  auto files = layerFiles(context, b, ".m");
  std::vector<Map> maps(context._layers.size());
  for (const dbLayer* l : context._layers)
    if (std::ofstream* f = fileOf(files, l->_index)) {
      indexBlocks(*f, numBins);
      // Only layers with a stream get a filled map; the others stay empty, so fileOf must be
      // checked before a map is indexed.
      maps[l->_index].assign(numBins, std::vector<double>(numBins, 0.0));
    }
  Map total(numBins, std::vector<double>(numBins, 0.0));

  unsigned skipped = 0;
  for (const auto& n : _routedNets) {
    if (!n) continue;
    for (const dbRoutingElement& s : n->_segments) {
      // A die without width or height gives bins of size zero; the test keeps them out of the
      // divisions below and counts the segment as skipped.
      if (!fileOf(files, s._layer) || !(w > 0) || !(h > 0)) {
        ++skipped;
        continue;
      }
      Map& m = maps[s._layer];
      const Point start = s._origin, end = s.getEnd();
      const bool horiz = s._direction == dbRoutingElement::HORIZONTAL;
      // The segment's row (column) and its extent along it.
      const double across = horiz ? (start.y - die.yMin) / h : (start.x - die.xMin) / w;
      double a = horiz ? start.x : start.y, e = horiz ? end.x : end.y;
      // spread expects its extent in rising order, while a segment may run left or down.
      if (a > e) std::swap(a, e);
      const double lo = horiz ? die.xMin : die.yMin, hi = horiz ? die.xMax : die.yMax;
      // The negated comparisons also reject NaN. A segment exactly on the upper or right die edge
      // gives across equal to numBins, a bin that doesn't exist, so it is skipped; an extent that
      // merely ends on the edge is kept.
      if (!(across >= 0) || across >= numBins || !(a >= lo) || !(e <= hi)) {
        ++skipped;
        continue;
      }
      // Truncation equals rounding down here because across is not negative.
      const unsigned line = static_cast<unsigned>(across);
      spread(a, e, lo, horiz ? w : h, numBins, [&](unsigned i, double amount) {
        const unsigned col = horiz ? i : line, row = horiz ? line : i;
        m[col][row] += amount;
        total[col][row] += amount;
      });
    }
  }
  zovwarn(skipped == 0, skipped << " routed segment(s) off the die or off the routing layers "
                                   "are left out of the wirelength maps");
  // The Z blocks have to wait until all nets are summed, and surf in the closing lines needs X, Y
  // and Z defined before it.
  for (const dbLayer* l : context._layers)
    if (std::ofstream* f = fileOf(files, l->_index)) zBlock(*f, maps[l->_index], numBins);
  zBlock(all, total, numBins);
  for (const dbLayer* l : context._layers)
    if (std::ofstream* f = fileOf(files, l->_index)) closingLines(*f);
  closingLines(all);
}
