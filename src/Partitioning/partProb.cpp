/*
 * Sets up and maintains a k-way partitioning instance whose input data is either borrowed from a
 * caller or deep-copied and owned. The table constructor checks that the inputs agree in size,
 * derives the total weights and balance bounds, and then lets _postProcess() compute centres and
 * grid lines and merge the fixed constraints into the used solution slots. Later calls work on
 * that state: tolerance changes edit the bounds, terminal propagation rewrites terminal entries,
 * and the pin report reads the best slot. _ownsData decides what the destructor and assignment
 * delete, so code that replaces a pointer has to respect it.
 */
#include "Partitioning/partProb.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <set>

#include "HGraph/hgFixed.h"
#include "Partitioning/termiProp.h"
#include "Stats/stats.h"

PartitioningProblem::PartitioningProblem() = default;

// The tables are borrowed, so _ownsData stays false and the destructor leaves them alone. Each
// slot of the buffer gets one cost, violation and imbalance record, with -1 as the starting value.
PartitioningProblem::PartitioningProblem(
    const HGraphFixed& hgraph, PartitioningBuffer& solnBuffers, Partitioning& fixedConstr,
    const std::vector<BBox>& partitions, const CapacityTable& capacities,
    const std::vector<double>& tolerances, const std::vector<unsigned>& terminalToBlock,
    const std::vector<BBox>& padBlocks, const Parameters& params)
    : _params(params),
      _ownsData(false),
      _hgraph(&hgraph),
      _solnBuffers(&solnBuffers),
      _bestSolnNum(UINT_MAX),
      _costs(solnBuffers.size(), -1),
      _violations(solnBuffers.size(), -1),
      _imbalances(solnBuffers.size(), -1),
      _fixedConstr(&fixedConstr),
      _partitions(&partitions),
      _capacities(&capacities),
      _terminalToBlock(&terminalToBlock),
      _padBlocks(&padBlocks) {
  zovfatal(partitions.size() == capacities.size(), "partition size does not match capacities size");
  // The emptiness test comes first because capacities[0] may not be read from an empty table. The
  // loop below extends the width check to the remaining rows.
  zovfatal(!capacities.empty() && capacities[0].size() == tolerances.size(),
           "tolerences size does not match capacitites.size");
  // A longer map is accepted, since only a lower limit is required; propagateTerminals() walks the
  // whole map and checks each mapped index against the constraints.
  zovfatal(terminalToBlock.size() >= hgraph.getNumTerminals(),
           "terminalToBlock size does not match hgraph.numTerminals");
  zovfatal(fixedConstr.size() == hgraph.getNumNodes(),
           "fixed constraints must be given for every hypergraph node\n");
  // Partition sets are handled as 32-bit masks, one bit per partition; getPinBalances(), for
  // instance, shifts 1u by the partition number, which is only defined below 32.
  zovfatal(partitions.size() <= 32,
           " At most 32 partitions are supported, not " << partitions.size() << "\n");
  for (const auto& row : capacities)
    zovfatal(row.size() == tolerances.size(), "tolerences size does not match capacitites.size");
  _setTotalWeight();
  _setMaxCapacities(tolerances, capacities);
  _setMinCapacities(tolerances, capacities);
  _postProcess();
}

PartitioningProblem::PartitioningProblem(const PartitioningProblem& other)
    : _params(other._params),
      _ownsData(true),
      _bestSolnNum(other._bestSolnNum),
      _costs(other._costs),
      _violations(other._violations),
      _imbalances(other._imbalances) {
  _copyDynamicData(other);
}

PartitioningProblem& PartitioningProblem::operator=(const PartitioningProblem& other) {
  // Without this test a self-assignment of an owning problem would delete its own data and then
  // try to copy it.
  if (this == &other) return *this;
  _params = other._params;
  _bestSolnNum = other._bestSolnNum;
  _costs = other._costs;
  _violations = other._violations;
  _imbalances = other._imbalances;
  // Freeing has to come before _ownsData is set. With the flag raised first, a problem that only
  // borrowed its tables would delete the caller's objects.
  _freeDynamicData();
  _ownsData = true;
  _copyDynamicData(other);
  return *this;
}

PartitioningProblem::~PartitioningProblem() { _freeDynamicData(); }

// Deletes the input objects only when they are owned, but clears the pointers and the derived
// tables in both cases. Because the pointers end up null, a repeated call deletes nothing twice.
void PartitioningProblem::_freeDynamicData() {
  if (_ownsData) {
    delete _hgraph;
    delete _solnBuffers;
    delete _fixedConstr;
    delete _partitions;
    delete _capacities;
    delete _terminalToBlock;
    delete _padBlocks;
  }
  _hgraph = nullptr;
  _solnBuffers = nullptr;
  _fixedConstr = nullptr;
  _partitions = nullptr;
  _capacities = nullptr;
  _terminalToBlock = nullptr;
  _padBlocks = nullptr;
  _maxCapacities.reset();
  _savedMaxCapacities.reset();
  _minCapacities.reset();
  _savedMinCapacities.reset();
  _totalWeight.reset();
  _partitionCenters.reset();
  _padBlockCenters.reset();
}

namespace {
// A null pointer stays null, so a partly filled problem can be copied. The copy has the static
// type T: a netlist of a derived class becomes a plain HGraphFixed.
template <class T>
T* copyOf(const T* p) {
  return p ? new T(*p) : nullptr;
}
template <class T>
std::unique_ptr<T> uniqueCopyOf(const std::unique_ptr<T>& p) {
  return p ? std::make_unique<T>(*p) : nullptr;
}
}  // namespace

void PartitioningProblem::_copyDynamicData(const PartitioningProblem& other) {
  _hgraph = copyOf(other._hgraph);
  _solnBuffers = copyOf(other._solnBuffers);
  _fixedConstr = copyOf(other._fixedConstr);
  _partitions = copyOf(other._partitions);
  _capacities = copyOf(other._capacities);
  _terminalToBlock = copyOf(other._terminalToBlock);
  _padBlocks = copyOf(other._padBlocks);
  _maxCapacities = uniqueCopyOf(other._maxCapacities);
  _savedMaxCapacities = uniqueCopyOf(other._savedMaxCapacities);
  _minCapacities = uniqueCopyOf(other._minCapacities);
  _savedMinCapacities = uniqueCopyOf(other._savedMinCapacities);
  _totalWeight = uniqueCopyOf(other._totalWeight);
  _partitionCenters = uniqueCopyOf(other._partitionCenters);
  _padBlockCenters = uniqueCopyOf(other._padBlockCenters);
}

// ---------------------------------------------------------------- set-up

void PartitioningProblem::_setTotalWeight() {
  // The sums are computed once; a later call keeps the first result even if the hypergraph has
  // changed since.
  if (_totalWeight) return;
  zovfatal(_hgraph != nullptr, " Can't compute total weights --- no hypergraph");
  const unsigned nw = _hgraph->getNumWeights();
  _totalWeight = std::make_unique<std::vector<double>>(nw, 0.0);
  for (unsigned i = 0; i < _hgraph->getNumNodes(); ++i)
    for (unsigned d = 0; d < nw; ++d) (*_totalWeight)[d] += _hgraph->getWeight(i, d);
}

// Scales each capacity by 1 + sign * tolerance. With a capacity of 50 and a tolerance of 0.1, sign
// +1 gives the upper bound 55 and sign -1 the lower bound 45. Columns past the end of a short
// capacity row stay 0.
static std::unique_ptr<CapacityTable> scaledTable(const std::vector<double>& tolerances,
                                                  const CapacityTable& capacities, double sign) {
  auto t = std::make_unique<CapacityTable>(capacities.size(),
                                           std::vector<double>(tolerances.size(), 0.0));
  for (std::size_t p = 0; p < capacities.size(); ++p)
    for (std::size_t d = 0; d < tolerances.size() && d < capacities[p].size(); ++d)
      (*t)[p][d] = capacities[p][d] * (1 + sign * tolerances[d]);
  return t;
}

void PartitioningProblem::_setMaxCapacities(const std::vector<double>& tolerances,
                                            const CapacityTable& capacities) {
  // Bounds that exist already are kept, so a second call with other tolerances has no effect.
  if (_maxCapacities) return;
  _maxCapacities = scaledTable(tolerances, capacities, +1);
}

void PartitioningProblem::_setMinCapacities(const std::vector<double>& tolerances,
                                            const CapacityTable& capacities) {
  if (_minCapacities) return;
  _minCapacities = scaledTable(tolerances, capacities, -1);
}

static std::unique_ptr<std::vector<Point>> centersOf(const std::vector<BBox>& boxes) {
  auto c = std::make_unique<std::vector<Point>>();
  c->reserve(boxes.size());
  for (const BBox& b : boxes) c->emplace_back((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  return c;
}

void PartitioningProblem::_setPartitionCenters() {
  if (_partitions) _partitionCenters = centersOf(*_partitions);
}

void PartitioningProblem::_setPadBlockCenters() {
  if (_padBlocks) _padBlockCenters = centersOf(*_padBlocks);
}

// Collects the distinct box edges and accepts the boxes as a grid when the cells between those
// edges number exactly as many as the boxes. A 2 by 2 grid has 3 x edges and 3 y edges, so 2 * 2 =
// 4 matches. Two boxes side by side with a gap have 4 x edges and 2 y edges, so 3 * 1 differs from
// 2 and the tics are left unset.
void PartitioningProblem::_computeXYTics(const std::vector<BBox>& boxes) {
  std::set<double> xs, ys;
  for (const BBox& b : boxes) {
    xs.insert(b.xMin);
    xs.insert(b.xMax);
    ys.insert(b.yMin);
    ys.insert(b.yMax);
  }
  if (!boxes.empty() && (xs.size() - 1) * (ys.size() - 1) == boxes.size()) {
    _xTics.assign(xs.begin(), xs.end());
    // The y tics run from the highest to the lowest, opposite to the ascending x tics.
    _yTics.assign(ys.rbegin(), ys.rend());
    return;
  }
  // The condition is what must hold for silence, so the warning appears only at an action
  // verbosity above 1.
  zovwarn(_params.verbosity.forActions <= 1,
          " BBoxes do not come from a grid (may be bloated/fuzzy)\n");
}

// Needs _fixedConstr and _solnBuffers to be set, as both are dereferenced without a test. The
// partition count must be known too, since it defines the mask for "any partition".
void PartitioningProblem::_postProcess() {
  if (_partitions) _setPartitionCenters();
  if (_padBlocks && _terminalToBlock) _setPadBlockCenters();
  if (_partitions) _computeXYTics(*_partitions);

  PartitionIds mask;
  mask.setToAll(getNumPartitions());
  Partitioning& fixed = *_fixedConstr;
  PartitioningBuffer& buf = *_solnBuffers;
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    if (fixed[i].isEmpty() || fixed[i] == PartitionIds(0xFFFFFFFFu)) fixed[i] = mask;
    for (unsigned j = buf.beginUsedSoln(); j < buf.endUsedSoln(); ++j) {
      // A slot may be shorter than the constraint list; the nodes it does not hold are skipped.
      if (i >= buf[j].size()) continue;
      PartitionIds& e = buf[j][i];
      // An empty entry takes over the whole constraint, otherwise only the partitions in both sets
      // remain. With a constraint of 0b0011, an entry of 0b0110 becomes 0b0010.
      e = e.isEmpty() ? fixed[i] : (fixed[i] & e);
    }
  }
}

// ---------------------------------------------------------- solution slots

void PartitioningProblem::reserveBuffers(unsigned n) {
  _solnBuffers->setEndUsedSoln(n);
  _solnBuffers->setBeginUsedSoln(0);
  // The record vectors only grow here: a smaller n narrows the used range but keeps the records
  // behind it.
  if (n > _costs.size()) _costs.resize(n, -1);
  if (n > _violations.size()) _violations.resize(n, -1);
  if (n > _imbalances.size()) _imbalances.resize(n, -1);
}

void PartitioningProblem::_resetSlotRecords(std::size_t n) {
  _costs.assign(n, -1);
  _violations.assign(n, -1);
  _imbalances.assign(n, -1);
}

PartitioningBuffer* PartitioningProblem::swapOutSolnBuffers(PartitioningBuffer* buf) {
  PartitioningBuffer* old = _solnBuffers;
  _solnBuffers = buf;
  // The old records describe solutions in the old buffer, so they are dropped and resized to the
  // new one; a null buffer leaves them empty.
  _resetSlotRecords(buf ? buf->size() : 0);
  return old;
}

void PartitioningProblem::setSolnBuffers(PartitioningBuffer* buf) {
  zovfatal(_ownsData, "can't call setSolnBuffers if PartProb does not own data");
  // Installing the buffer already in use must not delete it, or the problem would keep a dangling
  // pointer. Its records are reset all the same.
  if (buf != _solnBuffers) delete _solnBuffers;
  _solnBuffers = buf;
  _resetSlotRecords(buf ? buf->size() : 0);
}

// ---------------------------------------------------------- balance bounds

void PartitioningProblem::temporarilyIncreaseTolerance(const std::vector<double>& increase,
                                                       const std::vector<double>& /*areas*/) {
  // The first increase puts the original bounds aside; a further one widens
  // the current bounds and keeps the originals for revertTolerance().
  if (!_savedMaxCapacities) {
    _savedMaxCapacities = std::make_unique<CapacityTable>(*_maxCapacities);
    _savedMinCapacities = std::make_unique<CapacityTable>(*_minCapacities);
  }
  CapacityTable& mx = *_maxCapacities;
  CapacityTable& mn = *_minCapacities;
  const CapacityTable& cap = *_capacities;
  const std::size_t k = mx.size();
  // The increase is measured from the nominal capacity, not added to the current bound. With
  // capacity 100 and bounds 90 to 110, an increase of 20 gives 80 to 120, while an increase of 5
  // changes nothing because the existing bounds are already wider.
  for (std::size_t p = 0; p < k; ++p)
    for (std::size_t d = 0; d < mx[p].size() && d < increase.size(); ++d)
      mx[p][d] = std::max(mx[p][d], cap[p][d] + increase[d]);
  for (std::size_t p = 0; p < k; ++p)
    for (std::size_t d = 0; d < mn[p].size() && d < increase.size(); ++d)
      mn[p][d] = std::max(0.0, std::min(mn[p][d], cap[p][d] - increase[d]));
  if (k == 0) return;
  const std::vector<double>& total = *_totalWeight;
  for (std::size_t p = 0; p < k; ++p)
    for (std::size_t d = 0; d < mx[p].size() && d < total.size(); ++d) {
      // Without weight in a dimension there is nothing to recentre on.
      if (total[d] > 0 && (mx[p][d] - mn[p][d]) / total[d] > 0.8) {
        double m = (mx[p][d] + mn[p][d]) * 0.5;
        mx[p][d] = m + 0.4 * total[d];
        mn[p][d] = m - 0.4 * total[d];
      }
    }
}

// Moving the saved tables back leaves the saved pointers null. That makes isToleranceIncreased()
// false again, and a second call, or one without an earlier increase, does nothing.
void PartitioningProblem::revertTolerance() {
  if (_savedMaxCapacities) _maxCapacities = std::move(_savedMaxCapacities);
  if (_savedMinCapacities) _minCapacities = std::move(_savedMinCapacities);
}

// ---------------------------------------------------------- terminals

void PartitioningProblem::propagateTerminals(double fuzz) {
  zovfatal(_terminalToBlock != nullptr && _padBlocks != nullptr, " terminal block info missing ");
  TerminalPropagatorFine prop(*_partitions, fuzz);
  PartitionIds mask;
  mask.setToAll(getNumPartitions());
  Partitioning& fixed = *_fixedConstr;
  PartitioningBuffer& buf = *_solnBuffers;
  const std::vector<unsigned>& t2b = *_terminalToBlock;
  for (unsigned t = 0; t < t2b.size(); ++t) {
    const unsigned b = t2b[t];
    // UINT_MAX marks a terminal without a pad block; its constraint and slot entries stay as they
    // are.
    if (b == UINT_MAX) continue;
    zovfatal(
        b < _padBlocks->size() && t < fixed.size(),
        " Terminal " << t << " maps to pad block " << b << " of " << _padBlocks->size() << "\n");
    // _postProcess() turned "no constraint" into the full mask. It is cleared so that the
    // propagator gets an empty entry there, while a narrower constraint is passed on unchanged.
    if (fixed[t] == mask) fixed[t].clear();
    prop.doOneTerminal((*_padBlocks)[b], fixed[t]);
    // Whatever the used slots held for this terminal is overwritten, not intersected.
    for (unsigned j = buf.beginUsedSoln(); j < buf.endUsedSoln(); ++j) buf[j][t] = fixed[t];
  }
}

// Sums node degrees per partition for the best solution. With no best slot chosen the result is k
// zeros, which a caller cannot tell from real zero sums without checking the slot number.
std::vector<unsigned> PartitioningProblem::getPinBalances() const {
  const unsigned k = getNumPartitions();
  std::vector<unsigned> result(k, 0);
  if (_bestSolnNum == UINT_MAX) return result;
  const Partitioning& best = (*_solnBuffers)[getBestSolnNum()];
  for (unsigned i = 0; i < _hgraph->getNumNodes(); ++i) {
    // Looks for the one partition whose single-bit mask equals the entry: 0b100 is found at p = 2.
    // An entry that is empty or names several partitions matches no p, reaches k and is fatal.
    unsigned p = 0;
    while (p < k && best[i] != PartitionIds(1u << p)) ++p;
    if (p == k) {
      std::cout << " Node " << i << " is not assigned to one partition :" << best[i];
      zovfatal(false, "\n");
    }
    result[p] += _hgraph->getNodeByIdx(i).getDegree();
  }
  return result;
}

void PartitioningProblem::printPinBalances() const {
  if (_bestSolnNum == UINT_MAX) {
    std::cout << " The best solution is not available " << std::endl;
    return;
  }
  std::vector<unsigned> bal = getPinBalances();
  std::cout << "Pin balances: ";
  for (std::size_t i = 0; i < bal.size(); ++i) {
    if (i % 10 == 0) {
      if (i != 0) std::cout << "\n";
      std::cout << "     ";
    }
    std::cout << std::setw(6) << bal[i] << " ";
  }
  std::cout << "\n";
}

void PartitioningProblem::printLargestCellStats(unsigned n) const {
  // The sort has to run before the order is fetched. The loop then reads the order from its end,
  // so rank 1 is the last entry.
  _hgraph->computeNodesSortedByWeights();
  const std::vector<unsigned>& order = _hgraph->getNodesSortedByWeights();
  const unsigned count = std::min<unsigned>(n, _hgraph->getNumNodes());
  // Without a best solution the assignments are shown from slot 0.
  const Partitioning& slot = (*_solnBuffers)[_bestSolnNum == UINT_MAX ? 0 : getBestSolnNum()];
  std::cout << std::setw(4) << count << "  largest cells: \n";
  for (unsigned r = 1; r <= count; ++r) {
    unsigned node = order[order.size() - r];
    double w = _hgraph->getWeight(node, 0);
    std::cout << std::setw(4) << r << ". area: " << std::setw(10) << w << " (" << std::setw(10)
              << 100 * w / (*_totalWeight)[0] << "%)  degree:" << std::setw(3)
              << _hgraph->getNodeByIdx(node).getDegree() << " assignment: " << slot[node];
  }
}

// Relies on the partition centres, which exist only once _setPartitionCenters() has run.
double PartitioningProblem::getScalingFactorForBBoxQuantization(unsigned bound) const {
  return getBBoxQuantization(bound, *_partitionCenters);
}

// Derives the scale from the first x and y spacing. For points at x 0 and 10, y 0 and 20 and a
// bound of 90, s is 90 / 30 = 3, the scaled spacings are 30 and 60, and their gcd is 30. The
// factor 3 / 30 = 0.1 then maps the spacings to 1 and 2.
double getBBoxQuantization(unsigned bound, const std::vector<Point>& points) {
  zovfatal(!points.empty(), "Can not process empty point-set");
  std::set<double> xs, ys;
  for (const Point& p : points) {
    xs.insert(p.x);
    ys.insert(p.y);
  }
  zovwarn(xs.size() * ys.size() == points.size(),
          " BBoxQuantization: Given points do not come from a grid.\n");
  std::vector<double> X(xs.begin(), xs.end()), Y(ys.begin(), ys.end());
  // Running from the back leaves X[0] intact until last; a forward loop would zero it first and
  // shift nothing after it. The same holds for Y.
  for (std::size_t i = X.size(); i-- > 0;) X[i] -= X[0];
  for (std::size_t i = Y.size(); i-- > 0;) Y[i] -= Y[0];
  // With a single row or column there is only one spacing to normalise, so its first step becomes
  // 1. A single point has none, and the scale is 1.
  if (X.size() == 1 && Y.size() == 1) return 1.0;
  if (X.size() == 1) return 1.0 / Y[1];
  if (Y.size() == 1) return 1.0 / X[1];
  const double ex = X.back(), ey = Y.back();
  const double s = bound / (ex + ey);
  unsigned g = zovGcd(static_cast<unsigned>(std::nearbyint(s * X[1])),
                      static_cast<unsigned>(std::nearbyint(s * Y[1])));
  // A zero g falls back to s and avoids the division. The second argument keeps the larger extent
  // at one unit or more after scaling.
  double factor = std::max(g ? s / g : s, 1.0 / std::max(ex, ey));
  zovfatal(bound > (ex + ey) * factor,
           " BBox quantization failed: quantization bound " << bound << " exceeded ");
  return factor;
}
