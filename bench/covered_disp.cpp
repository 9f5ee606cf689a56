// covered_disp: how far standard-cell overlap removal moves the cells that
// macro overlap removal left under macros, against the nearest free sites.
//
//   covered_disp DESIGN.aux GLOBAL.pl
//
// Runs macro overlap removal and snapping as a run does and takes the
// movable standard cells that are then in no sub-row (they lie under a
// macro or off the rows). For each it measures the Manhattan distance to the
// nearest run of free sites wide enough for it in any row (free: taken by no
// cell listed in a sub-row), two ways: each cell alone ("nearest"), and the
// cells one after another in index order, each taking its sites ("greedy").
// A third reference places every movable standard cell, in x order, on the
// nearest free sites of empty rows ("tetris_all"). Then overlap removal runs;
// "remover" is how far it moved each covered cell, "others" how far it moved
// every other movable standard cell. Output lines (distances: median, 90th
// percentile, largest and sum):
//   covered N
//   nearest median x p90 x max x sum x
//   greedy median x p90 x max x sum x
//   remover median x p90 x max x sum x
//   others median x p90 x max x sum x
//   tetris_all median x p90 x max x sum x
//   hpwl_tetris x
//   unplaced k             (covered cells for which no row has room)
//   hpwl_before x          (after macro overlap removal and snapping)
//   hpwl_after x           (after overlap removal)
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "HGraph/hgWDims.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/numFormat.h"
#include "nullBuf.h"

namespace {

[[noreturn]] void usage(const char* msg) {
  std::cerr << "covered_disp: " << msg << "\nusage: covered_disp DESIGN.aux GLOBAL.pl\n";
  std::exit(2);
}

double footprint(double w, double sp) { return sp > 0 ? std::ceil(w / sp - 1e-6) * sp : w; }

struct Run {
  double a, b;  // free sites from a up to b
};

// Free runs of every sub-row, indexed [row][sub-row].
using FreeRuns = std::vector<std::vector<std::vector<Run>>>;

FreeRuns freeRuns(const RBPlacement& rbp) {
  const HGraphWDimensions& hg = rbp.getHGraph();
  FreeRuns out;
  for (const RBPCoreRow& row : rbp.coreRows()) {
    out.emplace_back();
    const double sp = row.getSiteSpacing();
    for (const RBPSubRow& sr : row._subRows) {
      const double S = sr._xStart;
      const double E = sp > 0 ? S + std::floor((sr._xEnd - S) / sp + 1e-6) * sp : sr._xEnd;
      std::vector<std::pair<double, double>> taken;
      for (unsigned id : sr._cellIds) {
        const double x = rbp.getLocation(id).x;
        taken.emplace_back(x, x + footprint(hg.getNodeWidth(id), sp));
      }
      std::sort(taken.begin(), taken.end());
      std::vector<Run> runs;
      double at = S;
      for (const auto& [lo, hi] : taken) {
        // Sites partly taken count as taken.
        const double l = sp > 0 ? S + std::floor((lo - S) / sp + 1e-9) * sp : lo;
        if (l > at + 1e-9) runs.push_back({at, std::min(l, E)});
        const double h = sp > 0 ? S + std::ceil((hi - S) / sp - 1e-9) * sp : hi;
        at = std::max(at, h);
      }
      if (E > at + 1e-9) runs.push_back({at, E});
      out.back().push_back(runs);
    }
  }
  return out;
}

struct Hit {
  double d = DBL_MAX;
  unsigned r = 0, s = 0, k = 0;
  double x = 0;
};

// Nearest free position of a cell of width w at p, rows searched outward.
Hit nearest(const RBPlacement& rbp, const FreeRuns& runs, double w, const Point& p) {
  const auto& rows = rbp.coreRows();
  Hit best;
  for (unsigned r = 0; r < rows.size(); ++r) {
    const double dy = std::fabs(rows[r].getY() - p.y);
    if (dy >= best.d) continue;
    const double sp = rows[r].getSiteSpacing();
    const double fw = footprint(w, sp);
    for (unsigned s = 0; s < runs[r].size(); ++s)
      for (unsigned k = 0; k < runs[r][s].size(); ++k) {
        const Run& run = runs[r][s][k];
        if (run.b - run.a < fw - 1e-9) continue;
        double x = std::min(std::max(p.x, run.a), run.b - fw);
        if (sp > 0) {
          // Onto the run's grid, the nearer side.
          const double lo = run.a + std::floor((x - run.a) / sp + 1e-9) * sp;
          const double hi = lo + sp;
          x = (hi <= run.b - fw + 1e-9 && std::fabs(hi - p.x) < std::fabs(lo - p.x)) ? hi : lo;
        }
        const double d = dy + std::fabs(x - p.x);
        if (d < best.d) best = Hit{d, r, s, k, x};
      }
  }
  return best;
}

void take(FreeRuns& runs, const Hit& h, double fw) {
  std::vector<Run>& v = runs[h.r][h.s];
  const Run run = v[h.k];
  v.erase(v.begin() + h.k);
  std::vector<Run> parts;
  if (h.x > run.a + 1e-9) parts.push_back({run.a, h.x});
  if (run.b > h.x + fw + 1e-9) parts.push_back({h.x + fw, run.b});
  v.insert(v.begin() + h.k, parts.begin(), parts.end());
}

void stats(const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double d : v) sum += d;
  auto at = [&v](double q) {
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
  };
  std::cout << name << " median " << at(0.5) << " p90 " << at(0.9) << " max "
            << (v.empty() ? 0.0 : v.back()) << " sum " << sum << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) usage("a design and a placement are needed");
  const char* pargs[] = {"covered_disp", "-verb", "0_0_0"};
  RBPlacement::Parameters params(3, pargs);
  NullBuf nullBuf;
  std::streambuf* saved = std::cout.rdbuf(&nullBuf);
  RBPlacement rbp(argv[1], params);
  rbp.readPlFile(argv[2]);
  rbp.setCellsInRows();
  rbp.populateCC();
  const HGraphWDimensions& hg = rbp.getHGraph();
  if (rbp.getNumMacros() > 0) {
    rbp.removeMacroOverlaps(false, true, false, 1);
    rbp.removeSitesBelowMacros();
  }
  rbp.snapCellsInSites();

  std::vector<unsigned> covered;
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i)
    if (rbp.isCoreCell(i) && !rbp.isFixed(i) && !hg.isNodeMacro(i) && !rbp.isInSubRow(i))
      covered.push_back(i);
  const PlacementWOrient before = rbp.getPlacement();

  FreeRuns runs = freeRuns(rbp);
  std::vector<double> dNear, dGreedy;
  unsigned unplaced = 0;
  for (unsigned c : covered) {
    const Hit h = nearest(rbp, runs, hg.getNodeWidth(c), before[c]);
    if (h.d == DBL_MAX) continue;
    dNear.push_back(h.d);
  }
  for (unsigned c : covered) {
    const Hit h = nearest(rbp, runs, hg.getNodeWidth(c), before[c]);
    if (h.d == DBL_MAX) {
      ++unplaced;
      continue;
    }
    dGreedy.push_back(h.d);
    take(runs, h, footprint(hg.getNodeWidth(c), rbp.coreRows()[h.r].getSiteSpacing()));
  }

  const double hpwlBefore = rbp.evalHPWL(rbp.getPlacement(), hg, true);
  // Every movable standard cell, by x, to the nearest free sites of empty
  // rows.
  std::vector<double> dTetris;
  double hpwlTetris = 0;
  {
    PlacementWOrient pl = rbp.getPlacement();
    FreeRuns empty;
    for (const RBPCoreRow& row : rbp.coreRows()) {
      empty.emplace_back();
      const double sp = row.getSiteSpacing();
      for (const RBPSubRow& sr : row._subRows) {
        const double E =
            sp > 0 ? sr._xStart + std::floor((sr._xEnd - sr._xStart) / sp + 1e-6) * sp : sr._xEnd;
        empty.back().push_back({{sr._xStart, E}});
      }
    }
    std::vector<unsigned> cells;
    for (unsigned i = 0; i < rbp.getNumNodes(); ++i)
      if (rbp.isCoreCell(i) && !rbp.isFixed(i) && !hg.isNodeMacro(i)) cells.push_back(i);
    std::sort(cells.begin(), cells.end(),
              [&](unsigned a, unsigned b) { return pl[a].x < pl[b].x; });
    for (unsigned c : cells) {
      const Hit h = nearest(rbp, empty, hg.getNodeWidth(c), pl[c]);
      if (h.d == DBL_MAX) continue;
      dTetris.push_back(h.d);
      take(empty, h, footprint(hg.getNodeWidth(c), rbp.coreRows()[h.r].getSiteSpacing()));
      pl[c] = Point(h.x, rbp.coreRows()[h.r].getY());
    }
    hpwlTetris = rbp.evalHPWL(pl, hg, true);
  }
  rbp.vaskRemOverlaps();
  const double hpwlAfter = rbp.evalHPWL(rbp.getPlacement(), hg, true);
  std::cout.rdbuf(saved);

  std::vector<char> isCovered(rbp.getNumNodes(), 0);
  for (unsigned c : covered) isCovered[c] = 1;
  auto moved = [&](unsigned i) {
    const Point& a = before[i];
    const Point& b = rbp.getLocation(i);
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
  };
  std::vector<double> dRem, dOthers;
  for (unsigned c : covered) dRem.push_back(moved(c));
  for (unsigned i = 0; i < rbp.getNumNodes(); ++i)
    if (!isCovered[i] && rbp.isCoreCell(i) && !rbp.isFixed(i) && !hg.isNodeMacro(i))
      dOthers.push_back(moved(i));

  std::cout << "covered " << covered.size() << "\n";
  stats("nearest", dNear);
  stats("greedy", dGreedy);
  stats("remover", dRem);
  stats("others", dOthers);
  stats("tetris_all", dTetris);
  std::cout << "hpwl_tetris " << exactNum(hpwlTetris) << "\n";
  std::cout << "unplaced " << unplaced << "\n";
  std::cout << "hpwl_before " << exactNum(hpwlBefore) << "\n";
  std::cout << "hpwl_after " << exactNum(hpwlAfter) << "\n";
  return 0;
}
