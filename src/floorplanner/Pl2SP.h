// A sequence pair from a placement of blocks: pairs are related by their
// overlaps, the relations closed and repaired, then sorted into X and Y.
#ifndef FLOORPLANNER_PL2SP_H
#define FLOORPLANNER_PL2SP_H

#include <vector>

namespace dovrelfp {

using BitMatrix = std::vector<std::vector<bool>>;

enum PL2SP_ALGO { NAIVE_ALGO = 0, TCG_ALGO = 1 };

// X order: a before b when a is left of b or above it; unrelated blocks by
// index.
class SPXRelation {
 public:
  SPXRelation(const BitMatrix& H, const BitMatrix& V) : _H(H), _V(V) {}
  bool operator()(unsigned a, unsigned b) const {
    if (a == b) return false;
    if (_H[a][b]) return true;
    if (_H[b][a]) return false;
    if (_V[b][a]) return true;
    return !_V[a][b] && a < b;
  }

 private:
  const BitMatrix& _H;
  const BitMatrix& _V;
};

// Y order: a before b when a is left of b or below it.
class SPYRelation {
 public:
  SPYRelation(const BitMatrix& H, const BitMatrix& V) : _H(H), _V(V) {}
  bool operator()(unsigned a, unsigned b) const {
    if (a == b) return false;
    if (_H[a][b]) return true;
    if (_H[b][a]) return false;
    if (_V[b][a]) return false;
    return _V[a][b] || a < b;
  }

 private:
  const BitMatrix& _H;
  const BitMatrix& _V;
};

struct RowElem {
  unsigned index = 0;
  float xloc = 0.f;
};

struct less_mag {
  bool operator()(const RowElem& a, const RowElem& b) const { return a.xloc < b.xloc; }
};

class Pl2SP {
 public:
  Pl2SP(std::vector<float>& xloc, std::vector<float>& yloc, std::vector<float>& widths,
        std::vector<float>& heights, PL2SP_ALGO algo);

  void TCGAlgo();
  void TCG_DP(BitMatrix& H, BitMatrix& V);
  void TCGDfs(BitMatrix& closure, const BitMatrix& graph, unsigned row, std::vector<int>& order);
  void naiveAlgo();
  void TCG_FM(BitMatrix& H, BitMatrix& V);
  void print() const;

  std::vector<float> _xloc;
  std::vector<float> _yloc;
  std::vector<float> _widths;
  std::vector<float> _heights;
  std::vector<unsigned> _X;
  std::vector<unsigned> _Y;
  int _cnt = 0;
};

}  // namespace dovrelfp

#endif
