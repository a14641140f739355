// Source frames for the frame tests: the luma of frame t is one smooth scene moved by
// t - centre samples a frame across and down (a pan the motion searches follow exactly);
// the chroma planes are seeded random planes. Samples are 8-bit values times `scale`.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "frames/frame_planes.h"
#include "tests/support/random_frames.h"

namespace zvtest {

template <class T>
void fillMovingScene(const std::vector<std::unique_ptr<CFrameP<T>>>& frames, int centre, int scale) {
  for (int t = 0; t < int(frames.size()); ++t) {
    ImgBuf<T, 1>& y = frames[t]->planes[0];
    const int w = y.width(), h = y.height();
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const double u = c - (t - centre), v = r - (t - centre);
        y.at(c, r) = T(std::lround(128 + 60 * std::sin(0.21 * u + 0.05 * v) + 40 * std::cos(0.13 * v - 0.08 * u)) *
                       scale);
      }
    for (int k = 1; k <= 2; ++k) {
      ImgBuf<T, 1> plane = randomPlane<T>(w, h, 100 * t + k, 16 * scale, 240 * scale);
      plane.copyTo(frames[t]->planes[k]);
    }
  }
}

}  // namespace zvtest
