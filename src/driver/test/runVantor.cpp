/*
 * Test helpers that run a program through the shell and collect what it leaves behind. A run's two
 * output streams go to files in its directory, which are read into the result and then removed, so
 * a test that lists the directory does not meet them. The text helpers pick lines or counts out of
 * such output or of saved files.
 */
#include "runVantor.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "RBPlace/rbplace.h"

namespace fs = std::filesystem;

namespace {

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds \' and
  // reopens it: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

std::string placedLines(const fs::path& pl) {
  std::string text;
  std::istringstream in(readFile(pl));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("#", 0) != 0) text += line + "\n";
  return text;
}

VantorResult runVantor(const fs::path& dir, const std::vector<std::string>& args,
                       const std::string& prefix) {
  return runProgram(ZOV_VANTOR, dir, args, prefix);
}

VantorResult runProgram(const std::string& program, const fs::path& dir,
                        const std::vector<std::string>& args, const std::string& prefix) {
  fs::create_directories(dir);
  const fs::path outFile = fs::absolute(dir) / ".stdout";
  const fs::path errFile = fs::absolute(dir) / ".stderr";
  // The paths are absolute because the cd comes first. The prefix stays unquoted so that the shell
  // interprets it; a ulimit there must bring its own ; or &&. With exec the program replaces the
  // shell, so a signal that kills it shows in the status below.
  std::string cmd = "cd " + shellQuoted(fs::absolute(dir).string()) + " && " + prefix + " exec " +
                    shellQuoted(program);
  for (const std::string& a : args) cmd += " " + shellQuoted(a);
  cmd += " > " + shellQuoted(outFile.string()) + " 2> " + shellQuoted(errFile.string());
  const int raw = std::system(cmd.c_str());
  VantorResult r;
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  // Signal 11 gives 139; status stays -1 when neither test holds.
  if (WIFSIGNALED(raw)) r.status = 128 + WTERMSIG(raw);
  r.out = readFile(outFile);
  r.err = readFile(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return r;
}

fs::path copyTinyDesign(const fs::path& dir) {
  fs::create_directories(dir);
  for (const char* ext : {".aux", ".nodes", ".nets", ".wts", ".pl", ".scl"})
    fs::copy_file(fs::path(ZOV_TEST_DATA) / (std::string("tiny") + ext),
                  dir / (std::string("tiny") + ext), fs::copy_options::overwrite_existing);
  return dir / "tiny.aux";
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

unsigned countOf(const std::string& text, const std::string& part) {
  unsigned n = 0;
  // Stepping by one counts overlapping matches too: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::unique_ptr<RBPlacement> loadQuiet(const std::filesystem::path& aux) {
  const char* args[] = {"test", "-verb", "0_0_0"};
  const RBPlacement::Parameters params(3, args);
  testing::internal::CaptureStdout();
  auto rbp = std::make_unique<RBPlacement>(aux.string().c_str(), params);
  testing::internal::GetCapturedStdout();
  return rbp;
}
