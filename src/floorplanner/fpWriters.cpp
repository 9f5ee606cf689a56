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
// in a double.
constexpr int kMaxUnitDigits = 12;

double pow10(int d) {
  double p = 1.0;
  for (int i = 0; i < d; ++i) p *= 10.0;
  return p;
}

// Whole units of 10^-d in a side. A side read as 0.7 is 0.69999999 in single
// precision: a few of its last steps count as the next whole unit.
double unitsIn(float side, int d) {
  return std::floor(static_cast<double>(side) * pow10(d) * (1.0 + 0x1p-20));
}

}  // namespace

double BrovaRowSet::length(long n) const { return static_cast<double>(n) / pow10(unitDigits); }

std::string BrovaRowSet::text(long n) const {
  std::string s = std::to_string(n < 0 ? -n : n);
  const std::size_t d = static_cast<std::size_t>(unitDigits);
  if (d > 0) {
    if (s.size() <= d) s.insert(0, d + 1 - s.size(), '0');
    s.insert(s.size() - d, 1, '.');
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (n < 0) s.insert(0, 1, '-');
  return s;
}

BrovaRowSet Nodes::brovaRowSet(float AR, float maxWS) const {
  if (AR == -9999.f) AR = 1.f;
  const float A = getNodesArea();
  const float scaled = static_cast<float>(static_cast<double>(A) * (maxWS / 100.0 + 1.0));
  const float H = std::sqrt(scaled / AR);
  const double W = static_cast<double>(AR * H);
  zovfatal(std::isfinite(H) && H >= 0.f && std::floor(W) + 1 < 2147483647.0,
           "no row set for area " << A << ", aspect ratio " << AR << " and whitespace " << maxWS
                                  << "\n");
  BrovaRowSet rows;
  long t = 0;
  if (!_nodes.empty())
    t = std::min(static_cast<long>(getMinHeight()), static_cast<long>(getMinWidth()));
  if (t >= 10 || _nodes.empty()) {
    rows.rowUnits = t >= 10 ? t / 10 : 1;
  } else {
    // Blocks smaller than 10 get a grid of a finer unit 10^-d, so that the
    // same blocks in another unit give the same rows: the first d at which
    // the smallest side is 10 units or more, but no finer than the grid
    // bound allows. Rows are then a tenth of the smallest side, in whole
    // units, and every block is taller than a row.
    const float minSide = std::min(getMinHeight(), getMinWidth());
    const double extent = std::max(W, static_cast<double>(H));
    rows.rowUnits = 1;
    for (int d = 1; d <= kMaxUnitDigits && std::floor(extent * pow10(d)) + 1 <= kMaxGridSteps;
         ++d) {
      rows.unitDigits = d;
      const double units = unitsIn(minSide, d);
      if (units >= 10) {
        rows.rowUnits = static_cast<long>(units) / 10;
        break;
      }
    }
  }
  const double step = pow10(rows.unitDigits);
  rows.numSites = static_cast<long>(std::floor(W * step)) + 1;
  const double m = std::floor(static_cast<double>(H) * step / static_cast<double>(rows.rowUnits));
  zovfatal(m < 2147483647.0, "too many rows for outline height " << H << "\n");
  rows.numRows = static_cast<long>(m) + 1;
  return rows;
}

void Nodes::saveBrovaScl(const char* baseName, float AR, float maxWS) const {
  const BrovaRowSet rows = brovaRowSet(AR, maxWS);
  const std::string height = rows.text(rows.rowUnits), site = rows.text(1);

  const std::string path = std::string(baseName) + ".scl";
  std::ofstream out = create(path);
  out << "VESK scl   1.0\n\n\n";
  out << "Numrows : " << rows.numRows << "\n";
  for (long i = 0; i < rows.numRows; ++i) {
    out << "CoreRow Horizontal\n";
    out << " Coordinate\t: " << rows.text(i * rows.rowUnits) << "\n";
    out << " Height\t: " << height << "\n";
    out << " SiteWidth\t: " << site << "\n";
    out << " Sitespacing\t: " << site << "\n";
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
