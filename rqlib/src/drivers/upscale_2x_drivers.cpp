// Single-frame 2x drivers: read the quarter, enlarge, write the phases, fill an odd
// edge, sharpen, convert.
#include "drivers/upscale_2x_drivers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "drivers/sharpen_drivers.h"
#include "frameio/frame_readers.h"
#include "frameio/frame_writers.h"
#include "imgbuf/img_buf_colour.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "sr/phase_interpolation.h"
#include "sr/single_frame_2x.h"
#include "zvutils/ipp_status.h"

namespace drivers {
namespace {

bool settingsUsable(const Upscale2xSettings& s) {
  if (s.sigmas == nullptr || s.ownWeights == nullptr) return false;
  for (int p = 0; p < 4; ++p)
    if (!std::isfinite(s.sigmas[p]) || !std::isfinite(s.ownWeights[p])) return false;
  // The sharpening pass refuses what it cannot use only after the upscaler wrote the frame.
  return upscaleSharpenSettings(s.amount, s.sharpenSigma, s.edgeGain).usable();
}

bool frameUsable(const void* frame, int width, int height, int sampleBytes) {
  if (width < 0 || height < 0) return false;
  if (static_cast<long long>(width) * 3 * sampleBytes > INT_MAX) return false;
  return frame != nullptr || width == 0 || height == 0;
}

// The upscaler writes its kernels' interior only (three samples in from each edge): the
// phases start as the source (phase (0, 0)) and its rounded neighbour averages (the
// others), so the frame's outer pixels hold a defined estimate rather than whatever the
// freshly allocated images held.
template <class T>
void seedPhases(const ImgBufP3<T>& input, ImgBufP3<T>& a, ImgBufP3<T>& b, ImgBufP3<T>& c, ImgBufP3<T>& d) {
  ImgBufP3<T>* const phases[4] = {&a, &b, &c, &d};
  for (int p = 0; p < 4; ++p) {
    input.copyTo(*phases[p]);
    if (p > 0) interpolatePhaseBilinear(input, *phases[p], p & 1, p >> 1);
  }
}

bool sharpens(float amount) { return double(amount) > 1.01; }

// The enlargement covers 2hw x 2hh pixels; an odd width or height leaves one column or
// row that repeats the last enlarged one (before any sharpening or conversion, so it
// never carries the caller's RGB into the colour planes).
template <class T>
void repeatOddEdge(T* frame, int width, int height) {
  const std::size_t row = std::size_t(3) * width;
  const int w2 = width & ~1, h2 = height & ~1;
  if (w2 < width)
    for (int y = 0; y < h2; ++y) {
      T* r = frame + y * row;
      std::copy(r + 3 * (w2 - 1), r + 3 * w2, r + 3 * w2);
    }
  if (h2 < height) std::memcpy(frame + h2 * row, frame + (h2 - 1) * row, sizeof(T) * row);
}

}  // namespace

int upscale2xInPlaceRGB(unsigned char* frame, int width, int height, const Upscale2xSettings& s) {
  if (!settingsUsable(s) || !frameUsable(frame, width, height, 1)) return 0;
  const int hw = width / 2, hh = height / 2;
  if (hw == 0 || hh == 0) return 1;
  const int step = 3 * width;
  ImgBufP3<unsigned char> input, a, b, c, d, work;
  for (ImgBufP3<unsigned char>* p : {&input, &a, &b, &c, &d, &work}) p->alloc(hw, hh);
  rgbRowsToYCbCr(frame, step, hw, hh, input, work);
  seedPhases(input, a, b, c, d);
  upscale2xSingleFrame8u(input, a, b, c, d, s.sigmas, s.ownWeights, s.clampTwice);
  if (sharpens(s.amount)) {
    writePolyphaseRGB(a, b, c, d, frame, step, width, height, false, work);
    repeatOddEdge(frame, width, height);
    sharpenInterleavedYCbCr8u(frame, 3, step, width, height,
                              upscaleSharpenSettings(s.amount, s.sharpenSigma, s.edgeGain));
    zv::checkIpp(ippiYCbCrToRGB_8u_C3R(frame, step, frame, step, {width, height}));
  } else {
    writePolyphaseRGB(a, b, c, d, frame, step, width, height, s.showWeights == 0, work);
    repeatOddEdge(frame, width, height);
  }
  return 1;
}

int upscale2xInPlaceRGB16(short* frame, int width, int height, const Upscale2xSettings& s) {
  if (!settingsUsable(s) || !frameUsable(frame, width, height, 2)) return 0;
  const int hw = width / 2, hh = height / 2;
  if (hw == 0 || hh == 0) return 1;
  const int step = 3 * width;  // samples
  ImgBufP3<short> input, a, b, c, d;
  for (ImgBufP3<short>* p : {&input, &a, &b, &c, &d}) p->alloc(hw, hh);
  rgb16ToYuvPlanes(frame, step, hw, hh, input);
  seedPhases(input, a, b, c, d);
  upscale2xSingleFrame16s(input, a, b, c, d, s.sigmas, s.ownWeights, s.clampTwice);
  if (sharpens(s.amount)) {
    writePolyphaseRGB(a, b, c, d, frame, step, width, height, false);
    repeatOddEdge(frame, width, height);
    const int rowBytes = step * int(sizeof(short));
    sharpenInterleavedYCbCr16s(frame, rowBytes, width, height,
                               upscaleSharpenSettings(s.amount, s.sharpenSigma, s.edgeGain));
    yuvToRgb16InPlace(frame, rowBytes, width, height);
    // The frame's colour range: saturated colours can convert to negative samples.
    std::replace_if(frame, frame + std::size_t(step) * height, [](short v) { return v < 0; }, short(0));
  } else {
    writePolyphaseRGB(a, b, c, d, frame, step, width, height, s.showWeights == 0);
    repeatOddEdge(frame, width, height);
  }
  return 1;
}

}  // namespace drivers
