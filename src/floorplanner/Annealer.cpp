/*
 * Searches for a compact, short-wired floorplan by simulated annealing over a sequence pair, block
 * orientations and soft-block shapes. _sp holds the accepted pair; sequence moves edit copies,
 * which the evaluator packs and the database receives as locations. Orientations and sizes are
 * kept both in the database nodes and in the evaluator, so a change or its undo has to reach both.
 * go anneals, repacks and reports, while compactSoln squeezes an existing packing. Moves draw from
 * the generator that the base constructor seeds, so adding or dropping a draw changes the run for
 * a given seed.
 */
#include "floorplanner/Annealer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "floorplanner/Pl2SP.h"
#include "floorplanner/fpSort.h"

namespace dovrelfp {

namespace {

// The tolerance is relative, 1e-6 of both values, so 1000 and 1000.0005 count as equal. Against
// zero a relative test could not succeed, hence the absolute limit there.
bool fpEqual(float a, float b) {
  const float d = std::fabs(a - b);
  if (a == 0.f || b == 0.f) return d < 1e-6f;
  return d < 1e-6f * std::fabs(a) && d < 1e-6f * std::fabs(b);
}

bool fpLess(float a, float b) { return a < b && !fpEqual(a, b); }
bool fpLessEq(float a, float b) { return a <= b || fpEqual(a, b); }

// A wirelength shorter than the best by more than a rounding step of single
// precision, in any unit.
bool shorter(float w, float best) {
  // The best starts at FLT_MAX, so the first ordinary wirelength passes. With a best of 1000000
  // the gain must exceed about 0.12.
  return double(best) - w > double(FLT_EPSILON) * std::fabs(double(best));
}

// Rounds up, so 11 blocks in fifths give 3. Callers use the result as a modulus, which needs n of
// at least 1.
unsigned ceilDiv(unsigned n, unsigned d) { return (n + d - 1) / d; }

// Removes the entry at `from` and inserts it at `to` of the shortened sequence.
void moveEntry(std::vector<unsigned>& S, std::size_t from, std::size_t to) {
  // Rotating only the span between the two positions keeps the other entries in order. On a b c d,
  // moving 0 to 2 gives b c a d, and moving 3 to 1 gives a d b c.
  if (from < to)
    std::rotate(S.begin() + from, S.begin() + from + 1, S.begin() + to + 1);
  else if (to < from)
    std::rotate(S.begin() + to, S.begin() + from, S.begin() + from + 1);
}

// A missing value yields S.size(), which callers do not check, so v has to be in S.
std::size_t find(const std::vector<unsigned>& S, unsigned v) {
  return static_cast<std::size_t>(std::find(S.begin(), S.end(), v) - S.begin());
}

}  // namespace

Annealer::Annealer(const Command_Line* params, DB* db)
    : BaseAnnealer(params, db),
      _sp(std::make_unique<SeqPair>(db->getNumNodes())),
      _spEval(std::make_unique<SPeval>(db->getNodes()->getNodeHeights(),
                                       db->getNodes()->getNodeWidths(), params->fastSP)) {}

Annealer::~Annealer() = default;

void Annealer::eval() {
  _spEval->evaluate(_sp->X, _sp->Y, _params->packLeft, _params->packBelow);
  _db->updatePlacement(_spEval->xloc, _spEval->yloc);
}

void Annealer::updatePlacement() { _db->updatePlacement(_spEval->xloc, _spEval->yloc); }

void Annealer::evalSlacks() {
  _spEval->evalSlacks(_sp->X, _sp->Y);
  _db->updateSlacks(_spEval->xSlacks, _spEval->ySlacks);
}

void Annealer::evalCompact(bool whichDir) {
  _spEval->evaluateCompact(_sp->X, _sp->Y, whichDir, _params->packLeft, _params->packBelow);
  _db->updatePlacement(_spEval->xloc, _spEval->yloc);
}

// Rebuilds the pair from the blocks' current locations and hands the evaluator the current sizes
// as well, so that a later evaluation packs the blocks as the database has them.
void Annealer::takeSPfromDB() {
  std::vector<float> x = _db->getXLocs(), y = _db->getYLocs();
  std::vector<float> w = _db->getNodeWidths(), h = _db->getNodeHeights();
  Pl2SP conv(x, y, w, h, TCG_ALGO);
  _sp->X = conv._X;
  _sp->Y = conv._Y;
  _spEval->changeWidths(w);
  _spEval->changeHeights(h);
}

// The eval replaces the locations just read by the packed ones of the derived pair.
void Annealer::takePlfromDB() {
  takeSPfromDB();
  eval();
}

bool Annealer::go() {
  MaxMem::update("Dovrel before annealing");
  Timer timer;
  for (Node& node : _db->getNodes()->_nodes) {
    if (node._isOrientFixed) continue;
    // A square block with its pins at the centre looks the same in every orientation. Fixing it
    // makes makeMoveOrient return -1 for it instead of trying turns that gain nothing.
    if (node._maxAR - node._minAR < 1e-6f && std::fabs(node._minAR - 1.f) < 1e-6f &&
        node._allPinsAtCenter)
      node._isOrientFixed = true;
  }
  anneal();
  timer.stop();
  _annealTime += static_cast<float>(timer.getUserTime());
  // The last trial inside anneal may have been rejected, and its locations would still be in the
  // evaluator and the database. Packing the kept pair again puts both in step before anything is
  // measured.
  eval();
  if (_params->soft) {
    packSoftBlocks(100);
    eval();
  }
  evalSlacks();
  SolutionInfo info;
  info.area = _spEval->xSize * _spEval->ySize;
  info.width = _spEval->xSize;
  info.height = _spEval->ySize;
  info.HPWL = _db->evalHPWL(true, _params->scaleTerms);
  printResults(timer, info);
  return true;
}

void Annealer::anneal() {
  const Command_Line& p = *_params;
  const unsigned n = _db->getNumNodes();
  // Every move draws a block modulo the block count.
  if (n == 0) return;
  Nodes& nodes = *_db->getNodes();
  Nets& nets = *_db->getNets();
  const bool fixed = _isFixedOutline;
  const bool tl = p.timeLimitGiven;
  const float a = p.areaWeight, w = p.wireWeight;
  // The aspect-ratio term gets what area and wire leave over, for example 0.2 for weights 0.4 and
  // 0.4, and nothing if they already sum to more than 1.
  float r = 1.f - a - w;
  if (r < 0.f) r = 0.f;
  float T = p.startTime;
  const float nodesArea = _db->getNodesArea();
  const float Amax = static_cast<float>((p.maxWS / 100.0 + 1.0) * nodesArea);
  // Sides with product Amax and ratio reqdAR: block area 1000 with maxWS 15 and ratio 1 gives 1150
  // and sides of about 33.9. With a free outline reqdAR is a negative marker and these are not
  // numbers, so only the fixed-outline branches may read them.
  const float Wo = std::sqrt(Amax * p.reqdAR), Ho = Wo / p.reqdAR;

  float Acur = FLT_MAX, Xcur = 1.f, Ycur = 1.f;
  float Wcur = _db->evalHPWL(true, p.scaleTerms);
  float Wnew = FLT_MAX, Abest = FLT_MAX, Wbest = FLT_MAX;
  bool saved = false;
  std::vector<Point> bestPl(n);
  std::vector<ORIENT> bestOr(n);
  std::vector<float> bestW(n), bestH(n);
  std::vector<unsigned> bestX(n), bestY(n);
  Seq X, Y;

  unsigned long N = 0;
  unsigned m = 0, S = 0;
  int q = 0;
  long P = 2000;
  float L = p.timeLimit;
  float perMove = 0.f;
  Timer timer;
  timer.stop();
  const bool macrosOnly = p.solveTop && p.dontClusterMacros;

  // Reads the sequences from _sp and the placement from the nodes, so it must run after the trial
  // has been swapped in and before another packing is evaluated. The caller sets Abest itself.
  auto saveBest = [&]() {
    for (unsigned i = 0; i < n; ++i) {
      const Node& nd = nodes._nodes[i];
      bestPl[i] = nd._placement;
      bestOr[i] = nd._orient;
      bestW[i] = nd._width;
      bestH[i] = nd._height;
      bestX[i] = _sp->X[i];
      bestY[i] = _sp->Y[i];
    }
    saved = true;
    Wbest = Wnew;
  };

  bool done = false;
  while (!done) {
    // Without a time limit the run ends once T has cooled to timeCool. With one, temperature does
    // not end it; the used-up budget L does.
    if (T <= p.timeCool && !tl) break;
    m = 0;
    while (true) {
      if (N == 0) timer.start();
      if (N == 1000) {
        timer.stop();
        perMove = static_cast<float>(timer.getUserTime() / 1000);
        // A clock too coarse to see 1000 moves would give zero, and the division for M needs a
        // positive time.
        if (perMove == 0.f) perMove = 1e-5f;
        if (!tl) {
          if (p.verb.forMajStats)
            std::cout << perMove * 1000000 << " micro seconds per move." << std::endl;
        } else {
          L -= static_cast<float>(timer.getUserTime());
          const float M = L / perMove;
          if (p.verb.forMajStats)
            std::cout << static_cast<long>(M) << " moves left with " << perMove * 1000000
                      << " micro seconds per move." << std::endl;
          // Spreads the remaining moves over about 125 temperature steps: 10 seconds left at
          // 0.0001 per move are 100000 moves, or 800 a step. Until then P is 2000, so the
          // measurement falls within the first step.
          P = static_cast<long>(M / 125);
        }
      }
      if (tl && N > 1000) {
        // The budget is charged with the measured average per move, so the clock is not read
        // again.
        L -= perMove;
        if (L <= 0.f) {
          done = true;
          break;
        }
      }

      ++N;
      ++m;
      X = _sp->X;
      Y = _sp->Y;
      // q stays 0 until T drops below 30, which keeps soft-block moves out of the hot phase. After
      // that 9 draws in 1000 repack the soft blocks and 60 reshape one.
      if (p.soft && T < 30) q = std::rand() % 1000;
      const int d = std::rand();
      const float ARcur = Xcur / Ycur;
      int code = -1;
      unsigned bi = 0;
      // The qualifier is needed because the local move counter N hides the orientation of that
      // name.
      ORIENT o1 = dovrelfp::N, o2 = dovrelfp::N;
      float newW = 0.f, newH = 0.f, oldW = 0.f, oldH = 0.f;
      if (p.soft && q > 990) {
        code = packSoftBlocks(2);
      } else if (p.soft && q > 930) {
        code = makeSoftBlMove(X, Y, bi, newW, newH);
      } else {
        const int k = d % 1000;
        const bool offAR = (double(p.reqdAR) - ARcur) / p.reqdAR > 5e-5 ||
                           (double(ARcur) - p.reqdAR) / p.reqdAR > 5e-5;
        // S counts temperature steps. In steps 0, 4, 8 and so on, a fixed-outline run whose ratio
        // is off by more than 0.005 percent spends its sequence and orientation moves on the
        // aspect ratio alone.
        if (offAR && S % 4 == 0 && fixed)
          code = makeARMove(X, Y, ARcur);
        else if (p.minWL) {
          if (k < 150)
            code = fixed ? makeARWLMove(X, Y, ARcur) : makeHPWLMove(X, Y);
          else if (k < 300)
            code = makeHPWLMove(X, Y);
          else if (k < 500)
            code = makeMoveOrient(bi, o1, o2);
          else
            code = makeMove(X, Y);
        } else {
          code = k < 500 ? makeMoveOrient(bi, o1, o2) : makeMove(X, Y);
        }
      }
      // Orientation and shape moves only propose values; they are applied here, before the
      // evaluation. The evaluator needs to hear of a turn only when the parity of the orientation
      // changes, since that is what exchanges width and height.
      if (code == 10) {
        if ((o1 & 1) != (o2 & 1)) _spEval->changeOrient(bi);
        nodes.changeOrient(bi, o2, nets);
      } else if (code == 11) {
        oldH = nodes.getNodeHeight(bi);
        oldW = nodes.getNodeWidth(bi);
        _spEval->changeNodeWidth(bi, newW);
        _spEval->changeNodeHeight(bi, newH);
        nodes.putNodeWidth(bi, newW);
        nodes.putNodeHeight(bi, newH);
      }

      _spEval->evaluate(X, Y, p.packLeft, p.packBelow);
      _db->updatePlacement(_spEval->xloc, _spEval->yloc);
      const float Xnew = _spEval->xSize, Ynew = _spEval->ySize;
      const float A = Xnew * Ynew, R = Xnew / Ynew;

      const double f = T > 30 ? 1.2 : 1.5;
      // The growth is scaled by the block area: 1 percent more area with f 1.2 and timeInit 1000
      // costs 12. Acur starts at FLT_MAX, so the first trial counts as a huge gain.
      const float dA = static_cast<float>((double(A) - Acur) * f * p.timeInit / nodesArea);
      float dW = 0.f, dR = 0.f;
      if (p.minWL) {
        Wnew = _db->evalHPWL(true, p.scaleTerms);
        // A design without wirelength has nothing to divide by, so its wire term is dropped.
        dW = Wcur == 0.f ? 0.f : static_cast<float>((double(Wnew) - Wcur) * f * p.timeInit / Wcur);
      }
      if (fixed)
        dR = ((R - p.reqdAR) * (R - p.reqdAR) - (ARcur - p.reqdAR) * (ARcur - p.reqdAR)) * 10 *
             p.timeInit;
      float cost;
      // A term that does not apply hands its weight in halves to the other two. With a 0.4, w 0.4
      // and r 0.2, a free outline weighs area and wire 0.5 each.
      if (!fixed && !p.minWL)
        cost = dA;
      else if (!fixed)
        cost = static_cast<float>(double(dA) * (double(a) + r / 2.0) +
                                  double(dW) * (double(w) + r / 2.0));
      else if (!p.minWL)
        cost = static_cast<float>(double(dA) * (double(a) + w / 2.0) +
                                  double(dR) * (double(r) + w / 2.0));
      else
        cost = a * dA + w * dW + r * dR;

      // Code -1 means that the move left no trial to judge, or, for packSoftBlocks, that it has
      // already kept its own changes, so there is nothing to undo.
      bool accept = cost < 0.f || code == -1;
      if (!accept && T > p.timeCool) {
        // A worse trial passes with probability exp(-cost / T): cost 10 at T 20 gives about 0.61.
        // Equal cost gives 1 and passes unless z is practically 1 too.
        const float pr = std::exp(-cost / T);
        const float z = static_cast<float>(std::rand() % 10000) / 9999;
        accept = pr > z && !fpEqual(pr, z);
      }
      if (!accept) {
        // X and Y are copies and can simply be dropped, but sizes and orientation were changed in
        // place and have to be put back in both the evaluator and the nodes.
        if (code == 10) {
          if ((o1 & 1) != (o2 & 1)) _spEval->changeOrient(bi);
          nodes.changeOrient(bi, o1, nets);
        } else if (code == 11) {
          _spEval->changeNodeWidth(bi, oldW);
          _spEval->changeNodeHeight(bi, oldH);
          nodes.putNodeWidth(bi, oldW);
          nodes.putNodeHeight(bi, oldH);
        }
      } else {
        std::swap(_sp->X, X);
        std::swap(_sp->Y, Y);
        if (!fixed) {
          Xcur = Xnew;
          Ycur = Ynew;
          Acur = A;
          Wcur = Wnew;
          if (A <= Abest && (!p.minWL || shorter(Wnew, Wbest))) {
            Abest = A;
            saveBest();
          }
        } else {
          Xcur = Xnew;
          Ycur = Ynew;
          Acur = A;
          if (macrosOnly) {
            // The outline is checked against the macros alone when they have an extent. The sizes
            // of the full packing are restored below, because the next trial's cost is measured
            // against them.
            const float xm = _db->getXSizeWMacroOnly(), ym = _db->getYSizeWMacroOnly();
            if (xm > 0.f && ym > 0.f) {
              Xcur = xm;
              Ycur = ym;
              Acur = xm * ym;
            }
          }
          // A packing outside the outline may become the current state but is not saved as best.
          // Among those that fit, wirelength decides if it is minimised, otherwise area.
          if (Acur <= Amax && Ycur <= Ho && Xcur <= Wo &&
              (p.minWL ? shorter(Wnew, Wbest) : Acur < Abest)) {
            Abest = Acur;
            saveBest();
          }
          Wcur = Wnew;
          if (macrosOnly) {
            Xcur = Xnew;
            Ycur = Ynew;
            Acur = A;
          }
        }
      }

      if (tl) {
        if (static_cast<long>(m) >= P) {
          ++S;
          // The cooling factor follows the share of time left: 2 of 100 seconds gives g 0.02 and a
          // factor of 0.95. A g exactly on one of the inner limits keeps 0.85.
          const double g = double(L) / p.timeLimit;
          float fct = 0.85f;
          if (g >= 0.066666)
            fct = 0.85f;
          else if (g > 0.033333 && g < 0.066666)
            fct = 0.9f;
          else if (g > 0.016666 && g < 0.033333)
            fct = 0.95f;
          else if (g > 0.006666 && g < 0.016666)
            fct = 0.96f;
          else if (g > 0.000333 && g < 0.006666)
            fct = 0.8f;
          else if (g > 3e-06 && g < 0.000333)
            fct = 0.98f;
          T *= fct;
          break;
        }
      } else if (static_cast<float>(m) >= 4.f * static_cast<float>(n)) {
        ++S;
        T = coolDown(T);
        break;
      }
    }
  }

  // If no packing qualified, the last accepted state stays. Otherwise sizes are written after the
  // orientation, so the saved width and height hold whatever changeOrient does to them, and the
  // evaluator gets the same sizes for the repacking in go.
  if (saved) {
    for (unsigned i = 0; i < n; ++i) {
      Node& nd = nodes._nodes[i];
      nd._placement = bestPl[i];
      nd.changeOrient(bestOr[i], nets);
      nd._width = bestW[i];
      nd._height = bestH[i];
      _spEval->changeNodeWidth(i, bestW[i]);
      _spEval->changeNodeHeight(i, bestH[i]);
    }
    _sp->X = bestX;
    _sp->Y = bestY;
  }
  if (p.verb.forActions) std::cout << "NumMoves attempted: " << N << std::endl;
}

float Annealer::coolDown(float T) {
  // Of the exact cases 200 stands out: it drops to 190, where the 0.96 factor would give 192.
  if (T == 1000.f) return 950.f;
  if (T == 500.f) return 475.f;
  if (T == 200.f) return 190.f;
  if (T >= 500.f) return T * 0.95f;
  if (T > 10.f) return T * 0.96f;
  if (double(T) > 0.1) return T * 0.98f;
  return T * 0.95f;
}

// Compacts in alternating directions until a pass is not accepted. Each accepted pass must shrink
// the area, and the wirelength too if minWL is set, except for the one that first brings the
// packing into the outline; this is what ends the loop. Note that the height comes before the
// width in the arguments.
void Annealer::compactSoln(bool minWL, bool fixedOutline, float outlineHeight, float outlineWidth) {
  const Command_Line& p = *_params;
  eval();
  float Wprev = minWL ? _db->evalHPWL(true, p.scaleTerms) : FLT_MAX;
  float Aprev = getXSize() * getYSize();
  bool fits =
      fixedOutline && fpLessEq(getXSize(), outlineWidth) && fpLessEq(getYSize(), outlineHeight);
  bool dir = false;
  while (true) {
    const std::vector<float> xs = _db->getXLocs(), ys = _db->getYLocs();
    _spEval->evaluateCompact(_sp->X, _sp->Y, dir, p.packLeft, p.packBelow);
    _db->updatePlacement(_spEval->xloc, _spEval->yloc);
    dir = !dir;
    const float An = _spEval->xSize * _spEval->ySize;
    const float Wn = minWL ? _db->evalHPWL(true, p.scaleTerms) : FLT_MAX;
    const bool improves = fpLess(An, Aprev) && (!minWL || fpLess(Wn, Wprev));
    bool accept;
    if (!fixedOutline) {
      accept = improves;
    } else {
      const bool fitsNow =
          fpLessEq(getXSize(), outlineWidth) && fpLessEq(getYSize(), outlineHeight);
      // Fitting outranks size: a packing that fits is not given up for a smaller one, and the
      // first one to fit is taken even if its area grew.
      if (fits && !fitsNow)
        accept = false;
      else if (!fits && fitsNow) {
        accept = true;
        fits = true;
      } else
        accept = improves;
    }
    if (!accept) {
      // Restores the locations saved before the pass and derives the pair from them, so that
      // database and pair leave in agreement.
      _db->updatePlacement(xs, ys);
      takeSPfromDB();
      return;
    }
    if (p.verb.forMajStats) {
      if (minWL) std::cout << "HPWL: " << Wprev << " -> " << Wn << " ";
      std::cout << "area: " << Aprev << " -> " << An << std::endl;
    }
    Wprev = Wn;
    Aprev = An;
    takeSPfromDB();
  }
}

int Annealer::makeMove(Seq& X, Seq& Y) {
  const unsigned n = static_cast<unsigned>(X.size());
  if (n <= 1) return -1;
  // The value is dropped, but the draw advances the generator, so removing it changes the later
  // moves of a seeded run.
  std::rand();
  const unsigned i = std::rand() % n;
  unsigned j;
  do j = std::rand() % n;
  while (j == i);
  // The ranges pick a swap in X, a swap in Y, a swap in each, a relocation or a swap with a near
  // entry. The values 75, 150, 200 and 400 lie between them and end in -1 with the pair untouched.
  const int k = std::rand() % 600;
  if (k <= 74) {
    std::swap(X[i], X[j]);
    return 1;
  }
  if (k >= 76 && k <= 149) {
    std::swap(Y[i], Y[j]);
    return 2;
  }
  if (k >= 151 && k <= 199) {
    std::swap(X[i], X[j]);
    const unsigned u = std::rand() % n, v = std::rand() % n;
    std::swap(Y[u], Y[v]);
    return 3;
  }
  if (k >= 201 && k <= 399) {
    const int e = std::rand() % 100;
    moveEntry(e <= 49 ? X : Y, i, j);
    return 4;
  }
  if (k >= 401) {
    // The partner is less than a quarter of the sequence away, and a step over an end is mirrored.
    // With n 10, s is at most 2, so i 1 and s 2 give position 3 instead of -1. As s is below n / 4
    // rounded up, the mirrored position is in range.
    const int s = std::rand() % static_cast<int>(ceilDiv(n, 4));
    const int e = std::rand() % 100;
    const int ii = static_cast<int>(i);
    int pos;
    if (e <= 49)
      pos = ii - s < 0 ? ii + s : ii - s;
    else
      pos = ii + s >= static_cast<int>(n) ? ii - s : ii + s;
    zovfatal(pos >= 0 && pos < static_cast<int>(n), "bad element to swap with\n");
    std::swap(k > 499 ? Y[i] : X[i], k > 499 ? Y[pos] : X[pos]);
    return 5;
  }
  return -1;
}

int Annealer::makeMoveOrient(unsigned& i, ORIENT& o1, ORIENT& o2) {
  i = std::rand() % static_cast<unsigned>(_sp->X.size());
  const Node& nd = _db->getNodes()->_nodes[i];
  if (nd._isOrientFixed) return -1;
  o1 = nd._orient;
  // The draw may hit the current orientation, which makes a trial without change.
  o2 = static_cast<ORIENT>(std::rand() % 8);
  return 10;
}

void Annealer::sortSlackList(std::vector<Point>& list) {
  fpStableSort(list, _sortBuf, [](const Point& a, const Point& b) { return a.x < b.x; });
}

// A Point serves as a pair here, slack in x and block index in y. A float holds whole numbers
// exactly up to 16777216, which bounds the usable block count.
void Annealer::sortSlacks(std::vector<Point>& xList, std::vector<Point>& yList) {
  xList.clear();
  yList.clear();
  const std::size_t n = _spEval->xSlacks.size();
  for (std::size_t i = 0; i < n; ++i) {
    xList.push_back({_spEval->xSlacks[i], static_cast<float>(i)});
    yList.push_back({_spEval->ySlacks[i], static_cast<float>(i)});
  }
  sortSlackList(xList);
  sortSlackList(yList);
}

void Annealer::placeBeside(Seq& S, unsigned g, unsigned t, bool after) {
  const std::size_t pg = find(S, g);
  std::size_t pt = find(S, t);
  // Taking g out shifts a later t one place down. In 3 1 4 2, putting 1 after 4 corrects the
  // position of 4 from 2 to 1, so 1 goes to 2 and the result is 3 4 1 2. g and t must differ.
  if (pg < pt) --pt;
  moveEntry(S, pg, after ? pt + 1 : pt);
}

int Annealer::makeARMove(Seq& X, Seq& Y, float AR) {
  const unsigned n = static_cast<unsigned>(X.size());
  if (n <= 1) return -1;
  _spEval->evalSlacks(X, Y);
  sortSlacks(_sortedXSlacks, _sortedYSlacks);
  const unsigned z1 = std::rand(), z2 = std::rand();
  const unsigned h = ceilDiv(n, 5);
  const bool wide = AR > _params->reqdAR;
  const std::vector<Point>& list = wide ? _sortedXSlacks : _sortedYSlacks;
  // g comes from the fifth with the least slack and t from the fifth with the most. For 6 blocks h
  // is 2, so the entries are 0 to 1 and 4 to 5; from 2 blocks on the two groups do not overlap, so
  // g is not t.
  const unsigned g = static_cast<unsigned>(list[z1 % h].y);
  const unsigned t = static_cast<unsigned>(list[n - 1 - (z2 % h)].y);
  const bool odd = std::rand() % 2 == 1;
  // In a sequence pair the same order in both sequences sets two blocks side by side, and opposite
  // orders stack them. Hence odd goes to both calls here and is negated for one below.
  if (wide) {
    placeBeside(X, g, t, odd);
    placeBeside(Y, g, t, odd);
  } else {
    placeBeside(X, g, t, odd);
    placeBeside(Y, g, t, !odd);
  }
  return 7;
}

void Annealer::findCandidates(unsigned g, unsigned h) {
  const unsigned n = static_cast<unsigned>(_spEval->xloc.size());
  const std::vector<float>& x = _spEval->xloc;
  const std::vector<float>& y = _spEval->yloc;
  // The ring width is the longer side over the root of n: 100 blocks in 50 by 40 give 5, so pass 3
  // reaches 15. The caller must have evaluated the pair, since locations and sizes are read from
  // the evaluator.
  const float step = std::max(_spEval->xSize, _spEval->ySize) / std::sqrt(static_cast<float>(n));
  const Point opt = _analSolve->getOptLoc(static_cast<int>(g), x, y);
  _candidates.clear();
  _taken.assign(n, 0);
  // The passes are limited too, so fewer than h blocks, or none, may be found and callers need a
  // fallback. _taken keeps a block from an inner ring from being listed again.
  for (unsigned pass = 1; pass <= h && _candidates.size() < h; ++pass) {
    const float radius = static_cast<float>(pass) * step;
    for (unsigned b = 0; b < n && _candidates.size() < h; ++b) {
      if (b == g || _taken[b]) continue;
      const float dx = x[b] - opt.x, dy = y[b] - opt.y;
      if (std::sqrt(dx * dx + dy * dy) < radius) {
        _taken[b] = 1;
        _candidates.push_back(b);
      }
    }
  }
}

int Annealer::makeARWLMove(Seq& X, Seq& Y, float AR) {
  const unsigned n = static_cast<unsigned>(X.size());
  if (n <= 1) return -1;
  const unsigned h = ceilDiv(n, 5);
  _spEval->evalSlacks(X, Y);
  sortSlacks(_sortedXSlacks, _sortedYSlacks);
  // findCandidates needs the locations of this very packing. The slacks computed above are read
  // again below, so this call must leave them alone.
  _spEval->evaluate(X, Y, _params->packLeft, _params->packBelow);
  const bool horizontal = AR > _params->reqdAR;
  const std::vector<Point>& list = horizontal ? _sortedXSlacks : _sortedYSlacks;
  const unsigned g = static_cast<unsigned>(list[std::rand() % h].y);
  findCandidates(g, h);
  unsigned t;
  if (!_candidates.empty()) {
    const std::vector<float>& sl = horizontal ? _spEval->xSlacks : _spEval->ySlacks;
    t = _candidates[0];
    for (unsigned c : _candidates)
      if (sl[c] > sl[t]) t = c;
  } else {
    // Ends because n is at least 2 here.
    do t = std::rand() % n;
    while (t == g);
  }
  const int z = std::rand() % 2;
  if (horizontal) {
    placeBeside(X, g, t, z == 1);
    placeBeside(Y, g, t, z == 1);
  } else {
    placeBeside(X, g, t, z == 1);
    placeBeside(Y, g, t, z == 0);
  }
  return 13;
}

int Annealer::makeHPWLMove(Seq& X, Seq& Y) {
  const unsigned n = static_cast<unsigned>(X.size());
  if (n <= 1) return -1;
  const unsigned g = std::rand() % n;
  const unsigned h = ceilDiv(n, 5);
  _spEval->evaluate(X, Y, _params->packLeft, _params->packBelow);
  findCandidates(g, h);
  unsigned t;
  if (!_candidates.empty()) {
    t = _candidates[std::rand() % _candidates.size()];
  } else {
    do t = std::rand() % n;
    while (t == g);
  }
  // The two bits of z choose the side in X and in Y separately, so all four relative positions of
  // g and t are equally likely.
  const int z = std::rand() % 4;
  placeBeside(X, g, t, z >= 2);
  placeBeside(Y, g, t, z == 1 || z == 3);
  return 12;
}

namespace {

// The new shape of soft block i from its absolute slacks; checkAR applies
// the aspect-ratio conditions of the guided move.
void reshape(const Node& nd, float xSlack, float ySlack, float xSize, float ySize, bool checkAR,
             float& newW, float& newH) {
  const float lo = std::min(nd._minAR, nd._maxAR), hi = std::max(nd._minAR, nd._maxAR);
  const float A = nd._area;
  // Ratio is width over height at constant area: area 100 with limits 0.25 and 1 allows height 20
  // or width 10. An odd orientation exchanges the two.
  float maxH = std::sqrt(A / lo), maxW = std::sqrt(hi * A);
  if (nd._orient & 1) std::swap(maxH, maxW);
  // Slacks are percentages of the packing's size, so 5 at width 200 is a length of 10. The block
  // grows along its roomier axis and the other side follows from the area: 10 by 10 with 5 to
  // spare in x and a width limit of 20 becomes 15 by 6.67.
  const float sx = xSlack * xSize / 100, sy = ySlack * ySize / 100;
  newW = nd._width;
  newH = nd._height;
  if (checkAR) {
    if (lo == hi) return;
    const float ar = nd._width / nd._height;
    if (sx > sy && hi > ar) {
      newW = std::min(maxW, nd._width + sx);
      newH = A / newW;
    } else if (sx <= sy && ar > lo) {
      newH = std::min(maxH, nd._height + sy);
      newW = A / newH;
    }
    return;
  }
  if (std::fabs(double(lo) - hi) < 1e-7) return;
  if (sx > sy) {
    newW = std::min(maxW, nd._width + sx);
    newH = A / newW;
  } else {
    newH = std::min(maxH, nd._height + sy);
    newW = A / newH;
  }
}

}  // namespace

// Returns a proposed shape that anneal applies. Half of the calls look, tightest x slack first,
// for a block with room in y that may still get narrower; otherwise the y list is searched for the
// opposite case. If nothing matches, b is the last block of the list, and reshape may hand back
// its present size.
int Annealer::makeSoftBlMove(const Seq& X, const Seq& Y, unsigned& i, float& newW, float& newH) {
  _spEval->evalSlacks(X, Y);
  sortSlacks(_sortedXSlacks, _sortedYSlacks);
  const int e = std::rand() % 100;
  const std::size_t n = X.size();
  const std::vector<Node>& nodes = _db->getNodes()->_nodes;
  unsigned b = 0;
  bool found = false;
  if (e <= 49 && n > 0) {
    for (const Point& s : _sortedXSlacks) {
      b = static_cast<unsigned>(s.y);
      const Node& nd = nodes[b];
      if (_spEval->ySlacks[b] > 0 && nd._minAR != nd._maxAR && nd._width / nd._height > nd._minAR) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    for (const Point& s : _sortedYSlacks) {
      b = static_cast<unsigned>(s.y);
      const Node& nd = nodes[b];
      if (_spEval->xSlacks[b] > 0 && nd._maxAR != nd._minAR && nd._maxAR > nd._width / nd._height)
        break;
    }
  }
  i = b;
  if (n == 0) {
    newW = newH = 0.f;
    return 11;
  }
  reshape(nodes[i], _spEval->xSlacks[i], _spEval->ySlacks[i], _spEval->xSize, _spEval->ySize, true,
          newW, newH);
  return 11;
}

int Annealer::makeIndexSoftBlMove(const Seq& X, const Seq& Y, unsigned i, float& newW,
                                  float& newH) {
  _spEval->evalSlacks(X, Y);
  reshape(_db->getNodes()->_nodes[i], _spEval->xSlacks[i], _spEval->ySlacks[i], _spEval->xSize,
          _spEval->ySize, false, newW, newH);
  return 11;
}

// Reshapes the blocks one after another, in k passes. The order is sorted once per pass, but each
// block's slacks are computed afresh, as the previous reshaping may have moved everything.
int Annealer::packSoftBlocks(unsigned k) {
  const Command_Line& p = *_params;
  _spEval->evaluate(_sp->X, _sp->Y, p.packLeft, p.packBelow);
  if (k == 0) return -1;
  Nodes& nodes = *_db->getNodes();
  const unsigned n = static_cast<unsigned>(_sp->X.size());
  float A = _spEval->xSize * _spEval->ySize;
  for (unsigned pass = 0; pass < k; ++pass) {
    _spEval->evalSlacks(_sp->X, _sp->Y);
    sortSlacks(_sortedXSlacks, _sortedYSlacks);
    for (unsigned j = 0; j < n; ++j) {
      const unsigned b = static_cast<unsigned>((k % 2 == 1 ? _sortedYSlacks : _sortedXSlacks)[j].y);
      const float oldW = nodes.getNodeWidth(b), oldH = nodes.getNodeHeight(b);
      float newW, newH;
      makeIndexSoftBlMove(_sp->X, _sp->Y, b, newW, newH);
      _spEval->changeNodeWidth(b, newW);
      _spEval->changeNodeHeight(b, newH);
      _spEval->evaluate(_sp->X, _sp->Y, p.packLeft, p.packBelow);
      const float A2 = _spEval->xSize * _spEval->ySize;
      // A shape is dropped only if the area grows by more than 1. The nodes are written on keeping
      // alone, so a rejected shape needs undoing just in the evaluator.
      if (A2 - A > 1.f) {
        _spEval->changeNodeWidth(b, oldW);
        _spEval->changeNodeHeight(b, oldH);
      } else {
        nodes.putNodeWidth(b, newW);
        nodes.putNodeHeight(b, newH);
        A = A2;
      }
    }
  }
  return -1;
}

int Annealer::makeMoveSlacks(Seq& X, Seq& Y) {
  const unsigned n = static_cast<unsigned>(X.size());
  if (n <= 1) return -1;
  _spEval->evalSlacks(X, Y);
  sortSlacks(_sortedXSlacks, _sortedYSlacks);
  const unsigned z1 = std::rand(), z2 = std::rand(), z3 = std::rand();
  const unsigned h = ceilDiv(n, 5);
  const std::vector<Point>& list = z1 % 100 > 49 ? _sortedYSlacks : _sortedXSlacks;
  const unsigned g = static_cast<unsigned>(list[z2 % h].y);
  const unsigned t = static_cast<unsigned>(list[n - 1 - (z3 % h)].y);
  // Before t in both sequences puts g to the left of t.
  placeBeside(X, g, t, false);
  placeBeside(Y, g, t, false);
  return 6;
}

int Annealer::makeMoveSlacksOrient(Seq& X, Seq& Y, unsigned& i, ORIENT& o1, ORIENT& o2) {
  _spEval->evalSlacks(X, Y);
  sortSlacks(_sortedXSlacks, _sortedYSlacks);
  const int z = std::rand();
  const std::vector<Node>& nodes = _db->getNodes()->_nodes;
  if (nodes.empty()) return -1;
  unsigned b = 0;
  const bool useX = z % 100 < 50;
  for (const Point& s : useX ? _sortedXSlacks : _sortedYSlacks) {
    b = static_cast<unsigned>(s.y);
    const Node& nd = nodes[b];
    // Looks for the tightest block that is longer along the chosen axis, since turning it shortens
    // that side. If there is none, the last block of the list is used.
    if (useX ? nd._width > nd._height : nd._height > nd._width) break;
  }
  i = b;
  if (nodes[b]._isOrientFixed) return -1;
  o1 = nodes[b]._orient;
  // Flipping the parity makes the turn exchange width and height: from an even orientation it
  // draws 1, 3, 5 or 7, from an odd one 0, 2, 4 or 6.
  o2 = static_cast<ORIENT>((o1 & 1) == 0 ? 2 * (std::rand() % 4) + 1 : 2 * (std::rand() % 4));
  return 10;
}

}  // namespace dovrelfp
