// The heuristic order of the movables for branch and bound: nodes whose
// two-pin connections have an odd total or a single neighbour (g1), the
// highest-degree nodes (g2), nodes strongly connected over two hops to what is
// numbered (g3), ends of the remaining two-pin nets (g4), a tail ordering
// driven by the nets with the fewest numbered pins, then the rest by weight.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "ZovCommon/zovassert.h"
#include "partitioners/bbPart.h"

namespace {

// Priorities index bucket vectors: keep them (and so the vectors) bounded
// even for huge net weights.
constexpr unsigned kMaxPriority = 1u << 20;

// Rounds half up, so 2.5 gives 3. The cap is applied while the value is still a double, because
// converting one too large for unsigned is undefined.
unsigned roundUnsigned(double x) {
  return static_cast<unsigned>(std::min(std::floor(x + 0.5), double(kMaxPriority)));
}

// 100 times the weaker of two pair weights, rounded half up.
unsigned twoHopBonus(double a, double b) { return roundUnsigned(100 * std::min(a, b)); }

// The sum is formed before it is capped, so both arguments must be small enough not to wrap.
// UINT_MAX, the mark of a numbered movable, must not be passed as p: adding 100 would give 99.
unsigned saturatedAdd(unsigned p, unsigned add) { return std::min(kMaxPriority, p + add); }

// A weight rounded half up, for sums and parities (not priorities).
unsigned roundWeight(double x) {
  // Capped at the largest unsigned rather than at kMaxPriority, which would change the parity of
  // big weights.
  return static_cast<unsigned>(std::min(std::floor(x + 0.5), double(UINT_MAX)));
}

// The other pin of a two-pin net.
unsigned otherPin(const HGFEdge& e, unsigned node) {
  // Expects exactly two pins, one of them being node. If both pins are node, node itself is
  // returned.
  const unsigned a = e.nodes()[0]->getIndex();
  return a == node ? e.nodes()[1]->getIndex() : a;
}

}  // namespace

// The constructor does the whole job and leaves the new order in the caller's vector. The stages
// append movable indices to _numberedNodes, and the vector itself is permuted only at the end, so
// an index keeps its meaning throughout. An empty vector returns early, before anything divides by
// its size.
BBPart::ReorderMovables::ReorderMovables(std::vector<unsigned>& movables, const HGraphFixed& hgraph,
                                         Verbosity verb)
    : _verb(verb), _movables(movables), _minWeight(DBL_MAX), _brokenGraph(hgraph) {
  const unsigned M = static_cast<unsigned>(_movables.size());
  const unsigned n = _brokenGraph.getNumNodes();
  const unsigned m = _brokenGraph.getNumEdges();
  _isNumbered.assign(M, false);
  _touchedMark.assign(M, false);
  _expanded.assign(n, false);
  _nodeToMovable.assign(n, UINT_MAX);
  _priorValue.assign(M, 0);
  _erasedEdges.assign(m, false);
  if (M == 0) return;

  for (unsigned v : _movables) {
    const double w = _brokenGraph.getWeight(v, 0);
    _maxWeight = std::max(_maxWeight, w);
    _minWeight = std::min(_minWeight, w);
  }

  _numberOddNodes();
  printFraction(" after g1");
  printNumbered("Numbered nodes after g1: ");
  _numberHairyNodes();
  printFraction(" after g2");
  printNumbered("Numbered nodes after g2: ");

  // Movables numbered by the first two stages carry UINT_MAX instead of a priority.
  for (unsigned i = 0; i < M; ++i) _priorValue[i] = _isNumbered[i] ? UINT_MAX : basePriority(i);
  _prior.populate(_priorValue);
  // The map must be complete before the two-hop updates below, which use UINT_MAX in it to
  // recognize nodes that are not movable.
  for (unsigned i = 0; i < M; ++i) _nodeToMovable[_movables[i]] = i;

  // Nodes that are not movable count as placed from the start, so their two-hop neighbours get
  // bonuses first. The movables numbered so far follow.
  for (unsigned v = 0; v < n; ++v)
    if (_nodeToMovable[v] == UINT_MAX) _updateTwoHopPriors(v);
  const std::vector<unsigned> seeded = _numberedNodes;
  for (unsigned i : seeded) _updateTwoHopPriors(_movables[i]);

  _twoHops();
  printFraction(" after g3");
  printNumbered("Numbered nodes after g3: ");
  _dom2PinEdges();
  printFraction(" after g4");
  printNumbered("Numbered nodes after g4: ");
  _tailOrdering();
  printFraction(" after tail ordering");
  _numberLooseNodes();

  if (_verb.forMajStats) {
    std::cout << "Listing of _movables" << std::endl;
    for (unsigned v : _movables) std::cout << v << " ";
    std::cout << std::endl;
    std::cout << "Vertex ordering at end of ReorderMovables (in terms of index in _movables):"
              << std::endl;
    for (unsigned i : _numberedNodes) std::cout << i << " ";
    std::cout << std::endl;
  }
  zovfatal(_numberedNodes.size() == M, "Vertex reordering changed number of vertices");
  // The copy is needed because the loop overwrites the vector it permutes. With old = {7, 9, 4}
  // and numbered indices 2, 0, 1, the result is {4, 7, 9}.
  const std::vector<unsigned> old = _movables;
  for (unsigned k = 0; k < M; ++k) _movables[k] = old[_numberedNodes[k]];
  if (_verb.forMajStats) {
    std::cout << "Listing of _movables after reordering" << std::endl;
    for (unsigned v : _movables) std::cout << v << " ";
    std::cout << std::endl;
  }
}

void BBPart::ReorderMovables::printFraction(const char* after) const {
  if (!_verb.forMajStats) return;
  std::cout << static_cast<double>(_numberedNodes.size()) / _movables.size() << after << std::endl;
}

void BBPart::ReorderMovables::printNumbered(const char* label) const {
  if (_verb.forMajStats <= 9) return;
  std::cout << label;
  for (unsigned i : _numberedNodes) std::cout << i << " ";
  std::cout << std::endl;
}

// The degree counts ten per net and the weight adds 0 to 5, so weight only separates equal
// degrees. With weights from 1 to 11, a node of weight 6 and degree 3 gets floor(5 * 5 / 10) + 30
// = 32. When the weights are all equal, the division by zero is skipped and the weight part is 0.
unsigned BBPart::ReorderMovables::basePriority(unsigned i) const {
  const unsigned v = _movables[i];
  unsigned first = 0;
  if (_maxWeight > _minWeight)
    first = static_cast<unsigned>(
        std::floor(5 * (_brokenGraph.getWeight(v, 0) - _minWeight) / (_maxWeight - _minWeight)));
  return saturatedAdd(first, 10 * std::min(_brokenGraph.getNodeByIdx(v).getDegree(), kMaxPriority));
}

// Must be called once per movable, as the final size check counts the entries. It does not touch
// _prior; a caller working from the queue has to dequeue the movable as well.
void BBPart::ReorderMovables::number(unsigned i) {
  _numberedNodes.push_back(i);
  _isNumbered[i] = true;
}

void BBPart::ReorderMovables::touch(unsigned i) {
  if (_touchedMark[i]) return;
  _touchedMark[i] = true;
  _touchedList.push_back(i);
}

// Resets just the marks that were set, so the cost follows the length of the list and not the
// number of movables.
void BBPart::ReorderMovables::clearTouched() {
  for (unsigned i : _touchedList) _touchedMark[i] = false;
  _touchedList.clear();
}

void BBPart::ReorderMovables::sortOdd(std::vector<unsigned>::iterator first,
                                      std::vector<unsigned>::iterator last,
                                      const std::vector<unsigned>& sums) const {
  // Larger sums come first, then lighter nodes, then lower node indices. That last key leaves no
  // ties between distinct nodes, so the result does not depend on the sort algorithm. sums is
  // indexed by movable, not by position in the range.
  std::sort(first, last, [&](unsigned a, unsigned b) {
    if (sums[a] != sums[b]) return sums[a] > sums[b];
    const double wa = _brokenGraph.getWeight(_movables[a], 0);
    const double wb = _brokenGraph.getWeight(_movables[b], 0);
    if (wa != wb) return wa < wb;
    return _movables[a] < _movables[b];
  });
}

void BBPart::ReorderMovables::_numberOddNodes() {
  const unsigned M = static_cast<unsigned>(_movables.size());
  std::vector<unsigned> sums(M, 0);
  // Neighbours met for the current movable, marked by its index + 1.
  std::vector<unsigned> metBy(_brokenGraph.getNumNodes(), 0);
  for (unsigned i = 0; i < M; ++i) {
    const unsigned v = _movables[i];
    unsigned neighbours = 0;
    for (const HGFEdge* e : _brokenGraph.getNodeByIdx(v).edges()) {
      if (e->getDegree() != 2) continue;
      const unsigned u = otherPin(*e, v);
      // Storing i + 1 avoids clearing metBy for each movable. Of several two-pin nets to the same
      // neighbour, only the first one met adds to the count and the sum.
      if (metBy[u] == i + 1) continue;
      metBy[u] = i + 1;
      ++neighbours;
      sums[i] += roundWeight(e->getWeight());
    }
    // Three neighbours over nets of weight 1 give a sum of 3, which is odd, so the movable is
    // numbered. A single neighbour over weight 2 has an even sum but qualifies by its count.
    if ((neighbours == 1 || sums[i] % 2 == 1) && !_isNumbered[i]) number(i);
  }
  if (_verb.forSysRes || _verb.forMajStats)
    std::cout << "before sorting odd nodes, _numberedNodes= " << _numberedNodes.size();
  // Sorting the whole list is right only because this stage runs first and the list holds nothing
  // but its own nodes.
  sortOdd(_numberedNodes.begin(), _numberedNodes.end(), sums);
}

void BBPart::ReorderMovables::_numberHairyNodes() {
  const unsigned M = static_cast<unsigned>(_movables.size());
  if (M == 0) return;
  // k is below M, so byDegree[k] exists even for one movable.
  const unsigned k = M / 10;
  std::vector<unsigned> byDegree(M);
  for (unsigned i = 0; i < M; ++i) byDegree[i] = i;
  auto degree = [this](unsigned i) { return _brokenGraph.getNodeByIdx(_movables[i]).getDegree(); };
  // A full sort by decreasing degree (index order among equals) satisfies the
  // selection and keeps the order deterministic.
  std::stable_sort(byDegree.begin(), byDegree.end(),
                   [&](unsigned a, unsigned b) { return degree(a) > degree(b); });
  // The degree at position k is the threshold and must be exceeded. With 20 movables k is 2; for
  // degrees 9, 7, 5, ... D is 5, and the nodes of degree 9 and 7 are numbered. If the leading
  // degrees are equal, none is.
  const unsigned D = std::max(2u, degree(byDegree[k]));
  for (unsigned pos = 0; pos <= k; ++pos) {
    const unsigned i = byDegree[pos];
    if (!_isNumbered[i] && degree(i) > D) number(i);
  }
}

// Rewards the unnumbered movables two hops from v. For two-pin nets v-u and u-x with an unnumbered
// movable u between, x gains 100 times the weaker weight: weights 3 and 1 give 100. Values change
// in _priorValue first, and the queue is brought in line at the end through the touched list.
void BBPart::ReorderMovables::_updateTwoHopPriors(unsigned v) {
  clearTouched();
  const unsigned mv = _nodeToMovable[v];
  for (const HGFEdge* e : _brokenGraph.getNodeByIdx(v).edges()) {
    if (e->getDegree() != 2) continue;
    const unsigned u = otherPin(*e, v);
    const unsigned mu = _nodeToMovable[u];
    if (mu == UINT_MAX || _isNumbered[mu]) continue;
    // Applies only while v is a movable not yet numbered, so callers that number v next must call
    // this method first.
    if (mv != UINT_MAX && !_isNumbered[mv]) _reduceNbrPriors(mu, v, e->getWeight());
    for (const HGFEdge* f : _brokenGraph.getNodeByIdx(u).edges()) {
      if (f->getDegree() != 2) continue;
      const unsigned x = otherPin(*f, u);
      const unsigned mx = _nodeToMovable[x];
      if (mx == UINT_MAX || _isNumbered[mx] || mx == mv) continue;
      _priorValue[mx] = saturatedAdd(_priorValue[mx], twoHopBonus(f->getWeight(), e->getWeight()));
      touch(mx);
    }
    // Set only once v has had an unnumbered movable neighbour. _reduceNbrPriors() reads it to tell
    // which nodes have handed out bonuses.
    _expanded[v] = true;
  }
  // Ascending order makes the requeueing, and so the choice among equal priorities, independent of
  // the order in which nets were visited.
  std::sort(_touchedList.begin(), _touchedList.end());
  for (unsigned i : _touchedList) {
    _prior.changePriorHead(i, _priorValue[i]);
    if (_verb.forMajStats > 39) std::cout << "_prior= (after requeue)" << std::endl << _prior;
  }
}

// Takes back what mu gained over paths x-v-mu, since the middle node v is about to be numbered
// itself. If an expanded x is tied to v by weight 2 and v to mu by weight 1, mu loses 100. Paths
// starting at mu itself are left out, as are nodes that were never expanded.
void BBPart::ReorderMovables::_reduceNbrPriors(unsigned mu, unsigned v, double w) {
  const unsigned nu = _movables[mu];
  unsigned sum = 0;
  for (const HGFEdge* f : _brokenGraph.getNodeByIdx(v).edges()) {
    if (f->getDegree() != 2) continue;
    const unsigned x = otherPin(*f, v);
    if (x == nu || !_expanded[x]) continue;
    sum += twoHopBonus(f->getWeight(), w);
  }
  // The bonuses withdrawn here were handed out through v; never below 0.
  _priorValue[mu] -= std::min(sum, _priorValue[mu]);
  touch(mu);
}

void BBPart::ReorderMovables::_twoHops() {
  // The threshold 100 is one two-hop bonus of weight 1, or ten nets at ten points each. Movables
  // below it stay queued for the later stages.
  while (!_prior.empty() && _prior.getMaxPriority() >= 100) {
    const unsigned i = _prior.headTop();
    // Runs before number(i): once i is marked as numbered, the reduction of its neighbours'
    // priorities would be skipped.
    _updateTwoHopPriors(_movables[i]);
    number(i);
    _prior.dequeue(i);
    if (_verb.forMajStats > 39) std::cout << "_prior=" << std::endl << _prior;
  }
}

// Sums nets of any degree and rounds once at the end, so 0.5 + 0.5 counts as 1.
unsigned BBPart::ReorderMovables::_totalEdgeWeight(unsigned node) const {
  double sum = 0;
  for (const HGFEdge* e : _brokenGraph.getNodeByIdx(node).edges()) sum += e->getWeight();
  return roundWeight(sum);
}

void BBPart::ReorderMovables::_dom2PinEdges() {
  for (const HGFEdge* e : _brokenGraph.edges()) {
    if (e->getDegree() != 2) continue;
    const unsigned p = e->nodes()[0]->getIndex(), q = e->nodes()[1]->getIndex();
    const unsigned mp = _nodeToMovable[p], mq = _nodeToMovable[q];
    if (mp == UINT_MAX && mq == UINT_MAX) continue;
    // A net with a numbered pin is passed over. The test is made afresh for each net, because
    // _twoHops() below may have numbered pins of nets still to come.
    if ((mp != UINT_MAX && _isNumbered[mp]) || (mq != UINT_MAX && _isNumbered[mq])) continue;
    unsigned a;
    // With one movable pin there is no choice. With two, the pin with the larger total net weight
    // is taken, and the second pin on a tie.
    if (mq == UINT_MAX)
      a = mp;
    else if (mp == UINT_MAX)
      a = mq;
    else
      a = _totalEdgeWeight(q) < _totalEdgeWeight(p) ? mp : mq;
    _updateTwoHopPriors(_movables[a]);
    number(a);
    _prior.dequeue(a);
    if (_verb.forMajStats > 39) std::cout << "_prior= (before _twoHops()) " << std::endl << _prior;
    // Numbering a may have lifted other movables to 100 or more, so they are taken before the next
    // net is examined.
    _twoHops();
    if (_verb.forMajStats > 39) std::cout << "_prior= (after _twoHops() " << std::endl << _prior;
  }
}

void BBPart::ReorderMovables::_tailOrdering() {
  const unsigned m = _brokenGraph.getNumEdges();
  _edgeMovables.assign(m, 0);
  _edgeEntry.assign(m, 0);
  // Counts the movable pins of a net and how many are numbered. A net with none left to number,
  // which includes one without movables, is erased at once and gets UINT_MAX as its entry.
  for (unsigned j = 0; j < m; ++j) {
    unsigned mov = 0, num = 0;
    for (const HGFNode* v : _brokenGraph.getEdgeByIdx(j).nodes()) {
      const unsigned mi = _nodeToMovable[v->getIndex()];
      if (mi == UINT_MAX) continue;
      ++mov;
      if (_isNumbered[mi]) ++num;
    }
    _edgeMovables[j] = mov;
    _edgeEntry[j] = num == mov ? UINT_MAX : num;
    _erasedEdges[j] = num == mov;
  }
  _edgePrior.populate(_edgeEntry);
  _prioritizeNodesForTailOrdering();
  if (_verb.forMajStats > 39) std::cout << "_edgePrior= " << std::endl << _edgePrior;

  // _prior holds the movables on the nets with the fewest numbered pins. It is rebuilt whenever
  // that minimum changes, and the rebuild empties it, ending the loop, when no net is left open.
  while (!_prior.empty()) {
    const unsigned i = _prior.headTop();
    number(i);
    _prior.dequeue(i);
    if (_verb.forMajStats > 39) std::cout << "_prior=" << std::endl << _prior;
    // Read before the nets of i are updated, so that the test at the end of the pass can see a
    // change of level.
    const unsigned lowest = _edgePrior.getMinPriority();
    for (const HGFEdge* f : _brokenGraph.getNodeByIdx(_movables[i]).edges()) {
      const unsigned j = f->getIndex();
      if (_erasedEdges[j]) continue;
      ++_edgeEntry[j];
      // A net with three movable pins, one of them numbered, has entry 1. It goes to 2 and is
      // requeued, then reaches 3 and is erased.
      if (_edgeEntry[j] >= _edgeMovables[j]) {
        _edgeEntry[j] = UINT_MAX;
        _edgePrior.dequeue(j);
        _erasedEdges[j] = true;
        if (_verb.forMajStats > 39)
          std::cout << "_edgePrior= (after erasure)" << std::endl << _edgePrior;
      } else {
        if (_verb.forMajStats > 39)
          std::cout << "_edgePrior= (before requeue) " << std::endl << _edgePrior;
        _edgePrior.changePriorHead(j, _edgeEntry[j]);
        if (_verb.forMajStats > 39)
          std::cout << "_edgePrior= (after requeue)" << std::endl << _edgePrior;
      }
      // The net has moved up a level, so its queued movables lose the 100 it may have given them.
      // A net just completed has no queued movable left.
      for (const HGFNode* v : f->nodes()) {
        const unsigned mm = _nodeToMovable[v->getIndex()];
        if (mm == UINT_MAX || !_prior.isInQueue(mm)) continue;
        zovfatal(_priorValue[mm] == _prior.getPriority(mm), "priority mismatch");
        // A movable may be due for more reductions than the bonuses it got;
        // a priority below 100 is left as it is.
        if (_priorValue[mm] < 100) continue;
        _priorValue[mm] -= 100;
        _prior.changePriorHead(mm, _priorValue[mm]);
      }
    }
    if (_edgePrior.getMinPriority() != lowest) _prioritizeNodesForTailOrdering();
  }
}

void BBPart::ReorderMovables::_prioritizeNodesForTailOrdering() {
  unsigned f = _edgePrior.headBottom();
  if (f == UINT_MAX) {
    _prior.dequeueAll();
    return;
  }
  const unsigned M = static_cast<unsigned>(_movables.size());
  // Starts again from the base priorities, which drops the two-hop bonuses and the 100s of the
  // previous level.
  for (unsigned i = 0; i < M; ++i) _priorValue[i] = basePriority(i);
  clearTouched();
  // Walks the nets at the lowest level. A movable of base 32 on two of them ends at 232 and so
  // goes ahead of one on a single net with the same base.
  for (; f != UINT_MAX; f = _edgePrior.next()) {
    for (const HGFNode* v : _brokenGraph.getEdgeByIdx(f).nodes()) {
      const unsigned mm = _nodeToMovable[v->getIndex()];
      if (mm == UINT_MAX || _isNumbered[mm]) continue;
      _priorValue[mm] = saturatedAdd(_priorValue[mm], 100);
      touch(mm);
    }
  }
  // The queue is emptied before it is refilled, since _priorValue no longer matches what was
  // queued. Only touched movables return; the others wait for a later level.
  _prior.dequeueAll();
  std::sort(_touchedList.begin(), _touchedList.end());
  for (unsigned i : _touchedList) _prior.enqueueHead(i, _priorValue[i]);
  if (_verb.forMajStats > 39)
    std::cout << "In _prioritizeNodesForTailOrdering, _prior=" << std::endl << _prior;
}

void BBPart::ReorderMovables::_numberLooseNodes() {
  const unsigned M = static_cast<unsigned>(_movables.size());
  if (_numberedNodes.size() == M) return;
  zovfatal(_numberedNodes.size() < M, "Impossibility in _numberLooseNodes");
  std::vector<unsigned> loose;
  for (unsigned i = 0; i < M; ++i)
    if (!_isNumbered[i]) loose.push_back(i);
  // Equal sums make sortOdd() fall through to weight, lightest first, then node index. Movables on
  // no net end up here, as the tail ordering reaches movables only through nets.
  const std::vector<unsigned> zeros(M, 0);
  sortOdd(loose.begin(), loose.end(), zeros);
  for (unsigned i : loose) number(i);
}

void BBPart::_reorderMovables() {
  Timer timer;
  // Constructing the object already reorders _movables; nothing else is asked of it. The weights
  // are set afterwards because the search reads _weights[d] as the weight of the movable at
  // position d.
  ReorderMovables reorder(_movables, _graph, _params.verb);
  _setWeights();
  timer.stop();
  if (_params.verb.forMajStats || _params.verb.forSysRes)
    std::cout << "Reordering took " << timer << std::endl;
}
