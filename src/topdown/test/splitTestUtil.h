// Splits for tests: a generated design, a bin split by hand (a bin problem
// whose best solution puts each cell in the part a predicate names), and the
// children of a splitter taken over by the test.
#ifndef TOPDOWN_TEST_SPLITTESTUTIL_H
#define TOPDOWN_TEST_SPLITTESTUTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "binTestUtil.h"
#include "topdown/baseBinSplitter.h"
#include "topdown/partProbForBrova.h"

namespace splittest {

constexpr unsigned kRows = 12, kSites = 120;

// kRows rows of kSites sites, cells of 1 to 5 sites, eight fixed terminals
// above and below the core.
inline tdtest::Design generated(unsigned numCells, unsigned seed) {
  std::mt19937 rng(seed);
  tdtest::Design d;
  d.numRows = kRows;
  d.numSites = kSites;
  std::uniform_int_distribution<int> width(1, 5);
  for (unsigned i = 0; i < numCells; ++i)
    d.nodes.push_back({"c" + std::to_string(i), double(width(rng)), 10});
  for (unsigned t = 0; t < 8; ++t)
    d.nodes.push_back(
        {"t" + std::to_string(t), 1, 1, true, double(t * 15), t % 2 ? -5.0 : 125.0, true});
  std::uniform_int_distribution<unsigned> pick(0, numCells - 1), degree(2, 5), term(0, 7);
  for (unsigned k = 0; k < numCells * 3 / 2; ++k) {
    std::vector<tdtest::Pin> net;
    std::set<unsigned> used;
    const unsigned n = degree(rng);
    // Nets join cells of nearby numbers, so good cuts exist.
    const unsigned base = pick(rng);
    while (used.size() < n) used.insert((base + pick(rng) % 12) % numCells);
    for (unsigned c : used) net.push_back({"c" + std::to_string(c)});
    if (k % 9 == 0) net.push_back({"t" + std::to_string(term(rng))});
    d.nets.push_back(net);
  }
  return d;
}

// Runs f; returns what it wrote to standard output and standard error.
inline std::string quietly(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

using Owned = std::vector<std::unique_ptr<BrovaBin>>;

// The splitter's children, now owned by the test.
inline Owned take(const BaseBinSplitter& s) {
  Owned o;
  for (BrovaBin* b : s.getNewBins()) o.emplace_back(b);
  return o;
}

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
