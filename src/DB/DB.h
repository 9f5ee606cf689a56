// The design database: a design read from LEF and DEF (technology and layout
// context, master cells, cells, pins, nets, locations and constraints),
// post-processed into a canonical order, with lookup tables and DEF output.
//
// The loader fills `context`, `design`, `spatial`, `designName` and
// `technoName` through parseLEFDEFq; the constructor then scans GCELLGRID
// statements, post-processes and checks the design.
#ifndef DB_DB_H
#define DB_DB_H

#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "DB/dbCell.h"
#include "DB/dbContext.h"
#include "DB/dbDEFSection.h"
#include "DB/dbEasyAccess.h"
#include "DB/dbNet.h"
#include "DB/dbNetlist.h"
#include "DB/dbPin.h"
#include "DB/dbRoutingInfo.h"
#include "DB/dbSpatial.h"
#include "DB/dbTemporal.h"
#include "DB/dbTypes.h"
#include "Placement/placement.h"
#include "ZovCommon/verbosity.h"

class DB {
 public:
  struct Parameters {
    Parameters();
    bool flag0 = true, flag1 = true, flag2 = true, flag3 = true;  // read by nothing
    // Fix every non-core cell that has a valid location.
    bool fixNonCoreCells = true;
    // RING and BLOCK cells stay movable.
    bool movableBlocks = true;
    Verbosity verbosity;
  };

  // Reads the .aux file and the files it names; ends the run on any error.
  DB(const char* auxFile, Parameters params = Parameters());
  ~DB() = default;
  DB(const DB&) = delete;
  DB& operator=(const DB&) = delete;

  void readLEFDEF(const char* lefFile, const char* defFile);
  void readLEFDEFq(const char* lefFile, const char* defFile);
  // The LEF/DEF loader: fills context, design, spatial and the two names.
  void parseLEFDEFq(const char* lefFile, const char* defFile);
  void parseDEFforGCell(const char* defFile);

  void postProcessor(const char* lgcFile);
  bool isConsistent() const;

  void setPlaceAndOrient(const PlacementWOrient& pl);
  Point locatePin(const dbPin& pin, const Placement& pl, const std::vector<Orient>& orients) const;

  // The .aux name without directory and extension ("noname" when empty).
  const char* getAuxName() const;
  double evalHPWLcost(unsigned threshold, bool ioOnly) const;
  double evalWHPWLcost(unsigned threshold, bool ioOnly) const;

  void saveDEF(const char* fileName, bool writeUnplaced, bool = true) const;
  // The same, with "NOT A REAL DEF FILE!" first and unplaced cells written.
  void saveDEFsurrogate(const char* fileName) const;
  std::ostream& saveDEFpreamble(std::ofstream& out) const;
  void saveDEFcomponents(std::ofstream& out, bool writeUnplaced) const;
  std::ostream& saveDEFclose(std::ofstream& out) const;
  std::ostream& saveDEFnets(std::ofstream& out, bool useRouting) const;
  void saveXYLineDrawing(const char* fileName) const;

  Parameters params;
  std::string formatName = "No database format found";
  std::string auxName;
  std::string auxDir;  // up to and including the last '/'
  // The LEF and DEF paths read, then the words after the format line.
  std::vector<std::string> auxFileNames;
  std::vector<std::string> inputPaths;  // joined LEF and DEF paths
  // The DEF and the LEF file among inputPaths; empty when none was read.
  std::string defPath() const { return inputPath("def"); }
  std::string lefPath() const { return inputPath("lef"); }
  // The COMPONENTS sections of that DEF, in the order of the file.
  std::vector<dbDEFSection> defComponents;
  std::string designName;
  std::string technoName;
  dbContext context;
  dbNetlist design;
  dbSpatial spatial;
  dbEasyAccess easyAccess;
  dbRoutingInfo routingInfo;
  dbTemporal* timing = nullptr;  // never set here

 private:
  // The first of inputPaths with extension ext.
  std::string inputPath(const char* ext) const;
  void readPair(const char* lefFile, const char* defFile, bool strictSuffix);
  // Ends the run with exit status 1 when a cell's LEF macro has no area.
  void refuseShapelessMasters() const;
  void sortAndRenumber();
  void renumberCells();
  void saveDEFfile(const char* fileName, bool surrogate, bool writeUnplaced) const;
};

const DB& operator>>(const DB& db, Placement& pl);
const DB& operator>>(const DB& db, std::vector<Orient>& orients);
DB& operator<<(DB& db, const Placement& pl);
DB& operator<<(DB& db, const std::vector<Orient>& orients);

#endif
