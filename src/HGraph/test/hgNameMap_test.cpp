// The name map against std::unordered_map, and its hash against the plain
// byte-copying form it must equal.
#include "HGraph/hgNameMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The hash spelled out with whole-word copies of the tail.
std::uint64_t refHash(std::string_view s) {
  const std::uint64_t k = 0x9E3779B97F4A7C15ull;
  // The length goes into the seed because the tail word is filled up with zeros: "a" and "a"
  // followed by a zero byte give the same word w, and just the sizes 1 and 2 keep their hashes
  // apart.
  std::uint64_t h = 0x243F6A8885A308D3ull ^ (s.size() * k);
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * k;
    h ^= h >> 29;
  }
  if (i < s.size()) {
    // At most 7 bytes are copied over this word, so it has to start at zero; otherwise the bytes
    // past the tail would hold garbage and equal names could hash differently.
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * k;
    h ^= h >> 29;
  }
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return h;
}

}  // namespace

TEST(HGNameMap, HashOfEveryLength) {
  std::mt19937 rng(3);
  // Lengths 0 to 40 cover the empty string, each tail length from 0 to 7, and up to five whole
  // words.
  for (std::size_t n = 0; n <= 40; ++n)
    for (int t = 0; t < 50; ++t) {
      std::string s(n, ' ');
      for (char& c : s) c = static_cast<char>(rng());
      EXPECT_EQ(HGNameMap::hash(s), refHash(s)) << n;
    }
}

TEST(HGNameMap, MatchesAStandardMap) {
  // Short (inline) and long (arena) names, names entered again, growth from
  // empty and from a reservation.
  std::mt19937 rng(9);
  for (int round = 0; round < 4; ++round) {
    HGNameMap map;
    if (round % 2) map.reserve(300);
    std::unordered_map<std::string, unsigned> ref;
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
      std::string name;
      if (!names.empty() && rng() % 4 == 0) {
        name = names[rng() % names.size()];
      } else {
        // One new name in three has 17 to 36 characters, the others 0 to 16, so the empty name is
        // entered too.
        const std::size_t len = rng() % 3 == 0 ? 17 + rng() % 20 : rng() % 17;
        for (std::size_t k = 0; k < len; ++k) name += "ab01_\x01\xe9"[rng() % 7];
        names.push_back(name);
      }
      map.assign(name, unsigned(i));
      ref[name] = unsigned(i);
      const std::string& probe = names[rng() % names.size()];
      const auto it = ref.find(probe);
      ASSERT_EQ(map.find(probe), it == ref.end() ? HGNameMap::npos : it->second);
    }
    ASSERT_EQ(map.size(), ref.size());
    for (const auto& [name, index] : ref) ASSERT_EQ(map.find(name), index);
    // The generator's alphabet has no 'n', so this name cannot have been entered.
    EXPECT_EQ(map.find("not there at all"), HGNameMap::npos);
    std::size_t seen = 0;
    map.forEach([&](std::string_view name, unsigned index) {
      ++seen;
      EXPECT_EQ(ref.at(std::string(name)), index);
    });
    EXPECT_EQ(seen, ref.size());
  }
}
