// The sequence-pair annealer: perturbs a sequence pair, block orientations
// and soft-block shapes, and keeps the best packing that fits the outline.
#ifndef FLOORPLANNER_ANNEALER_H
#define FLOORPLANNER_ANNEALER_H

#include <memory>
#include <vector>

#include "floorplanner/BaseAnnealer.h"
#include "floorplanner/SeqPair.h"

namespace dovrelfp {

class Annealer : public BaseAnnealer {
 public:
  using Seq = std::vector<unsigned>;

  Annealer(const Command_Line* params, DB* db);
  ~Annealer() override;

  // Anneals and reports; always true, the driver checks the outline.
  bool go() override;
  bool packOneBlock() override { return true; }
  void takePlfromDB() override;
  void compactSoln(bool minWL, bool fixedOutline, float outlineHeight, float outlineWidth) override;

  void anneal();
  // The next temperature of the fixed schedule.
  static float coolDown(float T);
  void takeSPfromDB();
  void eval();
  float getXSize() const { return _spEval->xSize; }
  float getYSize() const { return _spEval->ySize; }
  void updatePlacement();
  void evalSlacks();
  void evalCompact(bool whichDir);

  // Moves: each returns its code, -1 when there is nothing to evaluate.
  int makeMove(Seq& X, Seq& Y);
  int makeMoveOrient(unsigned& i, ORIENT& o1, ORIENT& o2);
  void sortSlacks(std::vector<Point>& xList, std::vector<Point>& yList);
  int makeARMove(Seq& X, Seq& Y, float AR);
  int makeARWLMove(Seq& X, Seq& Y, float AR);
  int makeHPWLMove(Seq& X, Seq& Y);
  int makeSoftBlMove(const Seq& X, const Seq& Y, unsigned& i, float& newW, float& newH);
  int makeIndexSoftBlMove(const Seq& X, const Seq& Y, unsigned i, float& newW, float& newH);
  int packSoftBlocks(unsigned k);
  int makeMoveSlacks(Seq& X, Seq& Y);
  int makeMoveSlacksOrient(Seq& X, Seq& Y, unsigned& i, ORIENT& o1, ORIENT& o2);

  SeqPair* getSP() { return _sp.get(); }
  SPeval* getSPeval() { return _spEval.get(); }

 protected:
  std::unique_ptr<SeqPair> _sp;
  std::unique_ptr<SPeval> _spEval;
  std::vector<Point> _sortedXSlacks;
  std::vector<Point> _sortedYSlacks;

 private:
  // Sorts a slack list by slack, equal slacks by block index.
  void sortSlackList(std::vector<Point>& list);
  // Blocks whose corner lies near the optimal location of g, widening the
  // radius pass by pass until h are taken; in _candidates.
  void findCandidates(unsigned g, unsigned h);
  // Finds t, then moves g just before or after it.
  static void placeBeside(Seq& S, unsigned g, unsigned t, bool after);

  std::vector<Point> _sortBuf;
  std::vector<unsigned> _candidates;
  std::vector<char> _taken;
};

}  // namespace dovrelfp

#endif
