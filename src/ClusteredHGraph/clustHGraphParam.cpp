/*
 * Reads the clustering options from the command line into a parameter object and prints them. The
 * type is parsed first by its own class, then the numeric options; an option that is absent or has
 * no value leaves its member as it was initialised. Values out of range are reported through the
 * option checks. Copying the parameters goes through setVerb, since the verbosity member cannot
 * simply be assigned.
 */
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "ClusteredHGraph/baseClustHGraph.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

// One buffer for the whole class: each conversion to text overwrites it, so a returned pointer
// holds its text only until the next conversion.
char ClHG_ClusteringType::strbuf[32];

namespace {
// Param's readings for a key that stands last, with no value after it.
constexpr double kNoDouble = -1.23456;

// A typed value of -1.23456 counts as missing too, and the member then keeps its former value.
bool hasDouble(const Param& p) { return p.found() && p.getDouble() != kNoDouble; }
bool hasUnsigned(const Param& p) { return p.found() && p.getUnsigned() != UINT_MAX; }
}  // namespace

ClHG_ClusteringType::ClHG_ClusteringType(int argc, const char** argv) : _type(HEM) {
  Param clust("clust", Param::STRING, argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  // Help ends the parsing here, so the type stays HEM even when -clust is also given.
  if (helpShort.found() || helpLong.found()) {
    std::cout << " -clust     {HEM, PHEM, BHEM, GRHEM, CutOpt, Random} " << std::endl;
    return;
  }
  if (!clust.found()) return;
  const char* name = clust.getString();
  // This word, in exactly this case, keeps HEM; the names below are compared without regard to
  // case, so "bhem" selects BHEM.
  if (std::strcmp(name, "Uninitialized") == 0) return;
  static const struct {
    const char* name;
    Type type;
  } names[] = {{"PHEM", PHEM},   {"HEM", HEM},       {"BHEM", BHEM},
               {"GRHEM", GRHEM}, {"CutOpt", CutOpt}, {"Random", Random}};
  for (const auto& n : names)
    if (strcasecmp(name, n.name) == 0) {
      _type = n.type;
      return;
    }
  // Reached only when no name in the table matched.
  zovuserfatal(false, " -clust followed by an unknown clustering algorithm \""
                          << name << "\" in command line (HEM, PHEM, BHEM, GRHEM, CutOpt or "
                          << "Random is expected)" << std::endl);
}

ClHG_ClusteringType::operator const char*() const {
  // Indexed by the type's value, so the order must follow the enumerators. The short names are
  // padded to six characters to line up in printed output.
  static const char* const names[] = {"HEM   ", "PHEM  ", "BHEM  ", "GRHEM ", "CutOpt", "Random"};
  zovfatal(_type <= Random, " Evaluator requested unknown to ClusteringType class\n");
  std::snprintf(strbuf, sizeof(strbuf), "%s", names[_type]);
  return strbuf;
}

std::ostream& operator<<(std::ostream& os, const ClHG_ClusteringType& t) {
  return os << static_cast<const char*>(t);
}

BaseClusteredHGraph::Parameters::Parameters() : clType(ClHG_ClusteringType::HEM), verb("1 1 1") {}

BaseClusteredHGraph::Parameters::Parameters(ClHG_ClusteringType type)
    : clType(type), verb("1 1 1") {}

BaseClusteredHGraph::Parameters::Parameters(int argc, const char** argv)
    : clType(argc, argv), verb("1 1 1") {
  Param ratio("clClusterRatio", Param::DOUBLE, argc, argv);
  Param growth("levelGrowth", Param::DOUBLE, argc, argv);
  Param newRatio("clMaxNewClRatio", Param::DOUBLE, argc, argv);
  Param childRatio("clMaxChildClRatio", Param::DOUBLE, argc, argv);
  Param maxArea("clMaxClArea", Param::DOUBLE, argc, argv);
  Param top("clSizeOfTop", Param::UNSIGNED, argc, argv);
  Param dup("clRemoveDup", Param::UNSIGNED, argc, argv);
  Param weightOpt("weightOption", Param::UNSIGNED, argc, argv);
  Param dontTerms("dontClusterTerms", Param::BOOL, argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);

  // Unlike the type's constructor, this one goes on after printing the help, and the options below
  // are still read.
  if (helpShort.found() || helpLong.found()) {
    std::cout << " --Clustering Options: \n"
              << "  -clClusterRatio    <double> [1.3] (> 1.0)  \n"
              << "  -levelGrowth       <double> [2.5] (> 1.0)  \n"
              << "  -clMaxNewClRatio   <double> [9.0](multiple of average)"
              << "(0=no limit)\n"
              << "  -clMaxChildClRatio <double> [4.5](multiple of average)"
              << "(0=no limit) \n"
              << "  -clMaxClArea       <double> [0.0](percent of total)"
              << "(0=no limit) \n"
              << "  -clSizeOfTop       <unsigned>[200] "
              << "  -clRemoveDup       <0,2,3>[0] \n"
              << "  -weightOption      <0-7> [3] \n"
              << "  -dontClusterTerms  [false] \n"
              << std::endl;
  }

  // The ratio sets how far one matching step shrinks a level: 1000 clusters at 1.3 aim for 770. At
  // 1.0 the target would equal the current size and nothing would be left to merge.
  if (hasDouble(ratio)) {
    clusterRatio = ratio.getDouble();
    requireOptionValue(clusterRatio > 1.0, "clClusterRatio", ratio.getValueText(),
                       "a number above 1.0");
  }
  if (hasDouble(growth)) {
    levelGrowth = growth.getDouble();
    // Consecutive levels of the same size or larger make no tree.
    requireOptionValue(levelGrowth > 1.0, "levelGrowth", growth.getValueText(),
                       "a number above 1.0");
  }
  // Limits where 0 means none.
  if (hasDouble(newRatio)) {
    // Zero is stored as it is; runLevelLoop later replaces it with the large ratio of the
    // clustering rule.
    maxNewClRatio = newRatio.getDouble();
    requireOptionValue(maxNewClRatio >= 0, "clMaxNewClRatio", newRatio.getValueText(),
                       "a multiple of the average of at least 0 (0: no limit)");
  }
  if (hasDouble(childRatio)) {
    maxChildClRatio = childRatio.getDouble();
    requireOptionValue(maxChildClRatio >= 0, "clMaxChildClRatio", childRatio.getValueText(),
                       "a multiple of the average of at least 0 (0: no limit)");
  }
  if (hasDouble(maxArea)) {
    // Held as a percentage: 5 limits a cluster to a twentieth of the total area, and with 0
    // runLevelLoop uses the total itself.
    maxClArea = maxArea.getDouble();
    requireOptionRange("clMaxClArea", maxClArea, 0, 100, "a percentage of the total area");
  }
  if (hasUnsigned(top)) sizeOfTop = top.getUnsigned();
  if (hasUnsigned(dup)) {
    removeDup = dup.getUnsigned();
    // 0 switches the folding of parallel nets off, 2 folds nets joining the same two clusters, and
    // 3 also those joining the same three.
    requireOptionValue(removeDup == 0 || removeDup == 2 || removeDup == 3, "clRemoveDup",
                       dup.getValueText(), "0, 2 or 3");
  }
  if (hasUnsigned(weightOpt)) {
    weightOption = weightOpt.getUnsigned();
    requireOptionValue(weightOption <= 7, "weightOption", weightOpt.getValueText(),
                       "a number from 0 to 7");
  }
  if (dontTerms.found()) dontClusterTerms = true;
}

BaseClusteredHGraph::Parameters& BaseClusteredHGraph::Parameters::operator=(
    const Parameters& other) {
  // The members are copied one by one, so a member added to the class must be added below as well.
  if (this == &other) return *this;
  clType = other.clType;
  clusterRatio = other.clusterRatio;
  maxNewClRatio = other.maxNewClRatio;
  maxChildClRatio = other.maxChildClRatio;
  maxClArea = other.maxClArea;
  sizeOfTop = other.sizeOfTop;
  levelGrowth = other.levelGrowth;
  removeDup = other.removeDup;
  weightOption = other.weightOption;
  dontClusterTerms = other.dontClusterTerms;
  setVerb(other.verb);
  return *this;
}

void BaseClusteredHGraph::Parameters::setVerb(const Verbosity& v) {
  // Needed because the old value is destroyed before the copy is made: with the same object on
  // both sides, the copy would read a destroyed source.
  if (&v == &verb) return;
  // Verbosity's assignment keeps the target's size; a fresh copy takes all
  // the levels of the source.
  verb.~Verbosity();
  new (&verb) Verbosity(v);
}

std::ostream& operator<<(std::ostream& os, const BaseClusteredHGraph::Parameters& p) {
  os << "Clustering Parameters" << std::endl
     << " Clustering Type: " << p.clType << std::endl
     << " ClusterRatio:    " << p.clusterRatio << std::endl
     << " LevelGrowth:     " << p.levelGrowth << std::endl
     << " MaxNewClRatio:   " << p.maxNewClRatio << std::endl
     << " MaxChildClRatio: " << p.maxChildClRatio << std::endl
     << " MaxClArea:       " << p.maxClArea << std::endl
     << " SizeOfTop:       " << p.sizeOfTop << std::endl
     << " RemoveDup:       " << p.removeDup << std::endl
     << " WeightOption:    " << p.weightOption << std::endl
     << " dontClusterToTerms " << (p.dontClusterTerms ? 1 : 0) << std::endl;
  return os;
}
