#include "RBPlace/rbplTextOut.h"

#include "RBPlace/rbRows.h"
#include "ZovCommon/zovassert.h"

namespace rbtext {

std::string num(double v) { return rbNumText(v); }

void appendRight(std::string& out, const std::string& text, std::size_t width) {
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
  zovfatal(out.good(), "Could not open " << what << " '" << fileName << "' for writing");
  return true;
}

CheckedClose::~CheckedClose() {
  if (!_out.is_open()) return;
  _out.close();
  zovfatal(!_out.fail(), "Error writing " << _what << " '" << _fileName << "'");
}

}  // namespace rbtext
