/*
 * Reads the options of orientation optimisation, prints them, and captures the starting
 * orientations an optimiser works on. The options take their defaults first and are then
 * overridden by what the command line holds. Either base constructor copies the orientations, from
 * a placement or from the database, so later flips leave that source unchanged.
 */
#include "orientOptXFace.h"

#include <climits>
#include <cstring>
#include <ostream>

#include "DB/DB.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/paramproc.h"

OrientOptParameters::OrientOptParameters() : verbosity("1 1 1") { setDefaults(); }

OrientOptParameters::OrientOptParameters(int argc, const char** argv) : verbosity() {
  setDefaults();
  Param verb("verb", Param::STRING, argc, argv);
  Param nPassP("nPass", Param::UNSIGNED, argc, argv);
  Param cutOffP("cutOff", Param::UNSIGNED, argc, argv);
  Param maximize("maximize", Param::BOOL, argc, argv);
  if (verb.found() && verb.getString() && std::strcmp(verb.getString(), "Uninitialized") != 0)
    verbosity = Verbosity(verb.getString());
  // UINT_MAX counts as no value given, so the default stays.
  if (nPassP.found() && nPassP.getUnsigned() != UINT_MAX) nPass = nPassP.getUnsigned();
  if (cutOffP.found() && cutOffP.getUnsigned() != UINT_MAX) cutOff = cutOffP.getUnsigned();
  // The presence of the option is enough to switch to maximising; its value is not read.
  if (maximize.found()) minimize = false;
}

void OrientOptParameters::setDefaults() {
  nPass = UINT_MAX;
  cutOff = 0;
  minimize = true;
  checkSymmetry = true;
}

std::ostream& operator<<(std::ostream& os, const OrientOptParameters& p) {
  os << "Number of pass limit = " << p.nPass << std::endl;
  os << "Cut off gain = " << p.cutOff << std::endl;
  if (!p.minimize) os << "Use Maximize cost" << std::endl;
  os << (p.checkSymmetry ? "Check Symmetry" : "Do Not Check Symmetry") << std::endl;
  return os;
}

OrientOptXFace::OrientOptXFace(const RBPlacement& placement, const OrientOptParameters& params)
    : _params(params) {
  const PlacementWOrient& pl = placement.getPlacement();
  _orientations.reserve(pl.size());
  for (unsigned i = 0; i < pl.size(); ++i) _orientations.push_back(pl.getOrient(i));
}

OrientOptXFace::OrientOptXFace(const DB& db, const OrientOptParameters& params)
    : _orientations(db.spatial.orientations), _params(params) {}
