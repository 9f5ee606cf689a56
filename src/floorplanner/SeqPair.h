// A floorplan as a sequence pair, and its evaluator: block corners, packing
// extents and slacks by weighted longest common subsequences.
#ifndef FLOORPLANNER_SEQPAIR_H
#define FLOORPLANNER_SEQPAIR_H

#include <vector>

namespace dovrelfp {

class SeqPair {
 public:
  // Both sequences 0 .. n-1, then X and Y shuffled with rand().
  explicit SeqPair(unsigned n);
  // Sequences of different lengths print a message and stay empty.
  SeqPair(const std::vector<unsigned>& X, const std::vector<unsigned>& Y);

  std::vector<unsigned> X;
  std::vector<unsigned> Y;
};

class SPeval {
 public:
  // Note the order: heights, then widths.
  SPeval(const std::vector<float>& heights, const std::vector<float>& widths, bool useFastSP);

  using Seq = std::vector<unsigned>;

  void evaluate(const Seq& X, const Seq& Y, bool leftpack, bool botpack);
  void evaluateFast(const Seq& X, const Seq& Y, bool leftpack, bool botpack);
  // Blocks are pushed only by blocks overlapping them in the other dimension.
  float evaluateCompact(const Seq& X, const Seq& Y, bool whichDir, bool leftpack, bool botpack);
  void evalSlacks(const Seq& X, const Seq& Y);
  void evalSlacksFast(const Seq& X, const Seq& Y);

  float xEval(const Seq& X, const Seq& Y, bool leftpack, std::vector<float>& xloc);
  float yEval(const Seq& X, const Seq& Y, bool botpack, std::vector<float>& yloc);
  float xEvalFast(const Seq& X, const Seq& Y, bool leftpack, std::vector<float>& xloc);
  float yEvalFast(const Seq& X, const Seq& Y, bool botpack, std::vector<float>& yloc);
  float xEvalCompact(const Seq& X, const Seq& Y, bool leftpack, std::vector<float>& xloc,
                     std::vector<float>& yloc);
  float yEvalCompact(const Seq& X, const Seq& Y, bool botpack, std::vector<float>& xloc,
                     std::vector<float>& yloc);

  float _lcsCompute(const Seq& X, const Seq& Y, const std::vector<float>& weights,
                    std::vector<unsigned>& match, std::vector<float>& positions,
                    std::vector<float>& lengths);
  float _lcsReverseCompute(const Seq& X, const Seq& Y, const std::vector<float>& weights,
                           std::vector<unsigned>& match, std::vector<float>& positions,
                           std::vector<float>& lengths);
  float _lcsComputeFast(const Seq& X, const Seq& Y, const std::vector<float>& weights,
                        std::vector<unsigned>& match, std::vector<float>& positions);
  float _lcsComputeCompact(const Seq& X, const Seq& Y, const std::vector<float>& weights,
                           std::vector<unsigned>& match, std::vector<float>& positions,
                           std::vector<float>& lengths, const std::vector<float>& otherPositions,
                           const std::vector<float>& otherWeights);
  // The largest length stored at a position smaller than p; 0 when none.
  float _findBST(unsigned p) const;
  // Stores length t at position p.
  void _insertBST(unsigned p, float t);
  // Entries after p worth less than t are dominated by (p, t); the prefix
  // maxima that _findBST reads already ignore them, so nothing is removed.
  void _discardNodesBST(unsigned p, float t);

  void changeWidths(const std::vector<float>& w) { widths = w; }
  void changeHeights(const std::vector<float>& h) { heights = h; }
  void changeNodeWidth(unsigned i, float w) { widths[i] = w; }
  void changeNodeHeight(unsigned i, float h) { heights[i] = h; }
  // A quarter turn: width and height exchanged.
  void changeOrient(unsigned i);

  void _initializeTCGMatrix(unsigned n);
  void computeConstraintGraphs(const Seq& X, const Seq& Y);
  void computeSPFromCG(Seq& X, Seq& Y);
  void removeRedundantConstraints(const Seq& X, const Seq& Y, bool horizontal);

  std::vector<unsigned> match;
  std::vector<unsigned> XRev;
  std::vector<unsigned> YRev;
  std::vector<float> lengths;
  std::vector<float> heights;
  std::vector<float> widths;
  // Prefix maxima over positions (a Fenwick tree, 1-based): the ordered map
  // of the fast evaluation without an allocation per entry.
  std::vector<float> BST;
  std::vector<std::vector<bool>> TCGMatrixHoriz;
  std::vector<std::vector<bool>> TCGMatrixVert;
  bool TCGMatrixInitialized = false;
  bool useFastSP = false;
  std::vector<float> xloc;
  std::vector<float> yloc;
  std::vector<float> xlocRev;
  std::vector<float> ylocRev;
  float xSize = 0.f;
  float ySize = 0.f;
  std::vector<float> xSlacks;
  std::vector<float> ySlacks;

 private:
  void reverseInto(const Seq& S, Seq& R);
};

}  // namespace dovrelfp

#endif
