/*
 * Turns names and CD lines from an .aux file into paths and recognises its format words and LEF
 * names. dbAuxApplyCD leaves the directory ending in a separator ("a/" then "b" gives "a/b/"),
 * because dbAuxJoinPath puts a relative name straight after it.
 */
#include "DB/dbAuxFile.h"

#include <algorithm>

#include "HGraph/hgTextInput.h"

std::string dbAuxJoinPath(const std::string& dir, std::string_view name) {
  std::string path;
  if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
    path.assign(name);
  else
    path = dir + std::string(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

void dbAuxApplyCD(std::string& auxDir, std::string_view dir) {
  const bool absolute = !dir.empty() && (dir[0] == '\\' || dir[0] == '/');
  if (absolute)
    auxDir.assign(dir);
  else
    auxDir.append(dir);
  const bool endsInBackslash = !dir.empty() && dir.back() == '\\';
  if (!(endsInBackslash && (dir.empty() || dir[0] != '/'))) auxDir += '/';
}

bool dbAuxIsLEFDEFFormat(std::string_view w) {
  for (const char* f : {"LEFDEF", "LEFDEFq", "LEFDEFLGC", "LEFDEFqLGC"})
    if (HGTextInput::iequals(w, f)) return true;
  return false;
}

bool dbAuxIsLEFName(std::string_view name) {
  auto endsWith = [&name](const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    return name.size() > n && HGTextInput::iequals(name.substr(name.size() - n), tail);
  };
  // endsWith reads name by reference, so the last test sees it without the suffix: "a.tlef.gz" is
  // judged as "a.tlef".
  if (endsWith(".gz")) name.remove_suffix(3);
  return endsWith("lef");
}
