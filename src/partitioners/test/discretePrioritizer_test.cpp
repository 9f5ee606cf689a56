/*
 * Tests a queue that keeps ids in buckets by integer priority, each bucket being an ordered list
 * with a head and a tail. One cursor is shared by the whole queue: the head and tail calls place
 * it, and next and prev step it until UINT_MAX marks the end. UINT_MAX also stands for an absent
 * id and for the minimum and maximum of an empty queue. Hand-traced cases come first, followed by
 * a long random run against a model made of deques.
 */
#include "partitioners/discretePrioritizer.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>

namespace {

// The ids of bucket p from head to tail, walked with the cursor.
std::vector<unsigned> bucket(DiscretePrioritizer& q, unsigned p) {
  // Walking a bucket moves the queue's only cursor, so a position held before this call is lost.
  std::vector<unsigned> out;
  for (unsigned id = q.head(p); id != UINT_MAX; id = q.next()) out.push_back(id);
  return out;
}

TEST(DiscretePrioritizer, PopulateOrdersBucketsByDecreasingIndex) {
  DiscretePrioritizer q;
  // The position in the vector is the id and the value is its priority. Ids 0 and 2 share bucket
  // 2, where the later one stands at the head, and id 3 stays out because of UINT_MAX.
  q.populate({2, 0, 2, UINT_MAX});
  EXPECT_EQ(q.getMinPriority(), 0u);
  EXPECT_EQ(q.getMaxPriority(), 2u);
  EXPECT_EQ(bucket(q, 2), (std::vector<unsigned>{2, 0}));
  EXPECT_EQ(bucket(q, 0), (std::vector<unsigned>{1}));
  EXPECT_FALSE(q.isInQueue(3));
  EXPECT_EQ(q.headTop(), 2u);
  EXPECT_EQ(q.next(), 0u);
  EXPECT_EQ(q.next(), UINT_MAX);
  EXPECT_EQ(q.next(), UINT_MAX);  // the cursor is gone
  EXPECT_EQ(q.headBottom(), 1u);
  EXPECT_EQ(q.tailTop(), 0u);
  EXPECT_EQ(q.tailBottom(), 1u);
  // Asking for the tail puts the cursor on id 0, so prev then steps back to id 2.
  EXPECT_EQ(q.tail(2), 0u);
  EXPECT_EQ(q.prev(), 2u);
}

TEST(DiscretePrioritizer, EmptyPopulations) {
  // A vector without entries and one whose entries are all UINT_MAX must give the same empty
  // queue.
  for (const std::vector<unsigned>& pr :
       {std::vector<unsigned>{}, std::vector<unsigned>{UINT_MAX, UINT_MAX}}) {
    DiscretePrioritizer q(pr);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.headTop(), UINT_MAX);
    EXPECT_EQ(q.tailTop(), UINT_MAX);
    EXPECT_EQ(q.headBottom(), UINT_MAX);
    EXPECT_EQ(q.tailBottom(), UINT_MAX);
    EXPECT_EQ(q.head(0), UINT_MAX);
    std::ostringstream os;
    os << q;
    EXPECT_EQ(os.str(),
              "Min priority: 4294967295 Max Priority: 4294967295 top: 4294967295\n"
              "Prioritizer empty\n");
  }
}

TEST(DiscretePrioritizer, MovesWithinAndAcrossBuckets) {
  DiscretePrioritizer q({1, 1, 1});  // bucket 1: 2 1 0
  q.changePriorHead(0, 1);
  EXPECT_EQ(bucket(q, 1), (std::vector<unsigned>{0, 2, 1}));
  q.changePriorTail(0, 1);
  EXPECT_EQ(bucket(q, 1), (std::vector<unsigned>{2, 1, 0}));
  // Growing past the vectors raises the maximum.
  q.changePriorHead(1, 7);
  EXPECT_EQ(q.getMaxPriority(), 7u);
  EXPECT_EQ(bucket(q, 1), (std::vector<unsigned>{2, 0}));
  // The only element of the top bucket moves down: the maximum follows.
  q.changePriorTail(1, 3);
  EXPECT_EQ(q.getMaxPriority(), 3u);
  // Raising the lowest bucket empty raises the minimum.
  q.changePriorHead(2, 4);
  q.changePriorHead(0, 4);
  // Ids 2 and 0 have left bucket 1 for bucket 4, so the lowest occupied bucket is now 3, which
  // holds id 1.
  EXPECT_EQ(q.getMinPriority(), 3u);
  EXPECT_EQ(q.getMaxPriority(), 4u);
  q.dequeue(1);
  EXPECT_EQ(q.getMinPriority(), 4u);
  q.dequeue(2);
  q.dequeue(0);
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.getMinPriority(), UINT_MAX);
}

TEST(DiscretePrioritizer, DequeueAllThenEnqueue) {
  DiscretePrioritizer q({3, 1, 2, 0, 5});
  q.dequeueAll();
  EXPECT_TRUE(q.empty());
  for (unsigned i = 0; i < 5; ++i) EXPECT_FALSE(q.isInQueue(i));
  // Emptying the queue keeps the ids usable. Id 1 enters at the head after id 3, so bucket 2 reads
  // 1, 3.
  q.enqueueHead(3, 2);
  q.enqueueHead(1, 2);
  q.enqueueTail(4, 0);
  EXPECT_EQ(bucket(q, 2), (std::vector<unsigned>{1, 3}));
  EXPECT_EQ(bucket(q, 0), (std::vector<unsigned>{4}));
  std::ostringstream os;
  os << q;
  // The empty bucket 1 between the two is not printed, and top shows the head of the highest
  // bucket.
  EXPECT_EQ(os.str(), "Min priority: 0 Max Priority: 2 top: 1\nPriority 0: 4 \nPriority 2: 1 3 \n");
}

TEST(DiscretePrioritizer, HeadOutsideRangeClearsCursor) {
  // The occupied range is 2 to 3, so the calls below ask for buckets both under and over it.
  DiscretePrioritizer q({2, 3});
  EXPECT_EQ(q.headTop(), 1u);
  EXPECT_EQ(q.head(0), UINT_MAX);
  EXPECT_EQ(q.next(), UINT_MAX);
  EXPECT_EQ(q.head(5), UINT_MAX);
  EXPECT_EQ(q.tail(1), UINT_MAX);
}

TEST(DiscretePrioritizer, LongBucketPrintsOnThreeLines) {
  // All 25 ids share priority 0 and are printed ten to a line, 10 + 10 + 5, with a tab before each
  // continuation line.
  DiscretePrioritizer q(std::vector<unsigned>(25, 0));
  std::ostringstream os;
  os << q;
  EXPECT_EQ(os.str(),
            "Min priority: 0 Max Priority: 0 top: 24\n"
            "Priority 0: 24 23 22 21 20 19 18 17 16 15 \n"
            "\t14 13 12 11 10 9 8 7 6 5 \n"
            "\t4 3 2 1 0 \n");
}

TEST(DiscretePrioritizerDeath, Misuse) {
  EXPECT_DEATH(
      {
        DiscretePrioritizer q({1});
        q.populate({1});
      },
      "can't populate DiscretePrioritizer twice");
  EXPECT_DEATH(
      {
        DiscretePrioritizer q({1, UINT_MAX});
        q.changePriorHead(1, 0);
      },
      "Attempt to change priority of element not in queue");
  EXPECT_DEATH(
      {
        DiscretePrioritizer q({1, UINT_MAX});
        q.changePriorTail(1, 0);
      },
      "Attempt to change priority of element not in queue");
}

// Random operations against a plain model of the buckets.
TEST(DiscretePrioritizer, RandomOperationsMatchModel) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    const unsigned n = 1 + rng() % 30;
    std::vector<unsigned> init(n);
    // About one id in four starts outside the queue; the others get priorities 0 to 7.
    for (unsigned& p : init) p = rng() % 4 ? rng() % 8 : UINT_MAX;
    DiscretePrioritizer q(init);
    // Later priorities go up to 39, so 64 buckets hold them all, and the comparison also asks the
    // queue for buckets above its maximum.
    std::vector<std::deque<unsigned>> model(64);
    std::vector<unsigned> prio(n, UINT_MAX);
    for (unsigned i = 0; i < n; ++i)
      if (init[i] != UINT_MAX) {
        // Pushing to the front in id order gives the decreasing order that populating produces.
        model[init[i]].push_front(i);
        prio[i] = init[i];
      }
    // Takes an id out of the model only. An absent id is ignored, so operation 0 also checks that
    // dequeue accepts an id that is not queued.
    auto remove = [&](unsigned i) {
      if (prio[i] == UINT_MAX) return;
      auto& b = model[prio[i]];
      b.erase(std::find(b.begin(), b.end(), i));
      prio[i] = UINT_MAX;
    };
    for (int step = 0; step < 300; ++step) {
      // Enqueueing needs an absent id and changing needs a queued one; a draw that doesn't fit
      // changes nothing, but the state is still compared.
      const unsigned i = rng() % n, p = rng() % 40, op = rng() % 5;
      if (op == 0) {
        remove(i);
        q.dequeue(i);
      } else if (op == 1 && prio[i] == UINT_MAX) {
        q.enqueueHead(i, p);
        model[p].push_front(i);
        prio[i] = p;
      } else if (op == 2 && prio[i] == UINT_MAX) {
        q.enqueueTail(i, p);
        model[p].push_back(i);
        prio[i] = p;
      } else if (op == 3 && prio[i] != UINT_MAX) {
        // The id leaves its old model bucket first, so a change to the same priority is modelled
        // as a move to the end of that bucket.
        remove(i);
        q.changePriorHead(i, p);
        model[p].push_front(i);
        prio[i] = p;
      } else if (op == 4 && prio[i] != UINT_MAX) {
        remove(i);
        q.changePriorTail(i, p);
        model[p].push_back(i);
        prio[i] = p;
      }
      // Both limits are recomputed from the model at each step and stay UINT_MAX when it is empty,
      // as the queue reports.
      unsigned lo = UINT_MAX, hi = UINT_MAX;
      for (unsigned b = 0; b < model.size(); ++b)
        if (!model[b].empty()) {
          if (lo == UINT_MAX) lo = b;
          hi = b;
        }
      ASSERT_EQ(q.getMinPriority(), lo);
      ASSERT_EQ(q.getMaxPriority(), hi);
      for (unsigned b = 0; b < model.size(); ++b)
        ASSERT_EQ(bucket(q, b), std::vector<unsigned>(model[b].begin(), model[b].end()));
      for (unsigned k = 0; k < n; ++k) ASSERT_EQ(q.isInQueue(k), prio[k] != UINT_MAX);
    }
    std::ostringstream os;
    os << q;  // checks the links
  }
}

}  // namespace
