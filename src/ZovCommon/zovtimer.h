// Stopwatch of process CPU time (user, system) and wall-clock time.
#ifndef ZOVCOMMON_ZOVTIMER_H
#define ZOVCOMMON_ZOVTIMER_H

#include <ctime>
#include <iosfwd>

class Timer {
 public:
  // Starts at once. The limit argument is accepted for callers that pass one;
  // it has no effect on the readings.
  explicit Timer(double limit = 0);

  // Restarts a stopped timer with new start times.
  void start(double limit = 0);
  // Records the end times of a running timer.
  void stop();
  // stop(), keeping the first start times for a later resume().
  void split();
  // A split timer runs on from its first start.
  void resume();

  // Readings between the start and the last stop; the timer must be stopped
  // or split.
  double getUserTime() const;
  double getSysTime() const;
  double getCombTime() const;
  double getRealTime() const;  // whole seconds

  // Current calendar time in seconds since the epoch.
  static double getUnixTime();

  bool isRunning() const { return _state == State::Running; }
  bool isStopped() const { return _state == State::Stopped; }
  bool isSplit() const { return _state == State::Split; }

 private:
  enum class State { Running, Stopped, Split };

  void takeStartTimes();
  void takeEndTimes();
  void needReading() const;

  std::time_t _realStart = 0;
  std::time_t _realEnd = 0;
  double _userStart = 0;
  double _userEnd = 0;
  double _sysStart = 0;
  double _sysEnd = 0;
  State _state = State::Running;
};

// " <user> user, <sys> system, <real> real, <norm> norm'd sec " (no line end).
// The first timer printed in a process runs the CPU benchmark.
std::ostream& operator<<(std::ostream& os, const Timer& t);

// The report text for given readings and normalising factor; user and
// normalised seconds above 0.01 are cut (not rounded) to three decimals.
void writeTimerReport(std::ostream& os, double user, double sys, double real, double factor);

#endif
