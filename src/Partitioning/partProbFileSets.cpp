// Whole partitioning problems on disk: the netlist files, the .blk, .fix and
// .sol files and a .aux file whose "PartProb" line names them.
#include <strings.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "HGraph/hgFixed.h"
#include "Partitioning/partProb.h"
#include "Partitioning/partProbFileTables.h"
#include "Stats/stats.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovio.h"
#include "ZovCommon/zovtimer.h"

using namespace partProbFiles;

namespace {

// The netlist of a problem read from files; the problem may clear its
// terminals when no .fix file comes with it.
class PartProbHGraph : public HGraphFixed {
 public:
  using HGraphFixed::HGraphFixed;
  // Changes only the terminal count; the nodes themselves stay in the hypergraph.
  void makeAllNodesNonTerminal() { _numTerminals = 0; }
};

// Limits a keyword, separator or directory in a .aux file; the names on a PartProb line are
// bounded by the line length instead.
constexpr std::size_t kMaxAuxWord = 99;
constexpr std::size_t kMaxPartProbLine = 1022;
// Enough for the largest set: .nodes, .nets and .wts plus .blk, .fix and .sol.
constexpr unsigned kMaxPartProbNames = 6;

bool canOpen(const std::string& name) { return std::ifstream(name).good(); }

// The name without its directory part.
std::string baseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads one blank-delimited word. At the end of the input the result is an empty string, which
// passes the length check.
std::string readAuxWord(std::istream& in, int line, const char* what) {
  in >> eatblank;
  std::string w;
  in >> w;
  zovfatal(w.size() <= kMaxAuxWord,
           " " << what << " longer than " << kMaxAuxWord << " characters in .aux line " << line);
  return w;
}

// Finds the suffix as a substring, in all-lower or all-upper spelling. That is how ".net" also
// accepts a .netD name and ".are" a .areM name.
bool containsEither(const std::string& s, const char* lower, const char* upper) {
  return s.find(lower) != std::string::npos || s.find(upper) != std::string::npos;
}

// Turns "not named" into the null that the readers take for an absent file. The pointer belongs to
// s and is valid only while s lives unchanged.
const char* orNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

}  // namespace

PartitioningProblem::PartitioningProblem(const char* netlist1, const char* netlist2,
                                         const char* blkFile, const char* fixFile,
                                         const char* solFile, const Parameters& params)
    : _params(params) {
  Timer timer;
  // The order is fixed: read() demands a loaded netlist, and _postProcess() needs the partitions,
  // constraints and slots that reading sets up.
  readHG(netlist1, netlist2, nullptr);
  read(blkFile, fixFile, solFile);
  _postProcess();
  timer.stop();
  if (_params.verbosity.forSysRes > 0)
    std::cout << "Init+Read+PostProcess for PartProblem took " << timer << std::endl;
}

PartitioningProblem::PartitioningProblem(const char* auxOrBaseName, const Parameters& params)
    : _params(params) {
  Timer timer;
  read(auxOrBaseName);
  // read() returns true even when a .aux file holds no PartProb line, so its result says nothing
  // here. The pointers are tested instead, before _postProcess() dereferences them.
  zovfatal(_hgraph && _partitions && _fixedConstr && _solnBuffers,
           " No partitioning problem could be read from " << (auxOrBaseName ? auxOrBaseName : ""));
  _postProcess();
  timer.stop();
  if (_params.verbosity.forSysRes > 0)
    std::cout << "Init+Read+PostProcess for PartProblem took " << timer << std::endl;
}

bool PartitioningProblem::readHG(const char* name1, const char* name2, const char* name3) {
  // A problem takes its netlist once. Reading another over it would leak the first and leave
  // tables sized for the wrong nodes.
  zovfatal(_hgraph == nullptr && _partitions == nullptr && _solnBuffers == nullptr,
           " The problem has its netlist already");
  _hgraph = new PartProbHGraph(name1, name2, name3, _params);
  // From here on the destructor has to delete the netlist just allocated.
  _ownsData = true;
  std::cout << " Done reading HGraph" << std::endl;
  return true;
}

// Accepts either a .aux file or a base name: if the name itself cannot be opened, it is taken as
// the base of a set of files.
bool PartitioningProblem::read(const char* auxOrBaseName) {
  zovfatal(auxOrBaseName != nullptr, " No file name to read a partitioning problem from");
  Timer timer;
  const std::string name(auxOrBaseName);
  std::ifstream aux(name);
  const std::size_t slash = name.find_last_of('/');
  // Names inside the .aux file are relative to its own directory: "dir/set.aux" gives the prefix
  // "dir/", and a name without a slash gives an empty prefix.
  std::string prefix = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);

  if (!aux) {
    // A base name: the netlist and all three problem files beside it.
    const std::string netD = name + ".netD", areM = name + ".areM", nodes = name + ".nodes",
                      nets = name + ".nets", wts = name + ".wts";
    const std::string blk = name + ".blk", fix = name + ".fix", sol = name + ".sol";
    // A .netD file wins over .nodes when both exist. The .areM and .wts files are optional and
    // become null when they cannot be opened.
    if (canOpen(netD))
      readHG(netD.c_str(), canOpen(areM) ? areM.c_str() : nullptr, nullptr);
    else if (canOpen(nodes))
      readHG(nodes.c_str(), nets.c_str(), canOpen(wts) ? wts.c_str() : nullptr);
    else
      zovfatal(false, " No .aux, .nodes or .netD found: " << name);
    // All three names are passed whether or not the files exist, so the handling for an absent
    // .fix or .sol, which depends on a null name, does not apply to a base name.
    read(blk.c_str(), fix.c_str(), sol.c_str());
  } else {
    std::cout << "Reading " << name << std::endl;
    int line = 1;
    bool found = false;
    for (;;) {
      aux >> eathash(line);
      if (aux.peek() == std::char_traits<char>::eof()) break;
      const std::string keyword = readAuxWord(aux, line, "Keyword");
      const std::string colon = readAuxWord(aux, line, "Separator");
      zovfatal(colon == ":", " Error in aux file: space-separated column expected");
      aux >> noeol(line);
      // A CD line changes the prefix for the names that follow it. An absolute directory replaces
      // the prefix and a relative one extends it: prefix "a/" with "CD : b" becomes "a/b/".
      if (strcasecmp(keyword.c_str(), "CD") == 0) {
        const std::string dir = readAuxWord(aux, line, "Directory");
        aux >> needeol(line);
        if (dir[0] == '\\' || dir[0] == '/')
          prefix = dir;
        else
          prefix += dir;
        if (!(dir.back() == '\\' && dir[0] != '/')) prefix += "/";
        continue;
      }
      if (strcasecmp(keyword.c_str(), "PartProb") != 0) continue;

      std::string rest;
      std::getline(aux, rest);
      // A line with Windows line ends keeps its carriage return after getline; left in place it
      // would become part of the last file name.
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      zovfatal(rest.size() <= kMaxPartProbLine,
               " PartProb line longer than " << kMaxPartProbLine << " characters in line " << line);
      std::vector<std::string> names;
      // Splits the line at blanks and tabs. The last name has no delimiter behind it, so e is npos
      // there and pos is moved to the end to finish the loop.
      for (std::size_t pos = 0; pos < rest.size();) {
        const std::size_t b = rest.find_first_not_of(" \t", pos);
        if (b == std::string::npos) break;
        const std::size_t e = rest.find_first_of(" \t", b);
        names.push_back(rest.substr(b, e == std::string::npos ? std::string::npos : e - b));
        pos = e == std::string::npos ? rest.size() : e;
      }
      zovfatal(names.size() <= kMaxPartProbNames, " Too many filenames in AUX file");
      std::string nodesF, netsF, wtsF, netDF, areF, blkF, fixF, solF;
      for (std::string f : names) {
        // Absolute names are left alone. Tokens are never empty, so f[0] is a real character, and
        // f is a copy, so the list itself keeps the names as written.
        if (f[0] != '\\' && f[0] != '/') f = prefix + f;
        convertPathDelimsToUnix(f.data());
        // The order of the tests matters: ".net" is also part of ".nets", so .nets must be tested
        // first or a nets file would be taken for a .netD file. When two names have the same kind,
        // the later one is used.
        if (containsEither(f, ".nodes", ".NODES"))
          nodesF = f;
        else if (containsEither(f, ".nets", ".NETS"))
          netsF = f;
        else if (containsEither(f, ".wts", ".WTS"))
          wtsF = f;
        else if (containsEither(f, ".net", ".NET"))
          netDF = f;
        else if (containsEither(f, ".are", ".ARE"))
          areF = f;
        else if (containsEither(f, ".blk", ".BLK"))
          blkF = f;
        else if (containsEither(f, ".fix", ".FIX"))
          fixF = f;
        else if (containsEither(f, ".sol", ".SOL"))
          solF = f;
      }
      zovfatal(netDF.empty() || nodesF.empty(),
               "AUX file cannot contain both net[D] and Nodes files");
      if (!netDF.empty())
        readHG(netDF.c_str(), orNull(areF), nullptr);
      else if (!nodesF.empty())
        readHG(nodesF.c_str(), orNull(netsF), orNull(wtsF));
      // A PartProb line must name a .blk file, since read() stops on a null one; .fix and .sol may
      // be left out.
      read(orNull(blkF), orNull(fixF), orNull(solF));
      found = true;
      // Only the first PartProb line is used; whatever follows it in the file is ignored.
      break;
    }
    zovwarn(found, "Reading PartitioningProblem from files may have failed\n");
  }
  timer.stop();
  if (_params.verbosity.forSysRes > 0)
    std::cout << "Reading PartitioningProblem took " << timer << std::endl;
  return true;
}

// Loads the problem files on top of a netlist and turns the .blk figures into absolute capacities
// and bounds. The constraints are not yet merged into the slots; the constructors do that
// afterwards through _postProcess().
bool PartitioningProblem::read(const char* blkFile, const char* fixFile, const char* solFile) {
  zovfatal(_hgraph != nullptr, "Must call readHGraph first");
  zovfatal(blkFile != nullptr, "Missing .blk file");
  // The cast further down relies on this type. A copied problem fails the test, because copying
  // turns its netlist into a plain HGraphFixed.
  zovfatal(dynamic_cast<const PartProbHGraph*>(_hgraph) != nullptr,
           " Problem files can only be read into a problem whose netlist readHG read");
  _ownsData = true;
  // One record for the single slot that _makeSolnBuffers() creates, starting at DBL_MAX rather
  // than the -1 used for reserved slots.
  _costs.assign(1, DBL_MAX);
  _violations.assign(1, DBL_MAX);
  _imbalances.assign(1, DBL_MAX);

  {
    std::cout << " Reading " << blkFile << " ... " << std::endl;
    std::ifstream in(blkFile);
    readBLK(in, blkFile);
  }
  if (fixFile) {
    std::cout << " Reading " << fixFile << " ... " << std::endl;
    std::ifstream in(fixFile);
    readFIX(in, fixFile);
  } else {
    if (_hgraph->getNumTerminals() > 0) {
      zovwarn(false,
              "Terminals specified in .net or .netD file, but no .fix file given.\n  Making all "
              "nodes nonterminal");
      // The netlist is always the reader's own (readHG).
      static_cast<PartProbHGraph*>(const_cast<HGraphFixed*>(_hgraph))->makeAllNodesNonTerminal();
    }
    zovfatal(_terminalToBlock == nullptr, " _terminalToBlock is already init'd");
    // An empty map stands for "no terminals"; filesToWrite() reads it that way when it decides on
    // a .fix file.
    _terminalToBlock = new std::vector<unsigned>();
  }

  // Must precede the loop below, which scales relative capacities by the total weight.
  _setTotalWeight();

  // The .blk tables: relative capacities and the balance bounds.
  CapacityTable& caps = const_cast<CapacityTable&>(*_capacities);
  // These per-dimension tables are not members of the problem, so their content has to be applied
  // here, before another .blk file is read.
  const unsigned W = static_cast<unsigned>(relativeCaps.size());
  for (unsigned w = 0; w < W; ++w) {
    // Relative capacities are percentages and are replaced in place before the bounds use them.
    // With a total weight of 2000, an entry of 25 becomes 0.01 * 2000 * 25 = 500.
    if (relativeCaps[w])
      for (auto& row : caps) row[w] = 0.01 * (*_totalWeight)[w] * row[w];
    const double t = tolerances[w];
    for (std::size_t p = 0; p < caps.size(); ++p) {
      switch (tolType[w]) {
        // Here t is a fraction: a capacity of 500 with t = 0.1 gives bounds of 450 and 550.
        case kPercent:
          (*_maxCapacities)[p][w] = (1 + t) * caps[p][w];
          (*_minCapacities)[p][w] = (1 - t) * caps[p][w];
          break;
        case kAbsolute:
        // Both kinds add t as a plain weight: a capacity of 500 with t = 30 gives 470 and 530.
        case kNodeWeightMultiple:
          (*_maxCapacities)[p][w] = caps[p][w] + t;
          (*_minCapacities)[p][w] = caps[p][w] - t;
          break;
        default:
          zovfatal(false, "Unknown balance tolerance type");
      }
      // A relative capacity or a tolerance can take a number that the file
      // holds beyond the range of numbers.
      zovfatal(std::isfinite(caps[p][w]) && std::isfinite((*_maxCapacities)[p][w]) &&
                   std::isfinite((*_minCapacities)[p][w]),
               " Capacity bounds of partition b" << p << " in " << blkFile
                                                 << " beyond the number range");
    }
  }

  // Creates the slot if reading has not done so yet. It comes before the .sol step and regardless
  // of it, so a problem without a solution file still has a buffer for _postProcess().
  if (!_solnBuffers) _makeSolnBuffers(static_cast<unsigned>(_capacities->size()));
  if (solFile) {
    std::cout << " Reading " << solFile << " ... " << std::endl;
    std::ifstream in(solFile);
    readSOL(in, solFile);
  }
  return true;
}

namespace {

// The .aux file of a saved set: its names relative to the .aux file's own
// directory, so the set reads back wherever the base name pointed.
void writeAux(const std::string& base, const std::vector<std::string>& names) {
  const std::string auxName = base + ".aux";
  std::ofstream out(auxName, std::ios::trunc);
  zovfatal(out.good(), " Can't open .aux file for writing: " << auxName);
  out << "PartProb : ";
  for (const std::string& n : names) out << baseOf(n) << " ";
  out << "\n";
  // Closing flushes the buffered text, so a write that fails only at that point still shows up in
  // the test below.
  out.close();
  zovfatal(!out.fail(), " Can't write .aux file " << auxName);
}

struct SetFiles {
  bool blk, fix, sol;
};

// Which problem files a saved set gets: a .blk with the partitions; a .fix
// whenever there are terminals or restricted nodes (else their constraints
// would not read back); a .sol when there is a best solution.
SetFiles filesToWrite(const Partitioning* fixed, const std::vector<BBox>* partitions,
                      const CapacityTable* capacities, const std::vector<unsigned>* termToBlock,
                      const PartitioningBuffer* buffers, unsigned bestSolnNum) {
  bool restricted = false;
  if (fixed && partitions) {
    PartitionIds all;
    all.setToAll(static_cast<unsigned>(partitions->size()));
    for (const PartitionIds f : *fixed) {
      // Bits beyond the partition count are dropped first. With 4 partitions, 0b0011 counts as
      // restricted, while an empty entry, 0b1111 and a mask of 32 ones do not.
      const PartitionIds in = f & all;
      if (!in.isEmpty() && in != all) restricted = true;
    }
  }
  const bool tables = partitions && capacities;
  // The comparison with the buffer size also covers "no best solution", as UINT_MAX is never below
  // it.
  return {tables, tables && ((termToBlock && !termToBlock->empty()) || restricted),
          tables && buffers && bestSolnNum < buffers->size()};
}

}  // namespace

// Completes a saved set. The caller supplies the names of the netlist files it wrote; the names
// added here go behind them in the .aux file.
bool PartitioningProblem::_saveProblemFiles(const std::string& base, std::vector<std::string> names,
                                            bool numericNames) const {
  const std::string blk = base + ".blk", fix = base + ".fix", sol = base + ".sol";
  const SetFiles f = filesToWrite(_fixedConstr, _partitions, _capacities, _terminalToBlock,
                                  _solnBuffers, _bestSolnNum);
  // A null name tells save() to leave that file out. The same flags choose the names added below,
  // so the .aux file lists just the problem files that were requested.
  const bool ok = save(f.blk ? blk.c_str() : nullptr, f.fix ? fix.c_str() : nullptr,
                       f.sol ? sol.c_str() : nullptr, numericNames);
  for (auto [wanted, name] : {std::pair{f.blk, &blk}, {f.fix, &fix}, {f.sol, &sol}})
    if (wanted) names.push_back(*name);
  // Written last, when the list of names is complete. The return value is that of save(); a
  // failure to write the .aux file is fatal inside writeAux().
  writeAux(base, names);
  return ok;
}

bool PartitioningProblem::saveAsNodesNets(const char* baseName) const {
  const std::string base(baseName);
  _hgraph->saveAsNodesNetsWts(baseName);
  std::cout << " Done writing " << base << ".nodes " << base << ".nets and " << base << ".wts"
            << std::endl;
  std::vector<std::string> names = {base + ".nodes", base + ".nets"};
  // The .wts file is listed only if it can be opened, so that reading the set back does not ask
  // for a file that is not there.
  if (canOpen(base + ".wts")) names.push_back(base + ".wts");
  return _saveProblemFiles(base, std::move(names), false);
}

bool PartitioningProblem::saveAsNetDAre(const char* baseName) const {
  const std::string base(baseName);
  _hgraph->saveAsNetDAre(baseName);
  std::cout << " Done writing " << base << ".netD and " << base << ".areM" << std::endl;
  std::vector<std::string> names = {base + ".netD"};
  if (canOpen(base + ".areM")) names.push_back(base + ".areM");
  // This form asks save() for numeric names, whereas saveAsNodesNets() does not.
  return _saveProblemFiles(base, std::move(names), true);
}
