/*
 * Runs several independent starts of a flat partitioner and picks the best result. Parameters
 * reads the options, and the partitioner keeps its own copy of them. The constructor builds one
 * solution object per used slot of the problem's buffers. runMultiStart then calls the derived
 * class's doOne on each slot, copies cost, violation and imbalance back to the problem, and calls
 * setBestSolAndAverageCost, which relies on those values being there already. The best slot's
 * number ends up both here and in the problem.
 */
#include "partitioners/multiStartPart.h"

#include <cmath>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "HGraph/hgFixed.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovtimer.h"

// ------------------------------------------------------------ Parameters

MultiStartPartitioner::Parameters::Parameters() : verb("1_1_1") {}

// The defaulted copy constructor picks up a new field by itself, but this operator lists the
// fields by hand. A field added to Parameters must be added here too, or assignment leaves its old
// value.
MultiStartPartitioner::Parameters& MultiStartPartitioner::Parameters::operator=(
    const Parameters& other) {
  // Without this test a self-assignment would destroy verb and then copy from the destroyed
  // object.
  if (this == &other) return *this;
  verb.~Verbosity();
  new (&verb) Verbosity(other.verb);
  moveManager = other.moveManager;
  evaluator = other.evaluator;
  solnGen = other.solnGen;
  legOnly = other.legOnly;
  useClip = other.useClip;
  earlyStop = other.earlyStop;
  maxHillHeightFactor = other.maxHillHeightFactor;
  maxHillWidth = other.maxHillWidth;
  printHillStats = other.printHillStats;
  maxNumMoves = other.maxNumMoves;
  minPassImprovement = other.minPassImprovement;
  maxNumPasses = other.maxNumPasses;
  relaxedTolerancePasses = other.relaxedTolerancePasses;
  unCork = other.unCork;
  skipNetsLargerThan = other.skipNetsLargerThan;
  skipLargestNets = other.skipLargestNets;
  randomizedPart = other.randomizedPart;
  doFirstLIFOPass = other.doFirstLIFOPass;
  allowCorkingNodes = other.allowCorkingNodes;
  allowIllegalMoves = other.allowIllegalMoves;
  tieBreakOnPins = other.tieBreakOnPins;
  wiggleTerms = other.wiggleTerms;
  saveMoveLog = other.saveMoveLog;
  useWts = other.useWts;
  mapBasedGC = other.mapBasedGC;
  return *this;
}

namespace {
// Param's readings when the key stands last with no value after it.
constexpr double kNoDouble = -1.23456;

// An option counts as given only when its key is present and its reading differs from the no-value
// mark. Otherwise the field keeps its default; typing the mark itself, -1.23456 here or UINT_MAX
// below, has the same effect.
bool hasDouble(const Param& p) { return p.found() && p.getDouble() != kNoDouble; }
bool hasUnsigned(const Param& p) { return p.found() && p.getUnsigned() != UINT_MAX; }
}  // namespace

// The four members in the initializer list parse the same arguments themselves; the body handles
// the remaining options. Numeric fields are written only after a presence test, so an absent
// option leaves the default given in the class.
MultiStartPartitioner::Parameters::Parameters(int argc, const char** argv)
    : verb(argc, argv), moveManager(argc, argv), evaluator(argc, argv), solnGen(argc, argv) {
  Param mapBased("mapBasedGC", Param::BOOL, argc, argv);
  Param ignoreWts("ignoreWts", Param::BOOL, argc, argv);
  Param saveLog("saveMoveLog", Param::BOOL, argc, argv);
  Param noWiggle("noWiggleTerms", Param::BOOL, argc, argv);
  Param wiggle("wiggleTerms", Param::BOOL, argc, argv);  // the default, as the help lists it
  Param legOnlyP("legOnly", Param::BOOL, argc, argv);
  Param hillStats("printHillStats", Param::BOOL, argc, argv);
  Param randomized("randomizedPart", Param::BOOL, argc, argv);
  Param firstLIFO("doFirstLIFOPass", Param::BOOL, argc, argv);
  Param corking("allowCorkingNodes", Param::BOOL, argc, argv);
  Param illegal("allowIllegalMoves", Param::BOOL, argc, argv);
  Param tieBreak("tieBreakOnPins", Param::BOOL, argc, argv);
  Param helpShort("h", Param::BOOL, argc, argv);
  Param helpLong("help", Param::BOOL, argc, argv);
  // A flag that may carry 0, 1 or 2.
  const std::optional<unsigned> clip = optionalUnsigned("useClip", 1, argc, argv);
  Param maxMoves("maxNumMoves", Param::UNSIGNED, argc, argv);
  Param maxPasses("maxNumPasses", Param::UNSIGNED, argc, argv);
  Param relaxed("relaxedTolerancePasses", Param::UNSIGNED, argc, argv);
  Param skipLarger("skipNetsLargerThan", Param::UNSIGNED, argc, argv);
  Param hillHeight("maxHillHeightFactor", Param::DOUBLE, argc, argv);
  Param hillWidth("maxHillWidth", Param::DOUBLE, argc, argv);
  Param minImpr("minPassImprovement", Param::DOUBLE, argc, argv);
  Param skipLargest("skipLargestNets", Param::DOUBLE, argc, argv);
  Param unCorkP("unCork", Param::INT, argc, argv);

  // Help prints and returns before any field below is set, so the object then holds the class
  // defaults apart from the four members already parsed.
  if (helpShort.found() || helpLong.found()) {
    std::cout << "== Flat multistart partitioner parameters ==" << std::endl
              << " -useClip <0|1|2> \n"
              << " -maxHillHeightFactor <double> \n"
              << " -maxHillWidth        < 0<=double %%<=100 > \n"
              << " -mapBasedGC -ignoreWts -wiggleTerms, -noWiggleTerms, -legOnly, -printHillStats, "
                 "-saveMoveLog \n"
              << " -maxNumMoves <unsigned> (0==infinity)[0] \n"
              << " -minPassImprovement < 0<=double %% > \n"
              << " -maxNumPasses <unsigned> [0]\n"
              << " -relaxedTolerancePasses <unsigned> [0]\n"
              << " -randomizedPart [false] \n"
              << " -unCork    <int>  \n"
              << " -skipNetsLargerThan <unsigned> \n"
              << " -skipLargestNets    <0.0-100.0> \n"
              << " -doFirstLIFOPass [false] \n"
              << " -allowCorkingNodes [false] \n"
              << " -allowIllegalMoves [false] \n"
              << " -tieBreakOnPins    [false] " << std::endl;
    return;
  }

  mapBasedGC = mapBased.found();
  useWts = !ignoreWts.found();
  saveMoveLog = saveLog.found();
  // The positive flag wins: both flags give true, neither gives true, and only -noWiggleTerms
  // alone gives false.
  wiggleTerms = wiggle.found() || !noWiggle.found();
  legOnly = legOnlyP.found();

  // Without -useClip the value is empty and the default 0 stays. A value such as 3 is rejected
  // before it reaches the field.
  if (clip) {
    requireOptionValue(*clip <= 2, "useClip", std::to_string(*clip), "0, 1 or 2 (or nothing: 1)");
    useClip = *clip;
  }

  // Each of the three limits, hill height, hill width and number of moves, also switches earlyStop
  // on. -maxNumMoves 0 does so too, although 0 means no limit.
  if (hasDouble(hillHeight)) {
    maxHillHeightFactor = hillHeight.getDouble();
    earlyStop = true;
  }
  if (hasDouble(hillWidth)) {
    maxHillWidth = hillWidth.getDouble();
    requireOptionRange("maxHillWidth", maxHillWidth, 0, 100, "a percentage");
    earlyStop = true;
  }
  printHillStats = hillStats.found();
  if (hasUnsigned(maxMoves)) {
    maxNumMoves = maxMoves.getUnsigned();
    earlyStop = true;
  }
  if (hasUnsigned(maxPasses)) maxNumPasses = maxPasses.getUnsigned();
  if (hasUnsigned(relaxed)) relaxedTolerancePasses = relaxed.getUnsigned();
  if (hasDouble(minImpr)) {
    minPassImprovement = minImpr.getDouble();
    requireOptionValue(minPassImprovement >= 0, "minPassImprovement", minImpr.getValueText(),
                       "a percentage of at least 0");
  }
  if (hasUnsigned(skipLarger)) skipNetsLargerThan = skipLarger.getUnsigned();
  if (hasDouble(skipLargest)) {
    skipLargestNets = skipLargest.getDouble();
    requireOptionRange("skipLargestNets", skipLargestNets, 0, 100, "a percentage");
  }
  randomizedPart = randomized.found();
  if (unCorkP.found()) unCork = unCorkP.getInt();

  doFirstLIFOPass = firstLIFO.found();
  allowCorkingNodes = corking.found();
  allowIllegalMoves = illegal.found();
  tieBreakOnPins = tieBreak.found();
}

std::ostream& operator<<(std::ostream& os, const MultiStartPartitioner::Parameters& p) {
  auto b = [](bool v) { return v ? "true" : "false"; };
  const char* clip = p.useClip == 0 ? "false" : p.useClip == 1 ? "true" : "half-true";
  os << "   Partitioner Parameters: \n"
     << "  " << p.verb;
  os << "   Move manager           : " << p.moveManager << "\n"
     << "   Partitioning evaluator : " << p.evaluator << "\n"
     << "   Solution generator     : " << p.solnGen << "\n"
     << "   Legalize only          : " << b(p.legOnly) << "\n"
     << "   Use clip / early stop  : " << clip << "/" << b(p.earlyStop) << "\n"
     << "   Print hill stats       : " << b(p.printHillStats) << "\n";
  // The three limits are shown only with earlyStop on; their defaults would otherwise read like
  // limits the user had asked for.
  if (p.earlyStop)
    os << "   Max hill height factor : " << p.maxHillHeightFactor << "x\n"
       << "   Max hill width         : " << p.maxHillWidth << "%\n"
       << "   Max num moves          : " << p.maxNumMoves << "\n";
  os << "   Min pass improvement   : " << p.minPassImprovement << "%\n"
     << "   Max num passes         : " << p.maxNumPasses << "\n"
     << "   Relaxed tolerance passes : " << p.relaxedTolerancePasses << "\n"
     << "   Randomized             : " << b(p.randomizedPart) << "\n"
     << "   Uncorking              : " << p.unCork << "\n";
  if (p.skipNetsLargerThan != UINT_MAX)
    os << "   Skip nets larger than  : " << p.skipNetsLargerThan << "\n";
  if (p.skipLargestNets != 0) os << "   Skip largest nets      : " << p.skipLargestNets << "%\n";
  os << "   Do first LIFO Pass     : " << b(p.doFirstLIFOPass) << "\n"
     << "   Allow Corking Nodes    : " << b(p.allowCorkingNodes) << "\n"
     << "   Allow Illegal Moves    : " << b(p.allowIllegalMoves) << "\n"
     << "   Tie Break On PinCounts : " << b(p.tieBreakOnPins) << "\n"
     << "   Wiggle terminals       : " << b(p.wiggleTerms) << "\n"
     << "   Save Move Log          : " << b(p.saveMoveLog) << "\n"
     << "   Use Weights            : " << b(p.useWts) << "\n"
     << "   Use Map Based Gain Cont: " << b(p.mapBasedGC) << "\n";
  return os;
}

// ------------------------------------------------------------ the frame

MultiStartPartitioner::MultiStartPartitioner(PartitioningProblem& problem, const Parameters& params)
    : _params(params), _problem(problem) {
  const HGraphFixed& hg = problem.getHGraph();
  if (_params.verb.forMajStats > 2) {
    std::cout << "** Statistics for the hypergraph to be partitioned: " << std::endl;
    if (hg.getNumEdges() > 0) {
      hg.printEdgeSizeStats(std::cout);
      hg.printNodeWtStats(std::cout);
      hg.printNodeDegreeStats(std::cout);
      std::cout << std::endl;
    } else {
      zovwarn(false, "No Edges in Hypergraph to be partitioned. Not printing Statistics \n");
    }
  }
  PartitioningBuffer& buf = problem.getSolnBuffers();
  // The vector covers the whole buffer so that a slot number indexes it directly, while only the
  // used range gets an object. With 8 slots and a used range of [2, 5), slots 2, 3 and 4 are
  // filled and the rest stay null.
  _solutions.resize(buf.size());
  const unsigned k = problem.getNumPartitions();
  for (unsigned s = buf.beginUsedSoln(); s < buf.endUsedSoln(); ++s)
    _solutions[s] = std::make_unique<PartitioningSolution>(buf[s], hg, k, UINT_MAX);
}

void MultiStartPartitioner::runMultiStart() {
  Timer timer;
  PartitioningBuffer& buf = _problem.getSolnBuffers();
  const unsigned b = buf.beginUsedSoln(), e = buf.endUsedSoln();
  const unsigned n = e - b;
  // The used range may have changed since construction. A larger range, or one moved onto a slot
  // left null, would make the loops below read outside the vector or through a null pointer, so
  // both are checked before any start runs.
  zovfatal(e <= _solutions.size(),
           " Solution range [" << b << ", " << e << ") grew after the partitioner was built\n");
  for (unsigned s = b; s < e; ++s)
    zovfatal(_solutions[s] != nullptr,
             " Solution slot " << s << " was not in use when the partitioner was built\n");
  if (_params.verb.forActions > 0)
    std::cout << std::endl
              << " Running " << n << " multi-start" << (n == 1 ? "" : "s") << std::endl;

  for (unsigned s = b; s < e; ++s) doOne(s);

  const HGraphFixed& hg = _problem.getHGraph();
  for (unsigned s = b; s < e; ++s) {
    PartitioningSolution& sol = *_solutions[s];
    // calculatePartData comes first because the three values copied after it must describe the
    // finished solution. The choice of the best reads imbalances from the problem, not from the
    // solution, so this copy must precede it.
    sol.calculatePartData(hg);
    _problem.getCosts()[s] = sol.cost;
    _problem.getViolations()[s] = sol.violation;
    _problem.getImbalances()[s] = sol.imbalance;
  }
  setBestSolAndAverageCost();

  if (_params.verb.forMajStats > 0) {
    const PartitioningSolution& best = *_solutions[_bestSolnNum];
    std::cout << " Legal solutions : " << _numLegalSolns;
    if (_numLegalSolns == n)
      std::cout << " (all) ";
    else
      std::cout << " (out of " << n << ") ";
    std::cout << std::endl;
    // The word legal is shown only when some but not all starts are legal. With none legal, the
    // best is merely the least overfilled one.
    std::cout << " Best" << (_numLegalSolns != 0 && _numLegalSolns != n ? " legal" : "")
              << " solution:  " << best.cost << " "
              << " Average:  " << _aveCost << " StdDev: " << _stdDev << std::endl;
    std::cout << " Areas: ";
    for (unsigned p = 0; p < best.numPartitions; ++p)
      std::cout << (best.partArea[p].empty() ? 0.0 : best.partArea[p][0]) << "  ";
    std::cout << std::endl << " Pins: ";
    for (unsigned pins : best.partPins) std::cout << pins << "  ";
    std::cout << std::endl << std::endl;
  }
  timer.stop();
  if (_params.verb.forSysRes > 3) std::cout << n << " flat starts took " << timer << std::endl;
  _userTime = timer.getUserTime();
}

// Finds the best slot in one pass. As long as no legal slot has been seen, the one with the least
// overfill leads; the first legal slot takes over whatever its cost, and from then on only legal
// slots compete. For example, costs 7, 9, 12 with overfills 5, 3, 0 make slot 0 lead, then 1, then
// 2, so cost 12 wins.
void MultiStartPartitioner::setBestSolAndAverageCost() {
  _aveCost = 0;
  _stdDev = 0;
  _bestCost = UINT_MAX;
  _bestSolnNum = UINT_MAX;
  _numLegalSolns = 0;
  zovfatal(!_solutions.empty(), " No solutions available ");
  const bool printing = _params.verb.forMajStats > 0;
  if (printing) std::cout << " MultiStart costs : ";

  PartitioningBuffer& buf = _problem.getSolnBuffers();
  const unsigned b = buf.beginUsedSoln(), e = buf.endUsedSoln();
  const unsigned k = _problem.getNumPartitions();
  const std::vector<double>& imb = _problem.getImbalances();
  double sumAll = 0, sumLegal = 0, leastOverfill = DBL_MAX;
  std::vector<double> costs;
  for (unsigned s = b; s < e; ++s) {
    const PartitioningSolution& sol = *_solutions[s];
    const unsigned c = sol.cost;
    sumAll += c;
    costs.push_back(c);
    if (printing) std::cout << c << "  ";
    double overfill = 0;
    for (unsigned p = 0; p < k; ++p) {
      const double area = sol.partArea[p].empty() ? 0.0 : sol.partArea[p][0];
      const double mx = _problem.getMaxCapacities()[p][0];
      // The worst single part counts, not the sum: excesses of 2 and 4 give 4. An area equal to
      // the capacity is still legal.
      if (area > mx) overfill = std::max(overfill, area - mx);
    }
    if (overfill != 0) {
      // A tie in overfill keeps the earlier slot, and once a legal slot exists an overfilled one
      // can no longer lead.
      if (_numLegalSolns == 0 && overfill < leastOverfill) {
        leastOverfill = overfill;
        _bestSolnNum = s;
        _bestCost = c;
      }
      continue;
    }
    bool better = false;
    // This must be tested before the costs, since _bestCost may hold the cost of an overfilled
    // slot that is lower than any legal one.
    if (_numLegalSolns == 0) {
      better = true;
    } else if (c < _bestCost) {
      better = true;
    } else if (c == _bestCost) {
      // Ties on cost go to the smaller imbalance, then to the smaller pin
      // imbalance; a slot of higher cost never replaces the best.
      const PartitioningSolution& cur = *_solutions[_bestSolnNum];
      if (imb[s] < imb[_bestSolnNum])
        better = true;
      else if (imb[s] == imb[_bestSolnNum] && sol.pinImbalance < cur.pinImbalance)
        better = true;
    }
    if (better) {
      _bestSolnNum = s;
      _bestCost = c;
    }
    ++_numLegalSolns;
    sumLegal += c;
  }
  if (printing) std::cout << std::endl;
  // An empty used range leaves no best slot and stops here, before the divisions by n below.
  zovfatal(_bestSolnNum != UINT_MAX, " Failed to find best solution ");
  _problem.setBestSolnNum(_bestSolnNum);
  const unsigned n = e - b;
  // With at least one legal slot the average leaves the overfilled ones out: legal costs 10 and 12
  // beside an overfilled 20 give 11. With none legal it is taken over all slots.
  _aveCost = _numLegalSolns ? sumLegal / _numLegalSolns : sumAll / n;
  double sq = 0;
  for (double c : costs) sq += (_aveCost - c) * (_aveCost - c);
  _stdDev = std::sqrt(sq / n);

  PartitioningSolution& best = *_solutions[_bestSolnNum];
  const HGraphFixed& hg = _problem.getHGraph();
  // The counts are cleared first because the loop adds to them. A node adds its degree to every
  // part its mask contains, so one of degree 3 in two parts adds 3 to both.
  std::fill(best.partPins.begin(), best.partPins.end(), 0u);
  for (unsigned i = 0; i < hg.getNumNodes(); ++i)
    for (unsigned p = 0; p < best.numPartitions; ++p)
      if (best.part[i].isInPart(p)) best.partPins[p] += hg.getNodeByIdx(i).getDegree();
}

// Before a run _bestSolnNum is UINT_MAX, which fails the range test, so the call ends in the fatal
// error instead of reading outside the vector.
unsigned MultiStartPartitioner::getBestSolnPinImbalance() const {
  zovfatal(_bestSolnNum < _solutions.size() && _solutions[_bestSolnNum],
           " Best solution not available ");
  return _solutions[_bestSolnNum]->pinImbalance;
}
