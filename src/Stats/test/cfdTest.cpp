/*
 * Checks the sorted values, fractions, printed subranges and plot file of
 * CumulativeFrequencyDistribution. Small samples are compared with the exact printed text, built
 * with pad20(), while random samples are printed and read back through itemCounts() to check that
 * no value is lost or counted twice. The plot test writes files to the current directory and reads
 * them back with readXY(). Death tests cover the fatal reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Stats/stats.h"

namespace {

using CFD = CumulativeFrequencyDistribution;

// Mirrors the 20-column range text of printItem(). `s` must not be longer than 20 characters, or
// the unsigned subtraction wraps.
std::string pad20(const std::string& s) { return std::string(20 - s.size(), ' ') + s; }

TEST(CumulativeFrequencyDistribution, SortedValuesAndFractions) {
  struct Case {
    CFD::Type type;
    std::vector<double> fractions;
  } cases[] = {{CFD::ByRank, {1.0 / 3, 2.0 / 3, 1.0}}, {CFD::ByValue, {0.0, 0.5, 1.0}}};
  for (const Case& c : cases) {
    CFD cfd(std::vector<double>{5, 1, 3}, 20, c.type);
    EXPECT_EQ(cfd.getSortedValues(), (std::vector<double>{1, 3, 5}));
    ASSERT_EQ(cfd.getFractions().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cfd.getFractions()[i], c.fractions[i]);
  }
  // Covers the unsigned constructor, and shows that equal values are all kept.
  CFD fromUnsigned(std::vector<unsigned>{7, 7, 2}, 20, CFD::ByRank);
  EXPECT_EQ(fromUnsigned.getSortedValues(), (std::vector<double>{2, 7, 7}));
}

TEST(CumulativeFrequencyDistribution, NumSubranges) {
  // The cases are, in order: capped by the number of values, taken as requested, zero requested,
  // all values equal, one requested, and no values.
  struct Case {
    std::vector<double> values;
    unsigned requested, expected;
  } cases[] = {{{1, 2, 3}, 20, 3}, {{1, 2, 3}, 2, 2}, {{1, 2, 3}, 0, 1},
               {{4, 4, 4}, 20, 1}, {{1, 2}, 1, 1},    {{}, 20, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(CFD(c.values, c.requested, CFD::ByRank).getNumSubranges(), c.expected)
        << c.values.size() << " values, " << c.requested << " requested";
}

TEST(CumulativeFrequencyDistribution, AllEqualPrintsTheGlobalRange) {
  CFD cfd(std::vector<double>{2, 2, 2}, 20, CFD::ByRank);
  // The count is left-aligned in five columns and followed by one blank, hence five blanks after
  // the 3.
  const std::string item = "\n" + pad20("[2,2]:") + " 3     ";
  std::ostringstream eq, ep, both;
  cfd.printEqualSubranges(eq);
  cfd.printEquipotentSubranges(ep);
  EXPECT_EQ(eq.str(), " Distribution in the global range" + item + "\n");
  EXPECT_EQ(ep.str(), " Distribution in the global range" + item + "\n");
  both << cfd;
  EXPECT_EQ(both.str(), eq.str() + ep.str());
}

TEST(CumulativeFrequencyDistribution, TwoSubranges) {
  std::vector<double> v;
  // Filled in descending order so that the constructor has to sort.
  for (int i = 9; i >= 0; --i) v.push_back(i);
  CFD cfd(v, 2, CFD::ByRank);
  std::ostringstream eq, ep;
  cfd.printEqualSubranges(eq);
  cfd.printEquipotentSubranges(ep);
  // The equal split cuts the range 0 to 9 in the middle, at 4.5, whereas the equipotent split
  // below uses sample values as bounds: the fifth of ten values is 4.
  EXPECT_EQ(eq.str(), " Distribution in 2 equal subranges : \n" + pad20("[0,4.5):") + " 5     " +
                          pad20("[4.5,9]:") + " 5     \n");
  EXPECT_EQ(ep.str(), " Distribution in 2 deciles (equipotent subranges) : \n" + pad20("[0,4):") +
                          " 5     " + pad20("[4,9]:") + " 5     \n");
}

// Four items: a line end before the fourth, no blank after the third, and a
// subrange whose bounds are equal closes with ']'.
TEST(CumulativeFrequencyDistribution, ItemLayout) {
  // The fractions are 0.25, 0.5, 0.75 and 1, so each item takes one value. The first item ends at
  // the smallest value itself, which gives the range [0,0].
  CFD cfd(std::vector<double>{3, 2, 1, 0}, 4, CFD::ByRank);
  std::ostringstream ep;
  cfd.printEquipotentSubranges(ep);
  EXPECT_EQ(ep.str(), " Distribution in 4 deciles (equipotent subranges) : \n" + pad20("[0,0]:") +
                          " 1     " + pad20("[0,1):") + " 1     " + pad20("[1,2):") + " 1    \n" +
                          pad20("[2,3]:") + " 1     \n");
}

std::vector<unsigned> itemCounts(const std::string& text) {
  // After the header line, each item is "...:" followed by blanks and its count.
  std::vector<unsigned> counts;
  // The search starts after the first line end because the header can contain a colon of its own,
  // as in "2 equal subranges : ".
  for (size_t pos = text.find(':', text.find('\n')); pos != std::string::npos;
       pos = text.find(':', pos + 1))
    counts.push_back(std::stoul(text.substr(pos + 1)));
  return counts;
}

// Random samples: both printers write getNumSubranges() items whose counts
// add up to the number of values.
TEST(CumulativeFrequencyDistribution, PropertyCountsCoverAllValues) {
  std::mt19937 gen(3);
  for (int round = 0; round < 200; ++round) {
    const unsigned n = 1 + gen() % 80;
    std::vector<double> v(n);
    // Odd rounds draw from only seven values to force many ties; even rounds spread the values
    // over 0 to 4096.
    for (double& x : v) x = round % 2 ? double(gen() % 7) : std::ldexp(double(gen()), -20);
    for (CFD::Type type : {CFD::ByRank, CFD::ByValue}) {
      // Requests 1 to 25 subranges for 1 to 80 values, so the cap by sample size is reached as
      // well.
      CFD cfd(v, 1 + gen() % 25, type);
      std::ostringstream eq, ep;
      cfd.printEqualSubranges(eq);
      cfd.printEquipotentSubranges(ep);
      for (const std::string& s : {eq.str(), ep.str()}) {
        std::vector<unsigned> counts = itemCounts(s);
        ASSERT_EQ(counts.size(), cfd.getNumSubranges()) << s;
        unsigned total = 0;
        for (unsigned c : counts) total += c;
        ASSERT_EQ(total, n) << s;
      }
    }
  }
}

// Stops at the first pair that cannot be read, so a file that does not open gives no rows.
std::vector<std::pair<double, double>> readXY(const char* name) {
  std::ifstream in(name);
  std::vector<std::pair<double, double>> rows;
  double a, b;
  while (in >> a >> b) rows.emplace_back(a, b);
  return rows;
}

TEST(CumulativeFrequencyDistribution, SaveXYPlot) {
  CFD small(std::vector<double>{5, 1, 3}, 20, CFD::ByRank);
  testing::internal::CaptureStdout();
  small.saveXYPlot("small.xy");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Opening small.xy ...  Ok \n");
  auto rows = readXY("small.xy");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].first, 1);
  // The file holds six significant digits, so 1/3 comes back as 0.333333 and needs a tolerance.
  EXPECT_NEAR(rows[0].second, 1.0 / 3, 1e-6);
  EXPECT_EQ(rows[2].first, 5);
  EXPECT_EQ(rows[2].second, 1);

  // 500 is the largest size written in full; the others give steps of 1.5, 2 and 4.69.
  for (unsigned n : {500u, 750u, 1000u, 2345u}) {
    std::vector<double> v(n);
    // A descending run from n - 1 to 0 makes each sorted value equal to its position, so the first
    // column of a row shows which position was picked.
    for (unsigned i = 0; i < n; ++i) v[i] = n - 1 - i;
    CFD big(v, 20, CFD::ByRank);
    testing::internal::CaptureStdout();
    big.saveXYPlot("big.xy");
    testing::internal::GetCapturedStdout();
    rows = readXY("big.xy");
    const double step = std::max(1.0, n / 500.0);
    ASSERT_EQ(rows.size(), n <= 500 ? n : 500u) << n;
    for (unsigned k = 0; k < rows.size(); ++k)
      ASSERT_EQ(rows[k].first, std::floor(k * step)) << n << " row " << k;
  }
}

using CumulativeFrequencyDistributionDeathTest = ::testing::Test;

TEST_F(CumulativeFrequencyDistributionDeathTest, Reports) {
  // The enum has a fixed underlying type, so 2 is a valid value without an enumerator and reaches
  // the default branch.
  EXPECT_DEATH((void)CFD(std::vector<double>{1, 2}, 20, static_cast<CFD::Type>(2)),
               " CumulativeFrequencyDistribution: unkown type  \\(Fatal error in stats.cpp");
  CFD cfd(std::vector<double>{1, 2}, 20, CFD::ByRank);
  EXPECT_DEATH(cfd.saveXYPlot(nullptr), "CumulativeFrequencyDistribution: XY file name corrupt ");
  EXPECT_DEATH(cfd.saveXYPlot("no-such-dir/x.xy"), " Unable to open XY file for writing  \\(");
}

// With no values getNumSubranges() is 0, which selects the global range text, and both printers
// return before reading a first value.
TEST(CumulativeFrequencyDistribution, EmptyPrintsHeaderOnly) {
  CFD cfd(std::vector<double>{}, 20, CFD::ByRank);
  std::ostringstream os;
  os << cfd;
  EXPECT_EQ(os.str(), " Distribution in the global range\n Distribution in the global range\n");
}

}  // namespace
