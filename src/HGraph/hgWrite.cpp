// Writers of the netlist files: .nodes/.nets/.wts/.aux and .netD/.areM/.aux.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "HGraph/hgFixed.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/numFormat.h"
#include "ZovCommon/zovassert.h"

namespace {

// Writes the whole text; a file that cannot be written is reported.
void writeFile(const std::string& path, const std::string& text) {
  // Binary mode keeps each '\n' as one byte on every platform.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  if (f) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close comes first in the condition so that it runs even after a short write; buffered
    // data may fail to reach the disk only here, so its result counts too.
    ok = std::fclose(f) == 0 && ok;
  }
  zovwarn(ok, "could not write " << path);
}

// Keeps what follows the last slash: "out/a.nodes" gives "a.nodes", and a path without a slash
// comes back whole.
std::string baseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void appendRight(std::string& out, std::string_view text, std::size_t width) {
  // Text wider than the field is written in full. The test also keeps the unsigned subtraction
  // from wrapping round.
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

void appendRight(std::string& out, unsigned long long v, std::size_t width) {
  appendRight(out, std::to_string(v), width);
}

// The header line of a netlist file and the information lines.
void appendHeader(std::string& out, const char* header) {
  out += header;
  out += '\n';
  out += TimeStamp().str();
  out += User().str();
  out += Platform().str();
  out += '\n';
}

// One line per node, cells first, then terminals: the name right-aligned in
// nameWidth (0: as it is), the weights in fields of 6; then an empty line.
void appendWeightLines(std::string& out, const HGraphFixed& g,
                       const std::vector<std::string>& names, std::size_t nameWidth) {
  const unsigned n = g.getNumNodes(), t = g.getNumTerminals(), numWeights = g.getNumWeights();
  auto line = [&](unsigned i) {
    appendRight(out, names[i], nameWidth);
    for (unsigned k = 0; k < numWeights; ++k) {
      // The separate space keeps neighbouring weights apart even when one fills or exceeds its
      // field of 6.
      out += ' ';
      appendRight(out, fmtNum(g.getWeight(i, k)), 6);
    }
    out += '\n';
  };
  // Terminals hold the indices below t, so the cells start at t.
  for (unsigned i = t; i < n; ++i) line(i);
  for (unsigned i = 0; i < t && i < n; ++i) line(i);
  out += '\n';
}

}  // namespace

// Settles all node and net names first, since the three netlist files must refer to the same node
// or net by the same name. The .aux file comes last because it lists the .wts file only if one was
// written.
void HGraphFixed::saveAsNodesNetsWts(const char* baseName) const {
  const unsigned n = getNumNodes(), m = getNumEdges();
  const std::string base(baseName);

  // Node names: the stored ones; a node without one gets its made-up name,
  // kept apart from every stored name.
  std::vector<std::string> names(n);
  // Stored names count only when there is exactly one slot per node; otherwise every node gets a
  // made-up name.
  const bool stored = _namesExist && _nodeNames.size() == n;
  HGNameMap taken;
  bool anyEmpty = !stored;
  if (stored)
    for (unsigned i = 0; i < n && !anyEmpty; ++i) anyEmpty = _nodeNames[i].empty();
  // The lookup table is needed only when stored and made-up names mix.
  if (stored && anyEmpty) {
    taken.reserve(n);
    for (unsigned i = 0; i < n; ++i) taken.assign(_nodeNames[i], i);
  }
  for (unsigned i = 0; i < n; ++i) {
    if (stored && !_nodeNames[i].empty()) {
      names[i] = _nodeNames[i];
      continue;
    }
    std::string name = makeUpNodeName(i);
    if (stored)
      while (taken.contains(name)) name += '_';
    // Registering the new name keeps later made-up names from repeating it, including one
    // lengthened with '_'.
    if (stored) taken.assign(name, i);
    names[i] = std::move(name);
  }

  // Net names: the stored one, else "net<index>" for a net whose weight must
  // be written, kept apart from every node and net name.
  const bool netNamesHeld = _namesExist;
  HGNameMap usedNetNames;
  auto storedNetName = [&](unsigned j) -> std::string_view {
    return netNamesHeld && j < _netNames.size() ? std::string_view(_netNames[j])
                                                : std::string_view();
  };
  std::vector<std::string> netNames(m);
  bool netWeights = false;
  for (unsigned j = 0; j < m; ++j)
    if (_edges[j]->_weight != 1.0) netWeights = true;
  // With all net weights at 1, no net has to be found by name, so unnamed nets stay unnamed and
  // the tables are not built.
  if (netWeights) {
    for (unsigned j = 0; j < m; ++j)
      if (!storedNetName(j).empty()) usedNetNames.assign(storedNetName(j), j);
    HGNameMap nodeSet;
    nodeSet.reserve(n);
    // Takes the final node names, made-up ones included, so a net name cannot match any name
    // written to .nodes.
    for (unsigned i = 0; i < n; ++i) nodeSet.assign(names[i], i);
    for (unsigned j = 0; j < m; ++j) {
      if (!storedNetName(j).empty() || _edges[j]->_weight == 1.0) continue;
      // An unnamed net 7 of weight 2.5 becomes "net7", or "net7_" if a node or another net already
      // has that name.
      std::string name = "net" + std::to_string(j);
      while (usedNetNames.contains(name) || nodeSet.contains(name)) name += '_';
      usedNetNames.assign(name, j);
      netNames[j] = std::move(name);
    }
  }
  for (unsigned j = 0; j < m; ++j)
    if (!storedNetName(j).empty()) netNames[j] = std::string(storedNetName(j));

  // .nodes
  std::string out;
  // The reserved size is only an estimate; the string grows if names are longer.
  out.reserve(std::size_t(n) * 16 + 256);
  appendHeader(out, "VESK nodes 1.0 ");
  out += "NumNodes :       ";
  appendRight(out, n, 10);
  out += "\nNumTerminals :   ";
  appendRight(out, _numTerminals, 10);
  out += '\n';
  for (unsigned i = 0; i < n; ++i) {
    out += names[i];
    if (i < _numTerminals) out += " terminal";
    out += '\n';
  }
  writeFile(base + ".nodes", out);

  // .nets
  std::size_t pins = 0;
  for (const HGFEdge* e : _edges) pins += e->_degree;
  out.clear();
  out.reserve(pins * 12 + std::size_t(m) * 24 + 256);
  appendHeader(out, "VESK nets 1.0");
  out += "NumNets : " + std::to_string(m) + "\nNumPins : " + std::to_string(pins) + '\n';
  // A stored name is right-aligned in 10 columns, a generated one follows an extra space, and an
  // unnamed net ends after its degree.
  for (const HGFEdge* e : _edges) {
    out += "NetDegree : ";
    out += std::to_string(e->_degree);
    out += ' ';
    const std::string& nm = netNames[e->_index];
    if (!storedNetName(e->_index).empty())
      appendRight(out, nm, 10);
    else if (!nm.empty())
      out += ' ' + nm;
    out += '\n';
    // Pins go out as sources, sinks, then source-sinks, whatever their order in the edge's own
    // list.
    for (const HGFNode* v : e->srcs()) out += names[v->_index] + " O\n";
    for (const HGFNode* v : e->snks()) out += names[v->_index] + " I\n";
    for (const HGFNode* v : e->srcSnks()) out += names[v->_index] + " B\n";
  }
  out += '\n';
  writeFile(base + ".nets", out);

  // .wts: when any node weight (terminals included) is not 1 or any net
  // weight is not 1.
  bool wts = netWeights;
  // One weight other than 1 is enough to need the file, which then lists the weights of all nodes.
  for (std::size_t k = 0; k < _multiWeights.size() && !wts; ++k)
    if (_multiWeights[k] != 1.0) wts = true;
  if (wts) {
    out.clear();
    appendHeader(out, "VESK wts 1.0");
    appendWeightLines(out, *this, names, 6);
    for (const HGFEdge* e : _edges) {
      // Nets of weight 1 are left out. Each net that remains has a name, because the naming loop
      // above covered exactly the unnamed nets with another weight.
      if (e->_weight == 1.0) continue;
      out += ' ';
      if (!storedNetName(e->_index).empty())
        appendRight(out, netNames[e->_index], 10);
      else
        out += netNames[e->_index];
      out += ' ';
      appendRight(out, fmtNum(e->_weight), 10);
      out += '\n';
    }
    writeFile(base + ".wts", out);
  }

  // .aux
  out = "HGraph : " + baseOf(base + ".nodes") + "  " + baseOf(base + ".nets") + "  ";
  if (wts) out += baseOf(base + ".wts") + "\n";
  writeFile(base + ".aux", out);
}

// Uses made-up names for all nodes, even where stored ones exist, and writes neither net names nor
// net weights.
void HGraphFixed::saveAsNetDAre(const char* baseName) const {
  const unsigned n = getNumNodes();
  const std::string base(baseName);
  zovwarn(n > _numTerminals || n == 0,
          "a graph without cells cannot be written as .netD: its pads would read back as cells");

  std::size_t pins = 0;
  for (const HGFEdge* e : _edges) pins += e->_degree;
  std::vector<std::string> names(n);
  for (unsigned i = 0; i < n; ++i) names[i] = makeUpNodeName(i);

  std::string out;
  out.reserve(pins * 12 + 64);
  // The last header number is the cell count less one: 10 nodes with 3 terminals give 6. Without
  // cells it is 0, as the unsigned subtraction would wrap.
  out += "0\n" + std::to_string(pins) + '\n' + std::to_string(getNumEdges()) + '\n' +
         std::to_string(n) + '\n' + std::to_string(n > _numTerminals ? n - _numTerminals - 1 : 0) +
         '\n';
  for (const HGFEdge* e : _edges) {
    // The first pin written for a net carries "s" and the following ones "l", which is how net
    // boundaries show in the file. The flag therefore starts afresh for each edge and spans all
    // three pin loops.
    bool first = true;
    auto pin = [&](const HGFNode* v, char dir) {
      out += names[v->_index];
      out += first ? " s " : " l ";
      out += dir;
      out += '\n';
      first = false;
    };
    for (const HGFNode* v : e->srcs()) pin(v, 'O');
    for (const HGFNode* v : e->snks()) pin(v, 'I');
    for (const HGFNode* v : e->srcSnks()) pin(v, 'B');
  }
  out += '\n';
  writeFile(base + ".netD", out);

  // The .areM file depends on the number of weights per node, not on their values, so weights that
  // are all 1 are written too.
  const bool are = _numWeights != 0;
  if (are) {
    out.clear();
    appendWeightLines(out, *this, names, 0);
    writeFile(base + ".areM", out);
  }

  out = "HGraph : " + baseOf(base + ".netD") + "  ";
  if (are) out += baseOf(base + ".areM");
  out += '\n';
  writeFile(base + ".aux", out);
}
