// The placement program: log redirection, banner, run information, the run's
// seed, then one Vantor object that performs the whole run.
#include "driver/vantor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/infolines.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/r250.h"
#include "ZovCommon/seed.h"
#include "ZovCommon/zovassert.h"
#include "driver/optionCheck.h"
#include "driver/outputNames.h"
#include "driver/vantorParams.h"

namespace {

void printBanner() {
  std::cout << "\n"
            << "Vantor/Brova 9.4 (October 2005)"
            << "\n"
            << "Compiled " << __DATE__ << " at " << __TIME__ << "\n"
            << "\n"
            << "# Built on " << __DATE__ << " at " << __TIME__ << "\n"
            << "#  on Unix "
            << "\n"
            << "#  from " << __FILE__ << " and libraries "
            << " "
            << "\n"
            << "#  using g++ " << __VERSION__ << " compiler "
            << "\n";
}

// Steps 1 to 8; memory running out anywhere in them is main's to report.
int runProgram(int argc, const char** argv) {
  // A file that an option names for output must not be an input: checked
  // before anything, the log included, is written.
  OutputNames inputs;
  inputs.addRunInputs(argc, argv);
  inputs.refuseNamedOutputs(namedOutputs(argc, argv));

  // 1. Log file.
  StringParam logParam("log", argc, argv);
  if (logParam.found()) {
    const char* logName = logParam.getString();
    {
      std::ofstream probe(logName, std::ios::trunc);
      zovuserfatal(probe.is_open(),
                   "Could not open logfile " << logName << ": " << zov_files::cannotWrite(logName));
    }
    std::cout.flush();
    std::cerr.flush();
    zovuserfatal(std::freopen(logName, "a", stdout) != nullptr,
                 "Could not open logfile " << logName << ": " << std::strerror(errno));
    zovuserfatal(std::freopen(logName, "a", stderr) != nullptr,
                 "Could not open logfile " << logName << ": " << std::strerror(errno));
  }

  // 2.-3.
  std::cout << getZOVMessageBuf() << std::flush;
  printBanner();

  // The options of a run are checked before any file but the log is written.
  const bool help = Param(Param::NOPARAM, argc, argv).found() ||
                    Param("help", Param::BOOL, argc, argv).found() ||
                    Param("h", Param::BOOL, argc, argv).found();
  if (!help) checkCommandLine(argc, argv);

  // 4. Seed.
  const unsigned seed = unsignedOption("seed", argc, argv);
  if (seed != UINT_MAX) {
    std::ofstream seeds("seeds.in", std::ios::trunc);
    zovuserfatal(seeds.is_open(),
                 "Unable to open seeds.in for writing: " << zov_files::cannotWrite("seeds.in"));
    seeds << "0"
          << "\n"
          << seed << "\n";
    seeds.close();
    zovuserfatal(!seeds.fail(), "Unable to open seeds.in for writing: " << std::strerror(errno));
  }

  // 5. Run information.
  std::cout << "# Start Time " << TimeStamp(true) << "# This binary compiled for "
            << sizeof(void*) * 8 << "-bit mode"
            << "\n";
  std::cout << CmdLine(argc, argv) << std::flush;
  std::cout << ExecInfo() << std::flush;
  std::cout << User() << std::flush;
  if (VMemUsage::_phys_total >= 0)
    std::cout << "# Total Physical Memory: " << VMemUsage::_phys_total << "MB"
              << "\n";

  // 6.-7. The first random object fixes the run's seed. A help request
  // writes no file, not even the seed log.
  if (help) SeedHandler::turnOffLogging();
  RandomNumberGeneratorT<RandomKernel250> firstRng(0, 4294967295.0, UINT_MAX, Verbosity("silent"));
  std::cout << "# The random seed for this run is " << RandomRoot::getExternalSeed() << "\n"
            << "\n"
            << "\n";

  // 8. The run. An output that could not be written (its result kept
  // elsewhere) makes the run a failure; so does a result that legalisation
  // left not legal, with a status of its own.
  int status = 0;
  {
    Vantor run(argc, argv);
    if (!run.outputsWritten())
      status = 1;
    else if (!run.resultsLegal())
      status = 2;
  }
  // What the run printed, cut short (a full disk, a file-size limit), fails
  // it too; one more write gives the system's reason.
  std::cout << std::flush;
  if (!std::cout || std::ferror(stdout)) {
    std::clearerr(stdout);
    errno = 0;
    const bool failed = std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0;
    zovuserfatal(false, "Cannot write the standard output"
                            << (failed && errno != 0 ? ": " + zov_files::reason(errno) : "")
                            << ": what the run printed there is incomplete");
  }
  return status;
}

}  // namespace

int main(int argc, const char** argv) {
  // Past a file-size limit a write fails (EFBIG) and its writer says so, as
  // on a full disk, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);

  try {
    return runProgram(argc, argv);
  } catch (const std::bad_alloc&) {
    // What was built is unwound by now; the memory report may still find too
    // little room, the closing line is printed all the same.
    std::cout.clear();
    try {
      std::cout << "\n" << MaxMem(true) << "\n";
    } catch (const std::bad_alloc&) {
    }
    std::cout.clear();
    std::cout << "Vantor has run out of memory. Exiting."
              << "\n"
              << std::flush;
    return EXIT_FAILURE;
  }
}
