/*
 * Shortens the nets of a bin layer by randomized moves of single cells, working on a private copy
 * of the locations. The constructor derives the cell-to-bin map, bin areas, net lengths and
 * buckets of cut nets from the bins. partitionize then runs simpleGreedy, which draws a cut net,
 * picks one of its cells and tries another location for it. moveCell keeps all the derived state
 * in step, both for a try and for undoing it. The bins themselves stay unchanged; the outcome is
 * appended to _newCellLists.
 */
#include "topdown/briselPart.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>

#include "HGraph/hgWDims.h"
#include "Placement/pinPlEval.h"
#include "RBPlace/rbplace.h"
#include "Stats/stats.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"
#include "topdown/brovaBin.h"
#include "topdown/medianBox.h"

namespace {

// Bucket k holds cut nets of k + 2 pins, so nets of 2 to 5 pins can be drawn. selectVisibleEdge
// has one weight per bucket and must change along with this.
constexpr unsigned kBuckets = 4;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

// A point strictly inside the box on all four sides (tolerant).
bool strictlyInside(const BBox& b, const Point& p) {
  return lessThanDouble(b.xMin, p.x) && lessThanDouble(p.x, b.xMax) &&
         lessThanDouble(b.yMin, p.y) && lessThanDouble(p.y, b.yMax);
}

// Maps a 32-bit draw to an index below `size`: a draw of 3221225472 is 0.75 of the range, so size
// 5 gives 3.75 and index 3. Size 0 also gives 0, so callers must make sure the list is not empty.
unsigned scaledDraw(unsigned r, std::size_t size) {
  return static_cast<unsigned>(std::floor(double(r) * double(size) * kTwoToMinus32));
}

}  // namespace

// Bins, netlist and rbplace are held by reference and must outlive this object.
BriselPart::BriselPart(std::vector<BrovaBin*>& bins, const HGraphWDimensions& netlist,
                       const PlacementWOrient& placement, const RBPlacement& rbplace,
                       BriselPartParams params)
    : _bins(bins),
      _rbplace(rbplace),
      _hgWDim(netlist),
      _placement(placement),
      _verb(params.verb),
      _rng(UINT_MAX, Verbosity("silent")) {
  zovfatal(_placement.size() == _hgWDim.getNumNodes(),
           "The placement holds " << _placement.size() << " nodes, the netlist "
                                  << _hgWDim.getNumNodes());
  initialize();
  if (_verb.forActions >= 1)
    std::cout << "BriselPart GO! (launching global placement refinement)" << '\n';
}

double BriselPart::cellArea(unsigned cell) const {
  return _hgWDim.getNodeWidth(cell) * _hgWDim.getNodeHeight(cell);
}

void BriselPart::initialize() {
  const unsigned numNets = _hgWDim.getNumEdges(), numNodes = _hgWDim.getNumNodes();
  _netHPWL.assign(numNets, 0.0);
  _newCellLists.assign(_bins.size(), std::vector<unsigned>());
  _exposedNets.assign(kBuckets, std::vector<unsigned>());
  // UINT_MAX here means the net is in no bucket; in _cellBin it means the cell is in no bin.
  _exposedNetPos.assign(numNets, UINT_MAX);
  _totalHPWL = 0.0;
  _cellBin.assign(numNodes, UINT_MAX);
  _binArea.assign(_bins.size(), 0.0);
  _weberNets = BitBoard(numNets);
  for (unsigned i = 0; i < _bins.size(); ++i) {
    const BrovaBin* b = _bins[i];
    if (b == nullptr) continue;
    for (unsigned m : b->_cellIds) _cellBin[m] = i;
    _binArea[i] = b->_totalCellArea;
  }
  // Has to come last, since it reads _cellBin and builds _totalHPWL up from the zeroed net
  // lengths.
  recomputeExposedNets();
}

void BriselPart::recomputeExposedNets() {
  for (unsigned e = 0; e < _hgWDim.getNumEdges(); ++e) updateExposedNet(e);
}

double BriselPart::updateHPWL(unsigned net) {
  const double len = pinPlEval::oneNetHPWL(_placement, _hgWDim, net, true, true);
  // Only the difference is added: a net going from 12 to 9 lowers the total by 3.
  _totalHPWL += len - _netHPWL[net];
  _netHPWL[net] = len;
  return _totalHPWL;
}

bool BriselPart::netIsCut(unsigned net) const {
  unsigned seen = UINT_MAX;
  for (const HGFNode* n : _hgWDim.getEdgeByIdx(net).nodes()) {
    const unsigned b = _cellBin[n->getIndex()];
    // Nodes in no bin are ignored, so a net between one bin and unbinned nodes is not cut.
    if (b == UINT_MAX) continue;
    if (seen == UINT_MAX)
      seen = b;
    else if (b != seen)
      return true;
  }
  return false;
}

void BriselPart::updateExposedNet(unsigned net) {
  updateHPWL(net);
  const unsigned degree = _hgWDim.getEdgeByIdx(net).getDegree();
  const unsigned k = degree - 2;  // wraps for fewer than 2 pins
  const bool cut = netIsCut(net);
  unsigned& pos = _exposedNetPos[net];
  // The test on k turns away nets of 6 or more pins as well as the wrapped value of a one-pin net.
  if (cut && pos == UINT_MAX && k < kBuckets) {
    pos = static_cast<unsigned>(_exposedNets[k].size());
    _exposedNets[k].push_back(net);
  } else if (!cut && pos != UINT_MAX) {
    // Removal in constant time: the last net takes over the freed slot. `pos` is reset at the very
    // end because the removed net may itself be the last one, and then the line above has just
    // written its position.
    std::vector<unsigned>& bucket = _exposedNets[k];
    const unsigned last = bucket.back();
    bucket[pos] = last;
    _exposedNetPos[last] = pos;
    bucket.pop_back();
    pos = UINT_MAX;
  }
}

bool BriselPart::noVisibleEdges() const {
  for (const std::vector<unsigned>& b : _exposedNets)
    if (!b.empty()) return false;
  return true;
}

// Needs at least one filled bucket, which simpleGreedy checks through noVisibleEdges. Weight grows
// with bucket size: four 2-pin nets weigh 2000, one 3-pin net 1000.
const HGFEdge& BriselPart::selectVisibleEdge() {
  const std::vector<double> weights{
      double(_exposedNets[0].size()) * 500, double(_exposedNets[1].size()) * 1000,
      double(_exposedNets[2].size()) * 333, double(_exposedNets[3].size()) * 250};
  const unsigned bucket = BiasedRandomSelection(weights, _rng);
  const std::vector<unsigned>& nets = _exposedNets[bucket];
  const unsigned r = _rng.draw();
  return _hgWDim.getEdgeByIdx(nets[scaledDraw(r, nets.size())]);
}

bool BriselPart::isMovable(unsigned node) const {
  return !_hgWDim.isNodeMacro(node) && node >= _hgWDim.getNumTerminals() && !_rbplace.isFixed(node);
}

bool BriselPart::isOutOfCore(const Point& p) const {
  const BBox core = _rbplace.getBBox(false);
  return lessThanDouble(p.x, core.xMin) || lessThanDouble(core.xMax, p.x) ||
         lessThanDouble(p.y, core.yMin) || lessThanDouble(core.yMax, p.y);
}

bool BriselPart::willOverfillBin(unsigned cell, unsigned bin) const {
  // No bin is reported as not overfilled, so a caller has to rule out UINT_MAX itself before
  // moving.
  if (bin == UINT_MAX) return false;
  // Reaching the limit exactly is allowed: with area 95 and limit 100, a cell of 5 fits and one of
  // 6 does not.
  return _binArea[bin] + cellArea(cell) > _bins[bin]->_cellAreaLimit;
}

Point BriselPart::findBestCaseDest(unsigned, unsigned bin) const { return _bins[bin]->getCenter(); }

// Looks for the bin where the cell's nets would pull it. Each net gives the box of its other
// binned nodes, medianBox turns the box edges into one region, and the first neighbour's bin
// overlapping that region wins. The cell's present bin is returned when nothing fits, which
// simpleGreedy takes as no move.
unsigned BriselPart::getWeberBin(unsigned cell) {
  std::vector<double> xs, ys;
  std::vector<unsigned> neighbours;
  _weberNets.clear();
  for (const HGFEdge* e : _hgWDim.getNodeByIdx(cell).edges()) {
    const unsigned idx = e->getIndex();
    if (_weberNets.isBitSet(idx) || e->getDegree() == 0) continue;
    _weberNets.setBit(idx);
    BBox box;
    bool any = false;
    for (const HGFNode* n : e->nodes()) {
      const unsigned u = n->getIndex();
      if (u == cell || _cellBin[u] == UINT_MAX) continue;
      box += _placement[u];
      neighbours.push_back(_cellBin[u]);
      any = true;
    }
    if (!any) continue;
    xs.push_back(box.xMin);
    xs.push_back(box.xMax);
    ys.push_back(box.yMin);
    ys.push_back(box.yMax);
  }
  if (xs.empty()) return _cellBin[cell];
  const BBox region = medianBox(xs, ys);
  for (unsigned b : neighbours) {
    const BBox& bb = _bins[b]->_bbox;
    // A region shrunk to a point still matches inside a bin, as 0 < 5 and 5 < 10 hold, but merely
    // touching a border does not.
    if (lessThanDouble(region.xMin, bb.xMax) && lessThanDouble(bb.xMin, region.xMax) &&
        lessThanDouble(region.yMin, bb.yMax) && lessThanDouble(bb.yMin, region.yMax))
      return b;
  }
  return _cellBin[cell];
}

// The cell must already be in a bin, since its old bin indexes _binArea. A target outside the core
// is reported, yet the move is carried out.
void BriselPart::moveCell(unsigned cell, unsigned bin, const Point& p) {
  if (isOutOfCore(p)) {
    std::cout << "FATAL: cell " << cell << " wants to go to " << p << '\n'
              << "dest bin bbox: " << _bins[bin]->_bbox << "core bbox " << _rbplace.getBBox(false);
    zovwarn(false, "cell is being moved out of core");
  }
  const unsigned from = _cellBin[cell];
  _cellBin[cell] = bin;
  _placement[cell] = p;
  const double a = cellArea(cell);
  _binArea[from] -= a;
  _binArea[bin] += a;
  // Runs after the bin and location are stored, because the cut test and net length read both.
  for (const HGFEdge* e : _hgWDim.getNodeByIdx(cell).edges()) updateExposedNet(e->getIndex());
}

bool BriselPart::coinFlip() { return _rng.draw() / 4294967295.0 > 0.5; }

// True when the drawn fraction exceeds p, so a larger p makes true rarer.
bool BriselPart::coinFlip(double p) { return _rng.draw() / 4294967295.0 > p; }

void BriselPart::announceHPWL(char ch, double) const {
  if (_verb.forActions >= 1) std::cout << ch << std::flush;
}

void BriselPart::simpleGreedy(unsigned n) {
  double best = _totalHPWL;
  std::deque<unsigned> queue;
  std::vector<unsigned> candidates;
  for (unsigned iter = 0; iter < n; ++iter) {
    if (noVisibleEdges()) continue;
    const HGFEdge& net = selectVisibleEdge();
    queue.clear();
    candidates.clear();
    BBox box;
    for (const HGFNode* vn : net.nodes()) {
      const unsigned v = vn->getIndex();
      if (_cellBin[v] != UINT_MAX) {
        if (isMovable(v)) {
          // The box holds only the nodes visited so far. Cells that stretch it go to the front,
          // inner ones to the back: (0,0), (10,10), (5,5) are queued as second, first, third.
          if (strictlyInside(box, _placement[v]))
            queue.push_back(v);
          else
            queue.push_front(v);
        }
        // Duplicates are kept on purpose of the draw below: a bin holding more connected cells
        // comes up more often.
        if (!_hgWDim.isTerminal(v)) candidates.push_back(_cellBin[v]);
        box += _placement[v];
        for (const HGFEdge* e : vn->edges())
          for (const HGFNode* un : e->nodes()) {
            const unsigned u = un->getIndex();
            if (_cellBin[u] != UINT_MAX && !_hgWDim.isTerminal(u))
              candidates.push_back(_cellBin[u]);
          }
      } else {
        box += _placement[v];
      }
    }
    if (queue.size() < 2 || candidates.size() < 2) continue;

    // The front cell is kept about half the time, the next about a quarter, so cells on the net's
    // rim are favoured.
    while (!coinFlip()) {
      queue.push_back(queue.front());
      queue.pop_front();
    }
    const unsigned m = queue.front();
    const unsigned s = _cellBin[m];
    // Saved because the cell need not sit at its bin's centre, and an undo must return it to this
    // exact spot.
    const Point home = _placement[m];

    // Tries the move; keeps it when the total falls, or stays equal while
    // the tie rule holds; else restores the cell and the exact total.
    auto attempt = [&](unsigned d, char mark) {
      const double areaS = _binArea[s], areaD = _binArea[d];
      const double totalS = _bins[s]->_totalCellArea, totalD = _bins[d]->_totalCellArea;
      const double before = _totalHPWL;
      moveCell(m, d, findBestCaseDest(m, d));
      const double h = getHPWL();
      if (h < best) {
        announceHPWL(mark, h);
        best = h;
        return true;
      }
      if (h == best) {
        const double tieBefore = ((areaS - totalS) + (areaD - totalD)) * 0.5;
        const double tieAfter = ((_binArea[s] - totalS) + (_binArea[d] - totalD)) * 0.5;
        if (tieBefore > tieAfter) {
          best = h;
          return true;
        }
      }
      moveCell(m, s, home);
      // Adding and subtracting lengths can leave a rounding residue, which would upset the exact
      // comparisons with `best`.
      _totalHPWL = before;
      return false;
    };

    // About half the tries go to the Weber bin first; if that is ruled out or undone, the random
    // candidate below still gets its turn.
    if (coinFlip()) {
      const unsigned w = getWeberBin(m);
      if (w != UINT_MAX && w != s && !willOverfillBin(m, w) && attempt(w, '*')) continue;
    }
    const unsigned r = _rng.draw();
    const unsigned d = candidates[scaledDraw(r, candidates.size())];
    if (willOverfillBin(m, d)) continue;
    attempt(d, '.');
  }
}

void BriselPart::partitionize(unsigned n) {
  const bool talk = _verb.forActions >= 1;
  if (talk) std::cout << "[" << std::flush;
  Timer timer;
  simpleGreedy(n);
  timer.stop();
  if (talk) std::cout << "]" << '\n' << n << " BriselMoves took: " << timer << '\n';

  // Cells that stayed come first in their old order, then arrivals by index: a bin listing 4, 2, 7
  // that loses 2 and gains 9 becomes 4, 7, 9. `listed` keeps a cell from being entered twice.
  std::vector<char> listed(_cellBin.size(), 0);
  for (unsigned i = 0; i < _bins.size(); ++i) {
    if (_bins[i] == nullptr) continue;
    for (unsigned m : _bins[i]->_cellIds)
      if (_cellBin[m] == i && !listed[m]) {
        _newCellLists[i].push_back(m);
        listed[m] = 1;
      }
  }
  for (unsigned v = 0; v < _cellBin.size(); ++v)
    if (_cellBin[v] != UINT_MAX && !listed[v]) _newCellLists[_cellBin[v]].push_back(v);
}
