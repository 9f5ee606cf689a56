// Checks of a design before placement: rows the placer can use, and room in
// them for the cells. Each refuses the design with exit status 1 and a report
// naming the file.
#ifndef DRIVER_DESIGNCHECK_H
#define DRIVER_DESIGNCHECK_H

#include <string>

class DB;
class RBPlacement;
namespace dovrelfp {
class Nets;
class Nodes;
}  // namespace dovrelfp

// Every core row of a LEF/DEF design must be horizontal, on a site of
// positive size no wider than its step, with its sites on the LEF's
// manufacturing grid and, where the DEF has a DIEAREA, inside it (inside its
// outline, where that is a polygon).
void refuseUnusableRows(const DB& db);
// Every core row of a LEF/DEF design must have the site size and step of the
// others: the placer works on one site grid; and rows at one y share one
// orientation.
void refuseMixedRows(const DB& db);
// The same for the rows of a Bookshelf design, named by its .scl file.
void refuseMixedRows(const RBPlacement& placement);
// No two core rows of a LEF/DEF design may share site area: the placer
// would put cells on top of each other. Rows that abut are fine.
void refuseOverlappingRows(const DB& db);

// Every movable CORE cell of a LEF/DEF design must be as tall as the rows:
// the placer puts core cells into one row each.
void refuseCoreCellsOfOtherHeight(const DB& db);

// The movable cells must fit the free stretches of the rows; else no legal
// placement exists.
void refuseOverfullRows(const RBPlacement& placement, const std::string& fileName);

// Warns, naming the file that gives the nets, when no net of the placer's
// netlist joins two objects: the cells are then only spread over the rows.
// `hint` says what the file should hold.
void warnOfNoNets(const RBPlacement& placement, const std::string& fileName, const char* hint);

// Every movable node of a Bookshelf design must have a positive width and
// height, be wider than a billionth of the rows' site spacing, and fit a
// free stretch of a row of its height or, taller than the rows, the core; no
// pin may lie farther beyond its node than the layout reaches. The report
// names the .nodes or .nets file and the line.
void refuseImpossibleGeometry(const RBPlacement& placement);
// No row of a row-based design may reach farther from 0, in x or in y, than a
// million times the smaller of its site spacing and height: the placer could
// not tell its sites apart.
void refuseRowsBeyondReach(const RBPlacement& placement);

// The blocks of a floorplanning instance must fit the rows that its outline
// (aspect ratio and whitespace as given to the export) gets, by area and each
// block in one of its orientations.
void refuseOverfullOutline(const dovrelfp::Nodes& blocks, float AR, float maxWS,
                           const std::string& instance);
// No pin of a block may lie farther beyond it than the layout of its outline
// and pads reaches; the report names the instance's .nets file and line.
void refuseFarInstancePins(const dovrelfp::Nodes& blocks, const dovrelfp::Nets& nets, float AR,
                           float maxWS);

#endif
