// Names of an .aux file of the LEF/DEF family as paths: the rule the
// database's reader and the routing scanner share.
#ifndef DB_DBAUXFILE_H
#define DB_DBAUXFILE_H

#include <string>
#include <string_view>

// A name as written when it begins with '/' or '\', else after `dir`;
// backslashes then become slashes.
std::string dbAuxJoinPath(const std::string& dir, std::string_view name);
// The directory after a "CD" line naming `dir`.
void dbAuxApplyCD(std::string& auxDir, std::string_view dir);
// One of the four LEF/DEF format words, in any case.
bool dbAuxIsLEFDEFFormat(std::string_view word);
// A name that reads as a LEF file's: ending in "lef" (".lef", ".tlef"), maybe
// followed by ".gz", in any case.
bool dbAuxIsLEFName(std::string_view name);

#endif
