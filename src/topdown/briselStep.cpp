// The BriselPart pass over the current layer, with its report.
#include <algorithm>
#include <cfloat>
#include <iomanip>
#include <iostream>

#include "ZovCommon/zovtimer.h"
#include "topdown/briselPart.h"
#include "topdown/brovaBin.h"
#include "topdown/brovaPlacer.h"

// Works only on a non-bottom layer with more than two bins and returns without output otherwise.
// The new cell lists are matched to bins by index, so the order of cur must not change between
// building brisel and the loop that applies its result.
void BrovaPlacer::runBriselPart(bool bottom) {
  std::vector<BrovaBin*>& cur = *_curLayerBins;
  if (!_params.useBrisel || bottom || cur.size() <= 2) return;
  Timer timer;
  std::cout << '\n';
  BriselPart brisel(cur, _hgWDim, _placement, _rbplace, BriselPartParams{_params.verb});
  const bool talk = _params.verb.forActions != 0;
  const double before = brisel.getHPWL();
  if (talk) std::cout << "HPWL before: " << before << '\n';
  // The product is formed in double and clamped before the cast, since converting an out-of-range
  // double to unsigned is undefined. With 10000 nodes and a multiplier of 1.5 the limit is 15000;
  // a negative product becomes 0.
  const double moves = double(_rbplace.getNumNodes()) * _params.briselMoveMultiplier;
  brisel.partitionize(moves >= double(UINT_MAX) ? UINT_MAX
                                                : static_cast<unsigned>(std::max(0.0, moves)));
  const double after = brisel.getHPWL();
  if (talk) {
    std::cout << "HPWL after: " << after << '\n';
    const std::ios::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    // Going from 200 to 190 gives 5 %; going from 200 to 210 gives -5, which the degradation
    // branch prints with its sign turned.
    const double pct = before != 0.0 ? (before - after) / before * 100 : 0.0;
    std::cout << std::fixed << std::setprecision(3);
    if (after < before)
      std::cout << "Improvement in HPWL: " << before - after << " (" << pct << " %)" << '\n';
    else
      std::cout << "Degradation in HPWL: " << after - before << " (" << -pct << " %)" << '\n';
    std::cout.flags(flags);
    std::cout.precision(precision);
    std::cout << '\n';
  }

  for (std::size_t i = 0; i < cur.size(); ++i) {
    BrovaBin* b = cur[i];
    if (b == nullptr) continue;
    // Has to be read before resetCellIds overwrites the old list. The comparison is by position,
    // so the same cells in another order also count as a change.
    bool changed = brisel._newCellLists[i] != b->_cellIds;
    b->resetCellIds(brisel._newCellLists[i]);
    const Point centre = b->getCenter();
    for (unsigned c : b->_cellIds) changed = changed || _placement[c] != centre;
    updateInfoAboutBin(b);
    // Cells that changed bins (or locations) leave the point sets of their
    // nets stale; the next layer's net weighting reads them.
    if (changed && usesPointSets()) updatePointSetsForBin(*b);
  }
  const std::vector<BrovaBin*> copy = cur;
  _layerBins[0] = copy;
  _layerBins[1] = copy;
  timer.stop();
  brovaTimer::BriselTime += timer.getUserTime();

  double cap = 0.0, over = 0.0, maxRel = 0.0, ws = 0.0;
  for (const std::vector<BrovaBin*>* list : {&cur, &_placedBins})
    for (const BrovaBin* b : *list) {
      if (b == nullptr) continue;
      // Overfill is clipped at zero per bin, so a roomy bin cannot hide a full one, while
      // whitespace is a net sum. Two bins of capacity 100 holding 110 and 80 give 5 % average
      // overfill, 10 % maximum overfill and 5 % whitespace.
      const double o = std::max(0.0, b->_totalCellArea - b->_capacity);
      cap += b->_capacity;
      over += o;
      if (b->_capacity > 0.0) maxRel = std::max(maxRel, o / b->_capacity);
      ws += b->_capacity - b->_totalCellArea;
    }
  const double aveOver = cap > 0.0 ? over / cap * 100 : 0.0;
  const double aveWS = cap > 0.0 ? ws / cap * 100 : 0.0;
  std::cout << "Layer " << _layer << " Ave Overfill after BriselPart: " << aveOver << "%" << '\n'
            << "Layer " << _layer << " Max Overfill after BriselPart: " << maxRel * 100 << "%"
            << '\n'
            << "Layer " << _layer << " Ave Whitespace after BriselPart: " << aveWS << "%" << '\n'
            << '\n';
}
