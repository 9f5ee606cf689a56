/*
 * Makes input text fit for one line of a gnuplot script, either quoted or as a comment.
 */
#include "ZovCommon/scriptText.h"

std::string gnuplotQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\'')
      out += "''";
    else if (u < 0x20 || u == 0x7f)
      out += '?';
    else
      out += c;
  }
  return out;
}

std::string gnuplotString(std::string_view text) { return "'" + gnuplotQuoted(text) + "'"; }

std::string gnuplotComment(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = ' ';
  }
  return out;
}
