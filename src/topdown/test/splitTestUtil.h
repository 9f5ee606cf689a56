// A bin split by hand: a bin problem whose best solution puts each cell in
// the part a predicate names, and a splitter that keeps the children.
#ifndef TOPDOWN_TEST_SPLITTESTUTIL_H
#define TOPDOWN_TEST_SPLITTESTUTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "binTestUtil.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/partProbForBrova.h"

namespace splittest {

struct HandSplit {
  std::unique_ptr<BaseBinSplitter> splitter;
  std::unique_ptr<PartitioningProblemForBrova> problem;
  std::vector<std::unique_ptr<BrovaBin>> children;

  // inPart0(cell) decides each cell's part.
  HandSplit(bintest::World& w, BrovaBin& bin, bool horizontal, double cut, unsigned row,
            const std::function<bool(unsigned)>& inPart0,
            const BrovaSplitterParams* params = nullptr) {
    splitter = std::make_unique<BaseBinSplitter>(
        bin, *w.placer, params ? *params : w.placer->getParams().splitterParams);
    testing::internal::CaptureStdout();
    problem = std::make_unique<PartitioningProblemForBrova>(
        bin, *w.placer, *splitter, horizontal, Small, false, cut, false, row, bin._capacity / 2,
        Verbosity("0_0_0"), false);
    testing::internal::GetCapturedStdout();
    Partitioning& s = problem->getSolnBuffers()[0];
    for (unsigned c : bin._cellIds) s[problem->localNodeOf(c)] = PartitionIds(inPart0(c) ? 1u : 2u);
    problem->setBestSolnNum(0);
  }
  void takeChildren() {
    for (BrovaBin* b : splitter->getNewBins()) children.emplace_back(b);
  }
  void splitH(unsigned row) {
    splitter->createHSplitBins(*problem, row);
    takeChildren();
  }
  void splitV(double x) {
    splitter->createVSplitBins(*problem, x);
    takeChildren();
  }
};

}  // namespace splittest

#endif
