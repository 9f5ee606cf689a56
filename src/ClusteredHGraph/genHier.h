// A rooted tree over names: the leaves are the given names (instance names
// such as top/alu/u17), the internal nodes their common prefixes cut at
// delimiter characters, so that the tree follows the design hierarchy the
// names spell. It can also be read from and written to an HCL file.
#ifndef CLUSTEREDHGRAPH_GENHIER_H
#define CLUSTEREDHGRAPH_GENHIER_H

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Writes into `out` the common prefix of a and b: character by character
// without delimiters (null or empty), else the longest common prefix that is
// followed by a delimiter or the end in both names. `out` must hold the
// shorter name and its terminator.
void gen_hier_common_prefix(const char* a, const char* b, const char* delims, char* out);
// The length of that prefix.
std::size_t genHierCommonPrefixLength(std::string_view a, std::string_view b,
                                      std::string_view delims);

class GenericHierarchy {
 public:
  // From at least one name; the names are copied. Node i is the i-th name; a
  // name given again is a node without a parent.
  GenericHierarchy(const std::vector<const char*>& names, const char* delims);
  // From an HCL hierarchy file.
  explicit GenericHierarchy(const char* fileName);
  GenericHierarchy(const GenericHierarchy&) = delete;
  GenericHierarchy& operator=(const GenericHierarchy&) = delete;
  virtual ~GenericHierarchy() = default;

  // Removes a leaf (not the root); it keeps its index and name.
  void deleteNode(unsigned node);
  // Writes every node that has a parent; a file that cannot be written is
  // reported by a warning.
  void saveHCL(const char* fileName) const;

  unsigned getNumNodes() const { return static_cast<unsigned>(_names.size()); }
  const std::string& getName(unsigned node) const { return _names[node]; }
  // UINT_MAX for a deleted node; the root is its own parent.
  unsigned getParent(unsigned node) const { return _parents[node]; }
  const std::vector<unsigned>& getChildren(unsigned node) const { return _children[node]; }
  unsigned getRoot() const { return _root; }
  // The first node of that name; UINT_MAX when no node has it.
  unsigned findNode(const std::string& name) const;

 protected:
  // Appends a node (no parent, no children) and enters its name unless an
  // earlier node has it.
  unsigned addNode(const std::string& name);
  // Sets the parents (UINT_MAX: none) and builds the child lists in node
  // order; a node that is its own parent is the root.
  void linkByParents(const std::vector<unsigned>& parents);
  // The same with every parent given by its name.
  void linkByParentNames(const std::vector<std::string>& parentNames);

  std::vector<std::string> _names;
  std::unordered_map<std::string, unsigned> _nameMap;
  std::vector<unsigned> _parents;
  std::vector<std::vector<unsigned>> _children;
  unsigned _root = UINT_MAX;
};

#endif
