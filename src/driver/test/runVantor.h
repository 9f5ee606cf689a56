// Runs the vantor program in a directory and collects what it printed.
#ifndef DRIVER_TEST_RUNVANTOR_H
#define DRIVER_TEST_RUNVANTOR_H

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class RBPlacement;

struct VantorResult {
  int status = -1;  // exit status; 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

// Runs vantor with the arguments in dir (created when missing); `prefix` is
// put before the command in the shell (for example a ulimit).
VantorResult runVantor(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::string& prefix = "");
// The same with another build of the program.
VantorResult runProgram(const std::string& program, const std::filesystem::path& dir,
                        const std::vector<std::string>& args, const std::string& prefix = "");

std::string readFile(const std::filesystem::path& p);
// A .pl file but for its comment lines (they hold the time).
std::string placedLines(const std::filesystem::path& pl);
// The tiny fixture design copied into dir; returns the .aux path.
std::filesystem::path copyTinyDesign(const std::filesystem::path& dir);
// Lines of text that begin with the prefix.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);
unsigned countOf(const std::string& text, const std::string& part);
// The Bookshelf design of `aux`, read without its progress messages.
std::unique_ptr<RBPlacement> loadQuiet(const std::filesystem::path& aux);

#endif
