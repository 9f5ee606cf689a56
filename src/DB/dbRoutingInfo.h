// The routing section of the design database: the vias of the LEF file and
// the routed wiring of the DEF nets, read by a scanner of its own, with
// totals, listings and viewer scripts.
//
// _routedNets holds first one slot per netlist net (slot i for net i, null
// when the net has no wiring), then the routed nets the netlist lacks, in
// DEF order.
#ifndef DB_DBROUTINGINFO_H
#define DB_DBROUTINGINFO_H

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DB/dbMasterVia.h"
#include "DB/dbRoutedNet.h"
#include "DB/dbRoutingElement.h"

class dbNetlist;
class dbContext;

class dbRoutingInfo {
 public:
  dbRoutingInfo() = default;
  dbRoutingInfo(const dbRoutingInfo&) = delete;
  dbRoutingInfo& operator=(const dbRoutingInfo&) = delete;

  bool empty() const { return _vias.empty() && _routedNets.empty(); }

  // Resolves the LEF and DEF names of the .aux file as the database's own
  // reader does, then reads them.
  void readLEFDEF(const dbNetlist& netlist, const dbContext& context, const char* auxName);
  void readLEFDEF(const dbNetlist& netlist, const dbContext& context, const char* lefName,
                  const char* defName);
  void fillHash(const dbNetlist& netlist);
  // UINT_MAX when the netlist has no net of that exact name.
  unsigned findNet(std::string_view name) const;
  // First layer / via whose name equals `name` ignoring case; fatal when none.
  unsigned findLayer(const dbContext& context, std::string_view name) const;
  const dbMasterVia* findVia(std::string_view name) const;
  void parseLEF(const dbContext& context, const char* lefName);
  void parseDEF(const dbNetlist& netlist, const dbContext& context, const char* defName);

  double getTotalWL() const;
  double getTotalHorizWL() const;
  double getTotalVertWL() const;
  void print(std::ostream& os) const;

  // Viewer scripts (gnuplot and MATLAB).
  void drawRoutedNet(const dbRoutedNet& net, const char* base) const;
  void drawRoutedElements(const dbContext& context, const char* base, bool withVias) const;
  void drawRoutedWirelengthMap(const dbContext& context, const char* base, unsigned numBins) const;

  std::vector<std::unique_ptr<dbMasterVia>> _vias;
  std::vector<std::unique_ptr<dbRoutedNet>> _routedNets;
  // Keys view the netlist nets' own names.
  std::unordered_map<std::string_view, unsigned> _netIndexByName;
};

#endif
