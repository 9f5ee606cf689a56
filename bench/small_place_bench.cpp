// Times the small placers on random windows: 10,000 one-row problems of 6
// cells with each placer, and the row-ironing case (9 cells, two rows,
// dynamic programming from a given placement).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "small-placement/branchSmallPl.h"
#include "small-placement/dpSmallPl.h"
#include "small-placement/smallPlacer.h"
#include "small-placement/twoRowDPSmallPl.h"

namespace {

// Cells of width 1-6 filling 85 % of each row, 1.5 nets per cell of 2-4
// pins (point pins inside the cells), two thirds of the nets with outside
// pins near the window.
std::unique_ptr<SmallPlacementProblem> randomWindow(std::mt19937& rng, unsigned numCells,
                                                    unsigned numRows) {
  // Cells, nets, pins and outside boxes all draw from the caller's generator, so the order of the
  // draws below decides which window comes out.
  std::uniform_int_distribution<int> widthDist(1, 6);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> widths(numCells);
  double total = 0.0;
  for (double& w : widths) total += (w = widthDist(rng));
  // Rounding up leaves at least the intended free space. Six cells of total width 21 in one row
  // give 21 / 0.85 = 24.7, so a row of length 25.
  const double rowLength = std::ceil(total / numRows / 0.85);
  const double height = 12.0;
  // The product is truncated: 6 cells get 9 nets, 9 cells get 13. The maximum keeps at least one
  // net for tiny windows.
  const unsigned numNets = std::max(1u, unsigned(1.5 * numCells));

  auto p = std::make_unique<SmallPlacementProblem>(numCells, Verbosity("silent"));
  p->_netlist.setup(numCells, numNets);
  p->_cellWidths = widths;
  p->_fixed.assign(numCells, false);
  for (unsigned r = 0; r < numRows; ++r)
    p->_rows.push_back(SmallPlacementRow{0.0, r * height, rowLength, (r + 1) * height, 1.0});
  // About a third of the nets keep this default box, as they get no outside pins further down.
  p->_netBBoxes.assign(numNets, BBox());
  std::uniform_int_distribution<unsigned> cellDist(0, numCells - 1), degDist(2, 4);
  for (unsigned n = 0; n < numNets; ++n) {
    const unsigned deg = degDist(rng);
    for (unsigned k = 0; k < deg; ++k) {
      // A cell can be drawn twice for one net; the later offset then replaces the earlier one, so
      // a net may touch fewer cells than deg.
      const unsigned q = cellDist(rng);
      // Rounding down puts the pin on whole coordinates inside the cell: a cell of width 4 gets x
      // from 0 to 3, and y runs from 0 to 11.
      const double x = std::floor(unit(rng) * widths[q]), y = std::floor(unit(rng) * height);
      p->_netlist.getPinOffset(q, n) = BBox(x, y, x, y);
    }
    if (unit(rng) < 2.0 / 3.0) {
      // Outside pins reach 30 units past either end of the row and from 20 below to 40 above the
      // origin. The two corners are drawn in no order, hence the min and max when the box is made.
      const double a = unit(rng) * (rowLength + 60) - 30, b = unit(rng) * (rowLength + 60) - 30;
      const double ya = unit(rng) * 60 - 20, yb = unit(rng) * 60 - 20;
      p->_netBBoxes[n] = BBox(std::min(a, b), std::min(ya, yb), std::max(a, b), std::max(ya, yb));
    }
  }
  return p;
}

// Left-to-right placement of the cells in index order, row by row, as the
// ironer gives it.
void giveRowOrder(SmallPlacementProblem& p) {
  // Fills solution 0 in place. With rows of length 18 and widths 6, 6, 5, 4, the first three cells
  // start at 0, 6 and 12; the fourth would end at 21, so it opens the next row.
  SmallPlacementSolution& sol = p._solutions[0];
  unsigned r = 0;
  double x = p._rows[0].xMin;
  for (unsigned q = 0; q < p.getNumCells(); ++q) {
    // The last row has no successor, so it takes all remaining cells even if they run past its
    // end.
    if (r + 1 < p._rows.size() && x + p._cellWidths[q] > p._rows[r].xMax) {
      ++r;
      x = p._rows[r].xMin;
    }
    sol._placement[q] = Point(x, p._rows[r].yMin);
    x += p._cellWidths[q];
  }
  sol._populated = true;
}

// The option parser gets an argv-style array, so a program name goes in front of the options.
BaseSmallPlacer::Parameters makeParams(std::vector<const char*> args) {
  args.insert(args.begin(), "bench");
  args.push_back("-verb");
  args.push_back("silent");
  return BaseSmallPlacer::Parameters(int(args.size()), args.data());
}

void timeRun(const char* label, unsigned count, unsigned numCells, unsigned numRows, bool given,
             const BaseSmallPlacer::Parameters& params) {
  // Reseeding for each case gives cases of equal cell and row counts the same windows, which makes
  // their times and wirelengths comparable. giveRowOrder draws nothing, so this also holds between
  // given and not given.
  std::mt19937 rng(20240601);
  std::vector<std::unique_ptr<SmallPlacementProblem>> problems;
  problems.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    problems.push_back(randomWindow(rng, numCells, numRows));
    if (given) giveRowOrder(*problems.back());
  }
  // The sums are taken outside the timed part; the one from before is printed only for given
  // placements.
  double before = 0.0, after = 0.0;
  for (auto& p : problems) before += p->calculateWL(p->_solutions[0]._placement);
  const auto start = std::chrono::steady_clock::now();
  // The placer's constructor does the work and leaves its result in the problem's solution 0,
  // which is read after the clock stops.
  for (auto& p : problems) SmallPlacer placer(*p, params);
  const auto stop = std::chrono::steady_clock::now();
  for (auto& p : problems) after += p->calculateWL(p->_solutions[0]._placement);
  const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
  std::printf("%-44s %6u problems  %9.1f ms  %8.2f us/problem", label, count, ms,
              1000.0 * ms / count);
  if (given)
    std::printf("  WL %.0f -> %.0f", before, after);
  else
    std::printf("  WL %.0f", after);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // An argument picks one case (1 to 6); none runs them all.
  const int only = argc > 1 ? std::atoi(argv[1]) : 0;
  int index = 0;
  auto timeRun = [&](auto&&... args) {
    // The index advances for skipped cases too, so a case keeps its number. The leading :: reaches
    // the function that this lambda hides.
    if (++index == only || only == 0) ::timeRun(args...);
  };
  timeRun("one row, 6 cells, branch and bound", 10000, 6, 1, false, makeParams({}));
  timeRun("one row, 6 cells, branch and bound, LeftOnly", 10000, 6, 1, false,
          makeParams({"-smPlLeftOnly"}));
  timeRun("one row, 6 cells, DP (All split)", 10000, 6, 1, false,
          makeParams({"-smPlAlgo", "DynamicP"}));
  timeRun("one row, 6 cells, DP (Even split)", 10000, 6, 1, false,
          makeParams({"-smPlAlgo", "DynamicP", "-smPlSplit", "Even"}));
  timeRun("row ironing: 9 cells, two rows, DP, given", 10000, 9, 2, true,
          makeParams({"-smPlAlgo", "DynamicP"}));
  timeRun("9 cells, two rows, DP, from the fill", 10000, 9, 2, false,
          makeParams({"-smPlAlgo", "DynamicP"}));
  return 0;
}
