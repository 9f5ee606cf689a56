/*
 * Builds aligned number text in strings and guards output streams at both ends. Opening and
 * closing are separate steps: openOrDie checks only the creation, so a caller also needs a
 * CheckedClose on the stream to learn of failed writes.
 */
#include "RBPlace/rbplTextOut.h"

#include <cerrno>

#include "RBPlace/rbRows.h"
#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"

namespace rbtext {

std::string num(double v) { return rbNumText(v); }

void appendRight(std::string& out, const std::string& text, std::size_t width) {
  // Longer text is not cut; the column widens instead.
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

void appendDataLine(std::string& out, double x, double y, const char* tail) {
  appendRight(out, num(x), 10);
  out += "  ";
  appendRight(out, num(y), 10);
  out += tail;
  out += '\n';
}

bool openOrDie(std::ofstream& out, const std::string& fileName, const char* what) {
  out.open(fileName, std::ios::out | std::ios::trunc);
  // A file that cannot be written is the environment's fault, not the program's.
  zovuserfatal(out.good(), "Could not open " << what << " '" << fileName
                                             << "' for writing: " << zov_files::lastReason());
  return true;
}

CheckedClose::~CheckedClose() {
  if (!_out.is_open()) return;
  // Clears an errno left by earlier calls, which could otherwise pass for the cause.
  errno = 0;
  const std::string why = zov_files::closeAndCheck(_out);
  zovuserfatal(why.empty(), "Error writing " << _what << " '" << _fileName << "': " << why);
}

}  // namespace rbtext
