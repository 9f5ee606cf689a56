// The Bookshelf design reader: .aux, .scl, .pl and .lgt files.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "HGraph/hgTextInput.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"

namespace {

// Longest .scl keyword; most file names of an .aux line.
constexpr std::size_t kMaxKeyword = 99;
constexpr std::size_t kMaxAuxFileNames = 6;
// Longest orientation or symmetry word of an .scl file, orientation word of
// a .pl line.
constexpr std::size_t kMaxSclOrientWord = 9;
constexpr std::size_t kMaxPlOrientWord = 10;

// Matches anywhere in s and is case-sensitive, so callers test each spelling they accept.
bool contains(std::string_view s, const char* part) { return s.find(part) != s.npos; }

bool absolutePath(std::string_view s) { return !s.empty() && (s[0] == '/' || s[0] == '\\'); }

void checkLength(std::string_view word, std::size_t max, const char* what, const HGTextInput& in) {
  zovfatal(word.size() <= max, what << " longer than " << max << " characters: '"
                                    << word.substr(0, 40) << "...'" << in.where());
}

// A number that must start with a digit or '-', on the current line.
double needCheckedNumber(HGTextInput& in) {
  // Stricter than needNumber: "+5" and ".5" are refused by their first character. Blanks are
  // skipped first so that peek sees the number itself or the end of the line.
  in.skipBlanks();
  const int line = in.line();
  const char c = in.peek();
  if (!((c >= '0' && c <= '9') || c == '-')) {
    if (in.atEol())
      zovfatalNow(" Number expected near line " << line << ", but the line ends" << in.where());
    zovfatalNow(" Number expected near line " << line << ", but starts with " << c << " "
                                              << in.where());
  }
  const std::string_view tok = in.wordOnLine();
  double v = 0.0;
  zovfatal(HGTextInput::parseDouble(tok, v) && std::isfinite(v),
           " Number expected near line " << line << ", got " << tok << in.where());
  return v;
}

// Any number on the current line.
double needNumber(HGTextInput& in, const char* what) {
  // The empty word is tested first so that a line which ends too early is reported as a missing
  // number. Infinities and NaN are refused, since coordinates go on into arithmetic and
  // comparisons.
  const std::string_view tok = in.wordOnLine();
  double v = 0.0;
  zovfatal(!tok.empty() && HGTextInput::parseDouble(tok, v) && std::isfinite(v),
           what << " expected, got '" << tok << "'" << in.where());
  return v;
}

// A count, the whole word a decimal number (a count read by its leading
// digits would take "9e18" for 9).
unsigned needCount(HGTextInput& in, const char* what) {
  const std::string_view tok = in.word();
  const int line = in.line();
  unsigned v = 0;
  zovfatal(HGTextInput::parseUnsigned(tok, v),
           " Number expected near line " << line << ", got '" << tok << "': " << what
                                         << " is a count, a whole decimal number from 0 to "
                                         << UINT_MAX << in.where(line));
  return v;
}

// One word after a keyword, exactly ":".
void needColon(HGTextInput& in) { in.needWord(":", in.line()); }

// "x 0 to 476, y 72 to 84", every number as it reads back.
std::string extent(const BBox& b) {
  std::ostringstream os;
  os << "x " << coordNum(b.xMin) << " to " << coordNum(b.xMax) << ", y " << coordNum(b.yMin)
     << " to " << coordNum(b.yMax);
  return os.str();
}

// Sub-rows that share sites, of one row or of two, would take cells on top
// of each other. Sites that touch are fine; an overlap below a millionth of
// a site is rounding.
void refuseOverlappingSubRows(const std::vector<BBox>& sites, const std::vector<int>& lines,
                              const HGTextInput& in) {
  std::vector<BBox> inner;
  inner.reserve(sites.size());
  for (const BBox& b : sites) {
    // Each box shrinks by half a millionth of its own size on every side, so boxes that merely
    // abut no longer touch. A sub-row 476 wide loses 0.000238 at each end.
    const double dx = 0.5e-6 * b.getWidth(), dy = 0.5e-6 * b.getHeight();
    inner.emplace_back(b.xMin + dx, b.yMin + dy, b.xMax - dx, b.yMax - dy);
  }
  const auto pair = findOverlappingBoxes(inner);
  if (!pair) return;
  const auto [a, b] = *pair;
  // The sub-row given earlier in the file is named as the one overlapped, and the error points at
  // the later line. The boxes printed are the original ones, not the shrunken copies.
  const std::size_t first = lines[a] <= lines[b] ? a : b, second = first == a ? b : a;
  zovfatalNow("The sub-row at line " << lines[second] << " (" << extent(sites[second])
                                     << ") overlaps the sub-row at line " << lines[first] << " ("
                                     << extent(sites[first])
                                     << "): rows and sub-rows may abut but must not share site "
                                        "area"
                                     << in.where(lines[second]));
}

}  // namespace

// ---------------------------------------------------------------- the reader

RBPlacement::RBPlacement(const char* auxName, const Parameters& params)
    : _params(params), _self(this) {
  // Tested before the assignment below, because building a std::string from a null pointer is
  // undefined.
  zovfatal(auxName != nullptr, "no aux file found");
  _auxFileName = auxName;
  // What goes wrong while the user's files are read is the files' fault.
  std::optional<zov_report::UserErrorScope> reading(std::in_place);
  {
    // Opened only to report an unreadable file with its reason before anything else is tried. The
    // block closes the probe again, and readAuxFileNames opens the file afresh.
    HGTextInput probe;
    zovfatal(probe.open(_auxFileName), "no aux file found: cannot open "
                                           << _auxFileName << ": "
                                           << zov_files::cannotRead(_auxFileName));
  }
  // The directory keeps its trailing slash so that names can be appended directly: "/a/b/x.aux"
  // gives "/a/b/". Without a slash it stays empty, and relative names are then taken from the
  // working directory.
  const std::size_t slash = _auxFileName.find_last_of('/');
  _auxDir = slash == std::string::npos ? std::string() : _auxFileName.substr(0, slash + 1);
  std::cout << "Reading " << auxName << std::endl;

  std::string sclName, plName, lgtName, blocksName;
  readAuxFileNames(sclName, plName, lgtName, blocksName);

  HGraphParameters hgParams(params);
  hgParams.makeAllSrcSnk = false;
  // The netlist has to exist before the steps below: the node count sizes the placement, and the
  // .pl and .lgt readers look up nodes by name in it.
  _hgWDims = new HGraphWDimensions(auxName, nullptr, nullptr, hgParams);
  if (!blocksName.empty()) _hgWDims->markSelectedAsSoftFromFile(blocksName);

  const unsigned n = _hgWDims->getNumNodes();
  initNodeState(n, _hgWDims->getNumTerminals());

  constructRows(sclName.c_str());
  _sclFileName = sclName;

  // DBL_MAX marks a node without a location. A node that the .pl file does not mention, or every
  // node when there is no .pl file, keeps this value and the default orientation.
  _placement = PlacementWOrient(std::vector<Point>(n, Point(DBL_MAX, DBL_MAX)),
                                std::vector<Orient>(n, Orient()));
  if (!plName.empty()) readPlFile(plName);
  if (!lgtName.empty()) readLgtFile(lgtName);
  std::cout << "Finished reading " << auxName << " and referenced files" << std::endl;
  // Ends the user-error scope here, so that a failure in the construction steps below is not put
  // down to the input files.
  reading.reset();

  commonConstructionSequence();
}

// Reads "keyword : rest" entries until the first RowBasedPlacement line and returns there; what
// follows it is not read. Kinds of file that the line does not name leave their strings untouched,
// which the constructor takes as absent for .pl, .lgt and .blocks.
void RBPlacement::readAuxFileNames(std::string& scl, std::string& pl, std::string& lgt,
                                   std::string& blocks) {
  HGTextInput in;
  zovfatal(in.open(_auxFileName), "no aux file found");
  // Counts the CD entries and unknown keywords passed so far. The sixth one stops the reading,
  // which bounds the search in a file that is not an .aux file at all.
  unsigned linesWithoutFiles = 0;
  for (;;) {
    in.eatHash();
    if (in.atEnd()) return;  // no file names found
    const std::string_view key = in.word();
    in.noEol();
    const std::string_view colon = in.word();
    zovfatal(colon == ":", " Error in aux file: space-separated column expected" << in.where());
    in.noEol();

    if (HGTextInput::iequals(key, "CD")) {
      // Directories and file names have any length.
      const std::string_view dir = in.wordOnLine();
      in.needAuxEol();
      // An absolute directory replaces the current one and a relative one is added to it, so CD
      // entries build on each other: from "/a/", "CD : b" leads to "/a/b/".
      if (absolutePath(dir))
        _auxDir = std::string(dir);
      else
        _auxDir += std::string(dir);
      // A name that ends in a backslash and does not start with '/' already brings its separator.
      // In the other cases a slash is added, because path() below joins directory and name without
      // one.
      if (!(dir.back() == '\\' && dir.front() != '/')) _auxDir += '/';
      zovfatal(++linesWithoutFiles < 6, "Done");
      continue;
    }
    if (HGTextInput::iequals(key, "LEFDEF")) {
      std::cerr << std::endl
                << "This utility (from the RBPlace package) cannot read LEFDEF files." << std::endl
                << "LEF/DEF designs are read by the placement program vantor, whose" << std::endl
                << "design database converts them into a row-based placement." << std::endl;
      std::exit(1);
    }
    if (HGTextInput::iequals(key, "RowBasedPlacement")) {
      const int line = in.line();
      const std::string_view rest = in.restOfLine();
      const std::vector<std::string_view> names = HGTextInput::splitWords(rest);
      zovfatal(names.size() <= kMaxAuxFileNames, " Too many filenames in AUX file" << in.where());
      // Uses _auxDir as the CD entries before this line left it, so a CD affects only the names
      // that come after it.
      auto path = [this](std::string_view name) {
        return absolutePath(name) ? std::string(name) : _auxDir + std::string(name);
      };
      // The tests are independent substring tests, not an either-or on the ending. A name such as
      // "top.plan.scl" sets both scl and pl, and of two names of one kind the later wins.
      for (std::string_view name : names) {
        if (contains(name, ".scl") || contains(name, ".SCL")) scl = path(name);
        if (contains(name, ".pl") || contains(name, ".PL")) pl = path(name);
        if (contains(name, ".lgt") || contains(name, ".LGT")) lgt = path(name);
        if (contains(name, ".blocks") || contains(name, ".BLOCKS")) blocks = path(name);
      }
      zovfatal(!scl.empty(), " The RowBasedPlacement line names no .scl file, which holds the rows"
                                 << in.where(line));
      // Tighter than the limit inside the loop: at most four CD entries or unknown keywords may
      // have come before the file line.
      zovfatal(linesWithoutFiles < 5, "Done");
      return;
    }
    // Unknown keyword: the next keyword is read from the words that follow.
    zovfatal(++linesWithoutFiles < 6, "Done");
  }
}

// ------------------------------------------------------------------ .scl rows

void RBPlacement::constructRows(const char* sclName) {
  // After the header, each pass of the main loop takes one CoreRow block: its coordinate, an
  // optional height, site attributes in any order up to the first SubrowOrigin, then sub-rows up
  // to End. Sorting and the checks across rows wait until the whole file is read, since rows may
  // come in any order.
  HGTextInput in;
  zovfatal(sclName != nullptr && in.open(sclName),
           " Could not open " << (sclName ? sclName : "") << ": "
                              << zov_files::cannotRead(sclName ? sclName : ""));
  std::cout << " Reading " << sclName << " ... " << std::endl;

  in.refuseCompressed();
  in.eatHash();
  in.word();  // the tool's own word
  in.needCaseWord("scl", in.line());
  in.skipToEol();  // version
  in.eatHash();
  in.needCaseWord("NumRows", in.line());
  const int numRowsLine = in.line();
  needColon(in);
  const unsigned numRows = needCount(in, "NumRows");
  in.skipToEol();
  // A row takes dozens of bytes: the count cannot claim more than the file holds.
  _coreRows.reserve(_coreRows.size() + std::min<std::size_t>(numRows, in.size() / 32 + 1));

  // The whole body is read (real files carry wrong counts); the count is
  // checked after.
  double height = -1.23456;
  // Like height, declared outside the row loop: a row that does not give the value inherits it
  // from the row before. The negative start value makes the positivity check below refuse a first
  // row that lacks it.
  double siteWidth = -1.23456;
  std::size_t rowsRead = 0;
  // Every sub-row's sites, and the line that gives it.
  std::vector<BBox> sites;
  std::vector<int> siteLines;
  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    ++rowsRead;
    // Kept for the messages further down, which are raised when the reader has already moved
    // several lines past the start of the row.
    const int blockLine = in.line();
    in.needCaseWord("CoreRow", in.line());
    in.needCaseWord("Horizontal", in.line());
    in.skipToEol();
    in.eatHash();
    in.needCaseWord("Coordinate", in.line());
    needColon(in);
    const double y = needCheckedNumber(in);
    in.skipToEol();
    in.eatHash();
    // One letter is enough to tell whether the optional Height line is there, because each keyword
    // accepted in its place starts with S.
    if (in.peek() == 'H' || in.peek() == 'h') {
      in.needCaseWord("Height", in.line());
      needColon(in);
      height = needCheckedNumber(in);
      in.needEol();
    }

    std::string orientText, symText;
    double spacing = -1.0;
    // A flag rather than a test for a negative spacing: a negative value written in the file must
    // reach the check below and be refused, not be replaced by the site width.
    bool spacingGiven = false;
    // Attributes may come in any order, and a repeated one overrides the earlier. SubrowOrigin
    // leaves the loop before skipToEol, because the sub-row's numbers on that line are still to be
    // read.
    for (;;) {
      in.eatHash();
      const std::string_view kw = in.word();
      checkLength(kw, kMaxKeyword, "row file keyword", in);
      if (HGTextInput::iequals(kw, "Sitewidth")) {
        needColon(in);
        siteWidth = needCheckedNumber(in);
      } else if (HGTextInput::iequals(kw, "Sitespacing")) {
        needColon(in);
        spacing = needCheckedNumber(in);
        spacingGiven = true;
      } else if (HGTextInput::iequals(kw, "Siteorient")) {
        needColon(in);
        const std::string_view w = in.wordOnLine();
        checkLength(w, kMaxSclOrientWord, "site orientation", in);
        orientText = std::string(w);
      } else if (HGTextInput::iequals(kw, "Sitesymmetry")) {
        needColon(in);
        // All flags of the line: the writer puts each flag in a word of its own.
        symText = std::string(in.restOfLine());
        checkLength(symText, kMaxKeyword, "site symmetry", in);
      } else if (HGTextInput::iequals(kw, "SubrowOrigin")) {
        break;
      } else {
        zovfatalNow("Unexpected word : "
                    << kw
                    << "\n(expected one of SubRowOrigin, Sitewidth, Siteorient, Sitesymmetry)\n"
                    << in.where());
      }
      in.skipToEol();
    }
    // Has to wait until the attribute loop is done, since Sitewidth may come after the other
    // attributes or be inherited. Unlike the width, the spacing is not carried over from the
    // previous row.
    if (!spacingGiven) spacing = siteWidth;
    zovfatal(height > 0 && siteWidth > 0 && spacing > 0,
             "row at line " << blockLine << " of " << sclName << " has height " << height
                            << ", site width " << siteWidth << " and site spacing " << spacing
                            << " (each must be given and positive)");
    // So far from 0 that the top edge is not y + height: the row's cells
    // could not be told from those of the next row.
    zovfatal(std::fabs((y + height) - y - height) <= 1e-6 * height,
             "row at line " << blockLine << " of " << sclName << " lies at y " << coordNum(y)
                            << ", too far out for its height " << exactNum(height)
                            << ": its top edge rounds to " << coordNum(y + height));

    // The row is given the address of _placement, whose contents come only later. The constructor
    // then assigns into the same member object, so the address stays good.
    _coreRows.emplace_back(Orient(orientText.c_str()), height, siteWidth, Symmetry(symText.c_str()),
                           spacing, y, &_placement);
    // This reference holds for the sub-row loop because nothing is added to _coreRows until the
    // next CoreRow block; growth of the vector could move the row.
    RBPCoreRow& row = _coreRows.back();
    for (;;) {  // "SubrowOrigin" is read
      const int subRowLine = in.line();
      needColon(in);
      const double x = needNumber(in, "sub-row origin");
      in.needCaseWord("Numsites", in.line());
      needColon(in);
      const unsigned numSites = needCount(in, "Numsites");
      if (numSites == 0) {
        zovwarn(false, "sub-row of 0 sites ignored" << in.where());
      } else {
        // The last site adds its width, not its spacing: 4 sites of width 2 at spacing 3 from x 0
        // end at 0 + 2 + 3 * 3 = 11. The zero case is handled above, as numSites - 1 would wrap to
        // a huge unsigned value.
        const double xEnd = x + siteWidth + (numSites - 1) * spacing;
        zovfatal(std::isfinite(xEnd), "sub-row from " << coordNum(x) << " of " << numSites
                                                      << " sites ends beyond the number range"
                                                      << in.where());
        row.appendNewSubRow(x, xEnd);
        // Coordinates too large for the sites' spacing round the end so that
        // the sub-row holds another number of sites.
        const unsigned held = row._subRows.back()._numSites;
        zovfatal(held == numSites, "sub-row of " << numSites << " sites from x " << coordNum(x)
                                                 << " lies too far out for its site spacing "
                                                 << exactNum(spacing) << ": it ends at "
                                                 << coordNum(xEnd) << ", which holds " << held
                                                 << " sites" << in.where(subRowLine));
        // Pushed together with the line number below, so that one index finds both in
        // refuseOverlappingSubRows. The box is a copy and stays valid when the rows are sorted
        // later.
        sites.emplace_back(x, y, xEnd, y + height);
        siteLines.push_back(subRowLine);
      }
      in.skipToEol();
      in.eatHash();
      if (in.atEnd()) break;  // a missing final End is accepted
      const std::string_view w = in.word();
      // A further SubrowOrigin on the next line starts another sub-row of the same row, again with
      // only its keyword read, as the top of this loop expects.
      if (HGTextInput::iequals(w, "SubrowOrigin")) continue;
      zovfatal(HGTextInput::iequals(w, "End"),
               "in SCL file, expected End, got " << w << in.where());
      break;
    }
  }

  // Only a warning: the rows actually read are kept, whatever number the header claims.
  zovwarn(rowsRead == numRows,
          "NumRows : " << numRows << " but " << rowsRead << " rows read" << in.where(numRowsLine));
  refuseOverlappingSubRows(sites, siteLines, in);
  // Look-ups search a row's sub-rows by x: put them in ascending order.
  auto byX = [](const RBPSubRow& a, const RBPSubRow& b) { return a._xStart < b._xStart; };
  for (RBPCoreRow& row : _coreRows) {
    // Rows already in order are left alone, so the message appears only where the order in memory
    // differs from that of the file.
    if (std::is_sorted(row._subRows.begin(), row._subRows.end(), byX)) continue;
    std::cout << " Sub-rows of the row at y " << coordNum(row._y) << " of " << sclName
              << " are not in ascending x: sorted" << std::endl;
    std::stable_sort(row._subRows.begin(), row._subRows.end(), byX);
  }

  // Look-ups search the rows by y: put them in ascending order.
  if (!std::is_sorted(_coreRows.begin(), _coreRows.end(), RowHeightCmp())) {
    std::cout << " Rows of " << sclName << " are not in ascending y: sorted" << std::endl;
    // Sorts indices instead of the rows themselves, so each row is copied just once. Rows at y 24,
    // 0 and 12 give the order 1, 2, 0, and the copies then replace the old vector.
    std::vector<unsigned> order(_coreRows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [this](unsigned a, unsigned b) { return _coreRows[a]._y < _coreRows[b]._y; });
    std::vector<RBPCoreRow> sorted;
    sorted.reserve(_coreRows.size());
    for (unsigned i : order) sorted.push_back(_coreRows[i]);
    _coreRows.swap(sorted);
  }
  // Relies on the sort above: rows with equal y are now neighbours, so comparing each row with the
  // one before finds any duplicate. The comparison is exact.
  for (std::size_t i = 1; i < _coreRows.size(); ++i) {
    if (_coreRows[i]._y == _coreRows[i - 1]._y) {
      std::cerr << "Two core rows with same Y-coordinate " << _coreRows[i]._y << std::endl;
      zovfatalNow("Please use subrows.\n");
    }
  }
  // The siteIndex checks on address and row count would not notice rows changed in place, so the
  // cached index is dropped explicitly.
  invalidateSiteIndex();
}

// ------------------------------------------------------------ .pl and .lgt

void RBPlacement::readPlFile(const std::string& fileName) {
  // Entries may come in any order, since each is placed by the node index found from its name. A
  // second entry for the same node overwrites the location of the first.
  HGTextInput in;
  zovfatal(in.open(fileName),
           " Could not open " << fileName << ": " << zov_files::cannotRead(fileName));
  std::cout << " Reading " << fileName << " ... " << std::endl;
  in.needHeader("pl");
  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    const std::string_view name = in.word();
    const unsigned idx = _hgWDims->findNodeIndex(name);
    // UINT_MAX is the look-up's answer for an unknown name. It must be stopped here, as idx goes
    // on to index _placement and _isFixed.
    zovfatal(idx != UINT_MAX, "Unknown node '" << name << "' in placement file" << in.where());
    const double x = needNumber(in, "x coordinate");
    const double y = needNumber(in, "y coordinate");
    _placement[idx] = Point(x, y);
    in.skipBlanks();
    // ": orientation", then the fixed mark; "/FIXED" alone keeps N.
    if (in.peek() == ':') {
      in.get();
      in.skipBlanks();
      if (!in.atEol()) {
        const std::string_view w = in.wordOnLine();
        checkLength(w, kMaxPlOrientWord, "orientation", in);
        _placement.setOrient(idx, Orient(std::string(w).c_str()));
      }
    }
    in.skipBlanks();
    // Takes the fixed mark after ':' or '/', so both "12 24 : N : FIXED" and "12 24 : N /FIXED"
    // work. When '/' follows the coordinates directly, the orientation step above was skipped and
    // this one sees it.
    if (in.peek() == ':' || in.peek() == '/') {
      in.get();
      in.skipBlanks();
      if (!in.atEol()) {
        const std::string_view w = in.wordOnLine();
        // A substring test, so a longer word such as FIXED_NI counts as well. The flag is only set
        // here, never cleared, so a later entry for the node without the mark leaves it fixed.
        if (contains(w, "FIXED") || contains(w, "fixed")) _isFixed[idx] = true;
      }
    }
    in.skipToEol();
  }
}

// Marks the listed nodes in _storElt, one node name and the word STOR per entry. Any other word in
// second place is an error, while the rest of the line is ignored.
void RBPlacement::readLgtFile(const std::string& fileName) {
  HGTextInput in;
  zovfatal(in.open(fileName),
           " Could not open " << fileName << ": " << zov_files::cannotRead(fileName));
  std::cout << " Reading " << fileName << " ... " << std::endl;
  in.needHeader("LGT");
  unsigned count = 0;
  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    const std::string_view name = in.word();
    const unsigned idx = _hgWDims->findNodeIndex(name);
    zovfatal(idx != UINT_MAX,
             "Unknown node '" << name << "' in storage-element file" << in.where());
    in.needCaseWord("STOR", in.line());
    _storElt[idx] = true;
    in.skipToEol();
    // Counts entries, not distinct nodes: a node listed twice is marked once but counted twice.
    ++count;
  }
  std::cout << " Read " << count << " elements " << std::endl;
}
