/*
 * Converts between the angle of a ray from the reference point and the area it has swept inside
 * the box, going clockwise from straight down. The corner directions and the four axis directions
 * cut the box into eight right triangles, so each conversion picks one and solves a single
 * tangent. computeAux fills the corner angles and running area sums that these methods read, so it
 * has to run first.
 */
#include "geometry/smartBBox.h"

#include <cmath>

namespace {
// The literals the angle maps are defined with.
constexpr double kPi = 3.14159265358979;
constexpr double kPi2 = 1.570796326794895;
}  // namespace

void SmartBBox::computeAux() {
  _up = yMax - _ref.y;
  _down = _ref.y - yMin;
  _left = _ref.x - xMin;
  _right = xMax - _ref.x;
  _aLL = std::atan2(-_left, -_down);
  _aUL = std::atan2(-_left, _up);
  _aUR = std::atan2(_right, _up);
  _aLR = std::atan2(_right, -_down);
  _B1 = _left * _down / 2;
  _A1 = _left * _down;
  _B2 = _A1 + _left * _up / 2;
  _A2 = _left * (_up + _down);
  _B3 = _A2 + _right * _up / 2;
  _A3 = _A2 + _right * _up;
  _B4 = _A3 + _right * _down / 2;
  _total = (_left + _right) * (_up + _down);
}

double SmartBBox::area(double t) const {
  if (t < _aLL) return _down * _down / 2 * std::tan(t + kPi);
  if (t < -kPi2) return _A1 - _left * _left / 2 * std::tan(-kPi2 - t);
  if (t < _aUL) return _A1 + _left * _left / 2 * std::tan(t + kPi2);
  if (t < _aUR) return _A2 + _up * _up / 2 * std::tan(t);
  if (t < kPi2) return _A3 - _right * _right / 2 * std::tan(kPi2 - t);
  if (t < _aLR) return _A3 + _right * _right / 2 * std::tan(t - kPi2);
  return _total - _down * _down / 2 * std::tan(kPi - t);
}

// With box (0,0,4,2) and reference (1,0.5), s = 1 lies between _A1 = 0.5 and _B2 = 1.25 and gives
// atan(1) - pi/2 = -pi/4; area(-pi/4) returns 0.5 + 0.5 = 1.
double SmartBBox::invArea(double s) const {
  if (s < _B1) return std::atan(2 * s / (_down * _down)) - kPi;
  if (s < _A1) return -kPi2 - std::atan(2 * (_A1 - s) / (_left * _left));
  if (s < _B2) return std::atan(2 * (s - _A1) / (_left * _left)) - kPi2;
  if (s < _A2) return -std::atan(2 * (_A2 - s) / (_up * _up));
  if (s < _B3) return std::atan(2 * (s - _A2) / (_up * _up));
  if (s < _A3) return kPi2 - std::atan(2 * (_A3 - s) / (_right * _right));
  if (s < _B4) return std::atan(2 * (s - _A3) / (_right * _right)) + kPi2;
  return kPi - std::atan(2 * (_total - s) / (_down * _down));
}

double SmartBBox::segLength(double t) const {
  if (_aLL <= t && t < _aUL) return -_left / std::sin(t);
  if (_aUL <= t && t < _aUR) return _up / std::cos(t);
  if (_aUR <= t && t < _aLR) return _right / std::sin(t);
  return -_down / std::cos(t);
}

void SmartBBox::coerce(Point& p) const {
  // With the reference point inside the box, this also returns when p equals it, where len would
  // be 0.
  if (contains(p)) return;
  Point d = p - _ref;
  double len = std::hypot(d.x, d.y);
  p = _ref + d * (segLength(std::atan2(d.x, d.y)) / len);
}
