// Design writers: .pl, .scl, .lgt and .aux files, with the netlist written by
// the hypergraph's own writers.
//
// Numbers keep the layout of the formats (six-digit general form, integer
// coordinates) whenever that text reads back as the same value; otherwise the
// exact value is written.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplTextOut.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"

namespace {

// Pads on the left, so text of at least `width` characters goes in whole and pushes the later
// columns right rather than losing digits. At width 10, "125" gets seven spaces.
void appendRight(std::string& out, const std::string& text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

// Integer coordinate text; the exact value when truncation would change it.
std::string intCoordText(double v) {
  // The bound lies just below 2^63 (about 9.22e18), which keeps the cast to long long defined. NaN
  // and infinities fail the first test and go to fmtNum, as does 125.5, while 125.0 becomes "125".
  if (std::fabs(v) < 9.2e18 && std::trunc(v) == v) return std::to_string(static_cast<long long>(v));
  return fmtNum(v);
}

// The part of a path after its last '/'.
std::string baseOf(const std::string& path) {
  // A path without a slash comes back whole; "out/d1" gives "d1".
  const std::size_t s = path.find_last_of('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

// Unplaced nodes are recognised by an x above 1e308, so y is not looked at. A NaN x counts as
// unplaced too, because the comparison fails.
bool isPlaced(const Point& p) { return p.x <= 1e308; }

}  // namespace

void RBPlacement::writeFileHeader(std::ostream& os, const char* formatLine) {
  os << formatLine << "\n" << TimeStamp() << User() << Platform() << "\n\n";
}

// Leaves the line open, without a newline, so that a caller can still append "/FIXED" before
// ending it.
void RBPlacement::writeRealPlLine(std::ostream& os, unsigned i) const {
  const Point& p = _placement[i];
  std::string line = _hgWDims->getNodeByIdx(i).getName();
  line += "  ";
  appendRight(line, rbNumText(p.x), 10);
  line += "  ";
  appendRight(line, rbNumText(p.y), 10);
  line += " : ";
  line += static_cast<const char*>(_placement.getOrient(i));
  os << line;
}

void RBPlacement::savePlacement(const char* fileName, bool markFixed) const {
  std::ofstream out;
  if (!rbtext::openOrDie(out, fileName, "placement file")) return;
  // Declared after the stream, so it is destroyed first, while the stream object still exists. The
  // other writers depend on the same order of declarations.
  const rbtext::CheckedClose closeCheck(out, fileName, "placement file");
  writePlacement(out, markFixed);
}

// Writes one line for each node in index order, without the isPlaced filter of the design writers,
// so line positions match node indices.
void RBPlacement::writePlacement(std::ostream& out, bool markFixed) const {
  writeFileHeader(out, "VESK pl 1.0");
  const bool haveNames = _hgWDims->namesExist();
  std::string line;
  for (unsigned i = 0; i < _placement.size(); ++i) {
    line.clear();
    std::string name = haveNames ? _hgWDims->getNodeNames()[i] : _hgWDims->makeUpNodeName(i);
    if (name.empty()) name = "name unavailable";
    appendRight(line, name, 8);
    line += "  ";
    appendRight(line, intCoordText(_placement[i].x), 10);
    line += "  ";
    appendRight(line, intCoordText(_placement[i].y), 10);
    line += " : ";
    line += static_cast<const char*>(_placement.getOrient(i));
    // Terminals get the mark here as well, since the flag alone decides; the design writers leave
    // it off for indices below the terminal count.
    if (markFixed && _isFixed[i]) line += "/FIXED";
    line += '\n';
    out << line;
  }
}

// Takes the rows as a parameter so that the current rows and the backup go through the same code.
void RBPlacement::writeRowsAsSCL(const char* baseName, const std::vector<RBPCoreRow>& rows) const {
  std::ofstream out;
  if (!rbtext::openOrDie(out, std::string(baseName) + ".scl", "row file")) return;
  const rbtext::CheckedClose closeCheck(out, std::string(baseName) + ".scl", "row file");
  writeFileHeader(out, "VESK scl 1.0");
  out << "Numrows : " << rows.size() << "\n\n";
  for (const RBPCoreRow& row : rows) row.save(out);
}

void RBPlacement::saveAsSCL(const char* baseName) const { writeRowsAsSCL(baseName, _coreRows); }

void RBPlacement::saveDesignRowsAsSCL(const char* baseName) const {
  // Legalisation cuts the rows around the macros it placed; a design written
  // with them would have movable macros off its rows and a smaller core.
  writeRowsAsSCL(baseName, _backupCoreRows.empty() ? _coreRows : _backupCoreRows);
}

// Returns true when at least one node is flagged and the file could be opened. With no flagged
// node no file is created, and the caller leaves the .lgt entry out of the aux line.
bool RBPlacement::saveLgt(const std::string& fileName) const {
  bool any = false;
  for (unsigned i = 0; i < _storElt.size() && !any; ++i) any = _storElt[i];
  if (!any) return false;
  std::ofstream out;
  if (!rbtext::openOrDie(out, fileName, "storage-element file")) return false;
  const rbtext::CheckedClose closeCheck(out, fileName, "storage-element file");
  writeFileHeader(out, "VESK lgt 1.0");
  for (unsigned i = 0; i < _storElt.size(); ++i)
    if (_storElt[i]) out << std::setw(20) << _hgWDims->getNodeByIdx(i).getName() << "    STOR \n";
  return true;
}

void RBPlacement::saveAsNodesNetsWts(const char* baseName, bool markMacros, bool saveNodeWeights,
                                     bool saveNetWeights) const {
  // Refreshes the macro marks before the netlist is written. This changes the netlist even though
  // the method is const, because _hgWDims is a pointer. The height limit comes from the current
  // rows, not from the backup rows saved below.
  if (markMacros) _hgWDims->markNodesAsMacro(DBL_MAX, getMaxHeightCoreRow());
  _hgWDims->saveAsNodesNetsWts(baseName, markMacros, saveNodeWeights, saveNetWeights);
  saveDesignRowsAsSCL(baseName);
  const std::string base(baseName);
  {
    // The inner scope ends the .pl stream before the next file is started. If the open reports
    // failure, just this file is skipped and the method goes on.
    std::ofstream out;
    if (rbtext::openOrDie(out, base + ".pl", "placement file")) {
      const rbtext::CheckedClose closeCheck(out, base + ".pl", "placement file");
      writeFileHeader(out, "VESK pl 1.0");
      // Terminals occupy the indices below T, so i >= T selects the other nodes.
      const unsigned T = _hgWDims->getNumTerminals();
      for (unsigned i = 0; i < _placement.size(); ++i) {
        if (!isPlaced(_placement[i])) continue;
        writeRealPlLine(out, i);
        // A fixed cell that is no terminal stays fixed when read back.
        if (_isFixed[i] && i >= T) out << "/FIXED";
        out << "\n";
      }
    }
  }
  // Must run before the aux line is composed, which names the .lgt file just when this returns
  // true.
  const bool lgt = saveLgt(base + ".lgt");
  std::ofstream aux;
  if (!rbtext::openOrDie(aux, base + ".aux", "aux file")) return;
  const rbtext::CheckedClose closeCheck(aux, base + ".aux", "aux file");
  // The aux entries carry no directory: for the base "out/d1" the file is out/d1.aux and it lists
  // d1.nodes, d1.nets and so on.
  const std::string B = baseOf(base);
  aux << "RowBasedPlacement : " << B << ".nodes " << B << ".nets ";
  if (saveNodeWeights || saveNetWeights) aux << B << ".wts ";
  aux << B << ".pl " << B << ".scl ";
  if (lgt) aux << B << ".lgt ";
  aux << "\n";
}

void RBPlacement::saveAsNetDAre(const char* baseName) const {
  _hgWDims->saveAsNetDAre(baseName);
  // Saves the rows as they stand now, including cuts made since the backup was taken.
  saveAsSCL(baseName);
  const std::string base(baseName);
  _placement.save((base + ".pl").c_str(), _hgWDims->getNumTerminals());
  std::ofstream aux;
  if (!rbtext::openOrDie(aux, base + ".aux", "aux file")) return;
  const rbtext::CheckedClose closeCheck(aux, base + ".aux", "aux file");
  aux << "RowBasedPlacement : " << base << ".netD " << base << ".areM " << base << ".pl " << base
      << ".scl\n";
}

void RBPlacement::saveAsNodesNetsPlFloorplan(const char* baseName) const {
  _hgWDims->saveAsNodesNetsFloorplan(baseName);
  savePlacement((std::string(baseName) + ".pl").c_str(), false);
}

void RBPlacement::saveMacrosAsNodesNetsPlFloorplan(const char* baseName) const {
  // The marks must be current before both the netlist writer and the isNodeMacro filter below use
  // them.
  _hgWDims->markNodesAsMacro(DBL_MAX, getMaxHeightCoreRow());
  _hgWDims->saveMacrosAsNodesNetsFloorplan(baseName);
  std::ofstream out;
  if (!rbtext::openOrDie(out, std::string(baseName) + ".pl", "placement file")) return;
  const rbtext::CheckedClose closeCheck(out, std::string(baseName) + ".pl", "placement file");
  writeFileHeader(out, "VESK pl 1.0");
  const unsigned T = _hgWDims->getNumTerminals();
  for (unsigned i = 0; i < _placement.size(); ++i) {
    if (!isPlaced(_placement[i])) continue;
    // Terminals pass whether or not they are marked as macros; other nodes need the mark.
    if (i >= T && !_hgWDims->isNodeMacro(i)) continue;
    writeRealPlLine(out, i);
    out << "\n";
  }
}

void RBPlacement::savePlNoDummy(const char* baseName) {
  std::ofstream out;
  if (!rbtext::openOrDie(out, std::string(baseName) + ".pl", "placement file")) return;
  const rbtext::CheckedClose closeCheck(out, std::string(baseName) + ".pl", "placement file");
  writeFileHeader(out, "VESK pl 1.0");
  const unsigned T = _hgWDims->getNumTerminals();
  for (unsigned i = 0; i < _placement.size(); ++i) {
    if (!isPlaced(_placement[i])) continue;
    const std::string name = _hgWDims->getNodeByIdx(i).getName();
    // The name must go on after the prefix: "dummy1" is left out, while a node called just "dummy"
    // is written.
    if (name.size() > 5 && name.compare(0, 5, "dummy") == 0) continue;
    writeRealPlLine(out, i);
    if (_isFixed[i] && i >= T) out << "/FIXED";
    out << "\n";
  }
}

// Strips the directory and the last extension: "run/d1.v2.aux" gives "d1.v2". A name without a dot
// is returned unchanged, and one whose sole dot comes first, such as ".aux", gives "noname".
std::string RBPlacement::getAuxName() const {
  const std::string part = baseOf(_auxFileName);
  const std::size_t dot = part.find_last_of('.');
  if (dot == std::string::npos) return part;
  if (dot == 0) return "noname";
  return part.substr(0, dot);
}
