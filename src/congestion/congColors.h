// The 63-colour XPM palette of the congestion images: near black through red
// to orange and yellow. Entry k of a map table is one pixel character, " c "
// and "#rrggbb"; entry k of a character table is that pixel character alone.
#ifndef CONGESTION_CONGCOLORS_H
#define CONGESTION_CONGCOLORS_H

constexpr unsigned kNumCongColors = 63;

// Used by CongestionMaps.
extern const char* const colorMap[kNumCongColors];
extern const char* const colors[kNumCongColors];
// The same tables, used by ISPD04CongMap.
extern const char* const ColorMap[kNumCongColors];
extern const char* const Colors[kNumCongColors];

#endif
