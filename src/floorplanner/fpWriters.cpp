// Writers of the floorplanning files and the export into the placer's files.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"
#include "floorplanner/DB.h"
#include "floorplanner/Node.h"
#include "floorplanner/fpNum.h"

namespace dovrelfp {

namespace {

// Opens an output file; one that cannot be created is a fatal report.
std::ofstream create(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  zovuserfatal(out.good(),
               "cannot create file " << path << ": " << zov_files::lastReason() << "\n");
  return out;
}

void closeChecked(std::ofstream& out, const std::string& path) {
  errno = 0;
  const std::string why = zov_files::closeAndCheck(out);
  zovuserfatal(why.empty(), "error while writing file " << path << ": " << why << "\n");
}

// Width and height of a node as placed in orientation N.
float unrotatedW(const Node& n) { return isQuarterTurn(n._orient) ? n._height : n._width; }
float unrotatedH(const Node& n) { return isQuarterTurn(n._orient) ? n._width : n._height; }

// A block is soft when its aspect ratio may vary; bounds that differ by no more than 1e-6 count as
// equal.
bool isSoft(const Node& n) { return static_cast<double>(n._maxAR - n._minAR) > 1e-6; }

bool hasSoftBlock(const Nodes& nodes) {
  for (const Node& n : nodes._nodes)
    if (isSoft(n)) return true;
  return false;
}

}  // namespace

void Nodes::saveNodes(const char* baseName) const {
  const std::string path = std::string(baseName) + ".blocks";
  std::ofstream out = create(path);
  out << "PLOM blocks  1.0\n\n\n";
  const auto soft = std::count_if(_nodes.begin(), _nodes.end(), isSoft);
  out << "NumSoftRectangularBlocks : \t" << soft << "\n";
  out << "NumHardRectilinearBlocks : \t" << _nodes.size() - soft << "\n";
  out << "NumTerminals : \t" << _terminals.size() << "\n\n";
  // A hard block by its corners: its size would round through its area and
  // aspect ratio.
  for (const Node& n : _nodes) {
    if (isSoft(n)) {
      out << n._name << " softrectangular " << fnum(n._area) << "\t" << fnum(n._minAR) << "\t"
          << fnum(n._maxAR) << "\n";
    } else {
      // Corners are those of orientation N. A block placed as E with _width 2 and _height 5 has w
      // = 5 and h = 2, so its corners are (0, 0) (0, 2) (5, 2) (5, 0).
      const fnum w(unrotatedW(n)), h(unrotatedH(n));
      out << n._name << " hardrectilinear 4 (0, 0) (0, " << h << ") (" << w << ", " << h << ") ("
          << w << ", 0)\n";
    }
  }
  out << "\n";
  for (const Node& n : _terminals) out << n._name << " terminal\n";
  closeChecked(out, path);
}

void Nodes::saveBrovaNodes(const char* baseName) const {
  const std::string path = std::string(baseName) + ".nodes";
  std::ofstream out = create(path);
  out << "VESK nodes  1.0\n\n\n";
  out << "NumNodes : \t" << _nodes.size() + _terminals.size() << "\n";
  out << "NumTerminals : \t" << _terminals.size() << "\n";
  for (const Node& n : _nodes)
    out << "\t" << n._name << "\t" << fnum(unrotatedW(n)) << "\t" << fnum(unrotatedH(n)) << "\n";
  for (const Node& n : _terminals)
    out << "\t" << n._name << "\t" << fnum(unrotatedW(n)) << "\t" << fnum(unrotatedH(n))
        << "\tterminal \n";
  closeChecked(out, path);
}

// Pairs with saveBrovaNodes: that file has the sizes in orientation N and this one the
// orientation, so a reader must turn the block to get its placed size.
void Nodes::saveBrovaPl(const char* baseName) const {
  const std::string path = std::string(baseName) + ".pl";
  std::ofstream out = create(path);
  out << "VESK pl   1.0\n\n\n";
  for (const std::vector<Node>* list : {&_nodes, &_terminals})
    for (const Node& n : *list)
      out << "\t" << n._name << "\t" << fnum(n._placement.x) << "\t" << fnum(n._placement.y)
          << " : \t" << toChar(n._orient) << "\n";
  closeChecked(out, path);
}

namespace {

// Digits of the finest unit: lengths of 10^-12 still have exact decimal text
// in a double. The coarsest unit is 10^12.
constexpr int kMaxUnitDigits = 12;

// Ignores the sign of d, so callers choose between multiplying and dividing. Positive powers up to
// 10^12 are exact in a double, while 10^-3 is not, which is why no negative power is formed.
double pow10(int d) {
  double p = 1.0;
  for (int i = 0; i < (d < 0 ? -d : d); ++i) p *= 10.0;
  return p;
}

// v in units of 10^-d, by one correctly rounded product or quotient.
double inUnits(double v, int d) { return d >= 0 ? v * pow10(d) : v / pow10(d); }

}  // namespace

// Reverses inUnits: 1234 units are 1.234 when unitDigits is 3 and 123400 when it is -2.
double BrovaRowSet::length(long n) const {
  const double v = static_cast<double>(n);
  return unitDigits >= 0 ? v / pow10(unitDigits) : v * pow10(unitDigits);
}

// Builds the decimal text from the digits of n without a floating-point step, so no rounding
// enters. With unitDigits 3, 5 is padded to "0005" and gives "0.005", and 1200 gives "1.2"; with
// unitDigits -2, -5 gives "-500".
std::string BrovaRowSet::text(long n) const {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (unitDigits < 0 && n != 0) {
    s.append(static_cast<std::size_t>(-unitDigits), '0');
  } else if (unitDigits > 0) {
    const std::size_t d = static_cast<std::size_t>(unitDigits);
    if (s.size() <= d) s.insert(0, d + 1 - s.size(), '0');
    s.insert(s.size() - d, 1, '.');
    while (s.back() == '0') s.pop_back();
    // Removing zeros stops at the point, which goes too when nothing follows it: "2.000" becomes
    // "2".
    if (s.back() == '.') s.pop_back();
  }
  if (n < 0) s.insert(0, 1, '-');
  return s;
}

// Derives an outline of width AR * H and height H whose area is the node area plus maxWS percent,
// then counts the rows and sites that cover it. Area 100 with maxWS 21 and AR 1 gives sqrt(121) =
// 11 for both sides. An AR of -9999 stands for 1.
BrovaRowSet Nodes::brovaRowSet(float AR, float maxWS) const {
  if (AR == -9999.f) AR = 1.f;
  const float A = getNodesArea();
  const float scaled = static_cast<float>(static_cast<double>(A) * (maxWS / 100.0 + 1.0));
  const float H = std::sqrt(scaled / AR);
  const double W = static_cast<double>(AR * H);
  // With a positive scaled area, a negative ratio makes the square root NaN and a zero one makes
  // it infinite; both stop here.
  zovfatal(std::isfinite(H) && H >= 0.f, "no row set for area " << A << ", aspect ratio " << AR
                                                                << " and whitespace " << maxWS
                                                                << "\n");
  // The grid follows the outline alone: its unit is the power of ten in which
  // the outline's longer side spans kMinGridSteps to ten times as many units,
  // and rows and sites are one unit. The same instance in another unit has
  // the same grid in that unit, and no block's size changes it (every block
  // is a macro, however small).
  const double extent = std::max(W, static_cast<double>(H));
  int d = 0;
  // A zero extent would never reach kMinGridSteps and would run d up to its limit, so it keeps d =
  // 0. Otherwise each step of d changes the count of units tenfold: the first loop refines the
  // unit for a small outline, the second coarsens it for a large one.
  if (extent > 0) {
    while (d < kMaxUnitDigits && inUnits(extent, d) < kMinGridSteps) ++d;
    while (d > -kMaxUnitDigits && inUnits(extent, d) >= 10.0 * kMinGridSteps) --d;
  }
  BrovaRowSet rows;
  rows.unitDigits = d;
  const double sites = std::floor(inUnits(W, d)), m = std::floor(inUnits(H, d));
  // Keeps both counts, after the 1 added below, within a 32-bit long. A NaN fails the comparison
  // too and is reported.
  zovfatal(sites < 2147483647.0 && m < 2147483647.0,
           "no row set for an outline of " << W << " by " << H << "\n");
  // One more than the whole units: 10.5 units give 11 sites and exactly 10 give 11 as well, so the
  // outline is covered and an empty one still has one site and one row.
  rows.numSites = static_cast<long>(sites) + 1;
  rows.numRows = static_cast<long>(m) + 1;
  return rows;
}

void Nodes::saveBrovaScl(const char* baseName, float AR, float maxWS) const {
  const BrovaRowSet rows = brovaRowSet(AR, maxWS);
  const std::string unit = rows.text(1);

  const std::string path = std::string(baseName) + ".scl";
  std::ofstream out = create(path);
  out << "VESK scl   1.0\n\n\n";
  out << "Numrows : " << rows.numRows << "\n";
  for (long i = 0; i < rows.numRows; ++i) {
    out << "CoreRow Horizontal\n";
    // Row i starts i units up and is one unit high, so the rows meet without gap or overlap;
    // text() keeps that true of the printed decimals.
    out << " Coordinate\t: " << rows.text(i) << "\n";
    out << " Height\t: " << unit << "\n";
    out << " SiteWidth\t: " << unit << "\n";
    out << " Sitespacing\t: " << unit << "\n";
    out << " Siteorient\t: N\n";
    out << " Sitesymmetry\t: Y\n";
    out << " SubrowOrigin\t: 0 Numsites\t: " << rows.numSites << "\n";
    out << "End\n";
  }
  closeChecked(out, path);
}

void Nodes::savePl(const char* baseName) const {
  const std::string path = std::string(baseName) + ".pl";
  std::ofstream out(path, std::ios::binary);
  if (!out) {
    std::cout << "ERROR in saving .pl file" << std::endl;
    return;
  }
  std::cout << "Saving " << path << " as output .pl file" << std::endl;
  out << "TOLVA blocks 1.0\n\n\n\n";
  // DIMS holds the sizes as placed, not those of orientation N as in saveNodes; terminals get
  // none.
  for (const Node& n : _nodes)
    out << n._name << "\t" << fnum(n._placement.x) << "\t" << fnum(n._placement.y) << "\tDIMS = ("
        << fnum(n._width) << ", " << fnum(n._height) << ")"
        << "\t: " << toChar(n._orient) << "\n";
  out << "\n";
  for (const Node& n : _terminals)
    out << n._name << "\t" << fnum(n._placement.x) << "\t" << fnum(n._placement.y)
        << "\t: " << toChar(n._orient) << "\n";
  out << "\n";
}

void DB::saveBrovaNets(const char* baseName) const {
  const std::string path = std::string(baseName) + ".nets";
  std::ofstream out = create(path);
  out << "VESK nets   1.0\n\n\n";
  out << "NumPins : " << _nets->getNumPins() << "\n\n";
  for (const Net& net : _nets->_nets) {
    out << "NetDegree : " << net._pins.size() << "\t" << net._name << "\n";
    for (const pin& p : net._pins) {
      const Node& n = _nodes->getNode(p._isTerminal, p._nodeIndex);
      const bool q = isQuarterTurn(p._orient);
      // Offsets are stored as fractions of the unrotated size. With offset 0.25, a node 40 wide
      // and 10 high gives 10 for a pin in N, and 0.25 * 10 = 2.5 for one in E.
      const float xAbs = p._origOffsetX * (q ? n._height : n._width);
      const float yAbs = p._origOffsetY * (q ? n._width : n._height);
      out << "\t" << n._name << " B : \t" << fnum(xAbs) << "\t " << fnum(yAbs) << "\n";
    }
  }
  closeChecked(out, path);
}

void DB::saveBrova(const char* baseName, float AR, float maxWS) const {
  const std::string base(baseName);
  // Writing over the instance's own files would lose it (its .pl and .nets
  // carry what the export leaves out).
  for (const char* ext : {".nodes", ".pl", ".nets", ".scl", ".blocks", ".aux"}) {
    const std::filesystem::path out(base + ext);
    for (const std::string& in : _inputFiles) {
      // The overloads with an error code do not throw. equivalent() catches links to the same file
      // but fails, giving false, when the output does not exist yet, so the resolved paths are
      // compared as well.
      std::error_code e1, e2, e3;
      bool same = std::filesystem::equivalent(out, in, e1);
      const std::filesystem::path a = std::filesystem::weakly_canonical(out, e2);
      const std::filesystem::path b = std::filesystem::weakly_canonical(in, e3);
      if (!e2 && !e3 && !a.empty() && a == b) same = true;
      zovfatal(!same,
               "export would overwrite the input file " << in << " with " << out.string() << "\n");
    }
  }
  // An outline without a row set fails before any file is written.
  _nodes->brovaRowSet(AR, maxWS);
  std::cout << "Saving in Brova Format " << base << std::endl;
  _nodes->saveBrovaNodes(baseName);
  _nodes->saveBrovaPl(baseName);
  saveBrovaNets(baseName);
  _nodes->saveBrovaScl(baseName, AR, maxWS);
  // A .nodes line has one fixed width and height, so soft blocks need the .blocks file for their
  // area and ratio bounds.
  const bool blocks = hasSoftBlock(*_nodes);
  if (blocks) _nodes->saveNodes(baseName);
  const std::string path = base + ".aux";
  std::ofstream out = create(path);
  out << "RowBasedPlacement : " << base << ".nodes " << base << ".nets " << base << ".scl " << base
      << ".pl ";
  if (blocks) out << base << ".blocks ";
  out << "\n";
  closeChecked(out, path);
}

// Offsets go out as percentages of the node size, so 0.25 is written as %25, where saveBrovaNets
// writes lengths.
void DB::saveNets(const char* baseName) const {
  const std::string path = std::string(baseName) + ".nets";
  std::ofstream out = create(path);
  out << "VESK nets   1.0\n\n\n";
  out << "NumNets : " << _nets->_nets.size() << "\n";
  out << "NumPins : " << _nets->getNumPins() << "\n\n";
  for (const Net& net : _nets->_nets) {
    out << "NetDegree : " << net._pins.size() << "  " << net._name << "\n";
    for (const pin& p : net._pins)
      out << p._nodeName << " B : \t%" << fnum(p._origOffsetX * 100.f) << "\t %"
          << fnum(p._origOffsetY * 100.f) << "\n";
  }
  closeChecked(out, path);
}

// Follows the net order of saveNets, and repeats the name so that lines can be matched.
void DB::saveWts(const char* baseName) const {
  const std::string path = std::string(baseName) + ".wts";
  std::ofstream out = create(path);
  out << "VESK wts   1.0\n\n\n";
  for (const Net& net : _nets->_nets) out << net._name << "\t" << fnum(net._weight) << "\n";
  closeChecked(out, path);
}

void DB::save(const char* baseName) const {
  std::cout << "Saving in Floorplan Format " << baseName << std::endl;
  _nodes->saveNodes(baseName);
  _nodes->savePl(baseName);
  saveNets(baseName);
  saveWts(baseName);
}

}  // namespace dovrelfp
