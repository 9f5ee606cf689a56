/*
 * Searches by simulated annealing for a packing of blocks that is small, short in wirelength and,
 * if asked, inside an outline. The constructors end in constructor_core, which packs a random
 * start; go then anneals, or tries the orientations of a single block, and writes the result to
 * the database. A move normally builds a candidate in in_next_solution, which replaces
 * in_curr_solution when accepted, while in_best_solution keeps the best tree seen. The three trees
 * read one shared size table, so a soft block reshaped for a candidate must be set back if the
 * candidate is rejected.
 */
#include "floorplanner/btreeanneal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "ZovCommon/zovtimer.h"
#include "floorplanner/pl2btree.h"

using dovrelfp::ORIENT;

namespace {

// One draw of rand() as a fraction below 1.
double fraction() { return std::rand() / 2147483648.0; }

}  // namespace

// Replaces the old contents; entry k of the four vectors describes one obstacle.
void getObstaclesFromDB(dovrelfp::DB* db, BasePacking& obstacles) {
  obstacles.xloc.clear();
  obstacles.yloc.clear();
  obstacles.width.clear();
  obstacles.height.clear();
  for (const dovrelfp::Node& o : db->getObstacles()->_nodes) {
    obstacles.xloc.push_back(o._placement.x);
    obstacles.yloc.push_back(o._placement.y);
    obstacles.width.push_back(o._width);
    obstacles.height.push_back(o._height);
  }
}

// The size table is built from the database and owned here, so _ownedMixedInfo must be initialized
// before the reference to it.
BTreeAreaWireAnnealer::BTreeAreaWireAnnealer(const dovrelfp::Command_Line* params, dovrelfp::DB* db)
    : BaseAnnealer(params, db),
      _ownedMixedInfo(std::make_unique<MixedBlockInfoTypeFromDB>(*db)),
      _mixedInfo(*_ownedMixedInfo),
      mixedInfo(_mixedInfo),
      in_curr_solution(_mixedInfo.currDimensions),
      in_next_solution(_mixedInfo.currDimensions),
      in_best_solution(_mixedInfo.currDimensions) {
  constructor_core();
}

// Works on the caller's table, which must outlive the annealer and has the shapes of its soft
// blocks changed.
BTreeAreaWireAnnealer::BTreeAreaWireAnnealer(MixedBlockInfoType& info,
                                             const dovrelfp::Command_Line* params, dovrelfp::DB* db)
    : BaseAnnealer(params, db),
      _mixedInfo(info),
      mixedInfo(_mixedInfo),
      in_curr_solution(_mixedInfo.currDimensions),
      in_next_solution(_mixedInfo.currDimensions),
      in_best_solution(_mixedInfo.currDimensions) {
  constructor_core();
}

// Builds a database from a size table alone, leaving out the two wall entries at its end. A block
// of 6 by 3 without ratios or area gets 2 as both its least and greatest ratio, and area 18.
BTreeTableInstance::BTreeTableInstance(const MixedBlockInfoType& info)
    : _tableParams(std::make_unique<dovrelfp::Command_Line>()),
      _tableDB(std::make_unique<dovrelfp::DB>()) {
  const int n = static_cast<int>(info.currDimensions.blocks.size()) - 2;
  std::vector<dovrelfp::Node>& nodes = _tableDB->getNodes()->_nodes;
  for (int i = 0; i < n; ++i) {
    const MixedBlockInfoType::BlockARInfo& ar = info.blockARinfo[i];
    const float w = info.currDimensions.blocks[i].width[0];
    const float h = info.currDimensions.blocks[i].height[0];
    // A table filled by sizes alone holds hard blocks.
    const float lo = ar.minAR.empty() ? w / h : ar.minAR[0];
    const float hi = ar.maxAR.empty() ? w / h : ar.maxAR[0];
    dovrelfp::Node node(info.currDimensions.block_names[i], ar.area > 0.f ? ar.area : w * h, lo, hi,
                        i, false);
    node._width = w;
    node._height = h;
    node._subBlocks.push_back(i);
    nodes.push_back(std::move(node));
  }
}

// The table instance is a base class because BaseAnnealer takes its parameters and database on
// construction, so they must exist by then.
BTreeAreaWireAnnealer::BTreeAreaWireAnnealer(MixedBlockInfoType& info)
    : BTreeTableInstance(info),
      BaseAnnealer(_tableParams.get(), _tableDB.get()),
      _mixedInfo(info),
      mixedInfo(_mixedInfo),
      in_curr_solution(_mixedInfo.currDimensions),
      in_next_solution(_mixedInfo.currDimensions),
      in_best_solution(_mixedInfo.currDimensions) {
  constructor_core();
}

BTreeAreaWireAnnealer::~BTreeAreaWireAnnealer() = default;

// Obstacles are handed over and soft shapes set before the first packing, which depends on both.
void BTreeAreaWireAnnealer::constructor_core() {
  getObstaclesFromDB(_db, in_obstacles);
  in_obstacleFrame[0] = _db->_obstacleFrame[0];
  in_obstacleFrame[1] = _db->_obstacleFrame[1];
  for (BTree* t : {&in_curr_solution, &in_next_solution, &in_best_solution})
    t->addObstacles(in_obstacles, in_obstacleFrame);
  _slackEval = std::make_unique<BTreeSlackEval>(in_curr_solution);

  const int n = blockCount();
  const std::vector<dovrelfp::Node>& nodes = _db->getNodes()->_nodes;
  // A fixed block holds N in each slot, so a random slot can be drawn without asking whether the
  // block may turn.
  _allowedOrients.assign(n, std::vector<ORIENT>(MixedBlockInfoType::Orient_Num));
  for (int b = 0; b < n; ++b)
    for (int k = 0; k < MixedBlockInfoType::Orient_Num; ++k)
      _allowedOrients[b][k] = nodes[b]._isOrientFixed ? dovrelfp::N : static_cast<ORIENT>(k);

  for (int b = 0; b < n; ++b) {
    const MixedBlockInfoType::BlockARInfo& ar = mixedInfo.blockARinfo[b];
    if (!ar.isSoft) continue;
    // Takes the ratio nearest to 1 that the block allows. With area 8 and ratios 2 to 3, r is 2
    // and the shape 4 by 2, which keeps the area.
    const float r = std::max(ar.minAR[0], std::min(1.f, ar.maxAR[0]));
    _mixedInfo.set_dimensions(b, std::sqrt(ar.area * r), std::sqrt(ar.area / r));
  }
  GenerateRandomSoln(in_curr_solution, n);
  in_best_solution = in_curr_solution;
  in_next_solution = in_curr_solution;

  // The database nodes must take over the orientations and sizes of the random start before
  // wirelength is measured on them.
  dovrelfp::Nodes& dbNodes = *_db->getNodes();
  dovrelfp::Nets& nets = *_db->getNets();
  const std::vector<BTree::BTreeNode>& tree = in_curr_solution.getTree();
  for (int i = 0; i < n; ++i) {
    dbNodes.changeOrient(i, _allowedOrients[i][tree[i].orient], nets);
    dbNodes.putNodeWidth(i, in_curr_solution.getWidth()[i]);
    dbNodes.putNodeHeight(i, in_curr_solution.getHeight()[i]);
  }
}

void BTreeAreaWireAnnealer::GenerateRandomSoln(BTree& t, int n) const {
  // The string always comes out as n zeros and n ones (a fraction is below
  // 1): a chain of left children, one row of blocks.
  std::vector<int> bits(2 * n);
  int zeros = 0, ones = 0;
  for (int k = 0; k < 2 * n; ++k) {
    const double f = fraction();
    // The threshold stays at 1 until n zeros are out and then drops to 0, so n of 2 gives 0 0 1 1.
    const double h = zeros == n && zeros > ones ? 0.0 : 1.0;
    bits[k] = f >= h ? 1 : 0;
    (bits[k] ? ones : zeros) += 1;
  }
  std::vector<int> perm(n), position(n), orient(n);
  for (int k = 0; k < n; ++k) perm[k] = k;
  for (int k = 1; k < n; ++k) std::swap(perm[k], perm[std::rand() % (k + 1)]);
  // Orientations are chosen per block but read per place in perm, hence the inverse. With perm 2,
  // 0, 1 block 2 has position 0 and its orientation goes to orient[0].
  for (int p = 0; p < n; ++p) position[perm[p]] = p;
  for (int j = 0; j < n; ++j)
    orient[position[j]] = _allowedOrients[j][static_cast<int>(std::floor(8 * fraction()))];
  t.evaluate(bits, perm, orient);
}

void BTreeAreaWireAnnealer::evalSlacks(const BTree& t) {
  _slackEval->loadTree(t);
  _slackEval->evaluateXSlacks(t);
  _slackEval->evaluateYSlacks(t);
}

// Takes the size as packed, while the table holds the size before turning, so odd orientations
// exchange the sides. A block packed 4 by 2 in orientation 1 is stored as 2 by 4.
void BTreeAreaWireAnnealer::setShape(int i, float w, float h, int o) {
  if (o % 2 == 0)
    _mixedInfo.set_dimensions(i, w, h);
  else
    _mixedInfo.set_dimensions(i, h, w);
}

// Makes the database match the tree. Slacks are stored as percentages of the packing's extent: 5
// in a width of 200 gives 2.5.
void BTreeAreaWireAnnealer::DBfromSoln(const BTree& t) {
  _db->updatePlacement(t.getXloc(), t.getYloc());
  dovrelfp::Nodes& nodes = *_db->getNodes();
  dovrelfp::Nets& nets = *_db->getNets();
  const int n = t.getBlockCount();
  for (int i = 0; i < n; ++i) {
    nodes.changeOrient(i, static_cast<ORIENT>(t.getTree()[i].orient), nets);
    nodes.putNodeWidth(i, t.getWidth()[i]);
    nodes.putNodeHeight(i, t.getHeight()[i]);
  }
  evalSlacks(t);
  std::vector<float> X(n), Y(n);
  for (int i = 0; i < n; ++i) {
    X[i] = _slackEval->xSlacks()[i] / t.totalWidth() * 100;
    Y[i] = _slackEval->ySlacks()[i] / t.totalHeight() * 100;
  }
  _db->updateSlacks(X, Y);
}

bool BTreeAreaWireAnnealer::go() {
  const int n = blockCount();
  if (n == 0) {
    _goResult = true;
    return _goResult;
  }
  Timer timer(0);
  DBfromSoln(in_curr_solution);
  for (dovrelfp::Node& node : _db->getNodes()->_nodes) {
    if (node._isOrientFixed) continue;
    // Turning a square block with all pins at its center changes neither its outline nor its
    // wirelength, so its orientation is fixed.
    if (double(node._maxAR) - node._minAR < 1e-6 && std::fabs(double(node._minAR) - 1) < 1e-6 &&
        node._allPinsAtCenter)
      node._isOrientFixed = true;
  }
  _goResult = n > 1 ? anneal() : packOneBlock();
  timer.stop();
  _annealTime += static_cast<float>(timer.getUserTime());
  // Annealing may leave the positions of a rejected candidate in the database, so the current tree
  // is written back before the final wirelength is taken.
  DBfromSoln(in_curr_solution);
  in_best_solution = in_curr_solution;
  SolutionInfo info;
  info.area = in_curr_solution.totalArea();
  info.width = in_curr_solution.totalWidth();
  info.height = in_curr_solution.totalHeight();
  info.HPWL = _db->evalHPWL(true, _params->scaleTerms);
  printResults(timer, info);
  return _goResult;
}

namespace {

// Cools in large steps at the hot end, small ones in the middle and large ones again at the cold
// end. Exactly 1000 gives 850, and the next step 807.5.
float coolDown(float T) {
  if (T >= 2000.f) return T * 0.85f;
  if (T > 1000.f) return T * 0.9f;
  if (T == 1000.f) return 850.f;
  if (T > 500.f) return T * 0.95f;
  if (T == 500.f) return 425.f;
  if (T > 200.f) return T * 0.96f;
  if (T == 200.f) return 170.f;
  if (T > 10.f) return T * 0.96f;
  if (double(T) > 0.1) return T * 0.98f;
  return T * 0.85f;
}

// Chooses the factor by the share of time left: half the time left gives 0.9. A share equal to an
// inner bound matches no range and gets 0.85.
float timedCoolFactor(double g) {
  if (g >= 0.66666) return 0.85f;
  if (g > 0.33333 && g < 0.66666) return 0.9f;
  if (g > 0.16666 && g < 0.33333) return 0.95f;
  if (g > 0.06666 && g < 0.16666) return 0.96f;
  if (g > 0.00333 && g < 0.06666) return 0.8f;
  if (g > 3e-05 && g < 0.00333) return 0.98f;
  return 0.85f;
}

}  // namespace

// Returns true when the outline goal is met or, without an outline, when the run cools down. Codes
// steer each move: -1 means the current tree was changed in place or there is no candidate to
// judge, 2 an orientation change and 11 a new soft shape.
bool BTreeAreaWireAnnealer::anneal() {
  const dovrelfp::Command_Line& p = *_params;
  const Verbosity& v = p.verb;
  const int n = blockCount();
  dovrelfp::Nodes& nodes = *_db->getNodes();
  dovrelfp::Nets& nets = *_db->getNets();
  const bool fixed = p.reqdAR != FREE_OUTLINE;
  const bool tl = p.timeLimitGiven;
  const float aw = p.areaWeight, ww = p.wireWeight;
  float rw = 1.f - aw - ww;
  if (rw < 0.f) rw = 0.f;
  const double A0 = _db->getNodesArea();
  float T = p.startTime;
  // The outline has the block area plus the permitted whitespace, at the required ratio. With an
  // Amax of 200 and ratio 2 it is 20 by 10. Both limits count only when an outline is required.
  const float Amax = static_cast<float>((p.maxWS / 100.0 + 1.0) * A0);
  const float Wmax = std::sqrt(Amax * p.reqdAR), Hmax = Wmax / p.reqdAR;
  Timer timer(0);
  timer.stop();

  _db->updatePlacement(in_curr_solution.getXloc(), in_curr_solution.getYloc());
  float HPWLcur = _db->evalHPWL(true, p.scaleTerms);
  float HPWLbest = HPWLcur, HPWLnew = HPWLcur;
  float Abest = FLT_MAX;
  bool saved = false;

  _numMoves = 0;
  long& N = _numMoves;
  int S = 0, q = 0, P = 2000;
  // L is the time left and P the limit of moves per temperature step. The first 1000 moves are
  // timed; after that each move is charged the average perMove.
  float perMove = 0.f, L = p.timeLimit;

  // With a time limit the loop goes on below timeCool until the time is used up.
  while (T > p.timeCool || tl) {
    const int s5 = S % 5;
    int m = 0;
    while (true) {
      if (N == 0) timer.start(0);
      if (N == 1000) {
        timer.stop();
        perMove = static_cast<float>(timer.getUserTime() / 1000);
        // Keeps the division by perMove below defined when the timer is too coarse to see the
        // moves.
        if (perMove == 0.f) perMove = 1e-5f;
        if (!tl) {
          if (v.forMajStats)
            std::cout << perMove * 1000000 << " micro seconds per move." << std::endl;
        } else {
          L -= static_cast<float>(timer.getUserTime());
          const float M = L / perMove;
          if (v.forMajStats)
            std::cout << static_cast<int>(M) << " moves left with " << perMove * 1000000
                      << " micro seconds per move." << std::endl;
          // Spreads the remaining moves over about 125 temperature steps: 100000 moves give 800
          // per step.
          P = static_cast<int>(M / 125);
        }
      } else if (tl && N > 1000) {
        L -= perMove;
        if (L <= 0.f) {
          if (v.forMajStats) std::cout << "TimeOut" << std::endl;
          // The current tree may lie outside the outline.
          if (saved) restoreBest();
          return false;
        }
      }

      ++N;
      ++m;
      const float Acur = in_curr_solution.totalArea();
      const float Wcur = in_curr_solution.totalWidth(), Hcur = in_curr_solution.totalHeight();
      const float Rcur = Wcur / Hcur;
      // Until T falls below 50, q stays 0 and neither soft branch is taken. From then on packing
      // has 1 chance in 1000 and reshaping 49.
      if (p.soft && T < 50.f) q = std::rand() % 1000;
      const int d = std::rand();
      int code;
      int index = 0;
      ORIENT newOrient = dovrelfp::N, oldOrient = dovrelfp::N;
      float newW = 0.f, newH = 0.f;
      const int k = d % 1000;
      const bool offAR = (double(p.reqdAR) - Rcur) / p.reqdAR > 5e-5 ||
                         (double(Rcur) - p.reqdAR) / p.reqdAR > 5e-5;
      // The order matters: soft moves come first, then repair of the aspect ratio in every fourth
      // step, then compaction in every fifth step once T is below 30. The rest is drawn by k, 150
      // in 1000 for each of the two special ranges.
      if (p.soft && q == 1) {
        code = packSoftBlocks(2);
      } else if (p.soft && q > 950) {
        code = makeSoftBlMove(index, newW, newH);
      } else if (fixed && offAR && S % 4 == 0) {
        code = makeARMove();
      } else if (T < 30.f && s5 == 0) {
        code = compactCurrent();
      } else if (k <= 149) {
        code = fixed ? makeARMove() : makeMove(index, newOrient, oldOrient);
      } else if (k <= 299 && p.minWL) {
        code = fixed ? makeARWLMove() : makeHPWLMove();
      } else {
        code = makeMove(index, newOrient, oldOrient);
      }

      // The database must show the new orientation while the candidate's wirelength is measured;
      // it is set again from the current tree after the decision.
      if (code == 2 && p.minWL) nodes.changeOrient(index, newOrient, nets);
      // The candidate has the current tree's links and differs only through the size table, so it
      // must be packed after setShape.
      if (code == 11) {
        setShape(index, newW, newH, in_curr_solution.getTree()[index].orient);
        in_next_solution.evaluate(in_curr_solution.getTree());
        if (p.minWL) {
          nodes.putNodeWidth(index, newW);
          nodes.putNodeHeight(index, newH);
        }
      }

      if (code != -1) {
        const float Anew = in_next_solution.totalArea();
        const float Rnew = in_next_solution.totalWidth() / in_next_solution.totalHeight();
        const double f = T > 30.f ? 1.2 : 1.5;
        // Changes are taken relative to a reference, so area and wirelength can be weighed
        // together. An area growth of 10 on A0 of 100, with T above 30 and timeInit 1000, gives
        // 120.
        const float dA = static_cast<float>(double(Anew - Acur) * f * p.timeInit / A0);
        float dW = 0.f, dR = 0.f;
        if (p.minWL) {
          _db->updatePlacement(in_next_solution.getXloc(), in_next_solution.getYloc());
          HPWLnew = _db->evalHPWL(true, p.scaleTerms);
          dW = HPWLcur == 0.f
                   ? 0.f
                   : static_cast<float>(double(HPWLnew - HPWLcur) * f * p.timeInit / HPWLcur);
        }
        // Compares squared distances from the required ratio. For a required 1, going from 1.5 to
        // 1.2 gives 0.04 less 0.25, so the term is negative and favors the move.
        if (fixed)
          dR = ((Rnew - p.reqdAR) * (Rnew - p.reqdAR) - (Rcur - p.reqdAR) * (Rcur - p.reqdAR)) *
               20 * p.timeInit;
        // The weight of a term that does not apply is split between the other two. With weights
        // 0.4, 0.4 and 0.2, area and wirelength count 0.5 each without an outline; area 0.6 and
        // ratio 0.4 without wirelength.
        float c;
        if (!fixed && !p.minWL)
          c = dA;
        else if (!fixed)
          c = static_cast<float>((aw + rw / 2.0) * dA + (ww + rw / 2.0) * dW);
        else if (!p.minWL)
          c = static_cast<float>((aw + ww / 2.0) * dA + (rw + ww / 2.0) * dR);
        else
          c = aw * dA + ww * dW + rw * dR;

        bool accept = c < 0.f;
        // A worse candidate passes with a chance that shrinks with its cost: c equal to T passes
        // about 37 times in 100. At or below timeCool only improvements pass.
        if (!accept && T > p.timeCool) {
          const int z = std::rand();
          accept = std::exp(-c / T) > static_cast<float>(z % 10000) / 9999;
        }
        if (accept) {
          if (p.minWL) HPWLcur = HPWLnew;
          in_curr_solution = in_next_solution;
        }
      }

      // Compaction and soft-block packing change the current tree in place;
      // the wirelength of reference follows it.
      if (code == -1 && p.minWL) {
        _db->updatePlacement(in_curr_solution.getXloc(), in_curr_solution.getYloc());
        HPWLcur = _db->evalHPWL(true, p.scaleTerms);
      }
      if (code == 2 && p.minWL)
        nodes.changeOrient(index, static_cast<ORIENT>(in_curr_solution.getTree()[index].orient),
                           nets);
      // The current tree keeps sizes as packed, so this confirms the new shape after acceptance
      // and brings back the old one after rejection.
      if (code == 11) {
        const float w = in_curr_solution.getWidth()[index];
        const float h = in_curr_solution.getHeight()[index];
        setShape(index, w, h, in_curr_solution.getTree()[index].orient);
        if (p.minWL) {
          nodes.putNodeWidth(index, w);
          nodes.putNodeHeight(index, h);
        }
      }

      const float A = in_curr_solution.totalArea();
      const float W = in_curr_solution.totalWidth(), H = in_curr_solution.totalHeight();
      const bool inside = W <= Wmax && H <= Hmax;
      // With an outline, only packings inside it can become the best. Without one, area and
      // wirelength are compared by their weights.
      bool better;
      if (!fixed && !p.minWL)
        better = A < Abest;
      else if (!fixed)
        better = aw * A + ww * HPWLcur < aw * Abest + ww * HPWLbest;
      else if (!p.minWL)
        better = inside && A < Abest;
      else  // the start need not be inside: it sets no bar to the first packing inside
        better = inside && (!saved || HPWLcur < HPWLbest);
      if (better) {
        in_best_solution = in_curr_solution;
        saved = true;
        Abest = A;
        HPWLbest = HPWLcur;
      }
      // Without wirelength the first packing that fits ends the run. With it the search goes on
      // until T is below 5, to shorten wires further. At that point fitting macros alone may be
      // enough, and then there may be no saved best to restore.
      if (fixed) {
        bool done;
        if (!p.minWL)
          done = inside && A <= Amax;
        else if (inside && A <= Amax)
          done = T < 5.f;
        else
          done = T < 5.f && p.dontClusterMacros && p.solveTop && macrosFit(Wmax, Hmax);
        if (done) {
          // The saved best lies inside, of least wirelength (area) seen there.
          if (saved) restoreBest();
          return true;
        }
      }

      // Without a time limit a step also ends after four moves per block: 10 blocks give 40 moves,
      // and from 500 blocks on the limit of 2000 rules.
      if (m >= P || (!tl && static_cast<float>(m) >= 4.f * static_cast<float>(n))) break;
    }
    ++S;
    if (!tl)
      T = coolDown(T);
    else
      T *= timedCoolFactor(double(L / p.timeLimit));
  }

  if (saved) restoreBest();
  if (v.forActions) std::cout << "NumMoves attempted: " << N << std::endl;
  // Cooling down is success only without an outline; a packing that meets the outline goal returns
  // from inside the loop.
  return !fixed;
}

// Returns -1 so that anneal skips the acceptance test and only refreshes its reference wirelength.
int BTreeAreaWireAnnealer::compactCurrent() {
  // The reused compactor must hold the whole current tree: with obstacles
  // it compacts nothing and hands its own positions back.
  if (!_compactor)
    _compactor = std::make_unique<BTreeCompactor>(in_curr_solution);
  else
    _compactor->resetTo(in_curr_solution);
  _compactor->compact();
  in_curr_solution = *_compactor;
  return -1;
}

void BTreeAreaWireAnnealer::restoreBest() {
  in_curr_solution = in_best_solution;
  // The table holds the soft shapes of the latest current tree; the best
  // was packed with its own.
  const std::vector<BTree::BTreeNode>& tree = in_curr_solution.getTree();
  for (int i = 0; i < blockCount(); ++i)
    if (mixedInfo.blockARinfo[i].isSoft)
      setShape(i, in_curr_solution.getWidth()[i], in_curr_solution.getHeight()[i], tree[i].orient);
}

// True needs at least one macro to floorplan with a positive size, and each such macro within W
// and H.
bool BTreeAreaWireAnnealer::macrosFit(float W, float H) const {
  // Judged on the current tree: with wirelength in view the instance holds
  // the last candidate, which may have been rejected. Without macros to
  // floorplan nothing is proven.
  const std::vector<dovrelfp::Node>& nodes = _db->getNodes()->_nodes;
  const BTree& t = in_curr_solution;
  bool any = false;
  for (int i = 0; i < blockCount(); ++i) {
    if (!nodes[i]._isMacro || !nodes[i]._needsFP) continue;
    if (!(t.getWidth()[i] > 0.f && t.getHeight()[i] > 0.f)) continue;
    any = true;
    if (t.getXloc()[i] < 0.f || t.getYloc()[i] < 0.f || t.getXloc()[i] + t.getWidth()[i] > W ||
        t.getYloc()[i] + t.getHeight()[i] > H)
      return false;
  }
  return any;
}

// Tries each orientation slot, with the outline derived as in anneal but from the tree's own block
// area. Returns false if none fits; slot 0 is packed then.
bool BTreeAreaWireAnnealer::packOneBlock() {
  const dovrelfp::Command_Line& p = *_params;
  const Verbosity& v = p.verb;
  const bool fixed = p.reqdAR != FREE_OUTLINE;
  const float W1 = std::sqrt(
      static_cast<float>((p.maxWS / 100.0 + 1.0) * in_curr_solution.getBlockArea()) * p.reqdAR);
  const float H1 = W1 / p.reqdAR;
  if (v.forActions)
    std::cout << "Only one block is detected, deterministic algo used." << std::endl;
  if (fixed && v.forMajStats)
    std::cout << "outline width: " << W1 << " outline height: " << H1 << std::endl;
  int best = 0;
  float HPWLmin = FLT_MAX;
  bool found = false;
  for (int o = 0; o < basepacking_h::Dimension::Orient_Num; ++o) {
    // A block of fixed orientation is tried in N only.
    in_curr_solution.setOrient(0, _allowedOrients[0][o]);
    in_curr_solution.contour_evaluate();
    const float w = in_curr_solution.getWidth()[0], h = in_curr_solution.getHeight()[0];
    const bool inside = !fixed || (W1 >= w && H1 >= h);
    if (v.forMajStats)
      std::cout << "orient: " << o << " width: " << w << " height: " << h
                << " inside: " << (inside ? "T" : "F");
    if (inside) {
      // Without wirelength the last orientation that fits wins; with it the shortest wirelength
      // does, and the earlier one on a tie.
      if (!p.minWL) {
        best = o;
      } else {
        DBfromSoln(in_curr_solution);
        const float hpwl = _db->evalHPWL(true, p.scaleTerms);
        if (v.forMajStats) std::cout << " HPWL: " << hpwl;
        if (hpwl < HPWLmin) {
          best = o;
          HPWLmin = hpwl;
        }
      }
      found = true;
    }
    if (v.forMajStats) std::cout << std::endl;
  }
  // The tree still holds the last orientation tried, so the chosen one must be set and packed
  // again.
  in_curr_solution.setOrient(0, _allowedOrients[0][best]);
  in_curr_solution.contour_evaluate();
  DBfromSoln(in_curr_solution);
  return found;
}

// Rebuilds a tree from the placement and packs it, so the coordinates come from the packing and
// may differ from those read. The tree must have the expected length, or evaluate exits.
void BTreeAreaWireAnnealer::takePlfromDB() {
  const std::vector<float> x = _db->getXLocs(), y = _db->getYLocs();
  const std::vector<float> w = _db->getNodeWidths(), h = _db->getNodeHeights();
  Pl2BTree conv(x, y, w, h);
  conv.TCG_build_tree();
  in_curr_solution.evaluate(conv.getBTree());
  in_next_solution = in_curr_solution;
}

// Repeats compaction on a separate tree until a pass moves no block, then takes over the result
// and updates the database.
void BTreeAreaWireAnnealer::compactSoln(bool, bool, float, float) {
  const Verbosity& v = _params->verb;
  BTreeCompactor c(in_curr_solution);
  int k = c.compact();
  int r = 0;
  float A1 = in_curr_solution.totalArea(), A2 = c.totalArea();
  auto report = [&](int moved) {
    if (!v.forActions && !v.forMajStats) return;
    char line[160];
    std::snprintf(line, sizeof(line), "round[%d] %d blks moved, area: %.2f -> %.2f\n", r, moved, A1,
                  A2);
    std::cout << line;
  };
  // Each turn reports the pass already made and then runs the next. The areas must move along with
  // it, because report reads r, A1 and A2 by reference.
  while (k > 0) {
    report(k);
    k = c.compact();
    ++r;
    A1 = A2;
    A2 = c.totalArea();
  }
  report(0);
  in_curr_solution = c;
  DBfromSoln(in_curr_solution);
}
