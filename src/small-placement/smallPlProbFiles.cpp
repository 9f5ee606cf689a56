// Problem files: .pln (pin boxes), .plc (rows and outside boxes), .pla (cell
// widths and fixed marks) and the .aux file naming them.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovio.h"
#include "small-placement/smallPlProb.h"

namespace {

// Counts in these files are small; larger ones are taken as corrupt input
// rather than allocated.
constexpr unsigned kMaxCount = 1u << 24;
// Pin boxes of the cells-by-nets table allowed per byte of the .pln file.
constexpr std::size_t kPinBoxesPerByte = 16;

// Pads on the left and never cuts: 7 at width 4 becomes three spaces and the digit, while 12345 at
// width 4 keeps its five digits and pushes the rest of the line right.
std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string rightNum(double v, std::size_t width) { return rightAligned(fmtNum(v), width); }
std::string rightUnsigned(unsigned v, std::size_t width) {
  return rightAligned(std::to_string(v), width);
}

// The readers accept any first word, require the kind as the second and skip the rest of that
// line, so the version written here is not checked on reading.
void writeHeader(std::ostream& os, const char* kind) {
  os << "VESK " << kind << " 1.1 "
     << "\n";
  os << TimeStamp(false) << User() << Platform() << "\n";
}

// eof() is tested first because peek() on a stream already at its end would also set failbit. A
// stream that has failed for another reason counts as ended too, since peek() then returns the end
// value; this keeps the loops built on this test from spinning on a bad stream.
bool atEnd(std::istream& is) { return is.eof() || is.peek() == std::istream::traits_type::eof(); }

unsigned readUnsigned(std::istream& is, int line, const char* what) {
  is >> my_isnumber(line);
  // Extracting into an unsigned type accepts a minus sign and wraps the value round, so the sign
  // has to be refused before the number is read.
  zovfatal(is.peek() != '-', "Negative " << what << " near line " << line);
  // Read into 64 bits so that a value too large for unsigned is seen whole: 4294967296 is rejected
  // here, where a plain cast would have turned it into 0.
  unsigned long long v = 0;
  is >> v;
  zovfatal(!is.fail() && v <= 0xffffffffull, "Bad " << what << " near line " << line);
  return unsigned(v);
}

double readDouble(std::istream& is, int line, const char* what) {
  is >> my_isnumber(line);
  double v = 0.0;
  is >> v;
  zovfatal(!is.fail(), "Bad " << what << " near line " << line);
  return v;
}

// A whitespace-delimited word of at most maxLen characters.
std::string readWord(std::istream& is, std::size_t maxLen, const char* what) {
  // At the end of input the word stays empty and passes the length check, so callers must compare
  // or test what they get.
  std::string word;
  is >> word;
  zovfatal(word.size() <= maxLen,
           what << " longer than " << maxLen << " characters: " << word.substr(0, maxLen));
  return word;
}

// The first word of a header line: any (other tools write their own name).
std::istream& anyWord(std::istream& is) {
  // Taking and returning the stream lets this function stand in a >> chain like the other
  // manipulators; the word read is dropped.
  std::string word;
  return is >> word;
}

// The file name part of a path.
std::string leafName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of the file name part, without its dot; empty when none.
std::string extensionOf(const std::string& path) {
  const std::string leaf = leafName(path);
  // Searching only the file name part keeps a dot in a directory from counting: "v1.2/data" has no
  // extension, and "v1.2/data.old.pla" has "pla".
  const std::size_t dot = leaf.find_last_of('.');
  return dot == std::string::npos ? std::string() : leaf.substr(dot + 1);
}

}  // namespace

// ---------------------------------------------------------------- writers

void BaseSmallPlacementProblem::save(const std::string& baseName) const {
  // The three data files come first and the .aux file last, once all three writers have reported
  // success, so an .aux file written here names files that this call has already produced.
  const std::string auxName = baseName + ".aux", plnName = baseName + ".pln",
                    plcName = baseName + ".plc", plaName = baseName + ".pla";

  std::ofstream pln(plnName);
  zovfatal(pln.is_open(), "can't open pln file for writing");
  std::cout << " Writing " << plnName << std::endl;
  const bool plnOk = savePLN(pln);

  std::ofstream plc(plcName);
  zovfatal(plc.is_open(), "can't open plc file for writing");
  std::cout << " Writing " << plcName << std::endl;
  const bool plcOk = savePLC(plc);

  std::ofstream pla(plaName);
  zovfatal(pla.is_open(), "can't open pla file for writing");
  std::cout << " Writing " << plaName << std::endl;
  const bool plaOk = savePLA(pla);

  if (plnOk && plcOk && plaOk) {
    std::ofstream aux(auxName);
    zovfatal(aux.is_open(), "can't open aux file for writing");
    std::cout << " Writing " << auxName << std::endl;
    // The reader resolves names against the .aux file's own directory.
    aux << "SmallPlaceProb : " << leafName(plnName) << " " << leafName(plcName) << " "
        << leafName(plaName) << "\n";
  }
}

// Writes one block per net: the "Net n :" label shares its line with the first pin, further pins
// get a line each, and a blank line closes the block. readPLN relies on this shape, taking a
// leading digit as another pin of the same net. A netlist that is not set up gives a header with
// zero counts and no blocks.
bool BaseSmallPlacementProblem::savePLN(std::ofstream& os) const {
  const unsigned numCells = _netlist.isSetUp() ? _netlist._numCells : 0;
  const unsigned numNets = _netlist.isSetUp() ? _netlist._numNets : 0;
  writeHeader(os, "pln");
  os << "Cells : " << numCells << "\n";
  os << "Nets : " << numNets << "\n";
  os << "\n";
  for (unsigned n = 0; n < numNets; ++n) {
    os << "Net " << rightUnsigned(n, 4) << " : ";
    for (unsigned q = 0; q < numCells; ++q) {
      const BBox& b = _netlist.getPinOffset(q, n);
      // An empty box means that the cell has no pin on this net, so the file lists only the pins
      // that exist, not the whole cells-by-nets table.
      if (b.isEmpty()) continue;
      os << rightUnsigned(q, 4) << " ( ";
      // A box of zero size is written as a point with two numbers, any other with four. A box from
      // (2, 3) to (2, 3) gives "( 2 3 )" and one from (2, 3) to (4, 5) gives "( 2 3 4 5 )", column
      // padding aside; readPLN tells them apart by looking for the closing bracket after the
      // second number.
      if (b.xMin == b.xMax && b.yMin == b.yMax)
        os << rightNum(b.xMin, 10) << " " << rightNum(b.yMin, 10);
      else
        os << rightNum(b.xMin, 10) << " " << rightNum(b.yMin, 10) << " " << rightNum(b.xMax, 10)
           << " " << rightNum(b.yMax, 10);
      os << " )"
         << "\n";
    }
    os << "\n";
  }
  return true;
}

bool BaseSmallPlacementProblem::savePLC(std::ofstream& os) const {
  // The header states how many net lines follow, and readPLC reads exactly that many, so this
  // count must use the same isEmpty() test as the loop that writes them.
  unsigned withBox = 0;
  for (const BBox& b : _netBBoxes)
    if (!b.isEmpty()) ++withBox;
  writeHeader(os, "plc");
  os << "Rows : " << _rows.size() << "\n";
  // readPLC demands that this number equal the net count of the .pln file, so _netBBoxes needs one
  // entry per net, empty ones included, for the files to load again.
  os << "Total Nets : " << _netBBoxes.size() << "\n";
  os << "Net BBoxes : " << withBox << "\n";
  os << "\n";
  for (unsigned r = 0; r < _rows.size(); ++r) {
    const SmallPlacementRow& row = _rows[r];
    os << "Row " << r << " : " << exactNum(row.xMin) << " " << exactNum(row.yMin) << " "
       << exactNum(row.xMax) << " " << exactNum(row.yMax) << " " << exactNum(row.siteSpacing)
       << "\n";
  }
  for (unsigned n = 0; n < _netBBoxes.size(); ++n) {
    const BBox& b = _netBBoxes[n];
    if (b.isEmpty()) continue;
    os << "Net " << rightUnsigned(n, 4) << " : " << rightNum(b.xMin, 10) << " "
       << rightNum(b.yMin, 10) << " " << rightNum(b.xMax, 10) << " " << rightNum(b.yMax, 10)
       << "\n";
  }
  return true;
}

bool BaseSmallPlacementProblem::savePLA(std::ofstream& os) const {
  writeHeader(os, "pla");
  os << "Cells : " << (_netlist.isSetUp() ? _netlist._numCells : 0u) << "\n";
  os << "\n";
  // The header count comes from the netlist but the lines from _cellWidths. readPLA expects one
  // line for each cell counted, so the two sizes must agree for the file to read back.
  for (unsigned i = 0; i < _cellWidths.size(); ++i) {
    os << "Cell " << rightUnsigned(i, 4) << " : " << rightNum(_cellWidths[i], 8);
    // _fixed may be shorter than _cellWidths, as readAUX without a .pla file fills in the widths
    // alone; cells beyond its end count as movable. The width of 10 also puts five spaces between
    // the number and the mark.
    if (i < _fixed.size() && _fixed[i]) os << rightAligned("FIXED", 10);
    os << "\n";
  }
  return true;
}

// ---------------------------------------------------------------- readers

void BaseSmallPlacementProblem::readAUX(const std::string& auxFileName) {
  std::ifstream aux(auxFileName);
  zovfatal(aux.is_open(), "can't open auxfile for reading"
                              << "\n");
  // The directory keeps its trailing slash so that names can simply be appended: "cases/t1.aux"
  // gives "cases/", and a bare "t1.aux" gives an empty string, meaning the working directory.
  const std::size_t slash = auxFileName.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : auxFileName.substr(0, slash + 1);

  int line = 1;
  aux >> eathash(line);
  const std::string key = readWord(aux, 99, "aux file key");
  aux >> noeol(line);
  const std::string colon = readWord(aux, 99, "aux file separator");
  aux >> noeol(line);
  // The colon must stand as a word of its own. In "SmallPlaceProb: a.pln" the key would swallow
  // the colon and the file name would arrive here, so this test fails before the key is compared.
  zovfatal(colon == ":", " Error in aux file: space-separated column expected"
                             << "\n");
  zovfatal(strcasecmp(key.c_str(), "SmallPlaceProb") == 0, " Expecting "
                                                               << "\"SmallPlaceProb\""
                                                               << " -- other formats not recognized"
                                                               << "\n");

  // Only the rest of the key's line is searched for names; anything on later lines is not read.
  std::string rest;
  std::getline(aux, rest);
  zovfatal(rest.size() <= 1022, "aux file line longer than 1022 characters");
  std::istringstream names(rest);
  std::string name, plnName, plcName, plaName;
  unsigned count = 0;
  while (names >> name) {
    // The counter advances inside the condition itself, so every name counts towards the limit of
    // three, even one whose extension matches nothing below.
    zovfatal(++count <= 3, " Too many filenames in AUX file");
    // Files are told apart by extension, in upper or lower case, so their order on the line is
    // free. If two names share an extension, the later one is used.
    const std::string ext = extensionOf(name);
    if (strcasecmp(ext.c_str(), "pln") == 0) plnName = name;
    if (strcasecmp(ext.c_str(), "plc") == 0) plcName = name;
    if (strcasecmp(ext.c_str(), "pla") == 0) plaName = name;
  }
  // The .pla file is optional; without it the cell widths come from row 0 further down.
  zovfatal(!plnName.empty() && !plcName.empty(), "missing a file in smallPartProb");
  // Names starting with a slash or backslash are taken as absolute. Others are placed beside the
  // .aux file: with the directory "cases/", "t1.pln" becomes "cases/t1.pln".
  auto resolve = [&dir](const std::string& n) {
    return (n[0] == '/' || n[0] == '\\') ? n : dir + n;
  };
  plnName = resolve(plnName);
  plcName = resolve(plcName);
  if (!plaName.empty()) plaName = resolve(plaName);

  // The .pln file must be read first, since it sets up the netlist whose cell and net counts the
  // other two readers check against. Each reader call stands to the left of && so that it runs
  // whatever the earlier result was.
  bool ok = true;
  std::cout << " Reading PLN File " << plnName << std::endl;
  {
    std::ifstream is(plnName);
    ok = readPLN(is) && ok;
  }
  std::cout << " Reading PLC File " << plcName << std::endl;
  {
    std::ifstream is(plcName);
    ok = readPLC(is) && ok;
  }
  if (!plaName.empty()) {
    std::cout << " Reading PLA File " << plaName << std::endl;
    std::ifstream is(plaName);
    ok = readPLA(is) && ok;
  } else {
    // Without a .pla file every cell is one site of row 0 wide, so at least one row is required.
    // _fixed is not touched on this path.
    zovfatal(!_rows.empty(), "no .pla file and no rows to take cell widths from");
    _cellWidths.assign(_netlist._numCells, _rows[0].siteSpacing);
  }
  zovwarn(ok, "Reading BaseSmallPlacementProblem from files may have failed"
                  << "\n");
}

bool BaseSmallPlacementProblem::readPLN(std::ifstream& is) {
  zovfatal(is.good(), "can't open .pln file for reading"
                          << "\n");
  is.seekg(0, std::ios::end);
  // The size serves to judge the header counts below. A failed tellg() returns -1, which is raised
  // to 0, and then only zero counts can pass the check.
  const std::streamoff fileSize = std::max<std::streamoff>(is.tellg(), 0);
  is.seekg(0);
  int line = 1;
  is >> eathash(line) >> anyWord >> needcaseword("pln", line) >> skiptoeol;
  ++line;
  is >> eathash(line) >> needcaseword("Cells", line) >> needcaseword(":", line);
  const unsigned numCells = readUnsigned(is, line, "cell count");
  is >> needeol(line);
  is >> eathash(line) >> needcaseword("Nets", line) >> needcaseword(":", line);
  const unsigned numNets = readUnsigned(is, line, "net count");
  is >> needeol(line);
  // Every net has its "Net n :" line of at least 8 bytes, and no file holds
  // more cells than bytes; the table of cells by nets grows with the file
  // too: larger counts are a damaged header, not a table to allocate.
  zovfatal(numCells <= kMaxCount && numNets <= kMaxCount && std::streamoff(numCells) <= fileSize &&
               std::streamoff(numNets) * 8 <= fileSize &&
               std::size_t(numCells) * numNets <= kPinBoxesPerByte * std::size_t(fileSize),
           "pln file: " << numCells << " cells and " << numNets
                        << " nets are too many for a file of " << fileSize << " bytes near line "
                        << line);

  // The counts have been bounded by now, so the table stays in proportion to the file: 1000 bytes
  // allow at most 125 nets, and with 125 nets at most 128 cells, as 16000 pin boxes are the limit.
  _netlist.setup(numCells, numNets);
  // The problem's solutions must fit the cells read.
  _solutions.clear();
  // One solution sized for the new cells replaces all old ones, and _currSoln is reset with it so
  // that the index stays valid.
  _solutions.emplace_back(numCells);
  _currSoln = 0;

  // Each round handles one net. Nets may come in any order, and nets without pins may be left out,
  // because the index is read from the line rather than counted.
  while (true) {
    is >> eathash(line);
    if (atEnd(is)) break;
    is >> needcaseword("Net", line);
    const unsigned n = readUnsigned(is, line, "net index");
    zovfatal(n < numNets, "pln file: net index " << n << " out of range (" << numNets
                                                 << " nets) near line " << line);
    is >> needword(":", line) >> eatblank;
    // The pins of a net go on as long as the next character is a digit. The N of the next "Net", a
    // comment or the end of the file hands control back to the outer loop.
    while (!atEnd(is) && std::isdigit(is.peek())) {
      const unsigned q = readUnsigned(is, line, "cell index");
      zovfatal(q < numCells, "pln file: cell index " << q << " out of range (" << numCells
                                                     << " cells) near line " << line);
      is >> needword("(", line);
      const double a = readDouble(is, line, "pin offset");
      const double b = readDouble(is, line, "pin offset");
      is >> eatblank;
      BBox box(a, b, a, b);
      // Two numbers make a point, four make two opposite corners given in either order: "( 4 5 2 3
      // )" is stored as the box from (2, 3) to (4, 5).
      if (is.peek() != ')') {
        const double a2 = readDouble(is, line, "pin offset");
        const double b2 = readDouble(is, line, "pin offset");
        is >> needword(")", line);
        // Exact corners, so that a box written reads back unchanged.
        box = BBox(std::min(a, a2), std::min(b, b2), std::max(a, a2), std::max(b, b2));
      }
      is >> skiptoeol >> eatblank;
      ++line;
      // Blank lines must be consumed here, as the digit test of the loop looks at the very next
      // character and would otherwise end the net early.
      for (int c = is.peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = is.peek())
        is.get();
      // A cell listed twice on the same net keeps only its last box.
      _netlist.getPinOffset(q, n) = box;
      if (is.eof()) break;
    }
  }
  return true;
}

bool BaseSmallPlacementProblem::readPLC(std::ifstream& is) {
  zovfatal(is.good(), "can't open .plc file for reading");
  zovfatal(_netlist.isSetUp(), "the .pln file must be read before the .plc file");
  int line = 1;
  is >> eathash(line) >> anyWord >> needcaseword("plc", line) >> skiptoeol;
  ++line;
  is >> eathash(line) >> needcaseword("Rows", line) >> needword(":", line);
  const unsigned numRows = readUnsigned(is, line, "row count");
  is >> needeol(line);
  is >> eathash(line) >> needcaseword("Total", line) >> needcaseword("Nets", -1) >>
      needword(":", line);
  const unsigned totalNets = readUnsigned(is, line, "net count");
  is >> needeol(line);
  is >> eathash(line) >> needcaseword("Net", line) >> needcaseword("BBoxes", -1) >>
      needword(":", line);
  const unsigned numBoxes = readUnsigned(is, line, "net box count");
  is >> needeol(line) >> eatblank;
  zovfatal(totalNets == _netlist._numNets, "num nets from pln and plc files do not match"
                                               << "\n");
  zovfatal(numRows <= kMaxCount, "plc file: " << numRows << " rows are too many");

  // The inverted bounds are only placeholders. The loop reads numRows distinct indices, all below
  // numRows, so it replaces every one of them.
  _rows.assign(numRows, SmallPlacementRow{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, DBL_MAX});
  std::vector<bool> rowSeen(numRows, false);
  for (unsigned k = 0; k < numRows; ++k) {
    is >> eathash(line) >> needcaseword("Row", line);
    const unsigned r = readUnsigned(is, line, "row index");
    zovfatal(r < numRows, "plc file: row index " << r << " out of range (" << numRows
                                                 << " rows) near line " << line);
    // Each row has one line: one given twice leaves another unset.
    zovfatal(!rowSeen[r], "plc file: row " << r << " given twice, again near line " << line);
    rowSeen[r] = true;
    is >> needword(":", line);
    SmallPlacementRow row;
    row.xMin = readDouble(is, line, "row coordinate");
    row.yMin = readDouble(is, line, "row coordinate");
    row.xMax = readDouble(is, line, "row coordinate");
    row.yMax = readDouble(is, line, "row coordinate");
    row.siteSpacing = readDouble(is, line, "site spacing");
    is >> needeol(line);
    // Stored under the index from the file, so rows may be listed in any order.
    _rows[r] = row;
  }
  // Nets with no line below keep a default box, so the file need only list nets that have outside
  // pins.
  _netBBoxes.assign(totalNets, BBox());
  for (unsigned k = 0; k < numBoxes; ++k) {
    is >> eathash(line) >> needcaseword("Net", line);
    const unsigned n = readUnsigned(is, line, "net index");
    zovfatal(n < totalNets, "plc file: net index " << n << " out of range (" << totalNets
                                                   << " nets) near line " << line);
    is >> needword(":", line);
    BBox box;
    box.xMin = readDouble(is, line, "net box coordinate");
    box.yMin = readDouble(is, line, "net box coordinate");
    box.xMax = readDouble(is, line, "net box coordinate");
    box.yMax = readDouble(is, line, "net box coordinate");
    is >> needeol(line);
    // Corners are kept as written, without the sorting that readPLN does, and a net listed again
    // takes the later box.
    _netBBoxes[n] = box;
  }
  return true;
}

bool BaseSmallPlacementProblem::readPLA(std::ifstream& is) {
  zovfatal(is.good(), "can't open .pla file for reading"
                          << "\n");
  zovfatal(_netlist.isSetUp(), "the .pln file must be read before the .pla file");
  int line = 1;
  is >> eathash(line) >> anyWord >> needcaseword("pla", line) >> skiptoeol;
  ++line;
  is >> eathash(line) >> needcaseword("Cells", line) >> needword(":", line);
  const unsigned count = readUnsigned(is, line, "cell count");
  is >> needeol(line);
  const unsigned numCells = _netlist._numCells;
  zovfatal(count == numCells, "numCells in .pla and .pln do not match"
                                  << "\n");

  _cellWidths.assign(numCells, DBL_MAX);
  _fixed.assign(numCells, false);
  std::vector<bool> cellSeen(numCells, false);
  // Peeks without consuming the line end. It is asked before and after skipping blanks, so a width
  // followed by trailing spaces still counts as having no mark.
  auto lineEndNext = [&is]() {
    const int c = is.peek();
    return atEnd(is) || c == '\n' || c == '\r';
  };
  for (unsigned k = 0; k < numCells; ++k) {
    is >> needcaseword("Cell", -1);
    const unsigned i = readUnsigned(is, line, "cell index");
    zovfatal(i < numCells, "pla file: cell index " << i << " out of range (" << numCells
                                                   << " cells) near line " << line);
    zovfatal(!cellSeen[i], "pla file: cell " << i << " given twice, again near line " << line);
    cellSeen[i] = true;
    is >> needword(":", line);
    const double w = readDouble(is, line, "cell width");
    bool fixed = false;
    if (!lineEndNext()) {
      is >> eatblank;
      if (!lineEndNext()) {
        const std::string word = readWord(is, 999, "pla file word");
        // FIXED, in any case, is the only word allowed after the width; anything else stops the
        // read rather than leaving the cell movable unnoticed.
        zovfatal(strcasecmp(word.c_str(), "FIXED") == 0, "Expecting a fixed cell at " << line);
        fixed = true;
      }
    }
    is >> skiptoeol;
    ++line;
    if (fixed) _fixed[i] = true;
    _cellWidths[i] = w;
  }
  return true;
}
