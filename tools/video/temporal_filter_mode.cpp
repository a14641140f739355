// zvvideo's tempfilt mode (see temporal_filter_mode.h).
#include "tools/video/temporal_filter_mode.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "frameio/frame_readers.h"
#include "frameio/frame_writers.h"
#include "tempfilt/temporal_filter.h"

namespace zvvideo {
namespace {

// Filters one frame in time: its window of 2n + 1 RGB frames becomes bordered luma and chroma
// planes, the library's filter runs over them, and the result is cut out and turned back into RGB.
// temporalFilterFrame reads the settings and picks the sample type by depth; filterOne then makes
// the whole round trip in that type. Nothing is kept between calls, so a frame is converted again
// for each window it falls in. borderedPlanes and framePlanes must use the same border width, or
// the picture comes back shifted.
constexpr int kBorder = 8;

// A frame's colour planes with the filter's border replicated around them.
template <class T>
ImgBufP3<T> borderedPlanes(const RgbFrame& f) {
  ImgBufP3<T> planes;
  if constexpr (sizeof(T) == 1) {
    std::vector<unsigned char> rgb(f.samples.begin(), f.samples.end());
    ImgBufP3<unsigned char> work;
    planes.alloc(f.width, f.height);
    rgbRowsToYCbCr(rgb.data(), 3 * f.width, f.width, f.height, planes, work);
  } else {
    std::vector<short> rgb(f.samples.begin(), f.samples.end());
    planes.alloc(f.width, f.height);
    rgb16ToYuvPlanes(rgb.data(), 3 * f.width, f.width, f.height, planes);
  }
  ImgBufP3<T> bordered;
  // A 640 x 480 frame gets 656 x 496 planes, its sample (0, 0) landing at (8, 8).
  bordered.alloc(f.width + 2 * kBorder, f.height + 2 * kBorder);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < f.height; ++y)
      std::memcpy(bordered.planeRef(p).row(y + kBorder) + kBorder, planes.planeRef(p).row(y), sizeof(T) * std::size_t(f.width));
  // Has to follow the copy, since the border repeats the picture's edge samples.
  bordered.fillBorders(kBorder, kBorder, kBorder, kBorder);
  return bordered;
}

template <class T>
RgbFrame framePlanes(const ImgBufP3<T>& bordered, int width, int height, int depth) {
  ImgBufP3<T> planes;
  planes.alloc(width, height);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < height; ++y)
      std::memcpy(planes.planeRef(p).row(y), bordered.planeRef(p).row(y + kBorder) + kBorder, sizeof(T) * std::size_t(width));
  RgbFrame out(width, height, depth);
  if constexpr (sizeof(T) == 1) {
    std::vector<unsigned char> rgb(out.samples.size());
    ImgBufP3<unsigned char> work;
    writeRGB(planes, rgb.data(), width, height, true, work);
    std::copy(rgb.begin(), rgb.end(), out.samples.begin());
  } else {
    std::vector<short> rgb(out.samples.size());
    writeRGB(planes, rgb.data(), width, height, true);
    // Negative samples are raised to 0 before the cast, where -3 would otherwise wrap to 65533.
    std::transform(rgb.begin(), rgb.end(), out.samples.begin(), [](short v) { return std::uint16_t(std::max<short>(v, 0)); });
  }
  return out;
}

template <class T>
RgbFrame filterOne(const FrameAt& frames, int k, int n, float sigma, float strength, int keep) {
  // The filter leaves high-pass images in its frames: it works on planes made for it.
  std::vector<ImgBufP3<T>> window;
  // The frame being filtered sits at index n: n = 2 gives five entries, k - 2 to k + 2, and n = 0
  // only frame k.
  for (int i = -n; i <= n; ++i) window.push_back(borderedPlanes<T>(frames(k + i)));
  ImgBufP3<T> result;
  int done = 0;
  if constexpr (sizeof(T) == 1)
    done = sr_filt_NFrameYCbCr(window.data(), n, result, sigma, strength, keep, 0);
  else
    done = sr_filt_NFrameYCbCr_16s(window.data(), n, result, sigma, strength, keep, 0);
  if (done != 1) throw std::runtime_error("the temporal filter refused a frame window");
  const RgbFrame& centre = frames(k);
  return framePlanes(result, centre.width, centre.height, centre.depth);
}

}  // namespace

std::vector<NamedValue> tempfiltDefaults() {
  // Each row holds name, default, lowest and highest value.
  return {{"n", 2.0, 0.0, 4.0}, {"sigma", 15.0, 0.0, 255.0}, {"strength", 0.2, 0.0, 10.0}, {"keep", 8.0, 1.0, 12.0}};
}

RgbFrame temporalFilterFrame(const FrameAt& frames, int k, const std::vector<NamedValue>& settings) {
  const int n = int(settingValue(settings, "n")), keep = int(settingValue(settings, "keep"));
  const float strength = float(settingValue(settings, "strength"));
  const float sigma = float(settingValue(settings, "sigma"));
  if (frames(k).depth == 8) return filterOne<unsigned char>(frames, k, n, sigma, strength, keep);
  // Sigma is given in 8-bit levels, so the default 15 becomes 1920 here.
  return filterOne<short>(frames, k, n, sigma * 128.0f, strength, keep);
}

}  // namespace zvvideo
