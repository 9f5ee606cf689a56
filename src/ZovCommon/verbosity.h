// Verbosity levels: how much a component prints. The first three levels have
// shared meanings (actions, system resources, major statistics); further
// levels are free for component-specific debugging output.
#ifndef ZOVCOMMON_VERBOSITY_H
#define ZOVCOMMON_VERBOSITY_H

#include <concepts>
#include <initializer_list>
#include <ostream>
#include <vector>

class Verbosity {
  // Declared first: the references below bind to its entries.
  std::vector<unsigned> _levels;

 public:
  unsigned& forActions;
  unsigned& forSysRes;
  unsigned& forMajStats;

  // 1 1 1.
  Verbosity();
  // From a level text such as "1_2_3", "silent" or "0"; null means silent.
  explicit Verbosity(const char* levels);
  // From -verb on the command line; -h / -help print the key and give 0 0 0.
  Verbosity(int argc, const char* const argv[]);
  // numLevels, then that many levels.
  template <std::convertible_to<unsigned>... More>
  Verbosity(unsigned numLevels, unsigned actions, unsigned sysRes, unsigned majStats, More... more)
      : Verbosity(numLevels, {actions, sysRes, majStats, static_cast<unsigned>(more)...}) {}
  explicit Verbosity(const std::vector<unsigned>& levels);
  Verbosity(const Verbosity& other);

  // Never reallocates the target: a smaller target keeps its size (warning).
  Verbosity& operator=(const Verbosity& other);

  unsigned& operator[](unsigned i);
  unsigned operator[](unsigned i) const;
  unsigned getNumLevels() const { return static_cast<unsigned>(_levels.size()); }
  const std::vector<unsigned>& getLevels() const { return _levels; }

  friend std::ostream& operator<<(std::ostream& os, const Verbosity& verb);

 private:
  Verbosity(unsigned numLevels, std::initializer_list<unsigned> given);
  void _ctructFromString(const char* levels);
};

std::ostream& operator<<(std::ostream& os, const Verbosity& verb);

#endif
