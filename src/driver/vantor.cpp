/*
 * Runs the placer on the design that -f names: it finds out the kind of input, reads it, refuses
 * what cannot be placed, and writes the result or keeps it elsewhere when writing fails. A
 * floorplanning instance is first converted to row-based files and then goes the way of any .aux
 * file, while LEF/DEF is loaded through the design database. Input files are registered in
 * _outputs before output names are chosen, so that results do not take the place of inputs. A DEF
 * is written either from _db or, once that is dropped to save memory, from a surrogate file, with
 * _defFileName and _defComponents copied beforehand. The writers return a reason as text, empty
 * for success, and _outputFailed records that a result did not reach its intended file.
 */
#include "driver/vantor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "DB/DB.h"
#include "DB/RBPlaceFromDB.h"
#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "detail-placement/riParams.h"
#include "driver/defComplete.h"
#include "driver/designCheck.h"
#include "driver/inputKind.h"
#include "driver/optionCheck.h"
#include "driver/scratchFile.h"
#include "floorplanner/CommandLine.h"
#include "floorplanner/DB.h"
#include "topdown/brovaParams.h"

// The whole run takes place inside this constructor. When _greetingEtc has printed the help it
// returns at once, with no design loaded.
Vantor::Vantor(int argc, const char** argv) : _params(argc, argv) {
  if (_greetingEtc(argc, argv)) return;

  StringParam fileParam("f", argc, argv);
  // The zov checks act when their first argument is false, so each condition here states what must
  // hold for the run to go on.
  zovuserfatal(fileParam.found(), "Usage: prog -f filename.aux \n See -help for more params");
  std::string name = fileParam.getString();
  // The file the design's refusals name: the instance's blocks, not the
  // files converted from them.
  std::string designFile;

  if (!zov_files::hasExtension(name, ".aux")) {
    zovwarn(false,
            "Given .aux file does not have .aux extension. Treating as a floorplanning instance.");
    // Cuts off the directories, since the converted files go into the current directory:
    // "bench/n10" gives "n10", while "bench/" gives an empty name and is refused.
    std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    zovfatal(!base.empty(), "The floorplanning instance name " << name << " has no base name");
    // Kept apart from `base`, which may get another value below; the notes and the warning still
    // need the instance's own name.
    const std::string instance = base;
    {
      // The floorplanner's database lives in this block only, so it is destroyed before the
      // converted files are read as a placement.
      const dovrelfp::Command_Line fpParams = floorplanningOptions(argc, argv);
      // Held in an optional so that reset() can end the scope after reading and checking, while
      // fpDB, declared after it, stays alive for the conversion.
      std::optional<zov_report::UserErrorScope> reading(std::in_place);
      // Both files are tried before the database opens them, so that the message can name the
      // instance and give the reason.
      const std::string blocks = fpParams.inFileName + ".blocks";
      for (const std::string& file : {blocks, fpParams.inFileName + ".nets"}) {
        const std::string problem = zov_files::cannotRead(file);
        zovuserfatal(problem.empty(), "Cannot open " << file << " of the floorplanning instance "
                                                     << name << ": " << problem);
      }
      dovrelfp::DB fpDB(fpParams.inFileName.c_str());
      // The checks take the same aspect ratio and whitespace that saveBrova gets below, so the
      // outline they judge is the one that is converted.
      refuseOverfullOutline(*fpDB.getNodes(), fpParams.reqdAR, fpParams.maxWS, blocks);
      refuseFarInstancePins(*fpDB.getNodes(), *fpDB.getNets(), fpParams.reqdAR, fpParams.maxWS);
      // From here on a non-empty designFile marks a floorplanning instance; the row-based branch
      // uses it to treat all blocks as macros and to name the user's files in messages.
      designFile = blocks;
      reading.reset();
      // This must come before chooseBase, which has to know the files it may not overwrite. Names
      // in the list that do not exist on disk are left out.
      for (const std::string& in : fpDB.getInputFiles())
        if (std::filesystem::exists(in)) _outputs.addInput(in);
      // Run beside its own files, the instance keeps them: the converted
      // files take another name.
      base = _outputs.chooseBase(instance, {".nodes", ".pl", ".nets", ".scl", ".blocks", ".aux"});
      zovwarn(base == instance, "The converted files " << instance << ".* would overwrite files of "
                                                       << "the floorplanning instance; they are "
                                                       << "named " << base << ".* instead.");
      fpDB.saveBrova(base.c_str(), fpParams.reqdAR, fpParams.maxWS);
    }
    _params.notes << "Vantor was run on the floorplanning instance " << instance << ".\n"
                  << "To assist Vantor, the file " << base << ".aux and supporting "
                  << "files " << base << ".*\nwere created in the current working directory.\n"
                  << "Please use these newly created files (by using the option -f " << base
                  << ".aux)\nin the future if you wish to run Vantor on this benchmark "
                  << "with\nthe same floorplanning options as this run."
                  << "\n";
    // The rest of the constructor now sees the converted .aux file as if the user had given it.
    name = base + ".aux";
  }

  _outputs.addAuxInputs(name);
  const InputKind kind = detectInputKind(name);
  if (kind == InputKind::LefDef) {
    std::cout << " Got LEF/DEF on input ..."
              << "\n";
    // _inputKind is 0 for LEF/DEF, 1 for a row-based placement and 2 for a hypergraph.
    // _checkOutputs looks for 0 before it asks for a COMPONENTS section.
    _inputKind = 0;
    _checkSelectSoft(argc, argv);
    _loadLefDefAndRun(name, argc, argv);
  } else if (kind == InputKind::RowBased) {
    std::cout << " Got RowBasedPlacement on input ..."
              << "\n";
    zovuserfatal(!Param("selectSoft", Param::BOOL, argc, argv).found(),
                 "The -selectSoft commandline switch is redunant here. Please put the\n"
                 "appropriate .blocks file in the .aux file and rerun without the switch.\n");
    _inputKind = 1;
    RBPlacement::Parameters rbParams(argc, argv);
    // The blocks of a floorplanning instance are blocks of the floorplan
    // however small, never row cells.
    rbParams.allMacros = !designFile.empty();
    std::cout << rbParams << "\n";
    RBPlacement placement(name.c_str(), rbParams);
    // These checks end the run before any placement work starts. The overfull check names the
    // instance's .blocks file when there is one, because the user does not know the converted
    // .aux.
    _checkFixedPlaced(placement, name);
    refuseRowsBeyondReach(placement);
    refuseImpossibleGeometry(placement);
    refuseMixedRows(placement);
    refuseOverfullRows(placement, designFile.empty() ? name : designFile);
    // The instance's own .nets file, not the one converted from it.
    std::string nets = placement.getHGraph()._netsFileName;
    // The 7 is the length of ".blocks": "n10.blocks" becomes "n10.nets". For other designs without
    // a recorded .nets name the warning names the .aux file instead.
    if (!designFile.empty())
      nets = designFile.substr(0, designFile.size() - 7) + ".nets";
    else if (nets.empty())
      nets = name;
    warnOfNoNets(placement, nets, "the .nets file should give the design's nets");
    _workWithRBPlaceNtimes(placement, argc, argv);
  } else {
    std::cout << " Got HGraph on input ..."
              << "\n";
    _inputKind = 2;
    _checkSelectSoft(argc, argv);
    RBPlacement::Parameters rbParams(argc, argv);
    std::cout << rbParams << "\n";
    RBPlacement placement(name.c_str(), 0.0, 0.0, rbParams);
    _workWithRBPlaceNtimes(placement, argc, argv);
  }
}

// For a caller that already has a placement: it goes straight to one _workWithRBPlace call,
// without the help, the reading and the checks of the other constructor. The placement stays the
// caller's and must outlive the call.
Vantor::Vantor(RBPlacement& placement, int argc, const char** argv) : _params(argc, argv) {
  _inputKind = 1;
  _workWithRBPlace(placement, argc, argv, 0);
}

// Defined here, where DB.h makes DB a complete type, as std::unique_ptr needs in order to delete
// what it holds.
Vantor::~Vantor() = default;

// Reads the design, refuses unusable ones, builds the placement from the database and runs it.
// Whatever a later DEF output needs is taken from _db before _db may be dropped.
void Vantor::_loadLefDefAndRun(const std::string& name, int argc, const char** argv) {
  _db = std::make_unique<DB>(name.c_str(), DB::Parameters());
  std::cout << "Design Name: " << zov_report::printable(_db->designName) << "\n";
  // Lengths are printed in the database units of the LEF.
  _unitsPerMicron = _db->context._unitsPerMicron;
  std::cout << "Lengths are in database units: " << _unitsPerMicron << " per micron";
  if (_db->context._defUnitsPerMicron != 0)
    std::cout << " (the DEF's units are " << _db->context._defUnitsPerMicron << " per micron)";
  std::cout << "\n";
  RBPlacement::Parameters rbParams(argc, argv);
  std::cout << rbParams << "\n";
  // These four checks need only the database, so they run before a placement is built from it; the
  // overfull check below needs the placement itself.
  refuseUnusableRows(*_db);
  refuseMixedRows(*_db);
  refuseOverlappingRows(*_db);
  refuseCoreCellsOfOtherHeight(*_db);
  // The routing data must be in the database before RBPlaceFromDB is built from it.
  if (rbParams.remCongestion) _db->routingInfo.readLEFDEF(_db->design, _db->context, name.c_str());
  auto placement = std::make_unique<RBPlaceFromDB>(*_db, rbParams);
  refuseOverfullRows(*placement, _db->defPath());
  warnOfNoNets(*placement, _db->defPath(),
               "the NETS section should give the design's signal nets (power and ground nets "
               "take no part in placement)");

  // Copies, not references into the database: _tryWriteDEF and _checkOutputs use them after
  // _db.reset() as well.
  _defFileName = _db->defPath();
  zovfatal(!_defFileName.empty(), "Failed to obtain original .def filename");
  _defComponents = _db->defComponents;
  for (const std::string& path : _db->inputPaths) _outputs.addInput(path);

  // Declared outside the branch so that the scratch file lasts through the runs below, which may
  // fill in a DEF from it.
  std::unique_ptr<ScratchFile> surrogate;
  // With -keepDB the database stays and DEF output comes from it directly, so no surrogate is
  // made.
  if (!Param("keepDB", Param::BOOL, argc, argv).found()) {
    // DEF output without the database is rebuilt from a surrogate; the saves
    // before legalisation and row ironing write DEF too.
    if (_params.save || Param("saveBeforeLegal", Param::BOOL, argc, argv).found() ||
        Param("saveBeforeRI", Param::BOOL, argc, argv).found()) {
      // The surrogate has to be saved while _db still exists. Without a save option none is made,
      // and _surrogateDEF stays empty.
      surrogate = std::make_unique<ScratchFile>(".", "tempdef");
      _db->saveDEFsurrogate(surrogate->name().c_str());
      _surrogateDEF = surrogate->name();
    }
    // A null _db is the sign by which _tryWriteDEF turns to the surrogate and _setDBPlacement does
    // nothing.
    _db.reset();
  }
  _workWithRBPlaceNtimes(*placement, argc, argv);
  placement.reset();
  // The scratch file goes away with this function, so its name must not stay behind in the member.
  _surrogateDEF.clear();
}

namespace {

// Empty when the DEF has the one COMPONENTS section a placed design goes
// into; else "DEF file d.def has 2 COMPONENTS sections (lines 5, 90)".
std::string componentsProblem(const std::string& def, const std::vector<dbDEFSection>& sections) {
  // Exactly one section is the only good case; _tryWriteDEF relies on this when it takes
  // _defComponents[0].
  if (sections.size() == 1) return std::string();
  std::string text = "DEF file " + def + " has ";
  if (sections.empty()) return text + "no COMPONENTS section";
  text += std::to_string(sections.size()) + " COMPONENTS sections (lines";
  for (std::size_t i = 0; i < sections.size(); ++i)
    text += (i == 0 ? " " : ", ") + std::to_string(sections[i].line);
  return text + ")";
}

// Room held while an output is written, given back when the writing runs out
// of memory, so that the placement can still be kept in a .pl file.
class MemoryReserve {
 public:
  // malloc gives null where new would throw, so when there is no room even for the 262144 bytes,
  // the writing goes on without a reserve.
  MemoryReserve() : _block(std::malloc(kBytes)) {}
  // A copy would own the same block, and it would be freed twice.
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;
  ~MemoryReserve() { release(); }
  // May be called more than once: the pointer is set to null, and freeing null does nothing. The
  // destructor relies on this after an early release.
  void release() {
    std::free(_block);
    _block = nullptr;
  }

 private:
  static constexpr std::size_t kBytes = 256 * 1024;
  void* _block;
};

// A literal, so that the last message in _writeOrKeep can print it without asking for memory.
const char* const kOutOfMemory = "out of memory";

}  // namespace

// Calls `write` and hands on its reason, empty for success; such a reason is the caller's to deal
// with. Only when memory runs out does it call `keep` itself, and then it leaves by std::bad_alloc
// even if `keep` succeeded, so code after the call sees ordinary results only.
template <class Write, class Keep>
std::string Vantor::_writeOrKeep(const std::string& name, Write&& write, Keep&& keep) {
  // Taken before `write` starts, since there may be no room to set aside once memory is short.
  MemoryReserve reserve;
  try {
    return write();
  } catch (const std::bad_alloc&) {
    // What the writing held is released by now; the run still ends as out of
    // memory, with its placement kept.
    reserve.release();
  }
  // Set before `keep` runs, so the failure is on record even if keeping the placement throws too.
  _outputFailed = true;
  try {
    keep();
  } catch (const std::bad_alloc&) {
    // The warning form written piece by piece: a report's text may find no
    // room now.
    std::cout << std::flush;
    std::cerr << std::endl
              << "Cannot write " << name << ": " << kOutOfMemory
              << "\nNor can the finished placement be saved: " << kOutOfMemory << " (Warning in "
              << SgnPartOfFileName(__FILE__) << ":" << __LINE__ << ")" << std::endl;
  }
  throw std::bad_alloc();
}

// True when `target` holds the finished DEF; false when it could not be written and the placement
// was kept as a .pl file. _keepAsPl is reached by the lambda when memory runs out and by the last
// lines for any other reason.
bool Vantor::_writeDEF(RBPlacement& placement, const std::string& target) {
  const std::string why = _writeOrKeep(
      target, [&] { return _tryWriteDEF(placement, target); },
      [&] {
        _keepAsPl(placement, target, "Cannot write DEF file " + target + ": " + kOutOfMemory);
      });
  if (why.empty()) return true;
  _keepAsPl(placement, target, why);
  return false;
}

// Works in two steps: the placed components go into a small DEF in a scratch file, and
// defCompleteOrWhy then joins it with the input DEF into `target`. Returns why it failed, or an
// empty string.
std::string Vantor::_tryWriteDEF(RBPlacement& placement, const std::string& target) {
  const std::string cannot = "Cannot write DEF file " + target + ": ";
  // Made in the directory of the target, where _checkOutputs has tested that files can be created.
  // With std::nothrow a failure shows in ok() and reason() and can be returned like the others.
  const ScratchFile components(dirOfPath(target), "out.def.tmp", std::nothrow);
  if (!components.ok()) return cannot + components.reason();
  // This branch writes the positions that the database holds and does not look at `placement`, so
  // _setDBPlacement must have been called with that placement before.
  if (_db) {
    std::ofstream out(components.name());
    if (!out.is_open()) return cannot + zov_files::lastReason();
    // Cleared so that an error number left by some earlier call is not reported as the reason of
    // this one.
    errno = 0;
    _db->saveDEFpreamble(out);
    _db->saveDEFcomponents(out, false);
    _db->saveDEFclose(out);
    const std::string why = zov_files::closeAndCheck(out);
    if (!why.empty()) return cannot + why;
  } else {
    // The case of a run that dropped its database without a save option, since _loadLefDefAndRun
    // makes a surrogate only for those options.
    if (_surrogateDEF.empty()) return cannot + "neither the design database nor its surrogate DEF";
    errno = 0;
    if (!placement.fillInDEF(_surrogateDEF.c_str(), components.name().c_str()))
      return cannot + zov_files::lastReason();
  }
  // Must come before the next line: with no section, _defComponents[0] would be read from an empty
  // vector.
  if (const std::string problem = componentsProblem(_defFileName, _defComponents); !problem.empty())
    return cannot + problem;
  return defCompleteOrWhy(_defFileName, _defComponents[0], components.name(), target);
}

namespace {

// The placement's .pl text written into `name`: the reason when that fails
// (an incomplete file is removed, also when memory runs out), else empty.
std::string writePl(const RBPlacement& placement, const std::string& name) {
  try {
    // The stream opens the file before it makes its buffer.
    std::ofstream out(name, std::ios::out | std::ios::trunc);
    // Nothing is removed here, as no file was opened; the later failures delete what they have
    // begun.
    if (!out.is_open()) return zov_files::lastReason();
    errno = 0;
    placement.writePlacement(out, false);
    const std::string why = zov_files::closeAndCheck(out);
    // A disk that fills up may show only when the last buffer is written out, so the result is
    // judged after closing, and a cut-off file is not left to be taken for a whole one.
    if (!why.empty()) std::remove(name.c_str());
    return why;
  } catch (const std::bad_alloc&) {
    // The stream has been destroyed, and so closed, by the time the handler runs. The exception
    // goes on to _writeOrKeep, which gives back its reserve and tries to keep the placement.
    std::remove(name.c_str());
    throw;
  }
}

}  // namespace

// Has the same contract as _writeDEF, but the failed file is itself a .pl, so the fallback is the
// temporary directory at once.
bool Vantor::_savePl(const RBPlacement& placement, const std::string& name) {
  const std::string why = _writeOrKeep(
      name, [&] { return writePl(placement, name); },
      [&] { _keepInTemp(placement, name, "Cannot write " + name + ": " + kOutOfMemory, ""); });
  if (why.empty()) return true;
  _keepInTemp(placement, name, "Cannot write " + name + ": " + why, "");
  return false;
}

// The finished placement of a DEF that could not be written, as a .pl file:
// beside the DEF when that works, else in the directory for temporary files.
void Vantor::_keepAsPl(const RBPlacement& placement, const std::string& def,
                       const std::string& why) {
  // The 4 is the length of ".def": "out.def" leads to "out.pl", while a name without that
  // extension is kept whole, as "placed.txt" to "placed.txt.pl".
  const std::string stem =
      zov_files::hasExtension(def, ".def") ? def.substr(0, def.size() - 4) : def;
  // _outputs has the last word on the name, so the messages below use `beside` and not the stem.
  const std::string beside = _outputs.choose(stem + ".pl");
  const std::string besideWhy = writePl(placement, beside);
  if (besideWhy.empty()) {
    _outputFailed = true;
    zovwarn(false, why << "\nThe finished placement is saved in " << beside << " instead.");
    return;
  }
  // Hands on both reasons, the one for the DEF and the one for the .pl beside it, so that the
  // final message tells everything that was tried.
  _keepInTemp(placement, beside, why, beside + ": " + besideWhy);
}

// The last place to keep a finished placement. Success gives a warning that names the file;
// failure ends in a fatal error that lists the places tried.
void Vantor::_keepInTemp(const RBPlacement& placement, const std::string& name,
                         const std::string& why, const std::string& alsoTried) {
  _outputFailed = true;
  // The error_code form does not throw, so a missing or unusable temporary directory setting leads
  // to "/tmp" and not to an exception that would lose the placement.
  std::error_code ec;
  std::string tmpDir = std::filesystem::temp_directory_path(ec).string();
  if (ec || tmpDir.empty()) tmpDir = "/tmp";
  ScratchFile kept(tmpDir, baseOfPath(name), std::nothrow);
  const std::string keptWhy = kept.ok() ? writePl(placement, kept.name()) : kept.reason();
  // Ends in "; " so that the places read as one list, for example "out.pl: Permission denied;
  // /tmp: No space left on device".
  const std::string tried = alsoTried.empty() ? std::string() : alsoTried + "; ";
  zovuserfatal(keptWhy.empty(), why << "\nNor can the finished placement be saved: " << tried
                                    << tmpDir << ": " << keptWhy);
  // Lets go of the scratch file so that the saved placement outlasts this function; it is done
  // only after the check that the writing succeeded.
  kept.release();
  zovwarn(false, why << "\nThe finished placement is saved in " << kept.name() << " instead"
                     << (alsoTried.empty() ? "" : " (" + alsoTried + ")") << ".");
}

// Refuses a design in which a fixed node has no usable location, because the placer does not move
// such a node and so could not give it one.
void Vantor::_checkFixedPlaced(const RBPlacement& placement, const std::string& auxName) {
  const PlacementWOrient& pl = placement.getPlacement();
  const HGraphWDimensions& hg = placement.getHGraph();
  unsigned missing = 0, first = 0;
  // The comparison is written as a negation so that NaN counts as missing too: it fails `<=`,
  // where a test with `>` would let it pass. The increment comes last, so with nodes 3 and 7
  // missing the count is 2 and `first` stays 3.
  for (unsigned i = 0; i < placement.getNumNodes(); ++i)
    if (placement.isFixed(i) && !(pl[i].x <= 1e308 && pl[i].y <= 1e308) && missing++ == 0)
      first = i;
  // Terminals have the lowest indices, so comparing `first` with their number tells whether the
  // named node is one.
  zovuserfatal(missing == 0, missing << " fixed node(s) "
                                     << (first < hg.getNumTerminals() ? "(terminals) " : "")
                                     << "without a location, " << hg.getNodeByIdx(first).getName()
                                     << " the first: the .pl file named in " << auxName
                                     << " must place every terminal and fixed node");
}

// Tries the file before the design is loaded, so that a mistyped name is reported early. It serves
// LEF/DEF and hypergraph input; the row-based branch refuses the option altogether.
void Vantor::_checkSelectSoft(int argc, const char** argv) {
  const StringParam selectSoft("selectSoft", argc, argv);
  if (!selectSoft.found()) return;
  const std::string problem = zov_files::cannotRead(selectSoft.getString());
  zovuserfatal(problem.empty(),
               "Cannot read the -selectSoft file " << selectSoft.getString() << ": " << problem);
}

// Tries the names that the run will write and ends it if one cannot be written, so that this does
// not come to light only after the placement is done.
void Vantor::_checkOutputs(int argc, const char** argv) {
  const unsigned numRuns = _params.numRuns;
  // Limits the floorplan names tried below: with 250 runs only those of runs 0 to 99 are checked.
  const unsigned planned = std::min(numRuns, 100u);
  // One run uses the plain name; three runs give "floorplan-0", "floorplan-1" and "floorplan-2".
  auto runName = [numRuns](const std::string& base, unsigned run) {
    return numRuns == 1 ? base : base + "-" + std::to_string(run);
  };
  const std::vector<NamedOutput> named = namedOutputs(argc, argv);
  // Comes before the return for zero runs, so a refused name is reported even when nothing will be
  // placed.
  _outputs.refuseNamedOutputs(named);
  auto check = [](const std::string& name) {
    const bool def = zov_files::hasExtension(name, ".def");
    std::string problem = zov_files::cannotWrite(name);
    // A DEF is written beside its name and then takes it.
    if (problem.empty() && def) problem = zov_files::cannotCreateIn(dirOfPath(name));
    zovuserfatal(problem.empty(),
                 "Cannot write " << (def ? "DEF file " : "") << name << ": " << problem);
  };
  if (numRuns == 0) return;
  for (const std::string& name : _outputs.chosen()) {
    check(name);
    // The placed design goes into the COMPONENTS section of the input DEF.
    if (_inputKind == 0 && zov_files::hasExtension(name, ".def")) {
      // The same test as in _tryWriteDEF, made here so that a DEF without exactly one COMPONENTS
      // section stops the run before its DEF output is due.
      const std::string problem = componentsProblem(_defFileName, _defComponents);
      zovuserfatal(problem.empty(),
                   "Cannot write DEF file "
                       << name << ": " << problem
                       << ": the placed design is written into a DEF that has one");
    }
  }
  if (_params.saveAsFloorplan)
    for (unsigned i = 0; i < planned; ++i) {
      // The three extensions are asked for together, so that the files of one run share a base
      // name.
      const std::string base =
          _outputs.chooseBase(runName("floorplan", i), {".nets", ".blocks", ".pl"});
      for (const char* ext : {".nets", ".blocks", ".pl"}) check(base + ext);
    }
  // The files the user names; the log is open and seeds.in written by now.
  for (const NamedOutput& out : named)
    if (out.option != "-log" && out.option != "-seed") check(out.file);
}

// Brings the database up to date for the DEF written from it. Once _db is dropped this does
// nothing, and the positions reach the DEF through fillInDEF.
void Vantor::_setDBPlacement(const RBPlacement& placement) {
  if (_db) _db->setPlaceAndOrient(placement.getPlacement());
}

// Prints the help when there are no arguments or when -help or -h is given, and returns true so
// that the constructor stops there.
bool Vantor::_greetingEtc(int argc, const char** argv) {
  Param noArgs(Param::NOPARAM, argc, argv);
  Param help("help", Param::BOOL, argc, argv);
  Param h("h", Param::BOOL, argc, argv);
  // main has checked the options of a run.
  if (!noArgs.found() && !help.found() && !h.found()) return false;
  // Each option set prints its part of the help.
  BrovaParameters placerParams(argc, argv);
  RowIroningParameters riParams(argc, argv);
  // Built for its pixel sizes, which the -adaptivePlotting entry below prints as the default.
  RBPlacement::Parameters rbDefaults;

  // The outline limits are printed from the constants of dovrelfp, so the text follows a change
  // there. The factor for -maxWS turns a percentage into a multiple of the blocks' area: 15
  // percent means 1 + 15/100 = 1.15 times.
  std::cout << "  "
            << "\n"
            << "Other options: "
            << "\n"
            << "   -freeshapeFloorplan <bool>"
            << "\n"
            << "   -shredTopology {singleNet | grid | star}  (nets that hold a shredded macro "
               "together, with -freeshapeFloorplan)"
            << "\n"
            << "\n"
            << "  The design as it is read: "
            << "\n"
            << "   -numRowsToRemove <unsigned>  (LEF/DEF: leave out that many rows, the last ones)"
            << "\n"
            << "   -remCongestion               (LEF/DEF: whitespace budget of the cells from the "
               "routed nets)"
            << "\n"
            << "   -obstacleFile <filename>     (boxes xMin yMin xMax yMax whose sites are "
               "removed)"
            << "\n"
            << "   -hgRmBigNets                 (leave out the nets of more than "
               "-hgNetThreshold pins)"
            << "\n"
            << "   -hgNetThreshold <unsigned>"
            << "\n"
            << "   -hgMakeAllSrcSnk             (so written: keep the I and O of the pins; "
               "+hgMakeAllSrcSnk: every pin is B, the default)"
            << "\n"
            << "   -hgNodeSort {index | none}   (order of the pins of a net)"
            << "\n"
            << "   -hgEdgeSort {index | none}   (order of the nets of a cell)"
            << "\n"
            << "\n"
            << "  Legalization and wirelength: "
            << "\n"
            << "   -spaceCellsAlg {EQUAL | PIN1 | PIN2}  (whitespace among the cells of a "
               "sub-row)"
            << "\n"
            << "   -overlapRemCutoff <unsigned> [100000]  (from this many cells on, overlap "
               "removal searches nearby only)"
            << "\n"
            << "   -macroOverlapIncreasing      (macro overlap removal takes the small macros "
               "first)"
            << "\n"
            << "   -centerOfGravityFSFP, -pinToPinFSFP  (wirelength of the free-shape floorplan)"
            << "\n"
            << "\n"
            << "  Fixed outline of a floorplanning instance (an -f name without .aux): "
            << "\n"
            << "   -AR float        (aspect ratio, from " << dovrelfp::kLeastOutlineAR << " to "
            << dovrelfp::kMostOutlineAR << "; default 1)"
            << "\n"
            << "   -maxWS float     (whitespace in % of the blocks' area, above "
            << dovrelfp::kLeastOutlineWS << " up to " << dovrelfp::kMostOutlineWS << ": at most "
            << 1 + dovrelfp::kMostOutlineWS / 100 << " times that area; default 15)"
            << "\n"
            << "\n"
            << "  Plotting options: "
            << "\n"
            << "   -minx,-maxx,-miny,-maxy  (for required range. Default means all)"
            << "\n"
            << "   -xmin,-xmax,-ymin,-ymax  (the same)"
            << "\n"
            << "   -plotNets        base_fileName"
            << "\n"
            << "   -plotNodes       base_fileName"
            << "\n"
            << "   -plotNodesWNoFiller base_fileName"
            << "\n"
            << "   -plotNodesWNames base_fileName"
            << "\n"
            << "   -plot            base_fileName   (plots nodes and nets)"
            << "\n"
            << "   -plotWNames      base_fileName   (the above + node names)"
            << "\n"
            << "   -plotSites       base_fileName   (plots the site map)"
            << "\n"
            << "   -plotRows        base_fileName   (plot the rows)"
            << "\n"
            << "   -plotNodesWSites base_fileName   (the above + nodes)"
            << "\n"
            << "   -plotCongMap     base_fileName   (congestion map in Matlab format)"
            << "\n"
            << "   -plotCongMapGP   base_fileName   (congestion map in Gnuplot format)"
            << "\n"
            << "   -plotCongMapXPM  base_fileName   (congestion map in XPM format)"
            << "\n"
            << "   -plotFSFP        base_fileName   (plot the free-shape floorplan)"
            << "\n"
            << "   -plotFPOutlines                  (add floorplanning outlines to all plots)"
            << "\n"
            << "   -plotCutLines                    (add bisection cut lines to all plots)"
            << "\n"
            << "   -adaptivePlotting <X-pixels>x<Y-pixels>"
            << "\n"
            << "   (plot assuming target resolution <X-pixels>x<Y-pixels>, default="
            << rbDefaults.xPixels << "x" << rbDefaults.yPixels << ")"
            << "\n"
            << "   -noAdaptivePlotting"
            << "\n"
            << "   -noCompressedPlotting"
            << "\n"
            << "\n"
            << "Usage: prog -f filename.aux"
            << "\n"
            << "       prog -help"
            << "\n"
            << "       prog -h"
            << "\n";
  return true;
}
