/*
 * Measures process CPU time and wall-clock time as differences between a recorded start and a
 * recorded end, and prints them with a benchmark-normalised user time. A three-valued state guards
 * the order of calls: stop() and split() need a running timer, start() a stopped one, resume() a
 * split one, and the readings one that is not running. A call out of order ends in a fatal report
 * instead of a stale figure.
 */
#include "ZovCommon/zovtimer.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "ZovCommon/zovassert.h"
#include "ZovCommon/zovcpunorm.h"

namespace {

bool readCpuTimes(double& user, double& sys) {
  rusage ru;
  if (getrusage(RUSAGE_SELF, &ru) != 0) return false;
  user = static_cast<double>(ru.ru_utime.tv_sec) + static_cast<double>(ru.ru_utime.tv_usec) * 1e-6;
  sys = static_cast<double>(ru.ru_stime.tv_sec) + static_cast<double>(ru.ru_stime.tv_usec) * 1e-6;
  return true;
}

// floor(x) + floor(1000 * frac(x)) / 1000.
double cutToMillis(double x) {
  // For example, 2.3456 gives 2 + floor(345.6) / 1000 = 2.345.
  double whole = std::floor(x);
  return whole + std::floor((x - whole) * 1000.0) / 1000.0;
}

}  // namespace

Timer::Timer(double) { takeStartTimes(); }

void Timer::takeStartTimes() {
  _realStart = std::time(nullptr);
  zovfatal(_realStart != static_cast<std::time_t>(-1), "Can't get time");
  zovfatal(readCpuTimes(_userStart, _sysStart), " Can't get time");
  _state = State::Running;
}

void Timer::takeEndTimes() {
  _realEnd = std::time(nullptr);
  zovfatal(_realEnd != static_cast<std::time_t>(-1), "Can't get time\n");
  zovfatal(readCpuTimes(_userEnd, _sysEnd), " Can't get time");
}

void Timer::start(double) {
  // A split timer is refused here as well; resume() is its only way on.
  zovfatal(_state == State::Stopped, "Can't start timer twice");
  takeStartTimes();
}

void Timer::stop() {
  zovfatal(_state == State::Running, "Can't stop timer twice!\n");
  takeEndTimes();
  _state = State::Stopped;
}

void Timer::split() {
  stop();
  _state = State::Split;
}

void Timer::resume() {
  zovfatal(_state == State::Split, "Can''t resume timer unless split!\n");
  // The start times stay untouched, so the next stop() also counts the time that passed while the
  // timer was split.
  _state = State::Running;
}

void Timer::needReading() const {
  zovfatal(_state != State::Running, "Have to stop timer to get a reading\n");
}

double Timer::getUserTime() const {
  needReading();
  return _userEnd - _userStart;
}

double Timer::getSysTime() const {
  needReading();
  return _sysEnd - _sysStart;
}

double Timer::getCombTime() const {
  needReading();
  return (_userEnd - _userStart) + (_sysEnd - _sysStart);
}

double Timer::getRealTime() const {
  needReading();
  return std::difftime(_realEnd, _realStart);
}

double Timer::getUnixTime() {
  std::time_t now = std::time(nullptr);
  zovfatal(now != static_cast<std::time_t>(-1), "Can't get time\n");
  return static_cast<double>(now);
}

void writeTimerReport(std::ostream& os, double user, double sys, double real, double factor) {
  // Taken from the uncut user time: 1.2347 s with factor 2 reports 2.469, where the cut 1.234
  // would give 2.468.
  double norm = factor * user;
  if (user > 0.01) {
    user = cutToMillis(user);
    norm = cutToMillis(norm);
  }
  char sysText[64];
  std::snprintf(sysText, sizeof sysText, "%.1e", sys);
  // Plain double format, whatever state the caller's stream is in.
  std::ostringstream text;
  text << " " << user << " user,"
       << " " << sysText << " system,"
       << " " << real << " real,"
       << " " << norm << " norm'd "
       << "sec ";
  os << text.str();
}

std::ostream& operator<<(std::ostream& os, const Timer& t) {
  // The benchmark has to run before the factor is read below. A stopped or split timer already
  // holds its end times, so the benchmark does not add to its readings.
  if (CPUNormalizer::_numUpdates == 0) CPUNormalizer::update();
  double user = t.getUserTime();
  writeTimerReport(os, user, t.getSysTime(), t.getRealTime(),
                   CPUNormalizer::getNormalizingFactor());
  return os;
}
