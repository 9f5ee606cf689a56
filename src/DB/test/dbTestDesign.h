// Small hand-made designs for the database tests, filled the way the LEF/DEF
// loader fills the database, and the loader stand-in that uses them.
#ifndef DB_TEST_DBTESTDESIGN_H
#define DB_TEST_DBTESTDESIGN_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DB/DB.h"

namespace dbtest {

struct PinSpec {
  const char* name;
  const char* dir;  // LEF DIRECTION word ("" for none)
  double x, y;      // centre offset
  const char* use = "SIGNAL";
};

// Appends records to a database in the loader's way: library and technology
// first, then cells (index = creation order) with their pins and spatial
// entries, then nets; finish() adds the fixed-cell constraint.
class Builder {
 public:
  explicit Builder(DB& db) : _db(db) {}

  dbLayer* layer(const char* name, int type, int dir);
  dbSite* site(const char* name, int cls, double w, double h);
  dbMasterCell* master(const char* name, dbMasterCellType::MClass cls, double w, double h,
                       const std::vector<PinSpec>& pins,
                       dbMasterCellType::PadSubClass sub = dbMasterCellType::PadUNKNOWN,
                       const dbSite* site = nullptr, std::vector<dbLayerGeom*> obstacles = {});
  // An IO pin as the loader makes it: EXTPIN master, one pin, one cell.
  dbCell* ioPin(const char* name, const char* pinDir, Point at, bool placed = true);
  dbCell* cell(const char* name, dbMasterCell* master, Point at, bool placed = true,
               bool fixed = false, Orient o = Orient());
  // Pins named "cell/pin"; a name without '/' names an IO pin's fake cell.
  dbNet* net(const char* name, const std::vector<std::string>& pins, bool special = false,
             bool logicalPin = false);
  dbPin* pinOf(const std::string& cellPin);
  void finish();

 private:
  DB& _db;
  std::vector<unsigned> _fixed;
};

// The design the stand-in loader fills when no test installed its own.
void defaultDesign(DB& db);

// Replaces what the stand-in loader fills (reset with nullptr).
void setDesign(std::function<void(DB&)> fill);

// Writes `aux` naming a.lef and a.def (and optionally extra text) in `dir`,
// with `def` as the DEF text; returns the .aux path.
std::string writeDesignFiles(const std::string& dir, const std::string& def = "DESIGN t ;\n",
                             const std::string& auxExtra = "");

}  // namespace dbtest

#endif
