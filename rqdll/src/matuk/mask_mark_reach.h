// Whether the marks of a trimap (or the known pixels of a known mask) can decide the alpha
// of its open pixels, judged from the plane the solve is given, before anything is built.
// Over a neighbourhood the matting leaves nearly free an alpha that is an affine function
// of the colour: four numbers, which four known pixels there pin. So an open pixel is
// reached when the square of 129 x 129 pixels around it holds at least four known pixels,
// and the marks decide the alpha when they reach at least half the open pixels. A painted
// area reaches 64 pixels around it; a handful of scattered marks reaches next to nothing (a
// grey 1024 x 768 trimap with four or five marks of each, in a row, on the border or
// scattered, reaches under 2 % and made a system the direct solver could not factor: 22 to
// 29 s and 2.5 GB for an alpha between 8 and 247 almost everywhere). The test photographs'
// trimaps reach all their open pixels; an open band up to 256 pixels wide, or a mark every
// 60 pixels across and down, half or more.
#pragma once

#include <array>
#include <cstdint>

namespace zvmask {

inline constexpr int kMarkReach = 64;          // from an open pixel to the edge of its square
inline constexpr int kReachingKnown = 4;       // known pixels in the square that reach it
inline constexpr int kReachSide = 2 * kMarkReach + 1;

// Which byte values of a plane are known (marked, or fixed like a margin band).
using KnownBytes = std::array<bool, 256>;

struct MarkReach {
  std::int64_t open = 0;     // pixels to solve
  std::int64_t reached = 0;  // of them, those the known pixels reach
  // Also true with nothing open: that is nothing to decide, not too few marks.
  bool decides() const { return 2 * reached >= open; }
};

// The open and reached pixels of a width x height plane of `step` bytes a row. Throws the
// guarded image codes when its work plane cannot be had.
MarkReach markReach(const unsigned char* plane, int step, int width, int height, const KnownBytes& known);

}  // namespace zvmask
