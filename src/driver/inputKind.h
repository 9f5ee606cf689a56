// The input kind named by the first words of an .aux file.
#ifndef DRIVER_INPUTKIND_H
#define DRIVER_INPUTKIND_H

#include <istream>
#include <optional>
#include <string>

enum class InputKind { LefDef = 0, RowBased = 1, HGraph = 2 };

// Examines the first word of up to ten lines; fatal when the file cannot be
// opened or names no known kind.
InputKind detectInputKind(const std::string& auxName);
// The same on an open stream; the name is used in the reports.
InputKind detectInputKind(std::istream& in, const std::string& auxName);
// The kind without a report: none when the file cannot be read or names no
// kind.
std::optional<InputKind> peekInputKind(const std::string& auxName);

#endif
