// Number forms of the run reports.
#ifndef DRIVER_RUNREPORT_H
#define DRIVER_RUNREPORT_H

#include <string>

// x rounded to hundredths.
double r2(double x);
// x as a percentage of total, rounded to hundredths; 0 when total is 0.
double percentOf(double x, double total);
// "  % decrease in HPWL is d\n" (or increase) for a value before and after,
// the percentage with three decimals; 0 when before is 0.
std::string changeLine(double before, double after);

#endif
