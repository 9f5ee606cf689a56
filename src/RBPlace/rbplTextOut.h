// Text pieces shared by the exporters, the shredded and augmented design
// writers and the gnuplot writers of the row-based placement: numbers that
// read back as the same double, right-aligned fields, plot data lines and
// output files that report when they cannot be created.
#ifndef RBPLACE_RBPLTEXTOUT_H
#define RBPLACE_RBPLTEXTOUT_H

#include <cstddef>
#include <fstream>
#include <string>
#include <utility>

namespace rbtext {

// Six-digit general form when it reads back exactly, else the shortest exact
// text.
std::string num(double v);
// Appends `text` right-aligned in a field of `width`.
void appendRight(std::string& out, const std::string& text, std::size_t width);
// x in a field of 10, two blanks, y in a field of 10, then `tail` and a line
// end.
void appendDataLine(std::string& out, double x, double y, const char* tail = "");
// Opens `fileName` for writing, replacing the file; one that cannot be
// created ends the run with a fatal report naming `what`.
bool openOrDie(std::ofstream& out, const std::string& fileName, const char* what);

// Closes a written file when it goes out of scope: a stream that failed (a
// full disk) ends the run with a fatal report instead of a silent loss.
class CheckedClose {
 public:
  CheckedClose(std::ofstream& out, std::string fileName, const char* what)
      : _out(out), _fileName(std::move(fileName)), _what(what) {}
  CheckedClose(const CheckedClose&) = delete;
  CheckedClose& operator=(const CheckedClose&) = delete;
  ~CheckedClose();

 private:
  std::ofstream& _out;
  std::string _fileName;
  const char* _what;
};

}  // namespace rbtext

#endif
