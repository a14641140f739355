// The activity map of the 2x cores and the noise floor a phase derives from it. Activity:
// the rounded mean of the horizontal and vertical absolute differences of the centre
// samples, smoothed by the Gaussian of 1.2. Floor: (A - trunc(sigma)) / 4 rounded with
// ties to even, then held at most trunc(2 sigma); 8-bit samples stop at 0 on the way,
// 16-bit ones may go negative (where the activity is below trunc(sigma) the floor then
// raises the weighing errors instead of lowering them).
#pragma once

#include "imgbuf/img_buf.h"
#include "kernels/block_ops.h"
#include "phase_switches.h"

// activity (region-sized) from the centre plane's samples at (x, y) and their right and
// lower neighbours; work is a region-sized scratch plane.
template <class T>
void activityMap(ImgPlane<const T> centre, int x, int y, ImgBuf<T, 1>& activity, ImgBuf<T, 1>& work) {
  const ImgSize s = activity.size;
  const auto at = [&](int dx, int dy) { return vk::blockOf<const T>(centre.data, centre.step, centre.size, x + dx, y + dy, s); };
  const vk::Block<T> a = vk::whole(activity), t = vk::whole(work);
  vk::absDiff(at(0, 0), at(1, 0), a);
  vk::absDiff(at(0, 0), at(0, 1), t);
  vk::mean(vk::asConst(a), vk::asConst(t), a);
  activity.gaussSmooth(1.2f, 1.2f, work);
}

// floor = the noise floor of a phase whose blend sigma is `sigma`, from the activity.
template <class T>
void noiseFloor(const ImgBuf<T, 1>& activity, float sigma, ImgBuf<T, 1>& floor) {
  constexpr int kBits = 8 * int(sizeof(T));
  activity.copyTo(floor);
  vk::subConstScaled(vk::whole(floor), T(lowBitsOfTrunc(sigma, kBits)), 2);
  vk::clipAbove(vk::whole(floor), T(lowBitsOfTrunc(2.f * sigma, kBits)));
}
