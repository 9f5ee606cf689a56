// The 2-way Fiduccia-Mattheyses partitioner. Its constructor does the whole
// run: one start per used solution slot (a generated or given assignment,
// optional passes under relaxed tolerances, then FM passes until the switch
// box is done), leaving the solutions in the problem's buffer.
#ifndef PARTITIONERS_FMPART_H
#define PARTITIONERS_FMPART_H

#include <memory>
#include <vector>

#include "partitioners/mmIFace.h"
#include "partitioners/mmSwitchBox.h"
#include "partitioners/multiStartPart.h"

class FMPartitioner : public MultiStartPartitioner {
 public:
  // skipSolnGen: the used slots already hold the starting assignments.
  FMPartitioner(PartitioningProblem& problem, const Parameters& params, bool skipSolnGen = false);
  ~FMPartitioner() override;

  void doOne(unsigned slot) override { doOneFM(slot); }
  // Passes over all starts (not divided by the number of starts).
  double getAveNumPassesMade() const override { return _numPassesMade; }

  unsigned getNumMovesMade() const { return _numMovesMade; }
  double getTotalTime() const { return _totalTime; }
  double getPeakMem() const { return _peakMem; }
  int getNumPassesMade() const { return _numPassesMade; }
  const MoveLog& getSavedMoveLog() const { return _savedMoveLog; }

 protected:
  void setMoveManagerAndSwitchBox();
  void doOneFM(unsigned slot);
  unsigned doOneFMPass(bool clip);
  void doOneFMRelaxedTol(unsigned slot, unsigned numPasses, std::vector<double>& tolerance);

 private:
  void checkpoint(const char* where);
  void resetManagers(unsigned slot);
  // The current manager becomes the other one (LIFO <-> CLIP).
  void swapMoveManagers();
  void printMoveRate(double secs) const;
  void printAreaLines(unsigned slot) const;
  // The passes of one start (or of its relaxed part); returns passes made.
  unsigned runPasses(unsigned passLimit);
  void writeSlotFigures(unsigned slot);

  MoveManagerInterface* _curMoveManager = nullptr;
  std::unique_ptr<MoveManagerInterface> _lifoMoveManager;
  // Null when the LIFO manager serves as both.
  std::unique_ptr<MoveManagerInterface> _clipMoveManagerOwned;
  MoveManagerInterface* _clipMoveManager = nullptr;
  std::unique_ptr<mmSwitchBoxInterface> _switchBox;
  unsigned _numMovesMade = 0;
  double _totalTime = 0;
  double _peakMem = 0;
  bool _skipSolnGen;
  double _bestCost = 0;
  double _bestImbalance = 0;
  double _bestViolation = 0;
  std::vector<double> _bestAreas;
  MoveLog _savedMoveLog;
  int _numPassesMade = -1;
};

#endif
