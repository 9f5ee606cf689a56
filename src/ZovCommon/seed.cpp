/*
 * Settles the number the run's random objects start from and keeps a log from which the run can be
 * repeated. The first handler built takes that number from seeds.in, else from the override, else
 * from time, process id and /dev/urandom, and then opens seeds.out; later handlers share the
 * choice through static state. Handlers given an identifier get a counter per identifier instead
 * of a seed. An override must come before the first handler, and no handler may follow clean(),
 * which marks the log complete.
 */
#include "ZovCommon/seed.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "MD5/md5.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"

// UINT_MAX stands for "not set" here, which is why overrideExternalSeed() refuses it as a seed.
unsigned SeedHandler::_externalSeed = UINT_MAX;
unsigned SeedHandler::_nextSeed = UINT_MAX;
unsigned SeedHandler::_progOverrideExternalSeed = UINT_MAX;
bool SeedHandler::_cleaned = false;
bool SeedHandler::_haveRandObj = false;
bool SeedHandler::_loggingOff = false;

namespace {

// Plain pointers, constant-initialised: usable by generators built during
// static initialisation of other units, and by the fatal report at any time.
std::ifstream* seedInFile = nullptr;
std::ofstream* seedOutFile = nullptr;

using CounterMap = std::map<std::string, unsigned, SeedHandlerCompareStrings>;
// Created at the first new-style handler; released after the seed log is
// closed at exit.
CounterMap* counters = nullptr;

void closeSeedInFile() {
  if (!seedInFile) return;
  seedInFile->close();
  delete seedInFile;
  seedInFile = nullptr;
}

// Declared after the state above so that it is destroyed first.
SeedCleaner theSeedCleaner;

const char* const kNoInitialSeed =
    "File seeds.in exists but program was unable to read initial seed therefrom";
// What a refusal of the file's words says it must hold.
const char* const kSeedsInForm =
    "; seeds.in must hold the completion flag 0 and then the seed, numbers from 0 to 4294967295 "
    "separated by white space (as -seed writes it)";

// The next number of seeds.in, which is `what`: an unsigned decimal. A file
// without it (`missing` says how) or with another word there ends the run
// as the environment's fault.
unsigned seedsInNumber(std::istream& in, const char* what, const char* missing) {
  std::string word;
  if (!(in >> word)) {
    const std::string why = zov_files::cannotRead("seeds.in");
    zovuserfatal(!in.bad(), kNoInitialSeed << ": it cannot be read: "
                                           << (why.empty() ? zov_files::lastReason() : why));
    zovuserfatalNow(kNoInitialSeed << ": " << missing << kSeedsInForm);
  }
  // One leading '+' is accepted, but a '+' alone has no digits and is refused.
  const std::size_t first = word[0] == '+' ? 1 : 0;
  bool number = word.size() > first;
  unsigned long long value = 0;
  for (std::size_t i = first; i < word.size() && number; ++i) {
    // The range is checked after each digit, so value is at most UINT_MAX before it is multiplied
    // and cannot overflow 64 bits. 4294967295 passes; 4294967296 fails at its last digit.
    number = word[i] >= '0' && word[i] <= '9';
    value = 10 * value + static_cast<unsigned>(word[i] - '0');
    number = number && value <= UINT_MAX;
  }
  if (word.size() > 40) word = word.substr(0, 40) + "...";
  zovuserfatal(number, kNoInitialSeed << ": " << what << " \"" << word
                                      << "\" is not a number from 0 to " << UINT_MAX
                                      << kSeedsInForm);
  return static_cast<unsigned>(value);
}

}  // namespace

SeedCleaner::~SeedCleaner() {
  SeedHandler::clean();
  delete counters;
  counters = nullptr;
}

// %g keeps six significant digits: a time of 1700000123 is written 1.7e+09. Runs close in time
// therefore differ by the process id and the random part.
std::string nondetSeedText(double time, int pid, const int* randomPart) {
  char buf[64];
  if (randomPart)
    std::snprintf(buf, sizeof buf, "%g %d %d", time, pid, *randomPart);
  else
    std::snprintf(buf, sizeof buf, "%g %d", time, pid);
  return buf;
}

SeedHandler::SeedHandler(unsigned seed) {
  _init();
  // Automatic seeds count up from the initial one: 100 gives 100, 101, 102. They are neither read
  // from seeds.in nor logged singly, since the initial seed is already in the log.
  if (seed == UINT_MAX) {
    _seed = _nextSeed++;
    return;
  }
  _seed = seed;
  // While seeds.in has numbers left, each explicit seed is replaced by the next one, so a replay
  // depends on building the objects in the same order. The number really used is the one logged.
  if (seedInFile) {
    unsigned fromFile = 0;
    if (*seedInFile >> fromFile)
      _seed = fromFile;
    else
      closeSeedInFile();  // out of numbers: explicit seeds are used as given
  }
  if (!_loggingOff) {
    zovfatal(seedOutFile != nullptr, "Internal error: unable to log random seed to file");
    *seedOutFile << _seed << std::endl;
  }
}

SeedHandler::SeedHandler(const char* locIdent, unsigned counter) : _newStyle(true) {
  _init();
  zovfatal(locIdent != nullptr, "Random object needs a local identifier, got a null pointer");
  _locIdent = locIdent;
  // A given counter is not entered in the map, so the automatic counters take no account of it.
  if (counter != UINT_MAX) {
    _counter = counter;
    return;
  }
  if (!counters) counters = new CounterMap;
  auto it = counters->find(_locIdent);
  if (it != counters->end()) {
    // The map holds the last counter handed out: an identifier's first automatic use gets 0, its
    // second 1.
    _counter = ++it->second;
  } else {
    _counter = 0;
    counters->emplace(_locIdent, 0u);
  }
}

void SeedHandler::_init() {
  zovfatal(!_cleaned, "Can't create random object after calling SeedHandler::clean()");
  // The seed must be chosen before the log is opened, because the log's second line is
  // _externalSeed.
  if (!_haveRandObj) {
    _chooseInitNondetSeed();
    if (!_loggingOff) _initializeOutFile();
  }
  _haveRandObj = true;
}

void SeedHandler::_chooseInitNondetSeed() {
  unsigned seed;
  // The stream stays open after the first two numbers are read; the explicit seeds that follow are
  // taken from it one by one.
  seedInFile = new std::ifstream("seeds.in");
  if (!seedInFile->is_open()) {
    delete seedInFile;
    seedInFile = nullptr;
    // A seeds.in that is there but cannot be opened would silently give
    // another seed than the one it holds.
    std::error_code ec;
    // The error_code form of exists() returns false on failure instead of throwing.
    zovuserfatal(!std::filesystem::exists("seeds.in", ec),
                 "File seeds.in exists but cannot be read: " << zov_files::cannotRead("seeds.in"));
    if (_progOverrideExternalSeed != UINT_MAX) {
      seed = _progOverrideExternalSeed;
    } else {
      double now = static_cast<double>(std::time(nullptr));
      int pid = static_cast<int>(getpid());
      std::string text;
      if (std::FILE* dev = std::fopen("/dev/urandom", "r")) {
        int randomPart = 0;
        if (std::fread(&randomPart, sizeof randomPart, 1, dev) != 1) {
          // Any value that differs between runs will do.
          auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
          // Folds the upper half of the tick count into the lower, as the cast to int keeps only
          // 32 bits.
          randomPart = static_cast<int>(ticks ^ (ticks >> 32));
        }
        std::fclose(dev);
        text = nondetSeedText(now, pid, &randomPart);
      } else {
        text = nondetSeedText(now, pid, nullptr);
      }
      seed = static_cast<unsigned>(MD5(text.c_str(), true));
    }
  } else {
    std::cerr << "File seeds.in exists and will override all seeds, including hardcoded ones "
              << std::endl;
    const unsigned flag =
        seedsInNumber(*seedInFile, "the completion flag (its first word)", "the file is empty");
    // seeds.out has this same layout and begins with 1 until clean() runs, so the log of an
    // unfinished run can still be replayed, with a warning.
    zovwarn(flag == 0, "File seeds.in appears to come from a process that never completed\n");
    seed = seedsInNumber(*seedInFile, "the seed (its second word)",
                         "it holds no seed after the completion flag");
    zovwarn(_progOverrideExternalSeed == UINT_MAX,
            "\nThere is a programmatic override of the external seed, which will be ignored "
            "because seeds.in exists");
  }
  // Only _nextSeed advances from here; _externalSeed keeps the initial value for the log and the
  // warnings.
  _nextSeed = seed;
  _externalSeed = seed;
}

void SeedHandler::_initializeOutFile() {
  {
    // An existing log is overwritten only if its first number is 0. With another number, or none,
    // the file is left untouched and logging is turned off for this process. The inner block
    // closes the probe before the file is truncated.
    std::ifstream probe("seeds.out");
    if (probe.is_open()) {
      unsigned first = 0;
      if (!(probe >> first)) {
        zovwarn(false,
                "Unable to determine whether file seeds.out is in use; random seeds from this "
                "process will not be logged.\n  Initial non-deterministic seed is "
                    << _externalSeed);
        _loggingOff = true;
      } else if (first != 0) {
        zovwarn(false,
                "File seeds.out is in use; random seeds from this process will not be logged.\n"
                "Initial non-deterministic seed is "
                    << _externalSeed
                    << ".\nIf there is no other process running in this directory, then an "
                       "earlier\nprocess may have terminated\nabnormally. You should remove or "
                       "rename seeds.out\n");
        _loggingOff = true;
      }
    }
  }
  if (_loggingOff) return;
  // Kept even when it could not be opened: its writes are then lost silently.
  seedOutFile = new std::ofstream("seeds.out", std::ios::out | std::ios::trunc);
  *seedOutFile << 1 << std::endl;
  *seedOutFile << _externalSeed << std::endl;
}

void SeedHandler::clean() {
  _cleaned = true;
  if (seedOutFile) {
    if (seedOutFile->is_open()) {
      // Overwrites just the leading 1 with 0; both are one character, so the seeds after it stay
      // in place. A second call finds null pointers and changes nothing.
      seedOutFile->seekp(0);
      seedOutFile->put('0');
      seedOutFile->close();
    }
    delete seedOutFile;
    seedOutFile = nullptr;
  }
  closeSeedInFile();
}

void SeedHandler::overrideExternalSeed(unsigned seed) {
  // The initial seed is chosen once, with the first random object, so a later override would have
  // no effect.
  zovfatal(!_haveRandObj,
           "Can't call SeedHandler::overrideExternalSeed() after creating a random object");
  zovfatal(seed != UINT_MAX, "Can't pass UINT_MAX to SeedHandler::overrideExternalSeed()");
  _progOverrideExternalSeed = seed;
}

// Before the first random object this keeps seeds.out from being opened at all. Afterwards it only
// stops further seeds from being logged, and clean() still marks the open file complete.
void SeedHandler::turnOffLogging() { _loggingOff = true; }
