// Names of the files a run writes, chosen so that no output overwrites one of
// the run's inputs.
#ifndef DRIVER_OUTPUTNAMES_H
#define DRIVER_OUTPUTNAMES_H

#include <map>
#include <string>
#include <vector>

class OutputNames {
 public:
  void addInput(const std::string& path);
  // The .aux file and every file name it may hold (each word after the
  // first of a line, taken relative to the .aux file's directory).
  void addAuxInputs(const std::string& auxPath);
  // True when the path names an input (the same file, or the same path).
  bool isInput(const std::string& path) const;

  // The usual name unless it names an input; then the stem with "-vantor"
  // (and a number when needed) before the extension. A replaced name is
  // reported by a warning the first time it is chosen; the same usual name
  // always gives the same answer.
  std::string choose(const std::string& usual);
  // The names chosen so far.
  std::vector<std::string> chosen() const;
  // A base name from which none of base + extension names an input.
  std::string chooseBase(const std::string& base, const std::vector<std::string>& exts) const;

 private:
  std::vector<std::string> _inputs;  // as given and made absolute
  std::map<std::string, std::string> _chosen;
};

#endif
