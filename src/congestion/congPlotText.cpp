/*
 * Writes the fixed text of a gnuplot script and guards the opening and closing of the output file.
 * A script needs its parts in order: the head ends with a splot command that reads inline data,
 * the cells supply that data, and the tail ends it with the EOF line.
 */
#include "congestion/congPlotText.h"

#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"

namespace congplot {

bool openOut(std::ofstream& f, const std::string& name) {
  f.open(name, std::ios::out | std::ios::trunc);
  zovwarn(f.is_open(), "Cannot open " << name << " for writing; it is not written");
  return f.is_open();
}

void closeOut(std::ofstream& f, const std::string& name) {
  // The flush forces buffered data out so that its errors show in the stream state. Error bits
  // stay set, so ok also covers earlier writes, and the later fail() adds an error of close
  // itself.
  f.flush();
  const bool ok = f.good();
  f.close();
  zovwarn(ok && !f.fail(), "Error while writing " << name << "; the file is incomplete");
}

void writeGnuplotHead(std::ostream& os, const std::string& title, const std::string& epsName,
                      const std::string& psName, const char* viewLine) {
  os << "#Use this file as a script for gnuplot\n"
     << "#(See http://www.gnuplot.info/documentation.html for details)\n"
     << "#" << TimeStamp(false) << User() << Platform() << "\n\n"
     << "set title ' " << title << "\n\n"
     << "set nokey\n"
     << "#   Uncomment these two lines starting with \"set\"\n"
     << "#   to save an EPS file for inclusion into a latex document\n"
     << "# set terminal postscript eps color solid 10\n"
     << "# set output \"" << epsName << "\"\n\n"
     << "#   Uncomment these two lines starting with \"set\"\n"
     << "#   to save a PS file for printing\n"
     << "# set terminal postscript portrait color solid 8\n"
     << "# set output \"" << psName << "\"\n\n\n"
     << viewLine << "\n\n\n"
     << "splot '-' w l \n\n";
}

void writeGnuplotCell(std::ostream& os, double x0, double y0, double x1, double y1, double d) {
  std::string s;
  auto corner = [&](double x, double y) {
    appendNum(s, x);
    s += ' ';
    appendNum(s, y);
    s += ' ';
    appendNum(s, d);
    s += '\n';
  };
  // The first corner is repeated at the end because four points would leave one side of the
  // outline undrawn.
  corner(x0, y0);
  corner(x1, y0);
  corner(x1, y1);
  corner(x0, y1);
  corner(x0, y0);
  s += "\n\n";
  os << s;
}

void writeGnuplotTail(std::ostream& os) { os << "EOF\npause -1 'Press any key' \n"; }

}  // namespace congplot
