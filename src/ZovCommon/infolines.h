// Run-information lines (time stamp, command line, user, platform, executable)
// and process memory reports.
#ifndef ZOVCOMMON_INFOLINES_H
#define ZOVCOMMON_INFOLINES_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// A ready-made text, built once by the constructor of a derived class.
class InfoLine {
 public:
  virtual ~InfoLine() = default;
  virtual operator char const*() const { return _text.c_str(); }
  const std::string& str() const { return _text; }

  InfoLine(const InfoLine&) = delete;
  InfoLine& operator=(const InfoLine&) = delete;

 protected:
  InfoLine() = default;
  std::string _text;
};

std::ostream& operator<<(std::ostream& os, const InfoLine& line);

// "# Created      : " and the asctime text (or the asctime text alone).
class TimeStamp : public InfoLine {
 public:
  explicit TimeStamp(bool plain = false);
  ~TimeStamp() override = default;
};

// "# Command line : " and every argument followed by a blank.
class CmdLine : public InfoLine {
 public:
  CmdLine(int argc, const char* const* argv);
  ~CmdLine() override = default;
};

// "# Platform     : sysname release version machine \n".
class Platform : public InfoLine {
 public:
  Platform();
  ~Platform() override = default;
};

// "# User         : login@host \n".
class User : public InfoLine {
 public:
  User();
  ~User() override = default;
};

// Home directory of the real user, or "unknown".
class UserHomeDir : public InfoLine {
 public:
  UserHomeDir();
  ~UserHomeDir() override = default;
};

// Directory of the running executable.
class ExecLocation : public InfoLine {
 public:
  ExecLocation();
  ~ExecLocation() override = default;
};

// Working directory, executable, host name and processor lines.
class ExecInfo : public InfoLine {
 public:
  ExecInfo();
  ~ExecInfo() override = default;

  // The processor lines ("# CPU1 : 2400.00MHz model") of a cpuinfo file,
  // without a final line end; empty when the file cannot be read.
  static std::string processorLines(const char* cpuinfoPath);
};

// Current virtual size in MB, taken at construction.
class MemUsage {
 public:
  MemUsage();
  double getPeak() const { return _peak; }
  double getEstimate() const { return _estimate; }

 private:
  double _peak;
  double _estimate;
};

// "# Virtual Memory usage : <MB, width 7>MB (estimate)\n".
std::ostream& operator<<(std::ostream& os, const MemUsage& m);

// Static probes and the machine's physical memory.
class VMemUsage {
 public:
  static double measureMinPageFaults();
  static double measureMajPageFaults();
  static double measureRSS();

  static double _phys_total;
};

// Process-wide memory peak and thrashing watch.
class MaxMem {
 public:
  // showFaults: print the page-fault line even without major faults.
  explicit MaxMem(bool showFaults = false) : _showFaults(showFaults) {}
  bool showFaults() const { return _showFaults; }

  // Records a new peak under `where` and watches for thrashing. Calls
  // repeated from the same place within kSampleGapMs only leave a pending
  // sample, taken at the next call from elsewhere, after the gap, or when the
  // peak is read or reported: hot loops do not read /proc on every call.
  static void update(const char* where);

  static double getPeak();
  // The virtual size read by the latest sample taken (-1 before any): what
  // a caller with a peak of its own can take without reading again.
  static double lastReading();
  static const std::string& getMessage();
  static bool noticedThrashing() { return _noticedThrashing; }
  // The pending sample, if any, taken now.
  static void flush();

  static constexpr long kSampleGapMs = 20;

  // Measurement functions used by update() and the report; tests replace
  // them to simulate memory growth and page faults.
  struct Probes {
    double (*virtualMB)();
    double (*minorFaults)();
    double (*majorFaults)();
    double (*residentMB)();
  };
  static Probes defaultProbes();
  static void setProbes(const Probes& p);
  // Back to the state at program start (tests).
  static void reset();

  static double _peak;
  static double _lastReading;
  static std::string _message;
  static double _initialMinFaults;
  static double _initialMajFaults;
  static bool _noticedThrashing;

 private:
  // withPending: the pending sample's place takes this reading first.
  static void sample(const char* where, bool withPending = false);

  bool _showFaults;
};

// Page faults (when any), resident size, peak and where it was seen.
std::ostream& operator<<(std::ostream& os, const MaxMem& m);

// Memory growth since a mark.
class MemChange {
 public:
  MemChange() { resetMark(); }
  void resetMark();
  operator double() const;

 private:
  double _mark = 0;
};

// Prioritised messages printed once, highest priority first.
class ZOVMessageBuf {
 public:
  void addMessage(std::uint32_t priority, const std::string& text);
  void print(std::ostream& os);
  bool isPrinted() const { return _printed; }
  std::size_t size() const { return _heap.size(); }

 private:
  std::vector<std::pair<std::uint32_t, std::string>> _heap;
  bool _printed = false;
};

ZOVMessageBuf& getZOVMessageBuf();
std::ostream& operator<<(std::ostream& os, ZOVMessageBuf& buf);

#endif
