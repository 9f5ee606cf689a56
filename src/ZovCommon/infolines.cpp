/*
 * Builds the run-information lines and watches the memory use of the process. Each line class
 * composes its whole text in its constructor, and printing only copies it out. MaxMem works on
 * process-wide static state: update either takes a sample or marks one as pending, and sample
 * reads the probes, raises the peak and judges the page faults. Reading the peak or printing the
 * report first flushes the pending sample. None of this state is locked.
 */
#include "ZovCommon/infolines.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "ZovCommon/platfDepend.h"
#include "ZovCommon/zovassert.h"

namespace {

// Host names for the user line keep at most this many characters.
constexpr std::size_t kUserHostChars = 30;
constexpr std::size_t kMaxLinkChars = 4095;
constexpr std::size_t kExecLocationChars = 999;
constexpr std::size_t kMaxProcessorText = 4095;

bool readHostName(std::string& out) {
  char buf[256];
  if (gethostname(buf, sizeof buf) != 0) return false;
  // A name that was cut to fit may arrive without a terminating zero.
  buf[sizeof buf - 1] = '\0';
  out = buf;
  return true;
}

// The first snprintf only measures; the second writes into a string with one extra place for the
// terminating zero, which resize then drops. The format must take an int, a double and a string,
// in that order.
std::string formatted(const char* fmt, int n, double mhz, const char* model) {
  int len = std::snprintf(nullptr, 0, fmt, n, mhz, model);
  if (len <= 0) return std::string();
  std::string s(static_cast<std::size_t>(len) + 1, '\0');
  std::snprintf(s.data(), s.size(), fmt, n, mhz, model);
  s.resize(static_cast<std::size_t>(len));
  return s;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const InfoLine& line) {
  // The cast calls the virtual conversion; without it this operator would call itself.
  return os << static_cast<char const*>(line);
}

TimeStamp::TimeStamp(bool plain) {
  std::time_t now = std::time(nullptr);
  const char* text = nullptr;
  if (now != static_cast<std::time_t>(-1)) {
    std::tm local;
    if (localtime_r(&now, &local)) text = std::asctime(&local);
  }
  if (!text) {
    _text = " Error in time() ";
    return;
  }
  // asctime ends its text with a line end, so none is added here.
  _text = plain ? std::string(text) : std::string("# Created      : ") + text;
}

CmdLine::CmdLine(int argc, const char* const* argv) {
  _text = "# Command line : ";
  for (int i = 0; i < argc; ++i) {
    // A null argument adds nothing but its blank.
    if (argv[i]) _text += argv[i];
    _text += ' ';
  }
  _text += '\n';
}

Platform::Platform() {
  utsname u{};
  if (uname(&u) != 0) u = utsname{};
  _text = std::string("# Platform     : ") + u.sysname + " " + u.release + " " + u.version + " " +
          u.machine + " \n";
}

User::User() {
  passwd* pw = getpwuid(getuid());
  if (!pw || !pw->pw_name) {
    _text = "# User         : unknown \n";
    return;
  }
  // Stays empty when the host name cannot be read, and the line then shows "login@".
  std::string host;
  readHostName(host);
  if (host.size() > kUserHostChars) host.resize(kUserHostChars);
  _text = std::string("# User         : ") + pw->pw_name + "@" + host + " \n";
}

UserHomeDir::UserHomeDir() {
  passwd* pw = getpwuid(getuid());
  _text = (pw && pw->pw_dir) ? pw->pw_dir : "unknown";
}

ExecLocation::ExecLocation() {
  std::string link = getProcSymlink("exe");
  // The cap applies to the whole path, before the file name is cut off.
  if (link.size() > kExecLocationChars) link.resize(kExecLocationChars);
  std::size_t slash = link.rfind('/');
  _text = slash == std::string::npos ? link : link.substr(0, slash);
}

std::string ExecInfo::processorLines(const char* cpuinfoPath) {
  std::ifstream in(cpuinfoPath);
  std::string out;
  if (!in) return out;
  std::string line;
  bool haveModel = false;
  bool haveMHz = false;
  char model[500] = "";
  double mhz = 0;
  int count = 0;
  while (std::getline(in, line)) {
    char text[500];
    double value;
    // The %*s skips the colon, and the width 499 leaves room for the terminating zero in text. The
    // model ends at the first character outside the set.
    if (std::sscanf(line.c_str(), "model name %*s %499[-0-9_a-zA-z():$#+=. ]", text) == 1) {
      std::memcpy(model, text, sizeof model);
      haveModel = true;
      // A speed counts only when it follows its model line, so one read earlier is dropped.
      haveMHz = false;
    } else if (std::sscanf(line.c_str(), "cpu MHz %*s %lf", &value) == 1) {
      mhz = value;
      haveMHz = true;
    }
    // A model and a speed together make one processor. The number shown counts these pairs and is
    // not taken from the file.
    if (haveModel && haveMHz) {
      ++count;
      // The line end goes before the second and later entries, which leaves the text without a
      // final one.
      out += formatted(count == 1 ? "# CPU%d : %.2fMHz %s" : "\n# CPU%d : %.2fMHz %s", count, mhz,
                       model);
      haveModel = haveMHz = false;
    }
  }
  if (out.size() > kMaxProcessorText) out.resize(kMaxProcessorText);
  return out;
}

ExecInfo::ExecInfo() {
  std::string cwd = getProcSymlink("cwd");
  std::string exe = getProcSymlink("exe");
  if (cwd.size() > kMaxLinkChars) cwd.resize(kMaxLinkChars);
  if (exe.size() > kMaxLinkChars) exe.resize(kMaxLinkChars);
  _text = "# Working directory : " + cwd + "\n";
  _text += "# Executable : " + exe + "\n";
  std::string host;
  if (readHostName(host)) {
    if (host.size() > kMaxLinkChars) host.resize(kMaxLinkChars);
    _text += "# Hostname : " + host + "\n";
  }
  _text += processorLines("/proc/cpuinfo");
  // Ends the last processor line, which comes without a line end.
  _text += "\n";
}

MemUsage::MemUsage() {
  _peak = getPeakMemoryUsage();
  _estimate = _peak;
}

std::ostream& operator<<(std::ostream& os, const MemUsage& m) {
  // A stream of its own keeps the precision and flags set on os from changing the number.
  std::ostringstream text;
  text << "# Virtual Memory usage : " << std::setw(7) << m.getEstimate() << "MB (estimate)\n";
  return os << text.str();
}

// ---------------------------------------------------------------------------

namespace {

double faultCount(bool major) {
  rusage ru;
  // A count cannot be negative, so -1 marks a failed reading.
  if (getrusage(RUSAGE_SELF, &ru) != 0) return -1;
  return static_cast<double>(major ? ru.ru_majflt : ru.ru_minflt);
}

}  // namespace

double VMemUsage::measureMinPageFaults() { return faultCount(false); }
double VMemUsage::measureMajPageFaults() { return faultCount(true); }
double VMemUsage::measureRSS() { return getVmRSS(); }

// Read once during static initialisation; a static constructor in another source file may still
// see zero here.
double VMemUsage::_phys_total = getTotalPhysMemSize();

// ---------------------------------------------------------------------------

namespace {

// Differs from the -1 of a failed reading, so "not sampled yet" and "not readable" stay apart.
constexpr double kNoUpdateYet = -DBL_MAX;

// Held in a function so that the probes exist at first use, even during static initialisation. The
// reference lets setProbes replace them.
MaxMem::Probes& probes() {
  static MaxMem::Probes p = MaxMem::defaultProbes();
  return p;
}

// Where and when the last sample was taken, and whether calls from the same
// place were skipped since.
struct SampleState {
  std::string where;
  // Keeps a first call with an empty place from passing for a repeat of the empty `where` above.
  bool any = false;
  bool pending = false;
  timespec at{};
};

SampleState& sampleState() {
  static SampleState s;
  return s;
}

long msSince(const timespec& t, const timespec& now) {
  // The nanosecond part may be negative: from 1.990 s to 2.005 s it is 1000 - 985 = 15 ms.
  return (now.tv_sec - t.tv_sec) * 1000L + (now.tv_nsec - t.tv_nsec) / 1000000L;
}

void reportThrashing(double minor, double major) {
  std::cout << "Minor page faults: " << minor << " Major page faults: " << major << std::endl;
  zovwarn(false,
          "Thrashing Detected!\nProcess may be trying to use more memory than is available\n"
          "(memory might be consumed by other processes or file cache).");
}

}  // namespace

double MaxMem::_peak = 0;
double MaxMem::_lastReading = -1;
std::string MaxMem::_message = "No measurements taken";
double MaxMem::_initialMinFaults = kNoUpdateYet;
double MaxMem::_initialMajFaults = kNoUpdateYet;
bool MaxMem::_noticedThrashing = false;

MaxMem::Probes MaxMem::defaultProbes() {
  return {getPeakMemoryUsage, VMemUsage::measureMinPageFaults, VMemUsage::measureMajPageFaults,
          VMemUsage::measureRSS};
}

void MaxMem::setProbes(const Probes& p) { probes() = p; }

// Probes replaced through setProbes stay in place.
void MaxMem::reset() {
  _peak = 0;
  _lastReading = -1;
  _message = "No measurements taken";
  _initialMinFaults = kNoUpdateYet;
  _initialMajFaults = kNoUpdateYet;
  _noticedThrashing = false;
  sampleState() = SampleState();
}

double MaxMem::getPeak() {
  flush();
  return _peak;
}

const std::string& MaxMem::getMessage() {
  flush();
  return _message;
}

void MaxMem::flush() {
  SampleState& s = sampleState();
  // The time of the last sample is not moved here, so the gap in update still counts from the last
  // sample that update took.
  if (s.pending) sample(s.where.c_str());
}

void MaxMem::update(const char* where) {
  if (!where) where = "";
  SampleState& s = sampleState();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // The gap runs from the last sample, not from the last call, so a hot loop still gets a sample
  // about every 20 ms. With calls from "fill" at 0, 5 and 12 ms, the first samples and the other
  // two only set pending.
  if (s.any && s.where == where && msSince(s.at, now) < kSampleGapMs) {
    s.pending = true;
    return;
  }
  s.at = now;
  // The pending sample and this one are taken at the same moment: one
  // reading serves both, the pending place first.
  sample(where, s.pending && s.where != where);
}

double MaxMem::lastReading() { return _lastReading; }

void MaxMem::sample(const char* where, bool withPending) {
  SampleState& s = sampleState();
  const Probes& p = probes();
  double now = p.virtualMB();
  _lastReading = now;
  // With a peak of 100, a pending "fill" and a reading of 120 for "solve", the peak becomes 120
  // under "fill"; the second test below then finds nothing higher, and "solve" is not named.
  if (withPending && now > _peak) {
    _peak = now;
    _message = s.where;
  }
  s.any = true;
  s.pending = false;
  if (s.where != where) s.where = where;
  if (now > _peak) {
    _peak = now;
    _message = where ? where : "";
  }
  // The first sample sets the fault counts that later ones are measured against.
  if (_initialMinFaults == kNoUpdateYet) {
    _initialMinFaults = p.minorFaults();
    _initialMajFaults = p.majorFaults();
    if (_initialMinFaults == -1 || _initialMajFaults == -1) {
      // The flag also switches the watch off: with unreadable counts it is set without a report,
      // and later samples stop at the test of it below.
      _noticedThrashing = true;
      return;
    }
    // With 1000 minor faults at the first sample, 30 major ones are reported at once, as the limit
    // is 20.
    if (_initialMajFaults > 0.02 * _initialMinFaults) {
      _noticedThrashing = true;
      reportThrashing(_initialMinFaults, _initialMajFaults);
    } else {
      _noticedThrashing = false;
    }
    return;
  }
  if (_noticedThrashing) return;
  double major = p.majorFaults();
  // Both limits must be passed. Starting from 1000 minor and 10 major faults, the major count must
  // exceed 20 and also 40, so 50 is reported. The flag then keeps the report from repeating.
  if (major > 2 * _initialMajFaults && major / _initialMinFaults > 0.04) {
    _noticedThrashing = true;
    reportThrashing(p.minorFaults(), major);
  }
}

std::ostream& operator<<(std::ostream& os, const MaxMem& m) {
  MaxMem::flush();
  const MaxMem::Probes& p = probes();
  // A count of -1 leaves the fault line out even when showFaults asks for it.
  double major = p.majorFaults();
  if ((m.showFaults() && major != -1) || major > 0)
    os << "Minor page faults: " << p.minorFaults() << " Major page faults: " << major << "\n";
  double rss = p.residentMB();
  if (rss >= 0) os << "Current resident memory: " << rss << "MB ";
  os << "Peak process memory thus far: " << MaxMem::_peak << "MB\n";
  os << "Peak process memory observed in \"" << MaxMem::_message << "\"\n";
  return os;
}

// ---------------------------------------------------------------------------

void MemChange::resetMark() { _mark = getMemoryUsageEstimate(); }

MemChange::operator double() const { return getPeakMemoryUsage() - _mark; }

// ---------------------------------------------------------------------------

void ZOVMessageBuf::addMessage(std::uint32_t priority, const std::string& text) {
  // The pairs compare by priority and then by text, so messages of equal priority come out in
  // descending order of text, not in the order they were added.
  _heap.emplace_back(priority, text);
  std::push_heap(_heap.begin(), _heap.end());
}

void ZOVMessageBuf::print(std::ostream& os) {
  _printed = true;
  while (!_heap.empty()) {
    // pop_heap moves the greatest entry to the back, where it is printed and removed. Printing
    // empties the buffer, so a second print shows only messages added since.
    std::pop_heap(_heap.begin(), _heap.end());
    os << _heap.back().second << std::flush;
    _heap.pop_back();
  }
}

ZOVMessageBuf& getZOVMessageBuf() {
  static ZOVMessageBuf buf;
  return buf;
}

std::ostream& operator<<(std::ostream& os, ZOVMessageBuf& buf) {
  buf.print(os);
  return os;
}
