/*
 * Keeps the files a run writes from landing on the files it reads. The free functions work out
 * from the command line which output files the options name. OutputNames gathers the input paths
 * in absolute form, from the -f file, the names inside an .aux file and -selectSoft, and compares
 * outputs with them. A clash on a name the user gave is fatal, while a clash on a usual name is
 * settled by a "-vantor" variant. Inputs must be added before any question is asked, because
 * answers rest on the list as it then stands.
 */
#include "driver/outputNames.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "DB/dbAuxFile.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"

namespace fs = std::filesystem;

namespace {

// An .aux file is a few short lines; a larger file named by -f is read no
// further than this for its file names.
constexpr std::size_t kMaxAuxBytes = 1 << 20;
// Beyond this many runs the run-numbered names are not looked at in advance.
constexpr unsigned kPlannedRuns = 100;

// Links are resolved for the part of the path that exists and the rest is only normalized, so an
// output not yet written can be compared too. On an error the path comes back as given.
std::string absoluteOf(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

// A following word that starts with a dash is taken as the next option, not as a base name:
// "-plotCutLines -save" yields the default.
std::string optionalBase(const char* key, const char* dflt, int argc, const char** argv) {
  Param p(key, Param::STRING, argc, argv);
  if (!p.found() || p.getString() == Param::_uninitialized) return dflt;
  const char* v = p.getString();
  return v[0] == '-' ? std::string(dflt) : std::string(v);
}

namespace {

// The unsigned value of an option, UINT_MAX when it is not given or not a
// number (the run refuses that itself, in its log).
unsigned unsignedOrUnset(const char* key, int argc, const char** argv) {
  // Read as text, so that a malformed number gives UINT_MAX here. A given value equal to UINT_MAX
  // also counts as unset.
  const StringParam p(key, argc, argv);
  unsigned value = UINT_MAX;
  if (!p.found() || !readUnsignedText(p.getString(), value)) return UINT_MAX;
  return value;
}

}  // namespace

namespace {

// The files that the options name for the runs to write.
void addRunOutputs(std::vector<NamedOutput>& named, unsigned numRuns, int argc, const char** argv) {
  const unsigned planned = std::min(numRuns, kPlannedRuns);
  // The files of one base name for every run: base + ext for one run, else
  // base-i + ext.
  auto perRun = [&](const std::string& option, const std::string& base,
                    std::initializer_list<const char*> exts) {
    // The suffix depends on the full number of runs, not on the capped one: base "p" with ".plt"
    // gives p.plt for one run, and p-0.plt, p-1.plt, p-2.plt for three.
    for (unsigned i = 0; i < planned; ++i)
      for (const char* ext : exts)
        named.push_back(
            {option, base, (numRuns == 1 ? base : base + "-" + std::to_string(i)) + ext});
  };

  const StringParam bookshelf("saveAsBookshelf", argc, argv);
  if (bookshelf.found())
    for (const char* ext : {".aux", ".nodes", ".nets", ".wts", ".pl", ".scl", ".lgt"})
      named.push_back(
          {"-saveAsBookshelf", bookshelf.getString(), std::string(bookshelf.getString()) + ext});
  for (const char* option :
       {"plotNets", "plotNodes", "plotNodesWNoFiller", "plot", "plotNodesWNames", "plotWNames",
        "plotSites", "plotNodesWSites", "plotRows"}) {
    const StringParam opt(option, argc, argv);
    if (opt.found()) perRun(std::string("-") + option, opt.getString(), {".plt"});
  }
  // A congestion map is three files: the total, X and Y.
  const struct {
    const char* option;
    const char* ext[3];
  } maps[] = {{"plotCongMap", {".m", "X.m", "Y.m"}},
              {"plotCongMapGP", {".plt", "X.plt", "Y.plt"}},
              {"plotCongMapXPM", {".xpm", "X.xpm", "Y.xpm"}}};
  for (const auto& map : maps) {
    const StringParam opt(map.option, argc, argv);
    if (opt.found())
      perRun(std::string("-") + map.option, opt.getString(), {map.ext[0], map.ext[1], map.ext[2]});
  }
  // No run number is added here, whatever the number of runs.
  const StringParam fsfp("plotFSFP", argc, argv);
  if (fsfp.found())
    named.push_back({"-plotFSFP", fsfp.getString(), std::string(fsfp.getString()) + ".plt"});
  // One file for all runs, which the placer appends to.
  const StringParam netStats("logNetStats", argc, argv);
  if (netStats.found())
    named.push_back({"-logNetStats", netStats.getString(), netStats.getString()});
  // The outlines' data, written by the placer, and their plot.
  for (const auto& [option, dflt] :
       {std::pair{"plotFPOutlines", "floorplannedBins"}, std::pair{"plotCutLines", "cutLines"}})
    if (Param(option, Param::BOOL, argc, argv).found())
      perRun(std::string("-") + option, optionalBase(option, dflt, argc, argv), {".dat", ".plt"});
}

}  // namespace

std::vector<NamedOutput> namedOutputs(int argc, const char** argv) {
  std::vector<NamedOutput> named;
  const unsigned num = unsignedOrUnset("num", argc, argv);
  // A missing or unreadable -num counts as one run. With -num 0 only the log and seed files remain
  // in the list.
  const unsigned numRuns = num == UINT_MAX ? 1 : num;
  const StringParam log("log", argc, argv);
  if (log.found()) named.push_back({"-log", log.getString(), log.getString()});
  const unsigned seed = unsignedOrUnset("seed", argc, argv);
  if (seed != UINT_MAX) named.push_back({"-seed", std::to_string(seed), "seeds.in"});
  if (numRuns > 0) addRunOutputs(named, numRuns, argc, argv);
  return named;
}

std::string runOutputOption(int argc, const char** argv) {
  for (const char* flag :
       {"save", "saveXorder", "saveAsFloorplan", "saveBeforeLegal", "saveBeforeRI"})
    if (Param(flag, Param::BOOL, argc, argv).found()) return std::string("-") + flag;
  // Asking for one run keeps the list independent of -num; only the option of its first entry is
  // used, so the order in addRunOutputs decides which one is named.
  std::vector<NamedOutput> named;
  addRunOutputs(named, 1, argc, argv);
  return named.empty() ? std::string() : named.front().option;
}

void OutputNames::addInput(const std::string& path) {
  if (!path.empty()) _inputs.push_back(absoluteOf(path));
}

void OutputNames::addAuxInputs(const std::string& auxPath) {
  addInput(auxPath);
  std::ifstream in(auxPath, std::ios::binary);
  std::string text(kMaxAuxBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that could not be opened gives a count of 0, hence no text and no names; its own path
  // is still registered.
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  // A line cut by the limit is left out.
  if (text.size() == kMaxAuxBytes) {
    // With no newline in the whole block, everything is dropped rather than a partial name kept.
    const std::size_t lastEnd = text.rfind('\n');
    text.erase(lastEnd == std::string::npos ? 0 : lastEnd);
  }
  const std::size_t slash = auxPath.rfind('/');
  // The slash stays on, so names can be appended directly: "a/b.aux" gives "a/", and "b.aux" gives
  // an empty string.
  std::string dir = slash == std::string::npos ? std::string() : auxPath.substr(0, slash + 1);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    // The first word of a line is the key and is never taken as a file name.
    std::string key, w;
    words >> key;
    if (key.empty() || key[0] == '#') continue;
    std::vector<std::string> names;
    while (words >> w)
      if (w != ":") names.push_back(w);
    // A CD line affects only the lines after it, so they must be handled in file order. With more
    // than one name it is treated as an ordinary list of files.
    if (strcasecmp(key.c_str(), "CD") == 0 && names.size() == 1) {
      dbAuxApplyCD(dir, names[0]);
      continue;
    }
    // The LEF/DEF reader takes a backslash for a slash; the others keep it.
    for (const std::string& name : names) {
      const std::string asWritten = name[0] == '/' ? name : dir + name;
      addInput(asWritten);
      // Both readings are registered when they differ, so a clash is found whichever reader opens
      // the file.
      if (const std::string joined = dbAuxJoinPath(dir, name); joined != asWritten)
        addInput(joined);
    }
  }
}

void OutputNames::addRunInputs(int argc, const char** argv) {
  const StringParam file("f", argc, argv);
  if (file.found()) {
    const std::string name = file.getString();
    if (zov_files::hasExtension(name, ".aux")) {
      addAuxInputs(name);
    } else {
      // A floorplanning instance: its files are named after it.
      for (const char* ext : {".blocks", ".pl", ".nets", ".wts"}) addInput(name + ext);
    }
  }
  const StringParam selectSoft("selectSoft", argc, argv);
  if (selectSoft.found()) addInput(selectSoft.getString());
}

bool OutputNames::isInput(const std::string& path) const {
  const std::string a = absoluteOf(path);
  for (const std::string& in : _inputs) {
    // Comparing names also covers inputs that do not exist; the equivalence test below adds files
    // reached under two names, such as hard links, and an error there means no match.
    if (in == a) return true;
    std::error_code ec;
    if (fs::equivalent(in, path, ec) && !ec) return true;
  }
  return false;
}

std::string OutputNames::choose(const std::string& usual) {
  // The first answer for a name is kept, so later calls agree with it and the warning appears
  // once, even if inputs are added in between.
  const auto known = _chosen.find(usual);
  if (known != _chosen.end()) return known->second;
  std::string name = usual;
  if (isInput(usual)) {
    const std::size_t slash = usual.rfind('/');
    std::size_t dot = usual.rfind('.');
    // A dot in a directory name or at the start of the file name begins no extension: "d.x/out"
    // and "d/.out" get the suffix at their end.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
        dot == slash + 1)
      dot = usual.size();
    const std::string stem = usual.substr(0, dot), ext = usual.substr(dot);
    name = stem + "-vantor" + ext;
    // For an input "out/a.pl" the candidates are out/a-vantor.pl, then out/a-vantor2.pl,
    // out/a-vantor3.pl, until one is no input.
    for (unsigned k = 2; isInput(name); ++k) name = stem + "-vantor" + std::to_string(k) + ext;
    zovwarn(false, "The output file " << usual << " would overwrite an input of this run; " << name
                                      << " is written instead.");
  }
  _chosen.emplace(usual, name);
  return name;
}

// Holds only what choose returned; chooseBase records nothing.
std::vector<std::string> OutputNames::chosen() const {
  std::vector<std::string> names;
  for (const auto& [usual, name] : _chosen) names.push_back(name);
  return names;
}

// One clash moves the whole group to a new base, so files that belong together keep a common stem.
// No warning is printed here.
std::string OutputNames::chooseBase(const std::string& base,
                                    const std::vector<std::string>& exts) const {
  auto clashes = [&](const std::string& b) {
    for (const std::string& e : exts)
      if (isInput(b + e)) return true;
    return false;
  };
  if (!clashes(base)) return base;
  std::string b = base + "-vantor";
  for (unsigned k = 2; clashes(b); ++k) b = base + "-vantor" + std::to_string(k);
  return b;
}

// Names the user gave are refused instead of changed; the first clash in list order is the one
// reported.
void OutputNames::refuseNamedOutputs(const std::vector<NamedOutput>& named) const {
  for (const NamedOutput& out : named)
    zovuserfatal(!isInput(out.file),
                 out.option << " " << zov_report::printable(out.value) << ": "
                            << zov_report::printable(out.file)
                            << " is an input of this run, and no output is written over an input");
}
