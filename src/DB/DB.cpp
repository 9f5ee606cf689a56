/*
 * Builds the design database from an .aux file: the constructor finds the format line, loads the
 * LEF/DEF pair it names, post-processes the result and ends the run if the design cannot be used.
 * Both read variants share one path that checks the two files, runs the loader and then scans the
 * DEF again for GCELLGRID statements, which need the scale that the loader has left in the
 * context. The remaining functions work on the loaded design: pin positions, wire length costs,
 * and stream operators that copy placements and orientations into and out of the shared spatial
 * data.
 */
#include "DB/DB.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DB/dbAuxFile.h"
#include "HGraph/hgTextInput.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"

namespace {

// Most entries of auxFileNames.
constexpr std::size_t kMaxAuxFileNames = 20;
// Skipped key lines after which the .aux file is refused.
constexpr unsigned kMaxSkippedLines = 6;
// Called between two words of a line when the next word is required. It moves over blanks only up
// to the end of the line, so a statement continued on the next line is refused.
void needMore(HGTextInput& in) {
  in.skipBlanks();
  zovfatal(!in.atEol(), " Unexpected end of line near line " << in.line() << in.where());
}

bool iequals(std::string_view a, const char* b) { return HGTextInput::iequals(a, b); }

// Case counts here, unlike in iendsWith. The length test must come first, or the subtraction would
// wrap around for a name shorter than the tail.
bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool iendsWith(std::string_view s, const char* tail) {
  const std::size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && HGTextInput::iequals(s.substr(s.size() - n), tail);
}

void printRowBasedRefusal() {
  std::cerr << std::endl
            << " This reader takes LEF/DEF designs only and cannot read RowBasedPlacement files."
            << std::endl
            << " A RowBasedPlacement .aux file names a row-based design (nodes, nets, rows);"
            << std::endl
            << " read it with the row-based placement reader instead." << std::endl;
}

// "a, b and c".
std::string nameList(const std::vector<std::string_view>& names) {
  // The separator is chosen by position: nothing before the first name, " and " before the last, a
  // comma before the others. Two names give "a and b", one name stands alone.
  std::ostringstream os;
  for (std::size_t i = 0; i < names.size(); ++i)
    os << (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") << names[i];
  return os.str();
}

// A name whose last component has an extension.
bool hasExtension(std::string_view name) {
  // Only the last path component counts, so "v1.2/top" has no extension. A dot that starts or ends
  // the component does not count either, which rules out ".lef" and "top.".
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < base.size();
}

// A line that names more files than it takes is refused for that reason:
// as a second LEF when two of them are LEF files (a design has one LEF), as
// too many names when each is a file name. Other extra names are names split
// at a blank, which the end-of-line check reports.
void refuseExtraNames(HGTextInput& in, std::string_view key,
                      std::initializer_list<std::string_view> read) {
  // The words after the expected names are read here only to be counted and named. The position is
  // put back afterwards, so that when this function returns, the caller's needAuxEol still meets
  // the extra words and can report them.
  const HGTextInput::Mark start = in.mark();
  std::vector<std::string_view> names, lefs;
  for (std::string_view name : read)
    if (!name.empty()) names.push_back(name);
  // Either 2 or 3, because the LGC name is passed empty for the formats without one. The last
  // message uses this to choose its wording.
  const std::size_t taken = names.size();
  for (std::string_view w = in.wordOnLine(); !w.empty(); w = in.wordOnLine()) names.push_back(w);
  in.reset(start);
  if (names.size() == taken) return;
  for (std::string_view name : names)
    if (dbAuxIsLEFName(name)) lefs.push_back(name);
  if (lefs.size() >= 2)
    zovuserfatalNow(" More than one LEF file near line "
                    << in.line() << ": a LEFDEF line names one LEF file and then one DEF file, "
                    << "this one names " << nameList(lefs)
                    << " (a design takes one LEF that holds the technology and the cells)"
                    << in.where());
  // One word without an extension is enough to return. In "my chip.lef chip.def" the three words
  // are "my", "chip.lef" and "chip.def", and "my" shows that a path was split at a blank rather
  // than that a file was added.
  if (!std::all_of(names.begin(), names.end(), hasExtension)) return;
  zovuserfatalNow(
      " Too many file names near line "
      << in.line() << ": a " << key << " line names one LEF file"
      << (taken == 3 ? ", one DEF file and then one LGC file" : " and then one DEF file")
      << ", this one names " << names.size() << ": " << nameList(names) << in.where());
}

}  // namespace

DB::Parameters::Parameters() : verbosity("0 0 0") {}

DB::DB(const char* auxFile, Parameters prm) : params(prm) {
  Timer total;
  zovfatal(auxFile != nullptr, "Can't construct DB: NULL aux file name passed");
  // What goes wrong while the user's files are read is the files' fault.
  std::optional<zov_report::UserErrorScope> reading(std::in_place);
  HGTextInput in;
  zovfatal(in.open(auxFile), "Can't open aux file to construct DB: "
                                 << auxFile << ": " << zov_files::cannotRead(auxFile));

  auxName = auxFile;
  std::cout << "Reading " << auxName << std::endl;
  // The slash is kept so that a file name can be appended directly: "designs/top.aux" gives
  // "designs/", and a bare "top.aux" gives an empty directory.
  const std::size_t slash = auxName.rfind('/');
  auxDir = slash == std::string::npos ? std::string() : auxName.substr(0, slash + 1);

  std::string lgcPath;
  bool haveLGC = false;
  unsigned skipped = 0;
  // Each pass takes one line of the form "key : words". A format line reads the design and leaves
  // the loop, a CD line changes the directory for the lines after it, and lines with other keys
  // are passed over.
  for (;;) {
    in.eatHash();
    zovfatal(!in.atEnd(),
             "No supported database input format found\n   (currently LEFDEF, LEFDEFLGC, "
             "LEFDEFq, LEFDEFqLGC)"
                 << in.where());
    const std::string_view key = in.wordOnLine();
    needMore(in);
    // The colon has to be a word of its own, with blanks on both sides.
    const std::string_view colon = in.wordOnLine();
    zovfatal(colon == ":", " Error in aux file: space-separated column expected" << in.where());
    needMore(in);

    const bool q = iequals(key, "LEFDEFq"), qLGC = iequals(key, "LEFDEFqLGC");
    const bool plain = iequals(key, "LEFDEF"), plainLGC = iequals(key, "LEFDEFLGC");
    if (q || qLGC || plain || plainLGC) {
      if (q)
        std::cout << " Entering LEFDEFq parser based on the LEF/DEF reader library code "
                  << std::endl;
      const std::string_view lefName = in.wordOnLine();
      const std::string lef = dbAuxJoinPath(auxDir, lefName);
      in.skipBlanks();
      zovuserfatal(!in.atEol(), " Unexpected end of line near line "
                                    << in.line() << ": a " << key << " line names a LEF and then "
                                    << "a DEF file, this one names one file" << in.where());
      const std::string_view defName = in.wordOnLine();
      const std::string def = dbAuxJoinPath(auxDir, defName);
      std::string_view lgcName;
      if (qLGC || plainLGC) {
        needMore(in);
        lgcName = in.wordOnLine();
        lgcPath = dbAuxJoinPath(auxDir, lgcName);
        haveLGC = true;
      }
      refuseExtraNames(in, key, {lefName, defName, lgcName});
      in.needAuxEol();
      if (q || qLGC)
        readLEFDEFq(lef.c_str(), def.c_str());
      else
        readLEFDEF(lef.c_str(), def.c_str());
      formatName = q ? "LEFDEFq" : plain ? "LEFDEF" : "LEFDEFLGC";
      if (plain) std::cout << "LEF/DEF pair read successfully" << std::endl;
      if (q) std::cout << "LEF/DEF q pair read successfully" << std::endl;
      if (plainLGC)
        std::cout << "LEF/DEF pair read successfully (LGC file passed to postprocessor)"
                  << std::endl;
      if (qLGC)
        std::cout << "LEF/DEF q pair read successfully (LGC file passed to postprocessor)"
                  << std::endl;
      // Recorded once the pair has been read, for lefPath() and defPath(), which the later checks
      // use to name the files in their messages.
      inputPaths.push_back(lef);
      inputPaths.push_back(def);
      in.skipLine();
      break;
    }
    if (iequals(key, "RowBasedPlacement")) {
      printRowBasedRefusal();
      std::exit(1);
    }
    if (iequals(key, "CD")) {
      const std::string_view dir = in.wordOnLine();
      in.needAuxEol();
      dbAuxApplyCD(auxDir, dir);
    }
    in.skipLine();
    // CD lines reach this point too and count as skipped. Five such lines may come before the
    // format line; the sixth ends the run.
    ++skipped;
    zovfatal(skipped < kMaxSkippedLines, "Done" << in.where());
  }

  // readPair has already stored the LEF and DEF paths here, so at most 18 further words are kept
  // and the rest of the file is not read.
  while (auxFileNames.size() < kMaxAuxFileNames) {
    const std::string_view w = in.word();
    if (w.empty()) break;
    auxFileNames.emplace_back(w);
  }

  // The scope is closed by hand instead of at the end of the constructor, so that a failure in
  // post-processing or in the consistency check is not blamed on the user's files. Checks below
  // that do concern those files use the zovuserfatal forms explicitly.
  reading.reset();

  refuseShapelessMasters();
  postProcessor(haveLGC ? lgcPath.c_str() : nullptr);

  zovuserfatal(design._totalCoreCellArea > 0, "The design read from "
                                                  << (defPath().empty() ? auxName : defPath())
                                                  << " has no core cells to place: its DEF has no "
                                                  << "COMPONENTS of CORE macros");
  Timer check;
  if (!isConsistent()) zovfatalNow("Database constructor failed: DB object corrupted");
  check.stop();
  total.stop();
  std::cout << "Consistency check took " << check << std::endl;
  std::cout << "Database setup took " << total << std::endl;
}

// Goes by extension and not by position, and gives an empty string when nothing matches, which the
// callers test before they name the file.
std::string DB::inputPath(const char* ext) const {
  for (const std::string& path : inputPaths)
    if (zov_files::hasExtension(path, ext)) return path;
  return std::string();
}

void DB::refuseShapelessMasters() const {
  // IO pins and placement blockages stand in as cells of the loader's own
  // masters; every other cell takes its size from a LEF macro.
  const dbCell* first = nullptr;
  // Counts the further cells that share the first bad cell's master, so the message adds one. With
  // bad cells of macros A, B, A the report names A with 2 components; B is not mentioned until A
  // has been mended.
  unsigned count = 0;
  for (const dbCell* c : design._cells) {
    const dbMasterCell& m = *c->_master;
    if (m._type.isExtPin() || isPlacementBlockage(*c) || (m._width > 0 && m._height > 0)) continue;
    if (!first)
      first = c;
    else if (c->_master == first->_master)
      ++count;
  }
  if (!first) return;
  const dbMasterCell& m = *first->_master;
  std::ostringstream size;
  // A negative dimension marks a macro whose size was not given, while zero is a size that was
  // given but has no area.
  if (m._width < 0 || m._height < 0)
    size << "has no SIZE";
  else
    size << "has size " << m._width << " by " << m._height;
  const std::string lef = lefPath(), def = defPath();
  zovuserfatalNow("MACRO " << m._name << (lef.empty() ? "" : " of LEF file " + lef) << " "
                           << size.str() << " but " << count + 1 << " component(s)"
                           << (def.empty() ? "" : " of " + def) << " use it (" << first->_name
                           << " the first); a component's macro needs a positive width and "
                           << "height");
}

void DB::readLEFDEF(const char* lefFile, const char* defFile) { readPair(lefFile, defFile, false); }

void DB::readLEFDEFq(const char* lefFile, const char* defFile) { readPair(lefFile, defFile, true); }

// The checks run from the outside in: both files must be readable, then their names must fit, then
// their contents must not be compressed. Only then does the loader see them.
void DB::readPair(const char* lefFile, const char* defFile, bool strictSuffix) {
  zovfatal(lefFile != nullptr, "Can't construct DB: NULL LEF file name passed");
  zovfatal(defFile != nullptr, "Can't construct DB: NULL DEF file name passed");
  auto nameOk = [strictSuffix](std::string_view name, const char* lower, const char* upper) {
    // lower: ".lef"; upper: ".LEF".
    if (strictSuffix) return endsWith(name, lower) || endsWith(name, upper);
    if (name.size() < 4) return iequals(name, lower + 1);
    return iendsWith(name, lower) || iendsWith(name, (std::string("/") + (lower + 1)).c_str());
  };
  // A file that cannot be read is named with the system's reason first.
  const zov_report::UserErrorScope reading;
  std::cout << "Opening " << lefFile << std::endl;
  const std::string lefProblem = zov_files::cannotRead(lefFile);
  zovuserfatal(lefProblem.empty(), "Can't open LEF file " << lefFile << ": " << lefProblem);
  std::cout << "Opening " << defFile << std::endl;
  const std::string defProblem = zov_files::cannotRead(defFile);
  zovuserfatal(defProblem.empty(), "Can't open DEF file " << defFile << ": " << defProblem);
  // A compressed file is named as such: the readers take plain text only.
  auto refuseName = [&nameOk](const char* name, const char* what, const char* lower,
                              const char* upper) {
    if (nameOk(name, lower, upper)) return;
    std::string_view plain = name;
    // At most one compression suffix is removed. "top.lef.gz" becomes "top.lef", which fits, so
    // the user is told to uncompress it; "top.gz" becomes "top", which does not, so the general
    // message follows.
    for (const char* z : {".gz", ".z", ".bz2", ".xz", ".zst", ".zip"})
      if (iendsWith(plain, z)) {
        plain.remove_suffix(std::char_traits<char>::length(z));
        break;
      }
    zovuserfatal(plain.size() == std::string_view(name).size() || !nameOk(plain, lower, upper),
                 what << " file " << name << " is compressed: compressed files are not read; "
                      << "uncompress it and name " << plain << " in the .aux file\n");
    zovuserfatalNow(what << " file expected instead of " << name << "\n");
  };
  refuseName(lefFile, "LEF", ".lef", ".LEF");
  refuseName(defFile, "DEF", ".def", ".DEF");
  // Whatever the name says, compressed data is not text.
  for (const auto& [name, what] : {std::pair{lefFile, "LEF"}, std::pair{defFile, "DEF"}}) {
    const char* packed = zov_files::compressionOf(std::string(name));
    zovuserfatal(!packed, what << " file " << zov_files::compressedRefusal(name, packed)
                               << " in the .aux file\n");
  }

  // The order matters: parseDEFforGCell multiplies by context.defScale(), which comes from the
  // context that the loader fills.
  parseLEFDEFq(lefFile, defFile);
  parseDEFforGCell(defFile);
  auxFileNames.emplace_back(lefFile);
  auxFileNames.emplace_back(defFile);
}

// Reads the DEF a second time, looking only at the first word of each line. A GCELLGRID statement
// must therefore start a line, and needMore requires it to be complete on that line.
void DB::parseDEFforGCell(const char* defFile) {
  std::cout << "Opening " << defFile << " for GCell\n";
  const zov_report::UserErrorScope reading;
  HGTextInput in;
  zovfatal(in.open(defFile),
           "Can't open DEF file " << defFile << ": " << zov_files::cannotRead(defFile));
  for (;;) {
    in.eatHash();
    if (in.atEnd()) break;
    const std::string_view first = in.wordOnLine();
    // DEF places its grid statements ahead of the components, so the scan can stop here without
    // reading the bulk of the file.
    if (iequals(first, "COMPONENTS")) break;
    if (iequals(first, "GCELLGRID")) {
      needMore(in);
      const std::string_view dir = in.wordOnLine();
      const bool isX = iequals(dir, "X");
      zovfatal(isX || iequals(dir, "Y"), "Invalid direction for GCELLGRID" << in.where());
      needMore(in);
      double start = 0;
      const std::string_view s = in.wordOnLine();
      zovfatal(HGTextInput::parseDouble(s, start),
               "GCELLGRID start expected, got '" << s << "'" << in.where());
      needMore(in);
      in.wordOnLine();  // DO
      needMore(in);
      unsigned count = 0;
      const std::string_view c = in.wordOnLine();
      zovfatal(HGTextInput::parseUnsigned(c, count),
               "GCELLGRID count expected, got '" << c << "'" << in.where());
      needMore(in);
      in.wordOnLine();  // STEP
      needMore(in);
      double step = 0;
      const std::string_view t = in.wordOnLine();
      zovfatal(HGTextInput::parseDouble(t, step),
               "GCELLGRID step expected, got '" << t << "'" << in.where());
      // Start and step are lengths and are scaled; the count is not. With a scale of 0.5,
      // "GCELLGRID X 100 DO 11 STEP 200" is stored as start 50, count 11, step 100.
      const double scale = context.defScale();
      context.addGCellGrid(isX, start * scale, count, step * scale);
    }
    in.skipLine();
  }
  std::cout << "DEF file " << defFile << " parsed\n";
}

// Replaces locations, orientations and validity together, so the three stay the same length, and
// marks every cell as placed. The size must match the number of cells, since entry i belongs to
// the cell with index i.
void DB::setPlaceAndOrient(const PlacementWOrient& pl) {
  zovfatal(pl.size() == design.getNumCells(),
           "Placement of " << pl.size() << " points for " << design.getNumCells() << " cells");
  spatial.locations = pl;
  spatial.orientations.resize(pl.size());
  spatial.locationValid.resize(pl.size());
  for (unsigned i = 0; i < pl.size(); ++i) {
    spatial.orientations[i] = pl.getOrient(i);
    spatial.locationValid[i] = true;
  }
}

// Uses the placement and orientations passed in, not those in spatial, so a trial placement can be
// measured. The cell's point is the lower left corner of its box after turning. For a cell 10 wide
// and 4 high with a pin at (2,1), the offset is (2,1) for N, (1,8) for E, (8,3) for S and (3,2)
// for W; flipped N gives (8,1).
Point DB::locatePin(const dbPin& pin, const Placement& pl,
                    const std::vector<Orient>& orients) const {
  const unsigned i = pin._cell->_index;
  zovfatal(i < pl.size() && i < orients.size(), "Cell index " << i << " beyond the placement");
  const Point& at = pl[i];
  const double w = pin._cell->_master->_width, h = pin._cell->_master->_height;
  const double px = pin._master->_center.x, py = pin._master->_center.y;
  const Orient o = orients[i];
  double dx = px, dy = py;
  // Flip mirrors x within the width, then the rotation turns the cell.
  const double fx = o.isFlipped() ? w - px : px;
  switch (o.getRotation()) {
    case 0:  // N
      dx = fx;
      dy = py;
      break;
    case 1:  // E
      dx = py;
      dy = w - fx;
      break;
    case 2:  // S
      dx = w - fx;
      dy = h - py;
      break;
    default:  // W
      dx = h - py;
      dy = fx;
      break;
  }
  return Point(at.x + dx, at.y + dy);
}

const char* DB::getAuxName() const {
  // The buffer is shared by all DB objects and overwritten by each call, so a caller that keeps
  // the name must copy it. "runs/top.v2.aux" gives "top.v2", as only the last extension is cut.
  static std::string buf;
  const std::size_t slash = auxName.rfind('/');
  std::string base = slash == std::string::npos ? auxName : auxName.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  buf = base.empty() ? "noname" : base;
  return buf.c_str();
}

double DB::evalHPWLcost(unsigned threshold, bool ioOnly) const {
  zovfatal(spatial.allCellsPlaced(), "Can't compute WL cost, some cells unplaced");
  return design.evalHalfPerimCost(spatial.locations, &spatial.orientations, threshold, ioOnly);
}

double DB::evalWHPWLcost(unsigned threshold, bool ioOnly) const {
  zovfatal(spatial.allCellsPlaced(), "Can't compute WL cost, some cells unplaced");
  return design.evalWHalfPerimCost(spatial.locations, &spatial.orientations, threshold, ioOnly);
}

const DB& operator>>(const DB& db, Placement& pl) {
  pl = db.spatial.locations;
  return db;
}

const DB& operator>>(const DB& db, std::vector<Orient>& orients) {
  orients = db.spatial.orientations;
  return db;
}

// Marks every location as valid but leaves the orientations as they were. The caller must pass one
// point per cell in the order of the cell indices.
DB& operator<<(DB& db, const Placement& pl) {
  db.spatial.locations = pl;
  db.spatial.locationValid.assign(pl.size(), true);
  return db;
}

// Changes neither locations nor their validity, so it can be used before or after the placement is
// set.
DB& operator<<(DB& db, const std::vector<Orient>& orients) {
  db.spatial.orientations = orients;
  return db;
}
