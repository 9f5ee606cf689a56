// The routing section of the design database: LEF vias and the routed wiring
// of the DEF nets. Empty until its reader fills it.
#ifndef DB_DBROUTINGINFO_H
#define DB_DBROUTINGINFO_H

class dbRoutingInfo {
 public:
  dbRoutingInfo() = default;
  dbRoutingInfo(const dbRoutingInfo&) = delete;
  dbRoutingInfo& operator=(const dbRoutingInfo&) = delete;
  bool empty() const { return true; }
};

#endif
