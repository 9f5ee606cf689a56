// Net stacks with inevitable cuts: nets of two and three pins are kept as
// weighted pin pairs (a three-pin net as its triangle, each pair carrying
// round(w), so the net costs 2 * round(w) exactly when it is cut). Every
// unassigned movable adds the cheaper of its two connection totals to the
// bound, since whichever side it takes that much is cut.
#ifndef PARTITIONERS_NETSTACKSINEVCUTS_H
#define PARTITIONERS_NETSTACKSINEVCUTS_H

#include <iosfwd>
#include <memory>
#include <vector>

#include "partitioners/netStacks.h"

class NetStacksInevCuts : public NetStacks {
 public:
  struct nodeAndWeight {
    unsigned node;    // a movable index
    unsigned weight;  // doubled units
  };

  NetStacksInevCuts() = default;
  NetStacksInevCuts(const HGraphFixed& hgraph, const Partitioning& part,
                    const std::vector<unsigned>& movables);
  ~NetStacksInevCuts() override = default;

  // Merges pair entries of the same two movables; the bound is unchanged.
  void consolidate();

  unsigned assignNode(unsigned i, unsigned side);
  void unassignNode(unsigned i, unsigned side);

  const nodeAndWeight* pairListBegin(unsigned i) const { return _pairStore.get() + _pairLists[i]; }
  const nodeAndWeight* pairListEnd(unsigned i) const {
    return _pairStore.get() + _pairLists[i + 1];
  }
  unsigned getTally(unsigned side, unsigned i) const { return _nodeTallies[side][i]; }

  // Cut, then per movable its tallies and pairs (standard output).
  void printState(const std::vector<unsigned>& movables) const;

 protected:
  void _trivInit(const HGraphFixed& hgraph, const Partitioning& part,
                 const std::vector<unsigned>& movables) override;
  void _perMovableInit(unsigned i) override;
  void _procEdge(unsigned net, const Partitioning& part, unsigned i) override;
  void _finalize(const HGraphFixed& hgraph, const Partitioning& part,
                 const std::vector<unsigned>& movables) override;

 private:
  void appendPair(unsigned j, unsigned w);
  void printMovable(std::ostream& os, unsigned i) const;

  // Movable i's pairs: _pairStore[_pairLists[i] .. _pairLists[i + 1]).
  std::unique_ptr<unsigned[]> _pairLists;
  std::unique_ptr<unsigned[]> _nodeTallies[2];
  std::unique_ptr<nodeAndWeight[]> _pairStore;
  unsigned _pairWrite = 0;

  friend std::ostream& operator<<(std::ostream& os, const NetStacksInevCuts& ns);
};

std::ostream& operator<<(std::ostream& os, const NetStacksInevCuts& ns);

#endif
