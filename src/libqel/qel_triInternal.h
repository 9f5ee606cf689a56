// State shared by the two units of the triangulation; not exported.
#pragma once

#include "libqel/qel_triangulate.h"

namespace qeltri {

constexpr double C_EPS = 1.0e-7;
constexpr int T_X = 1, T_Y = 2, T_SINK = 3;
constexpr int ST_VALID = 1, ST_INVALID = 2;
constexpr int FIRSTPT = 1, LASTPT = 2;
constexpr int S_LEFT = 1, S_RIGHT = 2;

inline bool fpEqual(double s, double t) { return (s - t <= C_EPS) && (t - s <= C_EPS); }

extern int q_idx;
extern int tr_idx;

}  // namespace qeltri
