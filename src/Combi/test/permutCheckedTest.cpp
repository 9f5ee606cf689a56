// Built with checking: the reorder size check and the index access of a
// mapping report in the assertion form here.
#define ZOV_CHECKED
#include <gtest/gtest.h>

#include <vector>

#include "Combi/permut.h"

namespace {

TEST(PermutationCheckedDeathTest, ReorderSizeMismatchIsAnAssertion) {
  Permutation p(3, Mapping::_Identity);
  std::vector<int> v(4);
  EXPECT_DEATH(reorderVector(v, p),
               "Size mismatch during reordering  \\(Error in (Combi/)?permut.h:[0-9]+\\)\n");
}

TEST(PermutationCheckedDeathTest, IndexAccessChecksRanges) {
  const Permutation p(2, Mapping::_Identity);
  EXPECT_DEATH((void)p[2], " Mapping argument out of range  \\(Error in (Combi/)?mapping.h");
  Mapping m(2, 3);
  const Mapping& cm = m;
  EXPECT_DEATH((void)cm[0], " Mapping image out of range  \\(Error in (Combi/)?mapping.h");
}

}  // namespace
