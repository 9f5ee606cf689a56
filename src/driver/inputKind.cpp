/*
 * Tells which kind of design an .aux file describes by looking for a known format word at the
 * start of its first lines. One scan serves all entry points: the detecting functions turn a scan
 * without result into a fatal report, while the peeking one returns an empty value. Files opened
 * by name first pass the checks for readability and compression, so a packed file gets its own
 * message instead of a failed scan.
 */
#include "driver/inputKind.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The kind that the first word of one of the first ten lines names; none
// when the file ends first (`ended`) or ten lines name none.
std::optional<InputKind> scanInputKind(std::istream& in, bool& ended) {
  ended = false;
  for (unsigned line = 1;; ++line) {
    // Extraction skips leading white space, newlines included, so blank lines do not count towards
    // the ten, while lines starting with # do.
    std::string word;
    in >> word;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (!word.empty() && word[0] != '#') {
      if (contains(word, "LEFDEF") || contains(word, "lefdef")) return InputKind::LefDef;
      if (strcasecmp(word.c_str(), "RowBasedPlacement") == 0 ||
          strcasecmp(word.c_str(), "RBPlace") == 0)
        return InputKind::RowBased;
      if (contains(word, "raph") || contains(word, "RAPH")) return InputKind::HGraph;
    }
    // Tested only after the word was examined, so a last line without a newline still counts.
    ended = !in || in.eof();
    if (ended || line == 10) return std::nullopt;
  }
}

}  // namespace

InputKind detectInputKind(const std::string& auxName) {
  const std::string problem = zov_files::cannotRead(auxName);
  zovuserfatal(problem.empty(), "Cannot open " << auxName << ": " << problem);
  const char* packed = zov_files::compressionOf(auxName);
  zovuserfatal(!packed, zov_files::compressedRefusal(auxName, packed));
  std::ifstream in(auxName);
  zovuserfatal(in.is_open(), "Cannot open " << auxName << ": " << std::strerror(errno));
  return detectInputKind(in, auxName);
}

InputKind detectInputKind(std::istream& in, const std::string& auxName) {
  bool ended = false;
  if (const std::optional<InputKind> kind = scanInputKind(in, ended)) return *kind;
  // The input's own words are not echoed: only its name.
  if (ended)
    zovuserfatalNow(" No recognized format spec in first 10 lines of file\n    "
                    << auxName << "\n Currently supported formats are LEFDEF* and "
                    << "RowBasedPlacement\n");
  zovuserfatalNow(" No recognized format spec in first 10 lines of file\n    "
                  << auxName << "\n Currently supported formats are LEFDEF*, "
                  << "RowBasedPlacement and HGraph*\n");
}

std::optional<InputKind> peekInputKind(const std::string& auxName) {
  // Only a regular file can be read again by the run.
  std::error_code error;
  // The error_code overload answers false for a missing path instead of throwing, and being tested
  // first it turns a pipe away before its data could be consumed.
  if (!std::filesystem::is_regular_file(auxName, error) ||
      !zov_files::cannotRead(auxName).empty() || zov_files::compressionOf(auxName))
    return {};
  std::ifstream in(auxName);
  if (!in.is_open()) return {};
  bool ended = false;
  return scanInputKind(in, ended);
}
