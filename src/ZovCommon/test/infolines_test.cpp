/*
 * Checks the lines a program prints about its run, the probes that read process memory, the
 * tracker of peak memory and the message buffer. Expected values are worked out again through
 * system calls such as uname and readlink, or come from small files in the format of /proc,
 * written to the working directory. MaxMem keeps process-wide state, so its tests share a fixture
 * that resets it and replaces its probes with functions returning the static numbers of FakeMem. A
 * test changes those numbers between update calls to play growth or page faults.
 */
#include "ZovCommon/infolines.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ZovCommon/platfDepend.h"

namespace {

// "Www Mmm dd hh:mm:ss yyyy\n": A upper, a lower, 9 digit, _ blank or digit.
bool isAsctime(const std::string& s) {
  // asctime pads a one-digit day with a blank, as in "Jan  5", so the text is 25 characters long
  // with its newline whatever the date, and can be compared place by place.
  const std::string form = "Aaa Aaa _9 99:99:99 9999\n";
  if (s.size() != form.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char f = form[i], c = s[i];
    bool ok = f == 'A'   ? (c >= 'A' && c <= 'Z')
              : f == 'a' ? (c >= 'a' && c <= 'z')
              : f == '9' ? (c >= '0' && c <= '9')
              : f == '_' ? (c == ' ' || (c >= '0' && c <= '9'))
                         : c == f;
    if (!ok) return false;
  }
  return true;
}

void writeFile(const std::string& path, const std::string& text) {
  // The stream closes on return, so the whole text is in the file before a probe opens it.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Injected memory and page-fault readings for MaxMem.
struct FakeMem {
  // Static, so that the four functions can serve as probes without an object and a test can change
  // a reading after the probes are installed.
  static double vsize, minor, major, rss;
  static double virtualMB() { return vsize; }
  static double minorFaults() { return minor; }
  static double majorFaults() { return major; }
  static double residentMB() { return rss; }
};
double FakeMem::vsize = 0;
double FakeMem::minor = 0;
double FakeMem::major = 0;
double FakeMem::rss = -1;

// Counts the size readings from now on; returns the count.
const unsigned& countReads() {
  // Callers get a reference to this live counter and must bind it as a reference; a copy would
  // stay at 0. Being static, it can be raised by a lambda without captures.
  static unsigned reads = 0;
  reads = 0;
  MaxMem::setProbes({[]() {
                       ++reads;
                       return FakeMem::vsize;
                     },
                     FakeMem::minorFaults, FakeMem::majorFaults, FakeMem::residentMB});
  return reads;
}

// Each test starts without measurements and with known readings: 100 MB in use, 3000 minor and no
// major page faults, and a resident size of -1, which stands for unreadable.
class MaxMemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MaxMem::reset();
    MaxMem::setProbes(
        {FakeMem::virtualMB, FakeMem::minorFaults, FakeMem::majorFaults, FakeMem::residentMB});
    FakeMem::vsize = 100;
    FakeMem::minor = 3000;
    FakeMem::major = 0;
    FakeMem::rss = -1;
  }
  void TearDown() override {
    // MaxMem outlives the fixture, so the real probes must go back or later tests in this process
    // would measure FakeMem's numbers. The reset then drops the peak reached with them.
    MaxMem::setProbes(MaxMem::defaultProbes());
    MaxMem::reset();
  }
};

}  // namespace

TEST(InfoLines, TimeStamp) {
  TimeStamp plain(true);
  std::string p = plain.str();
  ASSERT_EQ(p.size(), 25u);
  EXPECT_TRUE(isAsctime(p)) << p;
  TimeStamp full;
  std::string f = static_cast<const char*>(full);
  ASSERT_EQ(f.rfind("# Created      : ", 0), 0u);
  // The label is 17 characters long, so the rest is the bare time with its newline, the same form
  // that TimeStamp(true) gives alone.
  EXPECT_TRUE(isAsctime(f.substr(17))) << f;
}

TEST(InfoLines, CmdLine) {
  const char* argv[] = {"prog", "-f", "x.aux"};
  CmdLine c(3, argv);
  EXPECT_EQ(c.str(), "# Command line : prog -f x.aux \n");
  // The count decides, not the array: with 0 no word is printed although argv holds three. Each
  // printed word is followed by a blank, which is why a blank stands before the newline above.
  CmdLine none(0, argv);
  EXPECT_EQ(none.str(), "# Command line : \n");
  char* mutableArgv[] = {const_cast<char*>("p"), nullptr};
  EXPECT_EQ(CmdLine(1, mutableArgv).str(), "# Command line : p \n");
}

TEST(InfoLines, PlatformUserAndHome) {
  utsname u;
  ASSERT_EQ(uname(&u), 0);
  EXPECT_EQ(Platform().str(), std::string("# Platform     : ") + u.sysname + " " + u.release + " " +
                                  u.version + " " + u.machine + " \n");

  // getpwuid gives null for a user id without a passwd entry, as can happen in a container; both
  // classes then say "unknown".
  passwd* pw = getpwuid(getuid());
  if (pw) {
    char host[256];
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    // User shows at most 30 characters of the host name, so a name of 40 loses its last 10 here
    // too.
    std::string h = std::string(host).substr(0, 30);
    EXPECT_EQ(User().str(), std::string("# User         : ") + pw->pw_name + "@" + h + " \n");
    EXPECT_EQ(UserHomeDir().str(), pw->pw_dir);
  } else {
    EXPECT_EQ(User().str(), "# User         : unknown \n");
    EXPECT_EQ(UserHomeDir().str(), "unknown");
  }
}

TEST(InfoLines, ExecutableAndWorkingDirectory) {
  char exe[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
  ASSERT_GT(n, 0);
  // readlink writes no terminating zero, so the length must come from its return value.
  std::string exePath(exe, static_cast<size_t>(n));
  EXPECT_EQ(ExecLocation().str(), exePath.substr(0, exePath.rfind('/')));

  char cwd[PATH_MAX + 1];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string info = ExecInfo().str();
  std::string head =
      std::string("# Working directory : ") + cwd + "\n# Executable : " + exePath + "\n";
  // Only the first two lines are compared, because what follows them can depend on the machine.
  EXPECT_EQ(info.substr(0, head.size()), head);
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(info.back(), '\n');
  std::ostringstream os;
  os << ExecInfo();
  EXPECT_EQ(os.str(), info);
}

TEST(InfoLines, ProcessorLines) {
  writeFile("cpuinfo_two",
            "processor\t: 0\n"
            "cpu MHz\t\t: 999.0\n"  // before any model line: discarded by the model line
            "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"
            "stepping\t: 7\n"
            "cpu MHz\t\t: 2200.004\n"
            "\n"
            "processor\t: 1\n"
            "model name\t: AMD EPYC 7B12\n"
            "cpu MHz\t\t: 2249.998\n");
  // The model text stops at the first character outside the accepted set ('@').
  EXPECT_EQ(ExecInfo::processorLines("cpuinfo_two"),
            "# CPU1 : 2200.00MHz Intel(R) Xeon(R) CPU \n# CPU2 : 2250.00MHz AMD EPYC 7B12");

  writeFile("cpuinfo_nomhz", "model name\t: Some CPU\nflags\t: fpu\n");
  // A model without a speed gives no line, and an unreadable file gives the same empty text.
  EXPECT_EQ(ExecInfo::processorLines("cpuinfo_nomhz"), "");
  EXPECT_EQ(ExecInfo::processorLines("no_such_cpuinfo"), "");

  // Many processors: the lines are cut at 4095 characters.
  std::string many;
  // A line such as "# CPU1 : 1000.00MHz Model X" takes 28 characters with its newline, so 200
  // processors give over 5600, well past the limit.
  for (int i = 0; i < 200; ++i) many += "model name\t: Model X\ncpu MHz\t: 1000\n";
  writeFile("cpuinfo_many", many);
  std::string lines = ExecInfo::processorLines("cpuinfo_many");
  EXPECT_EQ(lines.size(), 4095u);
  EXPECT_EQ(lines.rfind("# CPU1 : 1000.00MHz Model X\n# CPU2 : ", 0), 0u);
}

TEST(Probes, KbLines) {
  writeFile("status_rss", "Name:\tx\nVmPeak:\t  9999 kB\nVmRSS:\t    2048 kB\nVmRSS: 1 kB\n");
  // The first line that starts with the key counts, not the later "1 kB", and 2048 kB is returned
  // as 2 megabytes.
  EXPECT_DOUBLE_EQ(readProcKbLine("status_rss", "VmRSS:"), 2.0);
  // XVmRSS: contains the key but does not start with it. The result is then -1, the same as for a
  // file that cannot be opened.
  writeFile("status_norss", "Name:\tx\nXVmRSS:\t 100 kB\nVmHWM: 5 kB\n");
  EXPECT_EQ(readProcKbLine("status_norss", "VmRSS:"), -1);
  EXPECT_EQ(readProcKbLine("no_such_status", "VmRSS:"), -1);
  // The key inside an overlong line is no line start.
  writeFile("status_long", std::string(499, 'x') + "VmRSS: 77 kB\n" + "MemTotal:  1024 kB\n");
  EXPECT_EQ(readProcKbLine("status_long", "VmRSS:"), -1);
  EXPECT_DOUBLE_EQ(readProcKbLine("status_long", "MemTotal:"), 1.0);
  // CR-LF lines read the same.
  writeFile("status_crlf", "Name:\tx\r\nVmRSS:\t 512 kB\r\n");
  EXPECT_DOUBLE_EQ(readProcKbLine("status_crlf", "VmRSS:"), 0.5);
}

TEST(Probes, StatVirtualSize) {
  std::string fields;
  // Each field holds its own number except field 23, the virtual size, which holds 3145728 (3 MB).
  // A reader one field off would return 22 or 24.
  for (int f = 3; f <= 30; ++f) fields += " " + std::to_string(f == 23 ? 1048576 * 3 : f);
  writeFile("stat_plain", "1234 (prog)" + fields + "\n");
  EXPECT_EQ(readStatVirtualBytes("stat_plain"), 3.0 * 1048576);
  // A command name with blanks and parentheses does not shift the fields.
  writeFile("stat_blanks", "1234 (my (odd) prog)" + fields + "\n");
  // This name adds two blanks and an inner ')', so fields can be counted only from the last ')' of
  // the line.
  EXPECT_EQ(readStatVirtualBytes("stat_blanks"), 3.0 * 1048576);
  writeFile("stat_short", "1234 (prog) S 1 2\n");
  EXPECT_EQ(readStatVirtualBytes("stat_short"), -1);
  EXPECT_EQ(readStatVirtualBytes("no_such_stat"), -1);
}

TEST(Probes, LiveProcess) {
  EXPECT_GT(getPeakMemoryUsage(), 1.0);
  EXPECT_GT(getVmRSS(), 0.5);
  // Resident pages are part of the address space, and both values are in megabytes.
  EXPECT_LE(getVmRSS(), getPeakMemoryUsage());
  EXPECT_GT(getTotalPhysMemSize(), 16.0);
  EXPECT_EQ(VMemUsage::_phys_total, getTotalPhysMemSize());
  EXPECT_EQ(VMemUsage::measureRSS() > 0, true);
  EXPECT_GE(VMemUsage::measureMinPageFaults(), 1.0);
  EXPECT_GE(VMemUsage::measureMajPageFaults(), 0.0);

  char cwd[PATH_MAX + 1];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(getProcSymlink("cwd"), cwd);
  EXPECT_EQ(getProcSymlink("no_such_link"), "");
  char small[5];
  getProcSymlink("cwd", small, sizeof small);
  // A buffer of 5 holds 4 characters and the terminating zero, so a longer path is cut, not
  // written past the end.
  EXPECT_EQ(std::string(small), std::string(cwd).substr(0, 4));
  // The old content shows that a failed lookup stores an empty string instead of leaving the
  // buffer alone.
  char buf[4096] = "junk";
  getProcSymlink("no_such_link", buf, sizeof buf);
  EXPECT_STREQ(buf, "");
}

// The probe keeps its stat file open; a forked child must read its own.
TEST(Probes, VirtualSizeOfForkedChild) {
  // This call has to come before the fork, so that the child inherits a probe already in use.
  const double parent = getPeakMemoryUsage();
  ASSERT_GT(parent, 1.0);
  // The child takes 512 MB and must see at least 400 MB more than the parent did, and agree within
  // 1 MB with a fresh read of /proc/self/stat. A probe still reading the parent's file would miss
  // the growth, and the child would exit with 1.
  EXPECT_EXIT(
      {
        void* volatile big = std::malloc(512u << 20);
        const double child = getPeakMemoryUsage();
        const double direct = readStatVirtualBytes("/proc/self/stat") / 1048576.0;
        std::free(big);
        std::exit(child > parent + 400 && std::fabs(child - direct) < 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Probes, MemoryGrowth) {
  // Must be created before the allocation: its value as a double is the growth in megabytes since
  // construction.
  MemChange change;
  double est = getMemoryUsageEstimate();
  if (est != -1) {
    EXPECT_GT(est, 0);
    EXPECT_LE(est, getPeakMemoryUsage() + 1);
  }
  // 256 MB of address space, never touched.
  void* big = std::malloc(256u << 20);
  ASSERT_NE(big, nullptr);
  EXPECT_GT(static_cast<double>(change), 200.0);
  MemUsage m;
  EXPECT_EQ(m.getPeak(), m.getEstimate());
  std::free(big);
}

TEST(Probes, MemUsageLine) {
  MemUsage m;
  std::ostringstream os;
  os << m;
  std::string s = os.str();
  const std::string head = "# Virtual Memory usage : ";
  const std::string tail = "MB (estimate)\n";
  ASSERT_EQ(s.rfind(head, 0), 0u);
  ASSERT_GE(s.size(), head.size() + 7 + tail.size());
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
  std::string num = s.substr(head.size(), s.size() - head.size() - tail.size());
  EXPECT_GE(num.size(), 7u);
  // The printed number is rounded, so it is compared to one part in a thousand. stod skips the
  // blanks that pad it to 7 places.
  EXPECT_NEAR(std::stod(num), m.getEstimate(), 1e-3 * m.getEstimate());
}

TEST_F(MaxMemTest, PeakFollowsGrowthOnly) {
  EXPECT_EQ(MaxMem::getMessage(), "No measurements taken");
  MaxMem::update("first");
  EXPECT_EQ(MaxMem::getPeak(), 100);
  FakeMem::vsize = 250;
  MaxMem::update("grown");
  EXPECT_EQ(MaxMem::getPeak(), 250);
  EXPECT_EQ(MaxMem::getMessage(), "grown");
  FakeMem::vsize = 120;
  MaxMem::update("shrunk");
  EXPECT_EQ(MaxMem::getPeak(), 250);
  EXPECT_EQ(MaxMem::getMessage(), "grown");
}

// A hot loop calling from one place reads memory a few times, not on every
// call, and the peak it reached is still reported under its name.
TEST_F(MaxMemTest, RepeatedCallsFromOnePlaceAreSampledNotRead) {
  const unsigned& reads = countReads();
  MaxMem::update("setup");
  for (unsigned i = 0; i < 10000; ++i) {
    if (i == 5000) FakeMem::vsize = 300;
    MaxMem::update("hot loop");
  }
  // The growth at call 5000 goes unread by most calls, yet the peak asked for below must include
  // it.
  EXPECT_LT(reads, 100u);
  EXPECT_EQ(MaxMem::getPeak(), 300);
  EXPECT_EQ(MaxMem::getMessage(), "hot loop");

  // The pending sample is taken, under its own place, before a call from
  // elsewhere and before a report.
  MaxMem::reset();
  // The reset drops peak and message but keeps the probes, so readings still come from FakeMem.
  FakeMem::vsize = 100;
  MaxMem::update("hot loop");
  FakeMem::vsize = 400;
  MaxMem::update("hot loop");
  // The 400 belongs to the second "hot loop" call, which was not read at once. This call takes it
  // under that name first, and "after" then shows no growth of its own.
  MaxMem::update("after");
  EXPECT_EQ(MaxMem::getPeak(), 400);
  EXPECT_EQ(MaxMem::getMessage(), "hot loop");
  MaxMem::reset();
  FakeMem::vsize = 100;
  MaxMem::update("hot loop");
  FakeMem::vsize = 500;
  MaxMem::update("hot loop");
  std::ostringstream text;
  text << MaxMem();
  EXPECT_NE(text.str().find("Peak process memory thus far: 500MB\nPeak process memory observed "
                            "in \"hot loop\""),
            std::string::npos)
      << text.str();
}

// A pending sample flushed by a call from elsewhere and that call's own
// sample share one reading, which callers can take as the latest.
TEST_F(MaxMemTest, PendingAndNextPlaceShareOneReading) {
  const unsigned& reads = countReads();
  EXPECT_EQ(MaxMem::lastReading(), -1);
  MaxMem::update("pass");
  MaxMem::update("pass");
  EXPECT_EQ(reads, 1u);
  FakeMem::vsize = 700;
  MaxMem::update("end");
  EXPECT_EQ(reads, 2u);
  EXPECT_EQ(MaxMem::lastReading(), 700);
  EXPECT_EQ(MaxMem::getPeak(), 700);
  EXPECT_EQ(MaxMem::getMessage(), "pass");
}

TEST_F(MaxMemTest, ThrashingOnFirstUpdateWarnsOnce) {
  FakeMem::minor = 3000;
  // 100/3000 is about 0.033, enough for a warning at the first update, though 0.03 is not enough
  // at a later one in ThrashingLater.
  FakeMem::major = 100;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  MaxMem::update("a");
  FakeMem::major = 1000;
  MaxMem::update("b");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "Minor page faults: 3000 Major page faults: 100\n");
  EXPECT_EQ(err.find("\nThrashing Detected!\nProcess may be trying to use more memory than is "
                     "available\n(memory might be consumed by other processes or file cache). "
                     "(Warning in "),
            0u)
      << err;
  // The warning's own "Thrashing" starts at position 1, after the newline, so a hit from 5 on
  // would be a second warning.
  EXPECT_EQ(err.find("Thrashing", 5), std::string::npos);
  EXPECT_TRUE(MaxMem::noticedThrashing());
}

TEST_F(MaxMemTest, ThrashingLater) {
  FakeMem::minor = 1000;
  FakeMem::major = 10;  // ratio 0.01: fine
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  MaxMem::update("a");
  EXPECT_FALSE(MaxMem::noticedThrashing());
  FakeMem::major = 30;  // over twice the first count, but 30/1000 is not above 0.04
  MaxMem::update("b");
  EXPECT_FALSE(MaxMem::noticedThrashing());
  // Now both conditions hold: 50 is over twice the first count of 10, and 50/1200 is about 0.042,
  // above 0.04.
  FakeMem::major = 50;
  FakeMem::minor = 1200;
  MaxMem::update("c");
  EXPECT_TRUE(MaxMem::noticedThrashing());
  FakeMem::major = 500;
  MaxMem::update("d");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "Minor page faults: 1200 Major page faults: 50\n");
  EXPECT_EQ(err.find("Thrashing Detected!"), 1u);
  EXPECT_EQ(err.find("Thrashing", 5), std::string::npos);
}

TEST_F(MaxMemTest, UnreadableFaultsStopWatching) {
  FakeMem::minor = -1;
  FakeMem::major = 5000;
  testing::internal::CaptureStdout();
  MaxMem::update("a");
  MaxMem::update("b");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // True here without any output: the flag also means that watching has ended, so it does not
  // prove that a warning was printed.
  EXPECT_TRUE(MaxMem::noticedThrashing());
}

TEST_F(MaxMemTest, Report) {
  FakeMem::vsize = 100.5;
  MaxMem::update("Beginning of run");
  FakeMem::major = 0;
  FakeMem::rss = -1;
  std::ostringstream quiet;
  quiet << MaxMem();
  EXPECT_EQ(quiet.str(),
            "Peak process memory thus far: 100.5MB\n"
            "Peak process memory observed in \"Beginning of run\"\n");
  FakeMem::rss = 12.25;
  std::ostringstream flagged;
  flagged << MaxMem(true);
  EXPECT_EQ(flagged.str(),
            "Minor page faults: 3000 Major page faults: 0\n"
            "Current resident memory: 12.25MB Peak process memory thus far: 100.5MB\n"
            "Peak process memory observed in \"Beginning of run\"\n");
  // A major count above 0 brings the page fault line without the flag; with a count of 0 only
  // MaxMem(true) prints it, and with the unreadable -1 not even that.
  FakeMem::major = 3;
  std::ostringstream faults;
  faults << MaxMem();
  EXPECT_EQ(faults.str().rfind("Minor page faults: 3000 Major page faults: 3\n", 0), 0u);
  FakeMem::major = -1;
  std::ostringstream unknown;
  unknown << MaxMem(true);
  EXPECT_EQ(unknown.str().find("page faults"), std::string::npos);
}

TEST(MessageBuf, PrintsByPriorityThenText) {
  ZOVMessageBuf buf;
  EXPECT_FALSE(buf.isPrinted());
  buf.addMessage(1, "low\n");
  buf.addMessage(5, "ab\n");
  buf.addMessage(5, "abc\n");
  buf.addMessage(9, "top\n");
  buf.addMessage(5, "b\n");
  std::ostringstream os;
  os << buf;
  // Higher priorities come first. Within priority 5 the texts run in descending order, so "b"
  // precedes "abc", and "abc" precedes "ab".
  EXPECT_EQ(os.str(), "top\nb\nabc\nab\nlow\n");
  EXPECT_TRUE(buf.isPrinted());
  EXPECT_EQ(buf.size(), 0u);
  std::ostringstream again;
  // Printing emptied the buffer, so a second print repeats nothing.
  buf.print(again);
  EXPECT_EQ(again.str(), "");
}

TEST(MessageBuf, ProcessWideInstance) {
  ZOVMessageBuf& a = getZOVMessageBuf();
  EXPECT_EQ(&a, &getZOVMessageBuf());
  std::ostringstream os;
  os << a;
  EXPECT_EQ(os.str(), "");
  // Printing marks the buffer as printed even when it held no message.
  EXPECT_TRUE(getZOVMessageBuf().isPrinted());
}
