/*
 * Drives the gain container on its own, without a partitioner. Entries are (module, destination)
 * pairs kept in one bucket per gain value; tests insert, update or remove them, call
 * resetAfterGainUpdate to place the walk on the best bucket, and then read with getCandidate,
 * nextInBucket and dropBucket until getCandidate returns null. Gains beyond the maximum share the
 * end buckets, and within a bucket the entry pushed last comes first. The random tests repeat
 * these rules in a plain model and compare. Everything runs for both kinds of bucket storage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>

#include "partitioners/dcGainCont.h"

namespace {

MultiStartPartitioner::Parameters paramsWith(bool sparse) {
  MultiStartPartitioner::Parameters p;
  p.mapBasedGC = sparse;
  return p;
}

class GainContTest : public testing::TestWithParam<bool> {};

TEST_P(GainContTest, ClampsToEndBuckets) {
  DestCentricGainContainerT gc(4, 2, paramsWith(GetParam()));
  gc.setMaxGain(3);
  gc.insert(0, 1, 10);
  gc.insert(1, 1, 3);
  gc.insert(2, 1, -10);
  gc.insert(3, 1, -3);
  gc.resetAfterGainUpdate();
  // 10 and 3 share the top bucket; the later insertion comes first.
  EXPECT_EQ(gc.getBestDest(), 1u);
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 1u);
  EXPECT_TRUE(gc.nextInBucket());
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 0u);
  EXPECT_FALSE(gc.nextInBucket());
  // Dropping the top bucket skips the empty ones below it and lands on -3, the end bucket shared
  // by -3 and -10.
  gc.dropBucket();
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 3u);
  EXPECT_TRUE(gc.nextInBucket());
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 2u);
  gc.dropBucket();
  EXPECT_EQ(gc.getCandidate(), nullptr);
  EXPECT_TRUE(gc.isConsistent());
}

TEST_P(GainContTest, LastUpdatedPickedFirstAndPreferredWinsTies) {
  DestCentricGainContainerT gc(4, 2, paramsWith(GetParam()));
  gc.setMaxGain(5);
  gc.insert(0, 1, 2);
  gc.insert(1, 1, 1);
  gc.insert(2, 0, 2);
  gc.updateGain(1, 1, 1);  // now 2, at the head
  gc.updateGain(0, 1, 0);  // delta 0 moves it to the front
  // Both destinations now have 2 as their highest bucket: modules 0 and 1 for destination 1,
  // module 2 for destination 0. In this tie the preferred destination decides, and the reset makes
  // a new preference count.
  gc.setPreferredDest(1);
  gc.resetAfterGainUpdate();
  EXPECT_EQ(gc.getBestDest(), 1u);
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 0u);
  EXPECT_EQ(gc.destOf(gc.getCandidate()), 1u);
  gc.setPreferredDest(0);
  gc.resetAfterGainUpdate();
  EXPECT_EQ(gc.getBestDest(), 0u);
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 2u);
  // A higher bucket wins over the preferred destination.
  gc.updateGain(1, 1, 1);
  gc.resetAfterGainUpdate();
  EXPECT_EQ(gc.getBestDest(), 1u);
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 1u);
}

TEST_P(GainContTest, SetupClipOrdersByFormerGain) {
  DestCentricGainContainerT gc(6, 2, paramsWith(GetParam()));
  gc.setMaxGain(4);
  const int gains[6] = {-2, 3, 0, 3, 1, -4};
  for (unsigned m = 0; m < 6; ++m) gc.insert(m, 0, gains[m]);
  gc.resetAfterGainUpdate();
  // setupClip moves each entry to gain 0 and keeps the former gain in _savedGain. The former order
  // survives inside the one bucket: modules 3 and 1 had gain 3, with 3 inserted later, then come
  // 4, 2, 0 and 5.
  gc.setupClip();
  std::vector<unsigned> order;
  std::vector<int> saved;
  // The entries now share one bucket, so following _next from the candidate reaches every one.
  for (GainListEntry* e = gc.getCandidate(); e; e = e->_next) {
    EXPECT_EQ(e->_gain, 0);
    order.push_back(gc.moduleOf(e));
    saved.push_back(e->_savedGain);
  }
  EXPECT_EQ(order, (std::vector<unsigned>{3, 1, 4, 2, 0, 5}));
  EXPECT_EQ(saved, (std::vector<int>{3, 3, 1, 0, -2, -4}));
  EXPECT_TRUE(gc.isConsistent());
  // After CLIP a gain counts only the change since then: +1 lifts module 4 above the whole bucket
  // 0, though its former gain was lower than that of modules 3 and 1.
  gc.updateGain(4, 0, 1);
  gc.resetAfterGainUpdate();
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 4u);
}

TEST_P(GainContTest, ReinitializeEmptiesEverything) {
  DestCentricGainContainerT gc(3, 2, paramsWith(GetParam()));
  gc.setMaxGain(2);
  gc.insert(0, 0, 1);
  gc.insert(1, 1, -1);
  gc.reinitialize();
  // The candidate must be null at once, before any reset, so that no cursor into the emptied
  // buckets survives.
  EXPECT_EQ(gc.getCandidate(), nullptr);
  gc.resetAfterGainUpdate();
  EXPECT_EQ(gc.getCandidate(), nullptr);
  EXPECT_FALSE(gc.entry(0, 0).isInBucket());
  gc.insert(2, 1, 0);
  gc.resetAfterGainUpdate();
  EXPECT_EQ(gc.moduleOf(gc.getCandidate()), 2u);
}

TEST_P(GainContTest, RandomOperationsKeepHighestFirst) {
  std::mt19937 rng(9);
  const unsigned n = 50;
  DestCentricGainContainerT gc(n, 2, paramsWith(GetParam()));
  gc.setMaxGain(8);
  std::vector<int> gain(2 * n);
  std::vector<bool> in(2 * n, false);
  for (int step = 0; step < 3000; ++step) {
    unsigned m = rng() % n, d = rng() % 2;
    int op = rng() % 3;
    // An absent entry can only be inserted; a present one may be inserted again, which replaces
    // its gain and bucket.
    if (op == 0 || !in[2 * m + d]) {
      gain[2 * m + d] = static_cast<int>(rng() % 21) - 10;
      gc.insert(m, d, gain[2 * m + d]);
      in[2 * m + d] = true;
    } else if (op == 1) {
      int delta = static_cast<int>(rng() % 5) - 2;
      gain[2 * m + d] += delta;
      gc.updateGain(m, d, delta);
    } else {
      gc.remove(m, d);
      in[2 * m + d] = false;
    }
    gc.resetAfterGainUpdate();
    int best = INT_MIN;
    // Gains run past the limit of 8 while buckets stop there, so only clamped values compare:
    // entries with 10 and 9 share bucket 8 and either may be at its head.
    for (unsigned i = 0; i < 2 * n; ++i)
      if (in[i]) best = std::max(best, std::clamp(gain[i], -8, 8));
    GainListEntry* c = gc.getCandidate();
    if (best == INT_MIN) {
      ASSERT_EQ(c, nullptr);
    } else {
      ASSERT_NE(c, nullptr);
      ASSERT_EQ(std::clamp(c->_gain, -8, 8), best);
    }
  }
  EXPECT_TRUE(gc.isConsistent());
}

// Random operations on wide bucket ranges (gains clamped at the ends), with
// CLIP set-ups and restarts in between; every full candidate walk must list
// the entries by bucket, highest first, the last pushed first within one.
TEST_P(GainContTest, CandidateWalkMatchesBruteForce) {
  std::mt19937 rng(17);
  const unsigned n = 40, maxGain = 300;
  DestCentricGainContainerT gc(n, 2, paramsWith(GetParam()));
  gc.setMaxGain(maxGain);
  struct Model {
    int gain = 0;
    long stamp = -1;  // order of the last push; -1 when in no bucket
  };
  std::vector<Model> model(2 * n);
  long clock = 0;
  // maxGain is unsigned, so it is cast before the negation; -maxGain would wrap to a huge positive
  // value.
  auto bucketOf = [&](int g) { return std::clamp(g, -int(maxGain), int(maxGain)); };
  for (int round = 0; round < 200; ++round) {
    const int op = static_cast<int>(rng() % 20);
    if (op == 0) {
      gc.reinitialize();
      for (Model& m : model) m.stamp = -1;
    } else if (op == 1) {
      // CLIP: everything into bucket 0, in walk order.
      for (unsigned d = 0; d < 2; ++d) {
        std::vector<unsigned> order;
        for (unsigned m = 0; m < n; ++m)
          if (model[2 * m + d].stamp >= 0) order.push_back(m);
        std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
          const Model &x = model[2 * a + d], &y = model[2 * b + d];
          if (bucketOf(x.gain) != bucketOf(y.gain)) return bucketOf(x.gain) > bucketOf(y.gain);
          return x.stamp > y.stamp;
        });
        for (std::size_t i = 0; i < order.size(); ++i) {
          model[2 * order[i] + d].gain = 0;
          // The first in walk order needs the highest stamp: three entries at clock c get c + 3, c
          // + 2 and c + 1, and the clock then moves to c + 4, past them all.
          model[2 * order[i] + d].stamp = clock + long(order.size() - i);
        }
        clock += long(order.size()) + 1;
      }
      gc.setupClip();
    }
    for (int k = 0; k < 30; ++k) {
      const unsigned m = rng() % n, d = rng() % 2;
      Model& e = model[2 * m + d];
      const int kind = static_cast<int>(rng() % 4);
      if (kind == 0 || e.stamp == -1) {
        e.gain = static_cast<int>(rng() % 1001) - 500;
        gc.insert(m, d, e.gain);
        e.stamp = clock++;
      } else if (kind == 3) {
        gc.remove(m, d);
        e.stamp = -1;
      } else {
        const int delta = static_cast<int>(rng() % 41) - 20;
        // The model keeps the unclamped gain, as the container must: 310 sits in bucket 300, and a
        // delta of -20 puts it in bucket 290, not 280.
        e.gain += delta;
        gc.updateGain(m, d, delta);
        e.stamp = clock++;
      }
    }
    gc.setPreferredDest(rng() % 2);
    gc.resetAfterGainUpdate();
    // Expected walk: per destination the sorted entries; the walk takes the
    // destination of the higher current bucket, the preferred one on ties.
    std::vector<std::vector<unsigned>> lists(2);
    for (unsigned d = 0; d < 2; ++d) {
      for (unsigned m = 0; m < n; ++m)
        if (model[2 * m + d].stamp != -1) lists[d].push_back(m);
      std::sort(lists[d].begin(), lists[d].end(), [&](unsigned a, unsigned b) {
        const Model &x = model[2 * a + d], &y = model[2 * b + d];
        if (bucketOf(x.gain) != bucketOf(y.gain)) return bucketOf(x.gain) > bucketOf(y.gain);
        return x.stamp > y.stamp;
      });
    }
    std::vector<std::pair<unsigned, unsigned>> expected, walked;
    std::size_t pos[2] = {0, 0};
    const unsigned pref = gc.getPreferredDest();
    for (;;) {
      int idx[2];
      for (unsigned d = 0; d < 2; ++d)
        idx[d] =
            pos[d] < lists[d].size() ? bucketOf(model[2 * lists[d][pos[d]] + d].gain) : INT_MIN;
      if (idx[0] == INT_MIN && idx[1] == INT_MIN) break;
      // The strict comparison gives ties to the preferred destination. INT_MIN marks an exhausted
      // list, which loses to any real bucket.
      const unsigned d = idx[1 - pref] > idx[pref] ? 1 - pref : pref;
      // A bucket is taken whole before the destinations are compared again, as the walk decides
      // anew only after dropBucket.
      while (pos[d] < lists[d].size() && bucketOf(model[2 * lists[d][pos[d]] + d].gain) == idx[d])
        expected.emplace_back(lists[d][pos[d]++], d);
    }
    for (GainListEntry* c = gc.getCandidate(); c; c = gc.getCandidate()) {
      do walked.emplace_back(gc.moduleOf(gc.getCandidate()), gc.getBestDest());
      while (gc.nextInBucket());
      gc.dropBucket();
    }
    ASSERT_EQ(walked, expected) << "round " << round;
    for (unsigned m = 0; m < n; ++m)
      for (unsigned d = 0; d < 2; ++d)
        if (model[2 * m + d].stamp != -1) {
          ASSERT_EQ(gc.entry(m, d)._gain, model[2 * m + d].gain);
        }
  }
  EXPECT_TRUE(gc.isConsistent());
}

TEST_P(GainContTest, Printout) {
  DestCentricGainContainerT gc(2, 2, paramsWith(GetParam()));
  gc.setMaxGain(2);
  gc.insert(1, 0, 1);
  std::ostringstream os;
  os << gc;
  // Empty buckets are not printed, but each destination keeps its heading. Both storages must give
  // this same text.
  EXPECT_EQ(os.str(),
            "  MaxGain:  2\nMoves To Partition 0\n   1) [#:1 g:1 + 0]\nMoves To Partition 1\n");
}

INSTANTIATE_TEST_SUITE_P(DenseAndSparse, GainContTest, testing::Values(false, true));

}  // namespace
