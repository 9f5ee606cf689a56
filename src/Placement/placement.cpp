/*
 * Builds, reorders, measures and stores tables of points indexed by node number, with a parallel
 * table of orientations in the derived class. Bad sizes, indices or file contents end in a fatal
 * check before they are used as an index. Each reordering applies one permutation to both tables,
 * so a node keeps its own orientation. The named-node writer and reader share one numbering:
 * terminals first, as p1 upwards, then cells, as a0 upwards, so both need the same terminal count.
 */
#include "Placement/placement.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <istream>
#include <ostream>
#include <string>

#include "Combi/mapping.h"
#include "Combi/permut.h"
#include "Placement/noCase.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovio.h"

namespace {

// Checks a permutation against a placement of n points before reordering.
void checkPerm(const Permutation& p, unsigned n) {
  // A longer permutation is accepted, provided its first n entries stay below n.
  zovfatal(p.getSourceSize() >= n,
           "Permutation too short to reorder a placement of " << n << " points");
  for (unsigned i = 0; i < n; ++i)
    zovfatal(p.getDestSize() > 0 && static_cast<const Mapping&>(p)[i] < n,
             "Permutation entry out of range while reordering a placement");
}

// Every entry moves to its position under p: out[p[i]] = v[i].
template <class T>
void permuteForward(std::vector<T>& v, const Permutation& p) {
  const Mapping& m = p;
  // A second vector is needed because writing in place would overwrite entries not yet moved. With
  // p = {2, 0, 1}, {a, b, c} becomes {b, c, a}.
  std::vector<T> out(v.size());
  for (unsigned i = 0; i < v.size(); ++i) out[m[i]] = v[i];
  v.swap(out);
}

// The inverse move: out[i] = v[p[i]].
template <class T>
void permuteBack(std::vector<T>& v, const Permutation& p) {
  const Mapping& m = p;
  // With the same p = {2, 0, 1}, {b, c, a} becomes {a, b, c} again, undoing permuteForward.
  std::vector<T> out(v.size());
  for (unsigned i = 0; i < v.size(); ++i) out[i] = v[m[i]];
  v.swap(out);
}

}  // namespace

Placement::Placement(unsigned n, Point p) {
  zovfatal(n != 0, "Empty placement");
  _points.assign(n, p);
}

Placement::Placement(const Mapping& m, const Placement& src) {
  const unsigned n = m.getSourceSize();
  _points.resize(n);
  for (unsigned i = 0; i < n; ++i) {
    unsigned j = m[i];
    // Tested before the read; several entries may name the same source point, and some source
    // points may go unused.
    zovfatal(j < src.size(), "Mapping entry " << i << " outside the source placement");
    _points[i] = src[j];
  }
}

Placement::Placement(std::istream& is) {
  int line = 1;
  is >> eathash(line);
  std::string w1, w2, w3;
  is >> w1;
  zovfatal(sameNoCase(w1, "Total"), "Placement files should start with 'Total points :'\n");
  is >> w2 >> w3;
  zovfatal(sameNoCase(w2, "points") && w3 == ":",
           "Placements files should start with 'Total points :'\n");
  // Signed and wider than unsigned, so that a negative or too large count is seen and refused
  // instead of wrapping.
  long long n = -1;
  is >> my_isnumber(line) >> n >> skiptoeol;
  zovfatal(is && n >= 0 && n <= static_cast<long long>(UINT_MAX),
           "Bad number of points near line " << line);
  zovfatal(n != 0, "Empty placement");
  // Grow while reading: a false count in the header cannot force a huge
  // allocation.
  _points.reserve(static_cast<size_t>(std::min<long long>(n, 1 << 20)));
  for (long long i = 0; i < n; ++i) {
    is >> eathash(line);
    Point p;
    is >> p;
    // Tests fail() and not good(), since reaching the end of the input right after the last number
    // is no error.
    zovfatal(!is.fail(), "Point " << i << " expected near line " << line);
    is >> skiptoeol;
    _points.push_back(p);
  }
}

Placement::Placement(Examples kind, unsigned n, BBox box) {
  switch (kind) {
    case RandomPoints: {
      RandomDouble gx(box.xMin, box.xMax, UINT_MAX, Verbosity("silent"));
      RandomDouble gy(box.yMin, box.yMax, UINT_MAX, Verbosity("silent"));
      _points.resize(n);
      for (unsigned i = 0; i < n; ++i) {
        _points[i].x = gx.drawDouble();
        _points[i].y = gy.drawDouble();
      }
      // At most 20 points are moved onto the lines x = 0, y = 1, x = 1 and y = 0, about a quarter
      // each. For n = 100, e is 10: points 0-1, 2-4, 5-6 and 7-9. Below 10 points none is moved.
      const unsigned e = std::min(n / 10, 20u);
      for (unsigned i = 0; i < e / 4; ++i) _points[i].x = 0;
      for (unsigned i = e / 4; i < e / 2; ++i) _points[i].y = 1;
      for (unsigned i = e / 2; i < (3 * e) / 4; ++i) _points[i].x = 1;
      for (unsigned i = (3 * e) / 4; i < e; ++i) _points[i].y = 0;
      break;
    }
    case PadRingAndGrid: {
      // Here n counts points per side, not in total: k * (k + 4) points result, 45 for the default
      // k = 5. Dividing by k + 1 keeps the ring off the corners: a side from 0 to 6 gets 1, 2, 3,
      // 4, 5.
      const unsigned k = n ? n : 5;
      const double dx = (box.xMax - box.xMin) / (k + 1);
      const double dy = (box.yMax - box.yMin) / (k + 1);
      _points.reserve(static_cast<size_t>(k) * (k + 4));
      for (unsigned i = 1; i <= k; ++i) _points.emplace_back(box.xMin, box.yMin + i * dy);
      for (unsigned i = 1; i <= k; ++i) _points.emplace_back(box.xMax, box.yMin + i * dy);
      for (unsigned i = 1; i <= k; ++i) _points.emplace_back(box.xMin + i * dx, box.yMin);
      for (unsigned i = 1; i <= k; ++i) _points.emplace_back(box.xMin + i * dx, box.yMax);
      for (unsigned i = 1; i <= k; ++i)
        for (unsigned j = 1; j <= k; ++j)
          _points.emplace_back(box.xMin + i * dx, box.yMin + j * dy);
      break;
    }
    case RegularGrid: {
      const unsigned k = n ? n : 5;
      // One point per side would divide by k - 1 = 0 below. Unlike the pad ring, this grid
      // includes the box's sides: 0 to 4 with k = 5 gives 0, 1, 2, 3, 4.
      zovfatal(k >= 2, "A regular grid needs at least 2 points per side");
      const double dx = (box.xMax - box.xMin) / (k - 1);
      const double dy = (box.yMax - box.yMin) / (k - 1);
      _points.reserve(static_cast<size_t>(k) * k);
      for (unsigned i = 0; i < k; ++i)
        for (unsigned j = 0; j < k; ++j) _points.emplace_back(box.xMin + i * dx, box.yMin + j * dy);
      break;
    }
    default:
      zovfatalNow("Unknown placement example");
  }
}

void Placement::reorder(const Permutation& p) {
  // Checked before anything moves, because permuteForward indexes without tests of its own.
  checkPerm(p, size());
  permuteForward(_points, p);
}

void Placement::reorderBack(const Permutation& p) {
  checkPerm(p, size());
  permuteBack(_points, p);
}

Point Placement::getCenterOfGravity() const {
  zovfatal(!_points.empty(), "Empty placement");
  Point s(0, 0);
  for (const Point& p : _points) s += p;
  return s / static_cast<double>(_points.size());
}

Point Placement::getCenterOfGravity(const double* w) const {
  zovfatal(!_points.empty(), "Empty placement");
  Point s(0, 0);
  for (size_t i = 0; i < _points.size(); ++i) s += _points[i] * w[i];
  // Divides by the number of points, not by the sum of the weights, so the result is a weighted
  // mean only when the weights add up to size(). The array w must hold one weight per point.
  return s / static_cast<double>(_points.size());
}

double Placement::getPolygonArea() const {
  const size_t n = _points.size();
  double a = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const Point& p = _points[i];
    // The modulo closes the polygon from the last point to the first. The unit square taken
    // counter-clockwise sums to 2 and yields 1; clockwise it yields -1. With no points the loop
    // never runs and the area is 0.
    const Point& q = _points[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5 * a;
}

bool Placement::isInsidePolygon(Point q) const {
  const size_t n = _points.size();
  if (n == 0) return false;
  bool inside = false;
  for (size_t i = 0; i < n; ++i) {
    // Edges (p[i-1], p[i]) for i = 1..n-1, then the closing edge (p[n-1], p[0]).
    const Point& a = i + 1 < n ? _points[i] : _points[n - 1];
    const Point& b = i + 1 < n ? _points[i + 1] : _points[0];
    // A horizontal edge is skipped, which also keeps the division below away from zero.
    if (a.y == b.y) continue;
    // The y range excludes its lower end, so a ray passing through a vertex between a rising and a
    // further rising edge counts it once. On the unit square this puts (1, 0.5) inside and (0,
    // 0.5) outside.
    if (!(q.y > std::min(a.y, b.y) && q.y <= std::max(a.y, b.y) && q.x <= std::max(a.x, b.x)))
      continue;
    // Toggles for each edge met at or to the right of q. For the edge (0,0)-(4,2) and q = (1,1)
    // the crossing lies at x = 1 * 4 / 2 + 0 = 2, so it counts.
    if (a.x == b.x || q.x <= (q.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

BBox Placement::getBBox() const {
  BBox b;
  for (const Point& p : _points) b += p;
  return b;
}

void Placement::flipXY() {
  for (Point& p : _points) std::swap(p.x, p.y);
}

double operator-(const Placement& a, const Placement& b) {
  zovfatal(a.size() == b.size(), " Comparing placements of different size");
  double d = 0.0;
  // Starting from 0 makes two empty placements compare as distance 0.
  for (unsigned i = 0; i < a.size(); ++i) d = std::max(d, a[i].mDist(b[i]));
  return d;
}

std::ostream& operator<<(std::ostream& os, const Placement& p) {
  os << TimeStamp();
  os << "Total points : " << p.size() << "\n";
  for (unsigned i = 0; i < p.size(); ++i) os << p[i] << " \n";
  return os;
}

// ---------------------------------------------------------------------------

PlacementWOrient::PlacementWOrient(unsigned n, Point p, Orient o) : Placement(n, p) {
  _orients.assign(n, o);
}

PlacementWOrient::PlacementWOrient(const std::vector<Point>& pts)
    : Placement(pts), _orients(pts.size()) {}

PlacementWOrient::PlacementWOrient(const std::vector<Point>& pts, const std::vector<Orient>& ors)
    : Placement(pts) {
  zovfatal(pts.size() == ors.size(), "points and orients must have same size");
  _orients = ors;
}

PlacementWOrient::PlacementWOrient(const Placement& pl, const std::vector<Orient>& ors)
    : Placement(pl) {
  // Surplus orientations are allowed and dropped here, whereas the constructor from two vectors
  // insists on equal sizes.
  zovfatal(ors.size() >= pl.size(), "Fewer orientations than points");
  _orients.assign(ors.begin(), ors.begin() + pl.size());
}

PlacementWOrient::PlacementWOrient(const Mapping& m, const PlacementWOrient& src)
    : Placement(m, src) {
  const unsigned n = m.getSourceSize();
  _orients.resize(n);
  // The base constructor has already checked each m[i] against src's points; this read relies on
  // src having as many orientations as points.
  for (unsigned i = 0; i < n; ++i) _orients[i] = src._orients[m[i]];
}

void PlacementWOrient::reorder(const Permutation& p) {
  // The base call comes first because it holds the check of p that the orientation move depends
  // on.
  Placement::reorder(p);
  permuteForward(_orients, p);
}

void PlacementWOrient::reorderBack(const Permutation& p) {
  Placement::reorderBack(p);
  permuteBack(_orients, p);
}

namespace {
constexpr size_t kMaxNodeName = 29;
constexpr size_t kMaxOrientWord = 9;
}  // namespace

PlacementWOrient::PlacementWOrient(const char* fileName, unsigned nTerms, unsigned nCore) {
  // The sum is formed in 64 bits, as two large unsigned counts could wrap to a small one and pass
  // both checks.
  zovfatal(static_cast<unsigned long long>(nTerms) + nCore != 0,
           "can't construct an empty PlaceWOrient from a file");
  zovfatal(static_cast<unsigned long long>(nTerms) + nCore <= UINT_MAX,
           "Too many nodes for a placement");
  const unsigned n = nTerms + nCore;
  // Nodes may come in any order or be absent from the file: those not listed keep the default
  // point and orientation N, and a repeated name overwrites the earlier values.
  _points.assign(n, Point());
  _orients.assign(n, Orient());
  std::ifstream is(fileName ? fileName : "");
  zovfatal(is.good(), "Can't open placement file " << (fileName ? fileName : "(null)"));

  // Any first word: other tools write their own name there.
  std::string tool;
  is >> tool >> needcaseword("pl", -1) >> needword("1.0", -1) >> skiptoeol;
  int line = 1;
  is >> eathash(line);
  std::string name, word;
  // Skipping white space before the peek lets trailing blank lines end the loop, and guarantees
  // that name gets at least one character.
  while (is >> std::ws, is.peek() != std::char_traits<char>::eof()) {
    is >> name;
    zovfatal(name.size() <= kMaxNodeName,
             "Node name longer than " << kMaxNodeName << " characters near line " << line);
    double x, y;
    is >> my_isnumber(line) >> x >> my_isnumber(line) >> y;
    zovfatal(!is.fail(), "Coordinates expected near line " << line);
    is >> eatblank;

    const char first = name[0];
    zovfatal(first == 'p' || first == 'P' || first == 'a' || first == 'A',
             first << " encountered instead of 'a' or 'p'");
    const char* digits = name.c_str() + 1;
    char* stop = nullptr;
    // strtoull reports overflow only through errno, so it must be cleared first. The digit test
    // refuses a bare "a" and signs such as "a-1", which strtoull would accept; the test of *stop
    // refuses "a1x".
    errno = 0;
    unsigned long long num = std::strtoull(digits, &stop, 10);
    zovfatal(std::isdigit(static_cast<unsigned char>(*digits)) && *stop == '\0' && errno == 0,
             "Bad node name " << name << " near line " << line);
    unsigned long long idx;
    // With nTerms = 3 and nCore = 5, p1 to p3 become 0 to 2 and a0 to a4 become 3 to 7; p0 and p4
    // are fatal here, a5 at the check of idx below.
    if (first == 'p' || first == 'P') {
      zovfatal(num >= 1 && num - 1 < nTerms, num << ": terminal index too big");
      idx = num - 1;
    } else {
      idx = nTerms + num;
    }
    zovfatal(idx < n, "Node exceeds nPts");
    _points[idx] = Point(x, y);
    // The orientation is optional; without a colon the entry is left as it was.
    if (is.peek() == ':') {
      is.get();
      is >> word;
      zovfatal(word.size() <= kMaxOrientWord,
               "Orientation longer than " << kMaxOrientWord << " characters near line " << line);
      _orients[idx] = Orient(word.c_str());
    }
    is >> skiptoeol;
    ++line;
  }
}

void PlacementWOrient::save(std::ostream& os, unsigned nTerms) const {
  os << "VESK pl 1.0\n";
  os << TimeStamp() << User() << Platform() << "\n\n";
  std::string name;
  for (unsigned i = 0; i < size(); ++i) {
    // With nTerms = 2, nodes 0, 1 and 2 are written as p1, p2 and a0.
    name = i < nTerms ? "p" + std::to_string(i + 1) : "a" + std::to_string(i - nTerms);
    os << std::setw(8) << name << "  " << std::setw(10) << fmtNum(_points[i].x) << "  "
       << std::setw(10) << fmtNum(_points[i].y) << " : " << static_cast<const char*>(_orients[i])
       << "\n";
  }
}

void PlacementWOrient::save(const char* fileName, unsigned nTerms) const {
  // A null name writes nothing and reports nothing.
  if (!fileName) return;
  std::ofstream os(fileName);
  zovuserfatal(os.good(), "Could not open placement file '"
                              << fileName << "' for writing: " << zov_files::lastReason());
  // Clears any value left by earlier calls, so that it is not mistaken for the cause of a write
  // error.
  errno = 0;
  save(os, nTerms);
  // A full disk shows only here: the file must not pass for written.
  const std::string why = zov_files::closeAndCheck(os);
  zovuserfatal(why.empty(), "Error writing placement file '" << fileName << "': " << why);
}
