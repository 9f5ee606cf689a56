// Seed handling: one external seed per run, fixed when the first random
// object is created (from "seeds.in", a programmatic override or a
// non-deterministic MD5 seed), and the seed log "seeds.out".
#ifndef ZOVCOMMON_SEED_H
#define ZOVCOMMON_SEED_H

#include <climits>
#include <cstring>
#include <string>

// Byte-wise strcmp order of identifier texts.
struct SeedHandlerCompareStrings {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  }
};

class SeedHandler {
 public:
  // Old style: UINT_MAX asks for the next automatic seed (external seed, +1,
  // +2, ...); an explicit seed is replaced by the next number of "seeds.in"
  // while it has numbers, and logged.
  explicit SeedHandler(unsigned seed);
  // New style: identifier and counter; UINT_MAX asks for the next counter of
  // this identifier.
  SeedHandler(const char* locIdent, unsigned counter);
  ~SeedHandler() = default;

  unsigned getSeed() const { return _seed; }
  bool isNewStyle() const { return _newStyle; }
  const char* getLocIdent() const { return _locIdent.c_str(); }
  unsigned getCounter() const { return _counter; }

  // Marks the seed log complete and closes the seed files. Run by every fatal
  // or assertion report and at normal exit.
  static void clean();
  static void overrideExternalSeed(unsigned seed);
  static void turnOffLogging();

  // The run's external seed; UINT_MAX until the first random object exists.
  static unsigned _externalSeed;

  // Read-only views of the process-wide state.
  static unsigned getNextSeed() { return _nextSeed; }
  static bool haveRandObj() { return _haveRandObj; }
  static bool isCleaned() { return _cleaned; }
  static bool isLoggingOff() { return _loggingOff; }

 private:
  void _init();
  static void _chooseInitNondetSeed();
  static void _initializeOutFile();

  unsigned _seed = UINT_MAX;
  std::string _locIdent;
  unsigned _counter = UINT_MAX;
  bool _newStyle = false;

  static unsigned _nextSeed;
  static unsigned _progOverrideExternalSeed;
  static bool _cleaned;
  static bool _haveRandObj;
  static bool _loggingOff;
};

// Its one static instance closes the seed log at normal process exit.
class SeedCleaner {
 public:
  SeedCleaner() = default;
  ~SeedCleaner();
};

// Text of a non-deterministic seed: "%g %d %d" of time, process id and a
// random integer ("%g %d" without the random part).
std::string nondetSeedText(double time, int pid, const int* randomPart);

#endif
