// The placement-side files written beside a shredded or augmented netlist:
// the .pl header and node lines, the .lgt of the storage elements and the
// .aux that names all files (replacing the netlist writer's .aux).
#ifndef RBPLACE_RBPLCOMPANION_H
#define RBPLACE_RBPLCOMPANION_H

#include <fstream>
#include <functional>
#include <string>

class RBPlacement;
struct Point;
class Orient;

namespace rbcompanion {

// Creates `fileName` and writes the "VESK pl 1.0" header; false (with a
// warning) when the file cannot be created.
bool openPl(std::ofstream& out, const std::string& fileName);
// The ordinary line of node i: name, x and y in fields of 10, " : " and the
// orientation text; "/FIXED" after it for a fixed node that is no terminal,
// so that reading the file back keeps the mark.
void appendNodeLine(std::string& out, const RBPlacement& rbp, unsigned i);
// A line of a node written under another name (shreds, merged macros):
// name, x and y in fields of 10, " :  " and `orientText`.
void appendNamedLine(std::string& out, const std::string& name, double x, double y,
                     const char* orientText, bool fixed);
// base.lgt with one line per storage element, named by nameOf(i) (an empty
// name leaves the node out; repeated names are written once). Returns
// whether the file was written.
bool writeLgt(const RBPlacement& rbp, const std::string& base,
              const std::function<std::string(unsigned)>& nameOf);
// base.aux: "RowBasedPlacement : " and the files f.nodes f.nets f.wts f.pl
// f.scl [f.lgt], f the part of `base` after its last '/'.
void writeAux(const std::string& base, bool withLgt);

}  // namespace rbcompanion

#endif
