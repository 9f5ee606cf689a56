// The common base of the floorplan annealers: instance, options, fixed
// outline, seeding, the analytical start and the result summary.
#ifndef FLOORPLANNER_BASEANNEALER_H
#define FLOORPLANNER_BASEANNEALER_H

#include <memory>
#include <string>

#include "ZovCommon/zovtimer.h"
#include "floorplanner/AnalytSolve.h"
#include "floorplanner/CommandLine.h"
#include "floorplanner/DB.h"

namespace dovrelfp {

class BaseAnnealer {
 public:
  struct SolutionInfo {
    float area = 0.f;
    float width = 0.f;
    float height = 0.f;
    float HPWL = 0.f;
  };

  static const int NOT_FOUND = -1;
  static const int FREE_OUTLINE = -9999;
  static const int UNSIGNED_UNINITIALIZED = 0;
  static const int UNINITIALIZED = -1;

  // Derives the outline and re-seeds rand and the 48-bit generators.
  BaseAnnealer(const Command_Line* params, DB* db);
  virtual ~BaseAnnealer();
  BaseAnnealer(const BaseAnnealer&) = delete;
  BaseAnnealer& operator=(const BaseAnnealer&) = delete;

  // Anneals from the current state; the solution ends in the instance.
  // True when the annealer met its goal.
  virtual bool go() = 0;
  virtual bool packOneBlock() = 0;
  // The representation from the blocks' current locations.
  virtual void takePlfromDB() = 0;
  // The analytical start: blocks move to the relaxation's solution.
  virtual void solveQP();
  virtual void compactSoln(bool minWL, bool fixedOutline, float outlineHeight,
                           float outlineWidth) = 0;

  void printResults(const Timer& timer, const SolutionInfo& info) const;
  void postHPWLOpt();

  unsigned getSeed() const { return _seed; }
  bool isFixedOutline() const { return _isFixedOutline; }
  float getOutlineArea() const { return _outlineArea; }
  float getOutlineWidth() const { return _outlineWidth; }
  float getOutlineHeight() const { return _outlineHeight; }

  float _annealTime = 0.f;

 protected:
  void computeOutline();

  DB* _db;
  const Command_Line* _params;
  std::unique_ptr<AnalytSolve> _analSolve;
  std::string _baseFile;
  bool _isFixedOutline = false;
  float _maxWSFactor = 0.f;
  float _outlineArea = 0.f;
  float _outlineWidth = 0.f;
  float _outlineHeight = 0.f;
  unsigned _seed = 0;
};

}  // namespace dovrelfp

#endif
