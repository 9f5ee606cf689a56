// Number forms of the run reports.
#ifndef DRIVER_RUNREPORT_H
#define DRIVER_RUNREPORT_H

#include <iosfwd>
#include <string>

// x rounded to hundredths.
double r2(double x);
// x as a percentage of total, rounded to hundredths; 0 when total is 0.
double percentOf(double x, double total);
// "  % decrease in HPWL is d\n" (or increase) for a value before and after,
// the percentage with three decimals; 0 when before is 0.
std::string changeLine(double before, double after);

// The line of one save: "Saving name ... " at once, then "ok" at the end of
// the save, or "failed" when the save said so through `ok` or an exception
// (running out of memory) ends it.
class Saving {
 public:
  explicit Saving(const std::string& name);
  // The line goes to `out` instead of the standard output.
  Saving(std::ostream& out, const std::string& name);
  Saving(const Saving&) = delete;
  Saving& operator=(const Saving&) = delete;
  ~Saving();
  bool ok = true;

 private:
  std::ostream& _out;
  int _exceptions;
};

#endif
