/*
 * Turns command-line options into hypergraph build settings and prints those settings back as
 * text. The constructor first parses every option into a Param, then either prints the help and
 * stops or copies the found values over the member defaults. Options that take a word go through
 * applyNamed, which looks the word up in a table of accepted names. The order of the copies
 * matters where two options write the same field.
 */
#include "HGraph/hgParam.h"

#include <cstring>
#include <iostream>

#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace {

// Applies a string option's value when it has one; `names` lists the accepted
// texts and their values.
struct NamedValue {
  const char* name;
  unsigned value;
};

template <std::size_t N>
void applyNamed(const Param& p, const NamedValue (&names)[N], unsigned& field,
                const char* message) {
  // An option that is absent, or present without a value, leaves the field at its default.
  if (!p.found()) return;
  const char* v = p.getString();
  if (std::strcmp(v, Param::_uninitialized) == 0) return;
  for (const NamedValue& nv : names) {
    if (std::strcmp(v, nv.name) == 0) {
      field = nv.value;
      return;
    }
  }
  // Reached only when a value was given but matches no table entry; the match is exact and
  // case-sensitive.
  zovuserfatalNow(message);
}

// Shared by the node and the edge sort options, so a name added here is accepted by both.
const NamedValue kSortNames[] = {{"ascdeg", HGraphParameters::AscendingDegree},
                                 {"descdeg", HGraphParameters::DescendingDegree},
                                 {"index", HGraphParameters::ByIndex},
                                 {"none", HGraphParameters::NoSort}};

const NamedValue kTopologyNames[] = {{"singleNet", HGraphParameters::SingleNet},
                                     {"grid", HGraphParameters::Grid},
                                     {"star", HGraphParameters::Star}};

}  // namespace

HGraphParameters::HGraphParameters(int argc, const char* const argv[]) : verbosity(argc, argv) {
  Param rmBigNets("hgRmBigNets", Param::BOOL, argc, argv);
  Param netThresh("hgNetThreshold", Param::UNSIGNED, argc, argv);
  Param skipLarger("skipNetsLargerThan", Param::UNSIGNED, argc, argv);
  Param allSrcSnk("hgMakeAllSrcSnk", Param::BOOL, argc, argv);
  Param nodeSort("hgNodeSort", Param::STRING, argc, argv);
  Param edgeSort("hgEdgeSort", Param::STRING, argc, argv);
  Param topology("shredTopology", Param::STRING, argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);

  if (helpShort.found() || helpLong.found()) {
    std::cout << "== HGraph parameters ==\n"
              << " -hgRmBigNets \n"
              << " -hgNetThreshold <unsigned> \n"
              << " -skipNetsLargerThan <unsigned> \n"
              << " -hgMakeAllSrcSnk \n"
              << " -hgNodeSort <ascdeg | descdeg | index | none> \n"
              << " -hgEdgeSort <ascdeg | descdeg | index | none> \n"
              << " -shredTopology <singleNet | grid | star> \n";
    // Returning before the first assignment keeps the defaults; only verbosity, set in the
    // initializer list, already reflects the arguments.
    return;
  }

  // Presence alone turns this on, whereas makeAllSrcSnk, which defaults to true, takes the state
  // given with its option.
  removeBigNets = rmBigNets.found();
  if (allSrcSnk.found()) makeAllSrcSnk = allSrcSnk.on();
  if (netThresh.found() && netThresh.getUnsigned() != UINT_MAX)
    netThreshold = netThresh.getUnsigned();
  // Comes after hgNetThreshold so that it wins: with -hgNetThreshold 100 and -skipNetsLargerThan
  // 50 the threshold ends at 50, and removal is on even without -hgRmBigNets.
  if (skipLarger.found() && skipLarger.getUnsigned() != UINT_MAX) {
    removeBigNets = true;
    netThreshold = skipLarger.getUnsigned();
  }
  applyNamed(nodeSort, kSortNames, nodeSortMethod, "Incorrect value for hgNodeSort param");
  applyNamed(edgeSort, kSortNames, edgeSortMethod, "Incorrect value for hgEdgeSort param");
  applyNamed(topology, kTopologyNames, shredTopology, "Incorrect value for shredTopology param");
}

const char* HGraphParameters::sortMethodName(unsigned method) {
  switch (method) {
    case NoSort:
      return "no sort";
    case ByIndex:
      return "by index";
    case AscendingDegree:
      return "ascending degree";
    case DescendingDegree:
      return "descending degree";
  }
  // The method arrives as a plain unsigned, so a value outside the enum can get here.
  return "unknown";
}

const char* HGraphParameters::shredTopologyName(unsigned topology) {
  switch (topology) {
    case SingleNet:
      return "Single Net";
    case Grid:
      return "Grid";
    case Star:
      return "Star";
  }
  return "unknown";
}

std::ostream& operator<<(std::ostream& os, const HGraphParameters& p) {
  // The casts print the flags as 0 or 1 even on a stream set to boolalpha.
  os << "HGraph Parameters: \n"
     << "   makeAllSrcSnk : " << unsigned(p.makeAllSrcSnk) << "\n"
     << "   removeBigNets : " << unsigned(p.removeBigNets) << "\n"
     << "   netThreshold  : " << p.netThreshold << "\n"
     << "   nodeSortMethod: " << HGraphParameters::sortMethodName(p.nodeSortMethod) << "\n"
     << "   edgeSortMethod: " << HGraphParameters::sortMethodName(p.edgeSortMethod) << "\n"
     << "   shredTopology: " << HGraphParameters::shredTopologyName(p.shredTopology) << "\n";
  return os;
}
