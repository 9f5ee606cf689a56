/*
 * Checks how names are turned into a tree of common prefixes, how that tree is written to and read
 * from HCL files, and how bad input ends the program. Small cases compare exact node numbers and
 * names; random and larger ones walk the tree and test its invariants. Trees that went through a
 * file are compared by Shape, which uses names only. The files are written to the working
 * directory under fixed names and stay there.
 */
#include "ClusteredHGraph/genHier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// name -> parent name ("-" for none), and the children as names in order.
struct Shape {
  std::map<std::string, std::string> parent;
  std::map<std::string, std::vector<std::string>> children;
  std::string root;
  // Node numbers take no part in the comparison, so two trees that number their nodes differently
  // can be equal.
  bool operator==(const Shape&) const = default;
};

// Names serve as keys, so two live nodes of the same name would be merged into one entry. The root
// is its own parent and appears in parent as well.
Shape shapeOf(const GenericHierarchy& h) {
  Shape s;
  for (unsigned i = 0; i < h.getNumNodes(); ++i) {
    // UINT_MAX marks a node outside the tree, such as a deleted leaf.
    if (h.getParent(i) == UINT_MAX) continue;
    s.parent[h.getName(i)] = h.getName(h.getParent(i));
    for (unsigned c : h.getChildren(i)) s.children[h.getName(i)].push_back(h.getName(c));
  }
  s.root = h.getName(h.getRoot());
  return s;
}

std::string prefix(const char* a, const char* b, const char* delims) {
  // The called function gets no size, so the common part must fit in 63 characters and the
  // terminator.
  char out[64];
  gen_hier_common_prefix(a, b, delims, out);
  return out;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a reader opens it.
void writeText(const char* name, const std::string& text) { std::ofstream(name) << text; }

// A file that can't be opened gives an empty string, which then fails the caller's text checks.
std::string readText(const char* name) {
  std::ifstream in(name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(CommonPrefix, Cases) {
  // With delimiters the common part is cut back to whole components: x/ab and x/am/k share "x",
  // not "x/a". The end of a name counts as a component end, so x/ab and x/ab/k share all of x/ab.
  // An empty or null delimiter set compares character by character.
  struct Case {
    const char *a, *b, *delims, *expect;
  } cases[] = {
      {"x/ab", "x/ab/k", "/", "x/ab"},
      {"x/ab", "x/am/k", "/", "x"},
      {"abc/x", "abd/y", "/", ""},
      {"a/b", "a/b", "/", "a/b"},
      {"x/y", "x.z", "./", "x"},
      {"ab", "abc", "/", ""},
      {"abc/x", "abd/y", "", "ab"},
      {"abc", "abd", nullptr, "ab"},
      {"", "abc", "/", ""},
      {"u1", "u10", "", "u1"},
      // Two different delimiters at one position end the common part.
      {"a1000", "a1001", "01", "a100"},
      {"a10", "a15", "0.5", "a1"},
      {"x/y", "x.y", "./", "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(prefix(c.a, c.b, c.delims), c.expect) << c.a << " | " << c.b;
}

TEST(GenericHierarchy, OneName) {
  // A single name needs no prefix node and is the root itself.
  GenericHierarchy h({"u"}, "/");
  ASSERT_EQ(h.getNumNodes(), 1u);
  EXPECT_EQ(h.getRoot(), 0u);
  EXPECT_TRUE(h.getChildren(0).empty());
}

TEST(GenericHierarchy, PrefixNodesFollowTheNames) {
  GenericHierarchy h({"a/b/x", "a/b/y", "a/d"}, "/");
  ASSERT_EQ(h.getNumNodes(), 5u);
  EXPECT_EQ(h.getName(0), "a/b/x");
  EXPECT_EQ(h.getName(2), "a/d");
  // Made nodes are numbered after the given names, here the deeper prefix a/b before a, which
  // encloses it.
  EXPECT_EQ(h.getName(3), "a/b");
  EXPECT_EQ(h.getName(4), "a");
  EXPECT_EQ(h.getRoot(), 4u);
  EXPECT_EQ(h.getChildren(4), (std::vector<unsigned>{2, 3}));
  EXPECT_EQ(h.getChildren(3), (std::vector<unsigned>{0, 1}));
}

TEST(GenericHierarchy, NamePrefixOfNamesGetsClusterNode) {
  GenericHierarchy h({"u1", "u10", "u2"}, nullptr);
  Shape s = shapeOf(h);
  EXPECT_EQ(s.root, "u");
  // u1 is a given leaf and also the common prefix of u1 and u10, so the made node gets the suffix
  // to keep the two apart. It comes after u2 because its number is higher.
  EXPECT_EQ(s.children["u"], (std::vector<std::string>{"u2", "u1++cluster"}));
  EXPECT_EQ(s.children["u1++cluster"], (std::vector<std::string>{"u1", "u10"}));

  GenericHierarchy top({"top", "top/a", "top/b"}, "/");
  s = shapeOf(top);
  EXPECT_EQ(s.root, "top++cluster");
  EXPECT_EQ(s.children["top++cluster"], (std::vector<std::string>{"top", "top/a", "top/b"}));
}

TEST(GenericHierarchy, NoCommonComponentGivesRoot) {
  Shape s = shapeOf(GenericHierarchy({"abc/x", "abd/y"}, "/"));
  // Under "/" the first components abc and abd differ as a whole, so nothing is shared and a ROOT
  // node is made.
  EXPECT_EQ(s.root, "ROOT");
  EXPECT_EQ(s.children["ROOT"], (std::vector<std::string>{"abc/x", "abd/y"}));
  // Without delimiters the shared characters count and no ROOT is needed.
  EXPECT_EQ(shapeOf(GenericHierarchy({"abc/x", "abd/y"}, "")).root, "ab");
}

// Every node but the root has a parent listing it once; parents lead to the
// root; on a larger design-like set of names.
TEST(GenericHierarchy, InvariantsOnManyNames) {
  std::vector<std::string> store;
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 7; ++b)
      for (int c = 0; c < 12; ++c)
        store.push_back("top/m" + std::to_string(a) + "/s" + std::to_string(b) + "/u" +
                        std::to_string(c));
  // The loops give 5 * 7 * 12 = 420 names, so this one is node 420. It is also a prefix of other
  // names, which forces a cluster node.
  store.push_back("top/m1");
  std::vector<const char*> names;
  for (const std::string& s : store) names.push_back(s.c_str());
  GenericHierarchy h(names, "/");
  for (unsigned i = 0; i < h.getNumNodes(); ++i) {
    if (i == h.getRoot()) {
      EXPECT_EQ(h.getParent(i), i);
      continue;
    }
    const auto& sib = h.getChildren(h.getParent(i));
    EXPECT_EQ(std::count(sib.begin(), sib.end(), i), 1) << h.getName(i);
    // The step limit ends the walk if the parents form a cycle; v then differs from the root and
    // the check fails.
    unsigned v = i, steps = 0;
    while (v != h.getRoot() && steps++ < 100) v = h.getParent(v);
    EXPECT_EQ(v, h.getRoot());
  }
  for (unsigned i = 0; i < names.size(); ++i) EXPECT_TRUE(h.getChildren(i).empty());
  EXPECT_EQ(h.getName(h.getParent(420)), "top/m1++cluster");
}

// Every node is in one tree: one root, each parent lists its child once,
// every given name (its first node) is a leaf reached from the root.
void expectOneTree(const GenericHierarchy& h, const std::vector<std::string>& names) {
  const unsigned root = h.getRoot();
  // Must hold before root is used as an index into reached. A failed ASSERT leaves only this
  // helper, not the calling test.
  ASSERT_LT(root, h.getNumNodes());
  EXPECT_EQ(h.getParent(root), root);
  std::vector<unsigned> reached(h.getNumNodes(), 0);
  std::vector<unsigned> stack{root};
  while (!stack.empty()) {
    const unsigned v = stack.back();
    stack.pop_back();
    // A second visit means a shared child or a cycle. Stopping here keeps the walk finite, and the
    // count of 2 fails in the loop below.
    if (++reached[v] > 1) break;
    for (unsigned c : h.getChildren(v)) {
      EXPECT_EQ(h.getParent(c), v) << h.getName(c);
      stack.push_back(c);
    }
  }
  for (unsigned i = 0; i < h.getNumNodes(); ++i) {
    // True for made nodes and for the first occurrence of a given name. For the names u, v, u, w/x
    // node 2 repeats node 0, so it is expected to be reached 0 times.
    const bool first =
        i >= names.size() || std::find(names.begin(), names.end(), names[i]) - names.begin() == i;
    EXPECT_EQ(reached[i], first ? 1u : 0u) << "node " << i << " " << h.getName(i);
    if (i < names.size()) {
      EXPECT_EQ(h.getName(i), names[i]);
      EXPECT_TRUE(h.getChildren(i).empty()) << names[i];
    } else {
      // A made node exists only to group others, so it can't be a leaf.
      EXPECT_FALSE(h.getChildren(i).empty()) << h.getName(i);
    }
  }
}

// The pointers refer to the strings in names, which the callers keep while they use the result.
GenericHierarchy hierarchyOf(const std::vector<std::string>& names, const char* delims) {
  std::vector<const char*> p;
  for (const std::string& s : names) p.push_back(s.c_str());
  return GenericHierarchy(p, delims);
}

// Whatever the names and delimiters, the hierarchy is one tree: names that
// hold delimiters anywhere, delimiters that sort among the name characters,
// names that prefix others.
TEST(GenericHierarchy, AnyNamesAndDelimitersGiveOneTree) {
  std::mt19937 rng(7);
  const std::string alphabets[] = {"ab/", "a0151.", "xy/.", "01", "a1e-30"};
  for (int trial = 0; trial < 600; ++trial) {
    const std::string& alpha = alphabets[trial % 5];
    std::string delims;
    // Delimiters are drawn from the letters of the names, so they can stand first, last or next to
    // each other in a name, and the set may be empty.
    for (char c : alpha)
      if (rng() % 2) delims += c;
    std::vector<std::string> names;
    const unsigned n = 1 + rng() % 30;
    // Repeats are drawn again until n names differ. Even the alphabet 01 allows 2 + 4 + ... + 64 =
    // 126 names of up to 6 characters, well above the 30 needed.
    while (names.size() < n) {
      std::string s;
      for (unsigned k = 0, len = 1 + rng() % 6; k < len; ++k) s += alpha[rng() % alpha.size()];
      if (std::find(names.begin(), names.end(), s) == names.end()) names.push_back(s);
    }
    SCOPED_TRACE("delimiters \"" + delims + "\", first name " + names[0]);
    expectOneTree(hierarchyOf(names, delims.c_str()), names);
    // Stops at the first bad trial, so the output holds the names and delimiters of just one.
    if (HasFailure()) return;
  }
  // Cell names as the placer's netlists have them, a subset of a bin, with
  // the delimiters of a number given as the option's value.
  std::vector<std::string> cells;
  for (unsigned i = 0; i < 2000; i += 1 + rng() % 3) cells.push_back("a" + std::to_string(i));
  for (const char* delims : {"0.5", "1e-300", "0", "1"}) {
    SCOPED_TRACE(delims);
    expectOneTree(hierarchyOf(cells, delims), cells);
  }
}

// Given names that equal the made-up ones (ROOT, x++cluster), or that repeat,
// leave the tree whole; a repeated name is a node without a parent.
TEST(GenericHierarchy, NamesLikeMadeUpOnesOrRepeatedStayInOneTree) {
  const struct {
    std::vector<std::string> names;
    const char* delims;
  } cases[] = {
      {{"ROOT", "ROOT/x", "a/y"}, "/"},   {{"ROOT", "a/x", "b/y"}, "/"},
      {{"a", "a++cluster", "a/b"}, "+/"}, {{"a", "a/b", "a++cluster/c", "a++cluster"}, "/"},
      {{"u", "v", "u", "w/x"}, "/"},      {{"u", "u"}, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names[0] + " " + c.names[1]);
    const GenericHierarchy h = hierarchyOf(c.names, c.delims);
    expectOneTree(h, c.names);
    // The lookup must return the given name, not a made node or a later repeat that bears the same
    // name.
    EXPECT_EQ(h.findNode(c.names[0]), 0u);
  }
}

TEST(GenericHierarchy, SaveAndLoadKeepNamesParentsRoot) {
  GenericHierarchy h({"u1", "u10", "u2", "v/a", "v/b"}, "/");
  const Shape before = shapeOf(h);
  h.saveHCL("h.hcl");
  const std::string text = readText("h.hcl");
  // Only the start up to the creation line is compared, since what follows it varies from run to
  // run.
  EXPECT_EQ(text.rfind("<hcl>\n<header>\n<created> \n# Created      : ", 0), 0u) << text;
  EXPECT_NE(text.find("</created>\n<author> GenericHierarchy output, \n         # User         : "),
            std::string::npos);
  EXPECT_NE(text.find("<cluster name=\"v/a\"   parent=\"v\"   />\n"), std::string::npos);
  EXPECT_NE(text.find("<cluster name=\"ROOT\"   parent=\"ROOT\"   />\n"), std::string::npos);
  EXPECT_NE(text.find("</body>\n</hcl>\n"), std::string::npos);
  GenericHierarchy back("h.hcl");
  EXPECT_EQ(shapeOf(back), before);

  // A deleted leaf is left out of the file and of the tree read back.
  h.deleteNode(h.findNode("u2"));
  h.saveHCL("h2.hcl");
  GenericHierarchy back2("h2.hcl");
  // A deleted node keeps its number in h and is still counted there, while the file leaves it out.
  EXPECT_EQ(back2.getNumNodes(), h.getNumNodes() - 1);
  EXPECT_EQ(back2.findNode("u2"), UINT_MAX);
  EXPECT_EQ(shapeOf(back2), shapeOf(h));
}

TEST(GenericHierarchy, ValuesContainingAttributeNamesAreValues) {
  // The parent's name contains "name" and the node's name "parent".
  writeText("tricky.hcl",
            "<HCL>\n<header>\n<created> any words here </created>\n<author> me </author>\n"
            "</header>\n<body>\n"
            "<cluster name=\"topname\"   parent=\"topname\"   />\n"
            "<cluster parent=\"topname\"   NAME=\"parent1\"   />\n"
            "<cluster name=\"x\" parent=\"parent1\" />\n"
            "</BODY>\n</hcl>\n");
  GenericHierarchy h("tricky.hcl");
  // Nodes are numbered in file order: topname, parent1, x. The tags and the NAME attribute are
  // written in mixed case and the attributes in either order, and all are accepted.
  ASSERT_EQ(h.getNumNodes(), 3u);
  EXPECT_EQ(h.getName(h.getRoot()), "topname");
  EXPECT_EQ(h.getName(1), "parent1");
  EXPECT_EQ(h.getName(h.getParent(2)), "parent1");
}

TEST(GenericHierarchy, UnwritableFileIsReported) {
  GenericHierarchy h({"a", "b"}, "/");
  testing::internal::CaptureStderr();
  // A failed save prints a message and returns, whereas loading a file that can't be opened ends
  // the program.
  h.saveHCL("no/such/dir/h.hcl");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not open file no/such/dir/h.hcl"), std::string::npos) << err;
}

TEST(GenericHierarchyDeathTest, Failures) {
  GenericHierarchy h({"a/b/x", "a/b/y", "a/d"}, "/");
  // Node 3 is a/b, which still has children. Each EXPECT_DEATH runs its statement in a child
  // process, so h is unchanged here afterwards.
  EXPECT_DEATH(h.deleteNode(3), "can't delete a non-leaf node");
  GenericHierarchy one({"u"}, "/");
  EXPECT_DEATH(one.deleteNode(0), "error: deleteNode got to the root");
  EXPECT_DEATH(GenericHierarchy("no-such.hcl"), "Could not open file no-such.hcl");

  // Correct up to the opening body tag, so each failure below comes from the body the case
  // appends.
  const std::string head =
      "<hcl>\n<header>\n<created> x </created>\n<author> y </author>\n</header>\n<body>\n";
  // The messages are regular expressions, hence the escaped parentheses. In the last case the
  // closing body tag is absent, so the reader meets the end of the file and reports an empty word.
  struct Case {
    std::string body;
    const char* message;
  } cases[] = {
      {"<cluster name=\"a\" />\n</body>\n", "missing\\(or extra\\) parent for node 1"},
      {"<cluster parent=\"a\" />\n</body>\n", "missing\\(or extra\\) name for node 1"},
      {"<cluster name=\"a\" parent=\"a />\n</body>\n", "endPtr was null.  tmp is: parent=\"a"},
      {"<cluster name=\"a\" parent=\"b\" />\n</body>\n", "a's parent was not defined: b"},
      {"<node name=\"a\" parent=\"a\" />\n</body>\n", "expected '<cluster', got <node"},
      {"<cluster name=\"a\" parent=\"a\" />\n", "expected '<cluster', got   \\(Fatal error"},
  };
  for (const Case& c : cases) {
    // Written before the death test starts, so the child process finds this case's text; each case
    // overwrites the one before.
    writeText("bad.hcl", head + c.body);
    EXPECT_DEATH(GenericHierarchy("bad.hcl"), c.message) << c.body;
  }
  writeText("bad.hcl", "<hcl>\n<head>\n");
  EXPECT_DEATH(GenericHierarchy("bad.hcl"), " '<header>' expected. Got <head> ");
}

}  // namespace
