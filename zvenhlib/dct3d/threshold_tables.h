// Base threshold tables of the layered 3-D DCT denoiser: for five blend points x = 0, 0.5,
// 1, 1.5, 2 one symmetric 8x8 table per pyramid level (entry (r, c) of the 2-D block
// frequencies at 8r + c), and the blend of the two sets around any x.
#pragma once

namespace dct3d {

inline constexpr int kTableSets = 5;
inline constexpr int kTableLevels = 4;
inline constexpr int kTableEntries = 64;

// Noise of each table position at `level` (0..3), in units of the plane's noise: the standard
// deviation of 8x8 DCT coefficient (r, c), at 8r + c, of that level of the three-level
// pyramid of white noise. The interior entries of every table are built on it.
const float* bandNoiseTable(int level);

// The table of blend set `set` (0..4, blend point set / 2) at `level` (0..3, 0 finest).
const float* thresholdTable(int set, int level);

// out = the level's table at blend point x: set 0 for x <= 0 (and NaN), set 4 above 2,
// otherwise (1 - w) set i + w set i+1 with i = the half-unit interval holding x (upper
// end included) and w = (x - i/2) * 2.
void blendThresholdTable(float x, int level, float out[kTableEntries]);

}  // namespace dct3d
