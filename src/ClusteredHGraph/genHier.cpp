/*
 * Builds a tree over names, held in vectors indexed by node, and writes it back to a file. The
 * name constructor sorts the names, makes the common prefixes of neighbours inner nodes, and finds
 * parents by comparing neighbours again in the merged sorted list. The file constructor collects
 * name and parent strings and resolves them once all nodes exist. Both end in linkByParents, which
 * derives the child lists and the root from the parent vector. There a node that is its own parent
 * is the root, and UINT_MAX means outside the tree.
 */
#include "ClusteredHGraph/genHier.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "ZovCommon/infolines.h"
#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovio.h"

// With delimiters, the result moves forward only where both names have a boundary. For top/alu/u1
// and top/alu/u17 with / it becomes 3, then 7; at index 10 only the first name ends, so the result
// is 7 although 10 characters agree.
std::size_t genHierCommonPrefixLength(std::string_view a, std::string_view b,
                                      std::string_view delims) {
  if (a.empty() || b.empty()) return 0;
  if (delims.empty()) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
  }
  auto boundary = [&delims](std::string_view s, std::size_t i) {
    return i == s.size() || delims.find(s[i]) != std::string_view::npos;
  };
  std::size_t result = 0;
  for (std::size_t i = 0;; ++i) {
    const bool ba = boundary(a, i), bb = boundary(b, i);
    if (ba != bb) break;
    if (ba) {
      // Both names have a component boundary here: the components so far agree.
      // Two different delimiters end the common part, or the result would not
      // be a prefix of both names.
      result = i;
      if (i == a.size() || i == b.size() || a[i] != b[i]) break;
      continue;
    }
    if (a[i] != b[i]) break;
  }
  return result;
}

void gen_hier_common_prefix(const char* a, const char* b, const char* delims, char* out) {
  const std::size_t len = genHierCommonPrefixLength(a ? a : "", b ? b : "", delims ? delims : "");
  if (len) std::memcpy(out, a, len);
  out[len] = '\0';
}

unsigned GenericHierarchy::findNode(const std::string& name) const {
  auto it = _nameMap.find(name);
  return it == _nameMap.end() ? UINT_MAX : it->second;
}

// Names, parents and children grow in step, so one index serves all three. The node stays outside
// the tree until a link method gives it a parent.
unsigned GenericHierarchy::addNode(const std::string& name) {
  const unsigned idx = static_cast<unsigned>(_names.size());
  _names.push_back(name);
  // A made-up name (ROOT, x++cluster) may equal a given one: the first node
  // of a name keeps it.
  _nameMap.emplace(name, idx);
  _parents.push_back(UINT_MAX);
  _children.emplace_back();
  return idx;
}

// Earlier links are dropped. parents needs one entry per node, and entries other than UINT_MAX are
// used as indexes unchecked. _root is the last self-parent found, or UINT_MAX when there is none.
void GenericHierarchy::linkByParents(const std::vector<unsigned>& parents) {
  for (auto& list : _children) list.clear();
  _parents = parents;
  _root = UINT_MAX;
  for (unsigned i = 0; i < _names.size(); ++i) {
    if (_parents[i] == UINT_MAX) continue;
    if (_parents[i] == i)
      _root = i;
    else
      _children[_parents[i]].push_back(i);
  }
}

// Runs after all names are entered, so a node may name a parent that comes later in the list. Of
// equal names, the first node becomes the parent.
void GenericHierarchy::linkByParentNames(const std::vector<std::string>& parentNames) {
  std::vector<unsigned> parents(_names.size());
  for (unsigned i = 0; i < _names.size(); ++i) {
    auto it = _nameMap.find(parentNames[i]);
    zovfatal(it != _nameMap.end(), _names[i] << "'s parent was not defined: " << parentNames[i]);
    parents[i] = it->second;
  }
  linkByParents(parents);
}

// For top/a/x, top/a/y and top/b with / as delimiter, nodes 0 to 2 are the names, and the prefixes
// top/a and top become nodes 3 and 4. In the merged order top, top/a, top/a/x, top/a/y, top/b the
// first entry is the root, and each later one hangs under its common prefix with the entry before
// it: top/b compared with top/a/y gives top.
GenericHierarchy::GenericHierarchy(const std::vector<const char*>& names, const char* delimsIn) {
  zovfatal(!names.empty(), "a name hierarchy needs at least one name");
  const std::string_view delims = delimsIn ? delimsIn : "";
  const unsigned n = static_cast<unsigned>(names.size());
  // The node of each given name: the first of equal names. The tree is built
  // over the distinct names; a repeated name is a node without a parent.
  std::unordered_map<std::string, unsigned> given;
  given.reserve(n);
  std::vector<std::string> list;
  list.reserve(2 * std::size_t(n));
  for (unsigned i = 0; i < n; ++i) {
    zovfatal(names[i] != nullptr, "null name given to the name hierarchy");
    if (given.emplace(names[i], i).second) list.emplace_back(names[i]);
  }
  std::sort(list.begin(), list.end());

  // The common prefixes of neighbours in byte order are the internal nodes.
  std::vector<std::string> prefixes;
  std::unordered_map<std::string, unsigned> prefixNode;
  for (std::size_t i = 1; i < list.size(); ++i) {
    const std::size_t len = genHierCommonPrefixLength(list[i - 1], list[i], delims);
    std::string pre = list[i].substr(0, len);
    // A prefix that is itself a given name gets no node here; the cluster nodes below deal with
    // it. Names with nothing in common give the empty prefix, which is entered as ROOT.
    if (given.count(pre) || prefixNode.count(pre)) continue;
    prefixNode.emplace(pre, n + static_cast<unsigned>(prefixes.size()));
    prefixes.push_back(std::move(pre));
  }
  list.insert(list.end(), prefixes.begin(), prefixes.end());
  std::sort(list.begin(), list.end());

  // Nodes: the names in the given order, the prefixes, the cluster nodes.
  // Links go by node, so that no name, given or made up, stands for another.
  const unsigned numNamed = n + static_cast<unsigned>(prefixes.size());
  auto nodeOf = [&](const std::string& s) {
    auto g = given.find(s);
    return g != given.end() ? g->second : prefixNode.at(s);
  };
  std::vector<unsigned> parents(numNamed, UINT_MAX);
  std::vector<unsigned> clusterOf(n, UINT_MAX);
  std::vector<unsigned> clusteredLeaves;
  const unsigned first = nodeOf(list[0]);
  parents[first] = first;
  for (std::size_t j = 1; j < list.size(); ++j) {
    const std::size_t len = genHierCommonPrefixLength(list[j - 1], list[j], delims);
    const std::string pre = list[j].substr(0, len);
    const unsigned node = nodeOf(list[j]);
    auto g = given.find(pre);
    if (g != given.end()) {
      // A given name must stay a leaf, so names below it hang under an extra node made on first
      // use. The reference stores its index in clusterOf, so later names find the same node.
      unsigned& cluster = clusterOf[g->second];
      if (cluster == UINT_MAX) {
        cluster = numNamed + static_cast<unsigned>(clusteredLeaves.size());
        clusteredLeaves.push_back(g->second);
      }
      parents[node] = cluster;
      continue;
    }
    auto p = prefixNode.find(pre);
    zovfatal(p != prefixNode.end(), list[j] << "'s parent was not defined: " << pre);
    parents[node] = p->second;
  }
  // A cluster node takes the place of its leaf; the leaf and the names it
  // prefixes are its children.
  parents.resize(numNamed + clusteredLeaves.size());
  // With top/a and top/a/x given as nodes 0 and 1, node 2 is top/a++cluster. As top/a was the
  // root, node 2 becomes its own parent and both names its children. The leaf's old parent must be
  // read before it is overwritten.
  for (unsigned leaf : clusteredLeaves) {
    const unsigned cluster = clusterOf[leaf];
    parents[cluster] = parents[leaf] == leaf ? cluster : parents[leaf];
    parents[leaf] = cluster;
  }
  // A given name that was the root has handed that role to its cluster node by now if it had one,
  // so one self-parent must be left. Repeated names hold UINT_MAX and do not count.
  unsigned roots = 0;
  for (std::size_t i = 0; i < parents.size(); ++i) roots += parents[i] == i;
  zovfatal(roots == 1, "a name hierarchy with " << roots << " roots");

  const std::size_t total = parents.size();
  _names.reserve(total);
  _parents.reserve(total);
  _children.reserve(total);
  _nameMap.reserve(total);
  // Nodes must be added in the order their indexes were handed out: names, prefixes, clusters. Any
  // other order would make the entries of parents point at the wrong nodes.
  for (const char* s : names) addNode(s);
  for (const std::string& pre : prefixes) addNode(pre.empty() ? std::string("ROOT") : pre);
  for (unsigned leaf : clusteredLeaves) addNode(_names[leaf] + "++cluster");
  linkByParents(parents);
}

namespace {

bool equalsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The next whitespace-delimited word; empty at the end of the file.
std::string readWord(std::istream& in, const char* fileName) {
  std::string w;
  if (!(in >> w)) return std::string();
  zovfatal(w.size() <= kMaxTokenLength, "a word of " << w.size() << " characters in " << fileName
                                                     << " (at most " << kMaxTokenLength << ")");
  return w;
}

void skipWordsThrough(std::istream& in, const char* fileName, const char* closing) {
  for (;;) {
    const std::string w = readWord(in, fileName);
    if (w.empty() || equalsNoCase(w, closing)) return;
  }
}

// The attribute name of a word key="value": the text before '='.
std::string attributeName(const std::string& w) {
  const std::size_t eq = w.find('=');
  return eq == std::string::npos ? std::string() : w.substr(0, eq);
}

}  // namespace

GenericHierarchy::GenericHierarchy(const char* fileName) {
  std::ifstream in(fileName ? fileName : "");
  zovfatal(in.is_open(), "Could not open file " << (fileName ? fileName : "(null)"));
  in >> needcaseword("<hcl>", 0) >> needcaseword("<header>", 0) >> needcaseword("<created>", 0);
  skipWordsThrough(in, fileName, "</created>");
  in >> needcaseword("<author>", 0);
  skipWordsThrough(in, fileName, "</author>");
  in >> needcaseword("</header>", 0) >> needcaseword("<body>", 0);

  std::vector<std::string> names, parents;
  unsigned elements = 0;
  std::string word = readWord(in, fileName);
  while (!equalsNoCase(word, "</body>")) {
    zovfatal(equalsNoCase(word, "<cluster"), "expected '<cluster', got " << word);
    ++elements;
    for (;;) {
      const std::string w = readWord(in, fileName);
      zovfatal(!w.empty(), "end of file inside element " << elements << " of " << fileName);
      // The closing mark counts only as a word of its own; saveHCL writes blanks before it, so its
      // output meets this.
      if (equalsNoCase(w, "/>")) break;
      // Attributes are told by their names alone: a value that contains
      // "name" or "parent" does not make an attribute of that kind.
      const std::string key = attributeName(w);
      if (equalsNoCase(key, "name")) {
        const std::size_t q1 = w.find('"');
        zovfatal(q1 != std::string::npos, "name attribute without a quoted value: " << w);
        const std::size_t q2 = w.find('"', q1 + 1);
        names.push_back(
            w.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1));
      } else if (equalsNoCase(key, "parent")) {
        const std::size_t q1 = w.find('"');
        zovfatal(q1 != std::string::npos, "parent attribute without a quoted value: " << w);
        const std::size_t q2 = w.find('"', q1 + 1);
        zovfatal(q2 != std::string::npos, "endPtr was null.  tmp is: " << w);
        parents.push_back(w.substr(q1 + 1, q2 - q1 - 1));
      }
    }
    in >> skiptoeol;
    // Counting after each element stops an element with two names from making up for another with
    // none.
    zovfatal(names.size() == elements, "missing(or extra) name for node " << elements);
    zovfatal(parents.size() == elements, "missing(or extra) parent for node " << elements);
    word = readWord(in, fileName);
  }

  _names.reserve(names.size());
  for (const std::string& name : names) addNode(name);
  linkByParentNames(parents);
}

// Siblings keep their order and no node is renumbered. The name stays in _nameMap, so findNode can
// still return the deleted node, which getParent then shows as UINT_MAX. A parent that loses its
// last child can be deleted next, unless it is the root.
void GenericHierarchy::deleteNode(unsigned node) {
  zovfatal(node < _names.size() && _parents[node] != UINT_MAX,
           "node " << node << " is not in the hierarchy");
  zovfatal(_children[node].empty(), "can't delete a non-leaf node");
  zovfatal(node != _root && _parents[node] != node, "error: deleteNode got to the root");
  std::vector<unsigned>& siblings = _children[_parents[node]];
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  _parents[node] = UINT_MAX;
}

void GenericHierarchy::saveHCL(const char* fileName) const {
  std::ofstream out(fileName ? fileName : "");
  zovwarn(out.is_open(), "Could not open file " << (fileName ? fileName : "(null)")
                                                << " for writing; hierarchy not saved");
  if (!out.is_open()) return;
  out << "<hcl>\n"
      << "<header>\n"
      << "<created> \n"
      << TimeStamp(false).str() << "</created>\n"
      << "<author> GenericHierarchy output, \n"
      << "         " << User().str() << "</author>\n"
      << "</header>\n"
      << "<body>\n";
  // Deleted and repeated nodes have no parent and are left out, so indexes can differ after
  // reading the file back. The root is written as its own parent, which is how the file
  // constructor recognises it.
  for (unsigned i = 0; i < _names.size(); ++i) {
    if (_parents[i] == UINT_MAX) continue;
    out << "<cluster name=\"" << _names[i] << "\"   parent=\"" << _names[_parents[i]]
        << "\"   />\n";
  }
  out << "</body>\n"
      << "</hcl>\n";
  out.flush();
  zovwarn(out.good(), "Could not write file " << fileName << "; hierarchy not saved completely");
}
