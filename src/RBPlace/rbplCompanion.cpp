/*
 * Formats and writes the placement-side text files that accompany a netlist. The line builders
 * only append to a string, so callers gather many lines and write them in one go, after the header
 * has been put on the stream. Storage-element lines are gathered before their file is created, and
 * the returned flag tells the caller whether the .aux, written last, should list that file.
 */
#include "RBPlace/rbplCompanion.h"

#include <iomanip>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"

namespace rbcompanion {

bool openPl(std::ofstream& out, const std::string& fileName) {
  if (!rbtext::openOrDie(out, fileName, "placement file")) return false;
  RBPlacement::writeFileHeader(out, "VESK pl 1.0");
  return true;
}

void appendNamedLine(std::string& out, const std::string& name, double x, double y,
                     const char* orientText, bool fixed) {
  out += name;
  out += "  ";
  rbtext::appendRight(out, rbtext::num(x), 10);
  out += "  ";
  rbtext::appendRight(out, rbtext::num(y), 10);
  out += " :  ";
  out += orientText;
  if (fixed) out += "/FIXED";
  out += '\n';
}

void appendNodeLine(std::string& out, const RBPlacement& rbp, unsigned i) {
  const Point& p = rbp._placement[i];
  out += rbp._hgWDims->getNodeByIdx(i).getName();
  out += "  ";
  rbtext::appendRight(out, rbtext::num(p.x), 10);
  out += "  ";
  rbtext::appendRight(out, rbtext::num(p.y), 10);
  out += " : ";
  out += static_cast<const char*>(rbp._placement.getOrient(i));
  // Terminals are left unmarked even when fixed; the mark is kept for fixed nodes that the netlist
  // does not already class as terminals.
  if (rbp._isFixed[i] && !rbp._hgWDims->isTerminal(i)) out += "/FIXED";
  out += '\n';
}

bool writeLgt(const RBPlacement& rbp, const std::string& base,
              const std::function<std::string(unsigned)>& nameOf) {
  std::string text, last;
  bool any = false;
  for (unsigned i = 0; i < rbp._storElt.size(); ++i) {
    if (!rbp._storElt[i]) continue;
    const std::string name = nameOf(i);
    // Only the name written last is compared, so repeats collapse when the nodes sharing a name
    // follow one another. Names A, A, B give two lines, while A, B, A give three.
    if (name.empty() || (any && name == last)) continue;
    rbtext::appendRight(text, name, 20);
    text += "    STOR \n";
    last = name;
    any = true;
  }
  // Leaving before the open means that no .lgt is created for a design without named storage
  // elements.
  if (!any) return false;
  std::ofstream out;
  if (!rbtext::openOrDie(out, base + ".lgt", "storage-element file")) return false;
  const rbtext::CheckedClose closeCheck(out, base + ".lgt", "storage-element file");
  RBPlacement::writeFileHeader(out, "VESK lgt 1.0");
  out << text;
  return true;
}

void writeAux(const std::string& base, bool withLgt) {
  std::ofstream out;
  if (!rbtext::openOrDie(out, base + ".aux", "aux file")) return;
  const rbtext::CheckedClose closeCheck(out, base + ".aux", "aux file");
  // The .aux names its companions without a directory: base "out/run1" gives "run1.nodes" and so
  // on.
  const std::size_t slash = base.find_last_of('/');
  const std::string f = slash == std::string::npos ? base : base.substr(slash + 1);
  out << "RowBasedPlacement : " << f << ".nodes " << f << ".nets " << f << ".wts " << f << ".pl "
      << f << ".scl ";
  if (withLgt) out << f << ".lgt ";
  out << "\n";
}

}  // namespace rbcompanion
