// The placement program's driver. Its constructor from the command line is
// the whole run: options, help, the choice of input kind, loading, the
// repeated runs with their saves, and the release of everything.
#ifndef DRIVER_VANTOR_H
#define DRIVER_VANTOR_H

#include <memory>
#include <string>
#include <vector>

#include "DB/dbDEFSection.h"
#include "driver/outputNames.h"
#include "driver/vantorParams.h"

class RBPlacement;
class DB;
class CongestionMaps;

class Vantor {
 public:
  Vantor(int argc, const char** argv);
  // One run on the caller's placement; no greeting, loading or repetition.
  Vantor(RBPlacement& placement, int argc, const char** argv);
  Vantor(const Vantor&) = delete;
  Vantor& operator=(const Vantor&) = delete;
  ~Vantor();

  const std::vector<double>& getPinToPinWLs() const { return _pinToPinWLs; }
  const std::vector<double>& getRunTimes() const { return _runTimes; }
  // False when an output could not be written (its placement was kept in
  // another file, as a warning said).
  bool outputsWritten() const { return !_outputFailed; }
  // False when a run's legalised result was still not legal (a line
  // beginning "THE PLACEMENT IS NOT LEGAL" said so).
  bool resultsLegal() const { return !_notLegal; }

 private:
  bool _greetingEtc(int argc, const char** argv);
  // LEF/DEF input: the database, the placement converted from it, the runs.
  void _loadLefDefAndRun(const std::string& name, int argc, const char** argv);
  void _setDBPlacement(const RBPlacement& placement);
  void _workWithRBPlaceNtimes(RBPlacement& placement, int argc, const char** argv);
  void _workWithRBPlace(RBPlacement& placement, int argc, const char** argv, unsigned run);
  // The saves at the end of a run, and those before legalisation and row
  // ironing.
  void _saveRunResults(RBPlacement& placement, int argc, const char** argv, unsigned run, bool best,
                       const std::string& fpOutlinesBase, const std::string& cutLinesBase,
                       bool fpOutlinesOn, CongestionMaps* maps);
  void _saveIntermediate(RBPlacement& placement, const char* base, unsigned run);
  // The run's placement as .def and .pl files (-save): the first of the saves.
  void _savePlacements(RBPlacement& placement, unsigned run, bool best);
  // Settles before the runs the names of the placements they save.
  void _planOutputs(int argc, const char** argv);
  // Before the runs: every output they will write can be written (else the
  // run ends, naming the file and the reason).
  void _checkOutputs(int argc, const char** argv);
  // Row-based input: every terminal and fixed node has a location.
  void _checkFixedPlaced(const RBPlacement& placement, const std::string& auxName);
  // Before loading: the file of -selectSoft can be read.
  void _checkSelectSoft(int argc, const char** argv);
  // DEF output of the placement into the target file. When that fails, the
  // placement is kept as a .pl file, a warning says why and where, and the
  // result is false.
  bool _writeDEF(RBPlacement& placement, const std::string& target);
  // The DEF output; the report's text when it fails, else empty.
  std::string _tryWriteDEF(RBPlacement& placement, const std::string& target);
  void _keepAsPl(const RBPlacement& placement, const std::string& def, const std::string& why);
  // The placement as a .pl file. When that fails, it is kept in the
  // directory for temporary files, a warning says why and where, and the
  // result is false.
  bool _savePl(const RBPlacement& placement, const std::string& name);
  void _keepInTemp(const RBPlacement& placement, const std::string& name, const std::string& why,
                   const std::string& alsoTried);
  // `write` writes `name` and returns why it failed (empty: it did not).
  // Should it run out of memory, `keep` keeps the placement elsewhere (a
  // message says so when that runs out of memory too) and bad_alloc goes on.
  template <class Write, class Keep>
  std::string _writeOrKeep(const std::string& name, Write&& write, Keep&& keep);

  std::vector<double> _pinToPinWLs;
  std::vector<double> _runTimes;
  VantorParams _params;
  std::unique_ptr<DB> _db;  // alive only with -keepDB
  std::string _defFileName;
  // Its COMPONENTS sections, where the placed design goes.
  std::vector<dbDEFSection> _defComponents;
  int _inputKind = 1;
  // The surrogate DEF written while loading (empty when none).
  std::string _surrogateDEF;
  // The run's inputs, which no output may overwrite.
  OutputNames _outputs;
  // LEF/DEF input: the database units per micron of the printed lengths.
  unsigned _unitsPerMicron = 0;
  bool _outputFailed = false;
  bool _notLegal = false;
};

#endif
