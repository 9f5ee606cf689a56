// A stand-in annealer that knows only the base: each pass lays the blocks
// out in a row whose spacing the test scripts; it records what it was asked.
#ifndef FLOORPLANNER_TEST_TESTANNEALER_H
#define FLOORPLANNER_TEST_TESTANNEALER_H

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "floorplanner/BaseAnnealer.h"
#include "floorplanner/SolveMulti.h"

namespace fptest {

struct AnnealLog {
  std::vector<std::string> events;  // "new SeqPair", "go", "compact", ...
  std::vector<float> gaps;          // gap between blocks of pass i (last one repeats)
  std::vector<int> firstRand;       // first rand() after each construction
  unsigned passes = 0;
  bool stackOnCompact = false;  // compaction puts every block on the origin
};

class RowAnnealer : public dovrelfp::BaseAnnealer {
 public:
  RowAnnealer(const dovrelfp::Command_Line* p, dovrelfp::DB* db, AnnealLog* log)
      : BaseAnnealer(p, db), _log(log) {
    _log->firstRand.push_back(std::rand());
  }
  bool go() override {
    _log->events.push_back("go");
    const float gap = _log->gaps.empty()                 ? 0.f
                      : _log->passes < _log->gaps.size() ? _log->gaps[_log->passes]
                                                         : _log->gaps.back();
    ++_log->passes;
    float x = 0.f;
    for (auto& n : _db->getNodes()->_nodes) {
      n._placement = {x, 0.f};
      x += n._width + gap;
    }
    _annealTime += 1.f;
    return true;
  }
  bool packOneBlock() override { return true; }
  void takePlfromDB() override { _log->events.push_back("takePl"); }
  void compactSoln(bool, bool, float, float) override {
    _log->events.push_back("compact");
    if (_log->stackOnCompact)
      for (auto& n : _db->getNodes()->_nodes) n._placement = {0.f, 0.f};
  }

 private:
  AnnealLog* _log;
};

inline dovrelfp::AnnealerFactory rowFactory(AnnealLog* log) {
  return [log](dovrelfp::FPRepresentation rep, const dovrelfp::Command_Line* p,
               dovrelfp::DB* db) -> std::unique_ptr<dovrelfp::BaseAnnealer> {
    log->events.push_back(rep == dovrelfp::FPRepresentation::SeqPair ? "new SeqPair" : "new BTree");
    return std::make_unique<RowAnnealer>(p, db, log);
  };
}

}  // namespace fptest

#endif
