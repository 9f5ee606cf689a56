// The gnuplot script of a floorplan.
#include <fstream>
#include <iostream>

#include "ZovCommon/scriptText.h"
#include "floorplanner/DB.h"
#include "floorplanner/fpNum.h"

namespace dovrelfp {

// Writes a script that carries its own data: settings and labels first, then the plot command,
// then the points that command reads. The order matters, since gnuplot takes the inline points
// straight after the command. If the file can't be opened, a warning is printed and nothing is
// drawn.
void DB::plot(const char* fileName, float area, float whitespace, float aspectRatio, float time,
              float HPWL, bool plotSlacks, bool plotNets, bool plotNames) const {
  std::cout << "OutPut Plot file is " << fileName << std::endl;
  std::ofstream out(fileName);
  if (!out) {
    std::cout << "Warning: output file " << fileName << " can't be opened" << std::endl;
    return;
  }
  out << "#Use this file as a script for gnuplot\n";
  out << "#(See http://www.gnuplot.info/ for details)\n";
  out << "set nokey\n";
  // Gives both axes the same unit length, so blocks keep their true proportions.
  out << "set size ratio -1\n";
  out << "set title ' " << gnuplotQuoted(fileName) << " area= " << fnum(area)
      << " WS= " << fnum(whitespace) << "%"
      << " AR= " << fnum(aspectRatio) << " time= " << fnum(time) << "s"
      << " HPWL= " << fnum(HPWL) << "'\n\n";
  out << "#Uncomment these two lines starting with \"set\"\n";
  out << "#to save an EPS file for inclusion into a latex document\n";
  out << "#set terminal postscript eps color solid 10\n";
  out << "#set output \"out.eps\"\n\n";
  out << "#Uncomment these two lines starting with \"set\"\n";
  out << "#to save a PS file for printing\n";
  out << "#set terminal postscript portrait color solid 8\n";
  out << "#set output \"out.ps\"\n\n";

  const std::vector<Node>& blocks = _nodes->_nodes;
  for (const Node& n : blocks) {
    // Labels start a quarter of the way in from the lower left corner. For a block of 8 by 4 at
    // (0, 0) the name is at (2, 1), and the slacks are at heights 2 and 3, so the three texts
    // don't overlap in position.
    const float x = n._placement.x + n._width / 4, y = n._placement.y + n._height / 4;
    if (plotNames)
      out << "set label " << gnuplotString(n._name + "(" + std::to_string(n._index) + ")") << " at "
          << fnum(x) << " , " << fnum(y) << "\n";
    if (plotSlacks) {
      out << "set label \"x " << fnum(n._slackX) << "\" at " << fnum(x) << " , "
          << fnum(y + n._height / 4) << "\n";
      out << "set label \"y " << fnum(n._slackY) << "\" at " << fnum(x) << " , "
          << fnum(y + n._height / 2) << "\n";
    }
  }
  out << "\nplot '-' w l";
  // Each '-' reads one inline section up to its EOF, so the sections below must follow in this
  // order: blocks, then nets.
  if (plotNets) out << ", '-' w l";
  out << "\n";
  for (const Node& n : blocks) {
    const float x0 = n._placement.x, y0 = n._placement.y;
    const float x1 = x0 + n._width, y1 = y0 + n._height;
    // The first corner is repeated to close the outline, and the blank line lifts the pen before
    // the next block.
    out << fnum(x0) << " " << fnum(y0) << "\n"
        << fnum(x1) << " " << fnum(y0) << "\n"
        << fnum(x1) << " " << fnum(y1) << "\n"
        << fnum(x0) << " " << fnum(y1) << "\n"
        << fnum(x0) << " " << fnum(y0) << "\n\n";
  }
  out << "EOF\n";
  if (plotNets) {
    for (const Net& net : _nets->_nets) {
      // A net with fewer than two pins has no segment to draw, and an empty one has no first pin
      // to read.
      if (net._pins.size() < 2) continue;
      auto pos = [&](const pin& p) {
        const Node& n = _nodes->getNode(p._isTerminal, p._nodeIndex);
        // Offsets are fractions of the block's size measured from its centre: with x = 10, width 4
        // and offset 0.25 the pin is at 10 + 0.75 * 4 = 13.
        return Point{n._placement.x + (0.5f + p._offsetX) * n._width,
                     n._placement.y + (0.5f + p._offsetY) * n._height};
      };
      const Point a = pos(net._pins[0]);
      // Nets are drawn as a star from their first pin, so four pins give three segments.
      for (std::size_t k = 1; k < net._pins.size(); ++k) {
        const Point b = pos(net._pins[k]);
        out << fnum(a.x) << " " << fnum(a.y) << "\n" << fnum(b.x) << " " << fnum(b.y) << "\n\n";
      }
    }
    // Written even if no net gave a segment, because the second '-' still waits for its end.
    out << "EOF\n";
  }
  out << "\npause -1 'Press any key'\n";
}

}  // namespace dovrelfp
