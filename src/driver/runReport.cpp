/*
 * Rounds and formats the figures of a run's reports, and brackets a save with one line whose
 * ending the destructor of Saving decides.
 */
#include "driver/runReport.h"

#include <cmath>
#include <exception>
#include <iostream>
#include <sstream>

double r2(double x) { return std::floor(100 * x + 0.5) / 100; }

double percentOf(double x, double total) {
  // A run too short for the timer's resolution takes 0 s in all.
  if (total <= 0) return 0;
  return std::floor(10000 * x / total + 0.5) / 100;
}

std::string changeLine(double before, double after) {
  // Positive when the value fell: 200 to 150 gives 0.25, printed as a decrease of 25.
  const double ratio = before == 0 ? 0.0 : (before - after) / before;
  std::ostringstream os;
  if (ratio < 0)
    os << "  % increase in HPWL is " << std::floor(-ratio * 100000 + 0.5) / 1000;
  else
    os << "  % decrease in HPWL is " << std::floor(ratio * 100000 + 0.5) / 1000;
  os << "\n";
  return os.str();
}

Saving::Saving(const std::string& name) : Saving(std::cout, name) {}

// The count at the start lets the destructor tell an exception thrown during the save from one
// already in flight.
Saving::Saving(std::ostream& out, const std::string& name)
    : _out(out), _exceptions(std::uncaught_exceptions()) {
  _out << "Saving " << name << " ... " << std::flush;
}

Saving::~Saving() {
  // Nothing here allocates: memory may have run out.
  const bool failed = !ok || std::uncaught_exceptions() > _exceptions;
  _out << (failed ? "failed" : "ok") << "\n";
}
