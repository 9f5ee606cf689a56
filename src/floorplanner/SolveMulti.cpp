/*
 * Floorplans in two levels: a clustered copy of the instance is annealed as a whole, then each
 * cluster's blocks are annealed inside the rectangle their cluster received. In go, clusterOnly
 * has to fill _clusteredDB before updatePlaceUnCluster hands cluster locations down, and
 * placeSubBlocks then replaces them with positions inside each cluster. Both levels keep the
 * failed pass with the least overhang in a Snapshot, so a missed outline still gives a placement.
 * They share _params, whose maxWS and FPrep go rewrites; only maxWS gets its old value back.
 */
#include "floorplanner/SolveMulti.h"

#include <cfloat>
#include <cmath>
#include <iostream>
#include <vector>

#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "floorplanner/ClusterDB.h"

namespace dovrelfp {

// The relative bound has to hold against both operands, so the smaller magnitude decides:
// 100.00005 counts as at most 100 because the gap of about 5e-5 is below 1e-4. Against 0 a
// relative bound could never be met.
bool fpAtMost(float a, float b) {
  if (a < b) return true;
  const float d = std::fabs(a - b);
  if (a == 0.f || b == 0.f) return d < 1e-6f;
  return d < 1e-6f * std::fabs(a) && d < 1e-6f * std::fabs(b);
}

namespace {

// Location, orientation and size of every block of one instance.
struct Snapshot {
  struct Entry {
    Point placement;
    ORIENT orient;
    float width, height;
  };
  std::vector<Entry> blocks;
  void take(const DB& db) {
    blocks.clear();
    for (const Node& n : db.getNodes()->_nodes)
      blocks.push_back(Entry{n._placement, n._orient, n._width, n._height});
  }
  // Entries match nodes by index, so the instance must hold the same blocks in the same order as
  // at take. Sizes are written after changeOrient, so the stored ones stand whatever that call
  // does to them.
  void restore(DB& db) const {
    Nodes& nodes = *db.getNodes();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      Node& n = nodes._nodes[i];
      n._placement = blocks[i].placement;
      n.changeOrient(blocks[i].orient, *db.getNets());
      n._width = blocks[i].width;
      n._height = blocks[i].height;
    }
  }
};

// Two blocks of the instance share area beyond the outline's tolerance.
bool blocksOverlap(const DB& db) {
  const std::vector<Node>& nodes = db.getNodes()->_nodes;
  // Less by more than the tolerance, so blocks that merely abut do not count: with p ending at 10
  // and q starting at 10, the test 10 < 10 fails.
  auto below = [](float a, float b) { return a < b && !fpAtMost(b, a); };
  for (std::size_t a = 0; a < nodes.size(); ++a)
    for (std::size_t b = a + 1; b < nodes.size(); ++b) {
      const Node& p = nodes[a];
      const Node& q = nodes[b];
      if (below(p._placement.x, q._placement.x + q._width) &&
          below(q._placement.x, p._placement.x + p._width) &&
          below(p._placement.y, q._placement.y + q._height) &&
          below(q._placement.y, p._placement.y + p._height))
        return true;
    }
  return false;
}

FPRepresentation parseRep(const std::string& rep) {
  if (rep == "SeqPair") return FPRepresentation::SeqPair;
  // "Best" is rejected here too; callers resolve it first.
  zovfatal(rep == "BTree", "Invalid floorplan representation specified");
  return FPRepresentation::BTree;
}

}  // namespace

SolveMulti::SolveMulti(DB* db, Command_Line* params, AnnealerFactory factory)
    : _db(db), _params(params), _factory(std::move(factory)) {}

SolveMulti::~SolveMulti() { delete _clusteredDB; }

DB* SolveMulti::clusterOnly() {
  Timer t;
  ClusterDB c(_db, _params);
  DB* out = nullptr;
  if (_params->clusterPhysical)
    c.clusterMultiPhysical(out);
  else
    c.clusterMulti(out);
  t.stop();
  MaxMem::update("Dovrel after Clustering");
  _clusterTime += static_cast<float>(t.getUserTime());
  return out;
}

void SolveMulti::go() {
  const Verbosity& v = _params->verb;
  delete _clusteredDB;
  _clusteredDB = clusterOnly();
  DB& cdb = *_clusteredDB;
  if (v.forSysRes) std::cout << "Clustering took " << _clusterTime << " seconds " << std::endl;
  if (v.forMajStats)
    std::cout << "Num Nodes: " << cdb.getNumNodes() << "  Num Nets: " << cdb.getNets()->size()
              << "  Num Pins: " << cdb.getNets()->getNumPins()
              << "  Num Obstacles: " << cdb.getNumObstacles() << std::endl;

  const float A0 = _db->getNodesArea(), Ac = cdb.getNodesArea();
  const float ws0 = _params->maxWS, AR = _params->reqdAR;
  const float Ao = (ws0 / 100.f + 1.f) * A0;
  // Ao is set by the original blocks, so the whitespace is restated against the clusters' area:
  // with A0 = 100, 15% and Ac = 105, Ao is 115 and maxWS becomes about 9.5. The annealer is built
  // after this and receives the new figure.
  _params->maxWS = (Ao / Ac - 1.f) * 100.f;
  const bool fixed = AR != -9999.f;
  // Without a required ratio the outline stays unbounded. With one, Ao = 200 and AR = 2 give H =
  // 10 and W = 20.
  float W = FLT_MAX, H = FLT_MAX;
  if (fixed) {
    if (v.forMajStats) std::cout << "newMaxWS is " << _params->maxWS << std::endl;
    H = std::sqrt(Ao / AR);
    W = Ao / H;
  }

  // Has to come before "Best" is resolved, or a small instance with obstacles could still get the
  // sequence pair.
  if (_db->getNumObstacles() > 0 && _params->FPrep != "BTree") {
    if (v.forMajStats) std::cout << "Obstacles detected. Changing annealer to B*Tree" << std::endl;
    _params->FPrep = "BTree";
  }
  FPRepresentation rep;
  if (_params->FPrep == "Best") {
    // maxWS is already the restated figure: 15% that shrank to 9.5% selects the B*-tree even for a
    // small instance.
    if (cdb.getNumNodes() <= 99 && _params->maxWS > 10.f) {
      rep = FPRepresentation::SeqPair;
      _params->FPrep = "SeqPair";
    } else {
      rep = FPRepresentation::BTree;
      _params->FPrep = "BTree";
    }
  } else {
    rep = parseRep(_params->FPrep);
  }
  std::unique_ptr<BaseAnnealer> annealer = _factory(rep, _params, _clusteredDB);

  if (_params->takePl) annealer->takePlfromDB();
  if (_params->initQP) {
    annealer->solveQP();
    annealer->takePlfromDB();
  }
  if (_params->initCompact) annealer->compactSoln(false, fixed, H, W);
  if (v.forMajStats)
    std::cout << "Starting whitespace " << (cdb.getXSize() * cdb.getYSize() - Ac) * 100 / Ac
              << "%. Starting AR " << cdb.getXSize() / cdb.getYSize() << std::endl;

  // Right and top edges of the solution (of its macros, when only they
  // count): packings start at the origin, so it fits exactly when these lie
  // inside the outline; an extent alone would pass a packing lying above it.
  auto solutionSize = [&](float& w, float& h) {
    const Point tr = cdb.getTopRightCorner();
    w = tr.x;
    h = tr.y;
    if (_params->solveTop && _params->dontClusterMacros) {
      const float mw = cdb.getXSizeWMacroOnly(), mh = cdb.getYSizeWMacroOnly();
      if (mw > 0.f && mh > 0.f) w = cdb.getXMaxWMacroOnly(), h = cdb.getYMaxWMacroOnly();
    }
  };
  Snapshot best;
  float bestExcess = FLT_MAX;
  bool success = false;
  for (int pass = 0;;) {
    annealer->go();
    float w, h;
    solutionSize(w, h);
    // With compact set, a packing that already fits still goes through the compaction below.
    if (fpAtMost(w, W) && fpAtMost(h, H) && !_params->compact) {
      success = true;
      break;
    }
    // Sequence-pair compaction can slide stacked blocks onto each other: such
    // a packing is no result, and the annealed one stays.
    Snapshot annealed;
    annealed.take(cdb);
    annealer->compactSoln(_params->minWL, fixed, H, W);
    if (blocksOverlap(cdb)) annealed.restore(cdb);
    solutionSize(w, h);
    if (fpAtMost(w, W) && fpAtMost(h, H)) {
      success = true;
      break;
    }
    // Overhang summed over both directions: 12 x 9 in a 10 x 10 outline gives 2, since spare
    // height does not offset excess width.
    const float excess = (w > W ? w - W : 0.f) + (h > H ? h - H : 0.f);
    if (excess < bestExcess) {
      best.take(cdb);
      bestExcess = excess;
    }
    ++pass;
    // A budget below 1 still ends (after one pass).
    if (pass >= _params->maxIterHier) break;
    // Two failed passes end the sequence-pair attempt, while best carries over because it holds
    // only block data. The old annealer's time is added before it is destroyed, and it is gone
    // before the next one is built on the same instance.
    if (pass == 2 && _params->FPrep == "SeqPair") {
      if (v.forMajStats)
        std::cout << "Failed 1st iteration. Changing annealer to B*Tree" << std::endl;
      _annealTime += annealer->_annealTime;
      annealer.reset();
      annealer = _factory(FPRepresentation::BTree, _params, _clusteredDB);
    }
  }
  if (success) {
    if (fixed && v.forMajStats) std::cout << "Fixed-outline FPing SUCCESS" << std::endl;
  } else {
    if (v.forMajStats)
      std::cout << "FAILED to satisfy fixed outline constraints for clustered hypergraph"
                << std::endl;
    // Without a stored pass (maxIterHier below 1) the current solution stays.
    if (!best.blocks.empty()) best.restore(cdb);
  }
  _annealTime += annealer->_annealTime;
  annealer.reset();

  updatePlaceUnCluster(_clusteredDB);
  if (!_params->solveTop) placeSubBlocks();
  // Restored only now because placeSubBlocks copies _params: the blocks inside clusters are
  // annealed with the restated figure.
  _params->maxWS = ws0;
}

void SolveMulti::updatePlaceUnCluster(DB* clusteredDB) {
  const float Ws = _db->getXSize(), Hs = _db->getYSize();
  Nodes& nodes = *_db->getNodes();
  Nets& nets = *_db->getNets();
  for (const Node& c : clusteredDB->getNodes()->_nodes) {
    if (c._subBlocks.size() >= 2) {
      for (int s : c._subBlocks) {
        Node& m = nodes._nodes[s];
        if (!_params->usePhyLocHier) {
          // All blocks of the cluster share one corner until placeSubBlocks spreads them.
          m._placement = c._placement;
          // A block that may not turn keeps its own orientation.
          if (!m._isOrientFixed) m.changeOrient(c._orient, nets);
        } else {
          // Blocks keep their offset within a cell of a 6 x 6 grid: with Ws = 60 a cell is 10
          // wide, so x = 23 lies 3 into its cell, and a cluster at 40 puts it at 43.
          const float cw = Ws / 6.f, ch = Hs / 6.f;
          const unsigned fx = static_cast<unsigned>(std::floor(m._placement.x / cw));
          const unsigned fy = static_cast<unsigned>(std::floor(m._placement.y / ch));
          m._placement.x = c._placement.x + (m._placement.x - static_cast<float>(fx) * cw);
          m._placement.y = c._placement.y + (m._placement.y - static_cast<float>(fy) * ch);
        }
      }
    } else if (c._subBlocks.size() == 1) {
      // A lone block takes the cluster's size as well, so a shape changed by annealing carries
      // over.
      Node& m = nodes._nodes[c._subBlocks[0]];
      m._placement = c._placement;
      m.changeOrient(c._orient, nets);
      m._height = c._height;
      m._width = c._width;
    }
  }
}

void SolveMulti::placeSubBlocks() {
  const Verbosity& v = _params->verb;
  // A private copy, so the ratio set per cluster and the cleared time limit do not reach _params.
  Command_Line local(*_params);
  local.timeLimitGiven = false;
  Nodes& nodes = *_db->getNodes();
  Nets& nets = *_db->getNets();
  for (Node& c : _clusteredDB->getNodes()->_nodes) {
    local.reqdAR = c._width / c._height;
    DB sub(_db, c._subBlocks, c._placement, local.reqdAR);
    if (v.forMajStats)
      std::cout << c._name << "  numSubBlks : " << c._subBlocks.size() << "reqdAR " << local.reqdAR
                << std::endl;
    FPRepresentation rep;
    if (local.FPrep == "Best")
      rep = (sub.getNumNodes() <= 99 && local.maxWS > 10.f) ? FPRepresentation::SeqPair
                                                            : FPRepresentation::BTree;
    else
      rep = parseRep(local.FPrep);
    std::unique_ptr<BaseAnnealer> annealer = _factory(rep, &local, &sub);
    if (c._subBlocks.size() < 2) {
      sub.initPlacement(Point{0.f, 0.f});
      annealer.reset();
    } else {
      Snapshot best;
      float bestExcess = FLT_MAX;
      bool fits = false;
      // A budget below 1 skips annealing; best then stays empty and sub keeps its starting
      // placement.
      for (int pass = 0; pass < local.maxIterHier; ++pass) {
        annealer->go();
        const float w = sub.getXSize(), h = sub.getYSize();
        if (w <= c._width && h <= c._height) {
          fits = true;
          break;
        }
        const float excess =
            (w > c._width ? w - c._width : 0.f) + (h > c._height ? h - c._height : 0.f);
        if (excess < bestExcess) {
          best.take(sub);
          bestExcess = excess;
        }
      }
      if (!fits) {
        if (v.forMajStats)
          std::cout << "FAILED to satisfy fixed outline constraints for " << c._name << std::endl;
        if (!best.blocks.empty()) best.restore(sub);
      }
      annealer.reset();
    }
    // Positions in sub are relative to the cluster's corner, so the shift has to precede copying
    // them out.
    sub.shiftDesign(c._placement);
    if (c._subBlocks.size() == 1) {
      Node& m = nodes._nodes[c._subBlocks[0]];
      m._placement = c._placement;
      m.changeOrient(c._orient, nets);
      m._height = c._height;
      m._width = c._width;
      continue;
    }
    // The indices in _subBlocks refer to the input instance, not to sub.
    for (const Node& sb : sub.getNodes()->_nodes)
      for (int s : sb._subBlocks) {
        Node& m = nodes._nodes[s];
        m._placement = sb._placement;
        m.changeOrient(sb._orient, nets);
        m._height = sb._height;
        m._width = sb._width;
      }
  }
}

}  // namespace dovrelfp
