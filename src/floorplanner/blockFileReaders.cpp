// Block tables read straight from block files. Every fault ends the program
// with status 1 after its message on standard output, so no table is
// handed on half read.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "ZovCommon/fileAccess.h"
#include "ZovCommon/zovassert.h"
#include "floorplanner/basepacking.h"

namespace {

const char* const kParseError = "ERROR in parsing .blocks file.";
const char* const kNotOpened = "ERROR: .blocks file could not be opened successfully";
const char* const kTooMany = "ERROR: too many hard block specified.";
const char* const kNotRectangle =
    "ERROR in parsing .blocks file. rectilinear blocks can be only rectangles for now";

// Text echoed from the file is printed with control and non-ASCII bytes
// escaped.
[[noreturn]] void fail(const std::string& msg) {
  std::cout << zov_report::printable(msg) << std::endl;
  std::exit(1);
}

// Words and numbers of a block file. White space separates them; a line
// whose first non-blank character is '#' is skipped whole, and so is the
// rest of a line from a '#' where a record (or a header line) may start.
class Scanner {
 public:
  explicit Scanner(std::istream& in) : _in(in) {}

  void skipLine() {
    int c;
    while ((c = _in.get()) != EOF && c != '\n' && c != '\r') {
    }
    if (c == '\r' && _in.peek() == '\n') _in.get();
    _lineStart = true;
  }

  // False at end of file; otherwise the next character starts a token.
  // `recordStart`: a record may start here, so a '#' starts a comment.
  bool skip(bool recordStart = false) {
    for (;;) {
      const int c = _in.peek();
      if (c == EOF) return false;
      if (c == '\n' || c == '\r') {
        _in.get();
        _lineStart = true;
      } else if (std::isspace(c)) {
        _in.get();
      } else if (c == '#' && (_lineStart || recordStart)) {
        skipLine();
      } else {
        _lineStart = false;
        return true;
      }
    }
  }

  bool word(std::string& w, bool recordStart = false) {
    if (!skip(recordStart)) return false;
    w.clear();
    for (int c = _in.peek(); c != EOF && !std::isspace(c); c = _in.peek())
      w.push_back(static_cast<char>(_in.get()));
    return true;
  }

  bool integer(long& v) {
    if (!number()) return false;
    const char* b = _tok.data() + (_tok[0] == '+' ? 1 : 0);
    const char* e = _tok.data() + _tok.size();
    const auto res = std::from_chars(b, e, v);
    return res.ec == std::errc() && res.ptr == e;
  }

  // A finite single-precision number.
  bool real(float& v) {
    if (!number()) return false;
    const char* b = _tok.data() + (_tok[0] == '+' ? 1 : 0);
    const char* e = _tok.data() + _tok.size();
    double d = 0;
    const auto res = std::from_chars(b, e, d);
    if (res.ec != std::errc() || res.ptr != e || !std::isfinite(d) || std::fabs(d) > FLT_MAX)
      return false;
    v = static_cast<float>(d);
    return true;
  }

  bool punct(char p) {
    if (!skip() || _in.peek() != p) return false;
    _in.get();
    return true;
  }

  // One vertex written (x, y).
  bool vertex(float& x, float& y) {
    return punct('(') && real(x) && punct(',') && real(y) && punct(')');
  }

  // Words up to the keyword (or the keyword glued to its colon), the colon,
  // then a count of at least 0.
  bool count(const std::string& kw, long& v) {
    std::string w;
    while (word(w, true)) {
      if (w == kw) return word(w) && w == ":" && integer(v) && v >= 0 && v <= INT_MAX;
      if (w == kw + ":") return integer(v) && v >= 0 && v <= INT_MAX;
    }
    return false;
  }

 private:
  // The characters of a number, up to white space or a vertex's punctuation.
  bool number() {
    if (!skip()) return false;
    _tok.clear();
    for (int c = _in.peek(); c != EOF && !std::isspace(c) && c != '(' && c != ')' && c != ',';
         c = _in.peek())
      _tok.push_back(static_cast<char>(_in.get()));
    return !_tok.empty();
  }

  std::istream& _in;
  std::string _tok;
  bool _lineStart = true;
};

// k vertices, in any order and from any corner; the size is that of their
// bounding box. False when a vertex cannot be read or the size is not
// positive.
bool readRectangle(Scanner& sc, long k, float& w, float& h) {
  float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
  for (long v = 0; v < k; ++v) {
    float x, y;
    if (!sc.vertex(x, y)) return false;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  w = maxX - minX;
  h = maxY - minY;
  return w > 0 && h > 0 && w <= FLT_MAX && h <= FLT_MAX;
}

// Area and aspect-ratio range of a block: the ratios of every orientation
// (a quarter turn inverts them) are finite and above 0, and so is the area,
// so that no shape the annealer gives the block is empty or infinite.
bool finiteShapes(float area, float lo, float hi) {
  const auto ok = [](float v) { return v > 0 && v <= FLT_MAX; };
  return ok(area) && ok(lo) && ok(hi) && ok(1 / lo) && ok(1 / hi);
}

std::string tally(const char* text, long read, const char* vs, long counted) {
  std::ostringstream s;
  s << text << read << vs << counted;
  return s.str();
}

}  // namespace

HardBlockInfoType::HardBlockInfoType(std::ifstream& in, const std::string& format)
    : blocks(m_blocks), block_names(m_block_names) {
  if (format == "txt")
    ParseTxt(in);
  else if (format == "blocks")
    ParseBlocks(in);
  else
    fail("ERROR: invalid format: " + format);
}

void HardBlockInfoType::ParseTxt(std::ifstream& in) {
  Scanner sc(in);
  long k = 0;
  if (!sc.integer(k) || k < 0 || k > INT_MAX - 2) fail("ERROR: cannot read the block count.");
  m_blocks.clear();
  m_block_names.clear();
  // The table grows only with what the file holds.
  for (int i = 0; i < k; ++i) {
    float w = 0, h = 0;
    if (!sc.real(w) || !sc.real(h) || !(w > 0) || !(h > 0))
      fail("ERROR: cannot read block no." + std::to_string(i));
    m_blocks.emplace_back();
    m_block_names.push_back(std::to_string(i));
    set_dimensions(i, w, h);
  }
  // Data after the counted blocks means the count is wrong.
  if (sc.skip(true))
    fail("ERROR: the file holds more than the " + std::to_string(k) + " blocks counted.");
  m_blocks.resize(m_blocks.size() + 2);
  m_block_names.resize(m_block_names.size() + 2);
  setWalls();
  in.close();
}

void HardBlockInfoType::ParseBlocks(std::ifstream& in) {
  if (!in.good()) fail(kNotOpened);
  Scanner sc(in);
  sc.skipLine();
  long soft = 0, hard = 0, terms = 0;
  if (!sc.count("NumSoftRectangularBlocks", soft)) fail(kParseError);
  if (soft != 0) fail("ERROR: soft block packing is not supported for now.");
  if (!sc.count("NumHardRectilinearBlocks", hard) || !sc.count("NumTerminals", terms))
    fail(kParseError);
  m_blocks.clear();
  m_block_names.clear();
  int read = 0;
  long termsRead = 0;
  std::string name, type;
  while (sc.word(name, true)) {
    if (!sc.word(type)) fail(kParseError);
    if (type == "terminal") ++termsRead;
    if (type == "hardrectilinear") {
      if (read >= hard) fail(kTooMany);
      const char* const vertexError =
          "ERROR in parsing .blocks file while processing hardrectilinear blocks.";
      long k = 0;
      if (!sc.integer(k)) fail(vertexError);
      if (k != 4) fail(kNotRectangle);
      float w = 0, h = 0;
      if (!readRectangle(sc, k, w, h)) fail(vertexError);
      m_blocks.emplace_back();
      m_block_names.push_back(name);
      set_dimensions(read++, w, h);
    } else if (type == "softrectangular") {
      fail("ERROR: soft block packing is not supported now.");
    } else if (type != "terminal") {
      fail("ERROR: invalid block type: " + type);
    }
  }
  if (read != hard + soft)
    fail(
        tally("ERROR in parsing .blocks file. # blocks do not tally ", read, " vs. ", hard + soft));
  if (termsRead != terms)
    fail(tally("ERROR in parsing .blocks file. # terminals do not tally ", termsRead, " vs. ",
               terms));
  m_blocks.resize(read + 2);
  m_block_names.resize(read + 2);
  setWalls();
  in.close();
}

MixedBlockInfoType::MixedBlockInfoType(const std::string& fileName, const std::string& format)
    : currDimensions(_blockinfo), blockARinfo(_blockARinfo), _blockinfo(0) {
  std::ifstream in(fileName);
  if (!in.is_open())
    fail("ERROR: cannot open file " + fileName + ": " + zov_files::cannotRead(fileName));
  if (format == "blocks")
    ParseBlocks(in);
  else if (format == "txt")
    fail("Sorry, .txt format isn't supported now.");
  else
    fail("ERROR: invalid format: " + format);
}

void MixedBlockInfoType::ParseBlocks(std::ifstream& in) {
  if (!in.good()) fail(kNotOpened);
  Scanner sc(in);
  sc.skipLine();
  long soft = 0, hard = 0, terms = 0;
  if (!sc.count("NumSoftRectangularBlocks", soft) || !sc.count("NumHardRectilinearBlocks", hard) ||
      !sc.count("NumTerminals", terms))
    fail(kParseError);
  const long n = soft + hard;
  std::vector<basepacking_h::Dimension>& dims = _blockinfo.m_blocks;
  std::vector<std::string>& names = _blockinfo.m_block_names;
  dims.clear();
  names.clear();
  _blockARinfo.clear();
  int blocks = 0;
  long termsRead = 0;
  std::string name, type;
  while (sc.word(name, true)) {
    if (!sc.word(type)) fail(kParseError);
    const bool isSoft = type == "softrectangular";
    if (type == "terminal") {
      ++termsRead;
      continue;
    }
    if (!isSoft && type != "hardrectilinear") fail("ERROR: invalid block type: " + type);
    if (blocks >= n) fail(kTooMany);
    float w = 0, h = 0, area = 0, lo = 0, hi = 0;
    if (isSoft) {
      if (!sc.real(area) || !sc.real(lo) || !sc.real(hi))
        fail("ERROR in parsing .blocks file while processing softrectangular blocks");
      // A soft block without area has no shape to reshape.
      if (!(area > 0))
        fail("ERROR in parsing .blocks file: area of block " + name + " not above 0");
      if (!(lo > 0) || !(hi > 0))
        fail("ERROR in parsing .blocks file: aspect ratio of block " + name + " not above 0");
      w = h = std::sqrt(area);
      if (lo > hi) std::swap(lo, hi);
    } else {
      const char* const vertexError =
          "ERROR in parsing .blocks file while processing hardrectilinear blocks";
      long k = 0;
      if (!sc.integer(k)) fail(vertexError);
      if (k > 4) std::cout << kNotRectangle << std::endl;
      // The size needs the third vertex.
      if (k < 3) fail(kNotRectangle);
      if (!readRectangle(sc, k, w, h)) fail(vertexError);
      area = w * h;
      lo = hi = w / h;
    }
    if (!finiteShapes(area, lo, hi))
      fail("ERROR in parsing .blocks file: block " + name +
           " has no finite size for its area and aspect ratios");
    dims.emplace_back();
    names.push_back(name);
    _blockARinfo.emplace_back();
    set_dimensions(blocks, w, h);
    _blockARinfo[blocks].area = area;
    setRatios(blocks, lo, hi);
    _blockARinfo[blocks].isSoft = isSoft;
    ++blocks;
  }
  if (blocks != n || termsRead != terms)
    fail(tally("ERROR in parsing .blocks file. No: of blocks do not tally ", blocks + termsRead,
               " vs ", n + terms));
  dims.resize(blocks + 2);
  names.resize(blocks + 2);
  _blockARinfo.resize(blocks + 2);
  setWalls();
  in.close();
}
