/*
 * Builds the colour tables of the congestion images from a single palette list. The list macro
 * applies whatever macro it is given to each pair of pixel character and colour, so one expansion
 * yields the XPM colour lines and another the bare characters, in matching order.
 */
#include "congestion/congColors.h"

// The number of entries must equal kNumCongColors: extra ones do not compile, missing ones leave
// null pointers at the end. Each pixel character has to be unique.
#define ZOV_CONG_PALETTE(X)                                                                     \
  X(" ", "030000"), X(".", "0b0000"), X("X", "140000"), X("o", "1c0000"), X("O", "220000"),     \
      X("+", "2c0001"), X("@", "340000"), X("#", "3b0000"), X("$", "430000"), X("%", "4a0000"), \
      X("&", "540000"), X("*", "5c0000"), X("=", "630001"), X("-", "6a0000"), X(";", "720000"), \
      X(":", "7c0000"), X(">", "820001"), X(",", "8b0000"), X("<", "930000"), X("1", "9c0000"), \
      X("2", "a50000"), X("3", "ab0000"), X("4", "b30000"), X("5", "bb0000"), X("6", "c30000"), \
      X("7", "cb0001"), X("8", "d20002"), X("9", "db0001"), X("0", "e30000"), X("q", "eb0000"), \
      X("w", "f00001"), X("e", "fc0101"), X("r", "ff0b00"), X("t", "ff1300"), X("y", "fe1a01"), \
      X("u", "fd2300"), X("i", "fe2b00"), X("p", "fe3400"), X("a", "fe3c00"), X("s", "fe4201"), \
      X("d", "fd4c00"), X("f", "fe5401"), X("g", "fe5c01"), X("h", "fe6200"), X("j", "ff6a01"), \
      X("k", "fd7400"), X("l", "ff7c00"), X("z", "fe8301"), X("x", "fe8a00"), X("c", "ff9201"), \
      X("v", "fd9d00"), X("b", "ffa401"), X("n", "feac01"), X("m", "ffb400"), X("M", "ffbb03"), \
      X("N", "fdc400"), X("B", "fdcb00"), X("V", "fed300"), X("C", "fedb00"), X("Z", "fee300"), \
      X("A", "feeb01"), X("S", "fef400"), X("D", "fefc00")

// Adjacent literals join, so the entry for "X" becomes "X c #140000".
#define ZOV_CONG_MAP_ENTRY(ch, rgb) ch " c #" rgb
#define ZOV_CONG_CHAR_ENTRY(ch, rgb) ch

// The extern declarations in the header give these const arrays external linkage; without them
// they would be local to this source.
const char* const colorMap[kNumCongColors] = {ZOV_CONG_PALETTE(ZOV_CONG_MAP_ENTRY)};
const char* const colors[kNumCongColors] = {ZOV_CONG_PALETTE(ZOV_CONG_CHAR_ENTRY)};
const char* const ColorMap[kNumCongColors] = {ZOV_CONG_PALETTE(ZOV_CONG_MAP_ENTRY)};
const char* const Colors[kNumCongColors] = {ZOV_CONG_PALETTE(ZOV_CONG_CHAR_ENTRY)};
