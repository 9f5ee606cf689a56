// Names of the files a run writes, chosen so that no output overwrites one of
// the run's inputs.
#ifndef DRIVER_OUTPUTNAMES_H
#define DRIVER_OUTPUTNAMES_H

#include <map>
#include <string>
#include <vector>

// The base name of an option that may stand alone as a flag: its value when
// one follows that does not begin with '-', else `dflt`.
std::string optionalBase(const char* key, const char* dflt, int argc, const char** argv);

// A file that the user names by an option, and that option.
struct NamedOutput {
  std::string option;  // as "-log"
  std::string value;   // as given after the option
  std::string file;
};
// Every file that the options of the command line name for a run to write.
std::vector<NamedOutput> namedOutputs(int argc, const char** argv);
// The first option of the command line that asks the runs for a file (as
// "-save"); empty when none does.
std::string runOutputOption(int argc, const char** argv);

class OutputNames {
 public:
  void addInput(const std::string& path);
  // The .aux file and every file name it may hold (each word after the
  // first of a line, taken relative to the .aux file's directory and its CD
  // lines).
  void addAuxInputs(const std::string& auxPath);
  // The inputs the command line names: the file of -f (an .aux file and the
  // files it names, or the files of a floorplanning instance) and the file of
  // -selectSoft. Nothing is read but the .aux file.
  void addRunInputs(int argc, const char** argv);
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
  // Ends the run (exit status 1) when one of the named outputs is an input.
  void refuseNamedOutputs(const std::vector<NamedOutput>& named) const;

 private:
  std::vector<std::string> _inputs;  // as given and made absolute
  std::map<std::string, std::string> _chosen;
};

#endif
