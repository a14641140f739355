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
  bordered.alloc(f.width + 2 * kBorder, f.height + 2 * kBorder);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < f.height; ++y)
      std::memcpy(bordered.planeRef(p).row(y + kBorder) + kBorder, planes.planeRef(p).row(y), sizeof(T) * std::size_t(f.width));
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
    std::transform(rgb.begin(), rgb.end(), out.samples.begin(), [](short v) { return std::uint16_t(std::max<short>(v, 0)); });
  }
  return out;
}

template <class T>
std::vector<RgbFrame> filterAll(const std::vector<RgbFrame>& frames, int n, float sigma, float strength, int keep) {
  std::vector<ImgBufP3<T>> planes;
  for (const RgbFrame& f : frames) planes.push_back(borderedPlanes<T>(f));
  std::vector<RgbFrame> out;
  const int last = int(frames.size()) - 1;
  for (int k = 0; k <= last; ++k) {
    // The filter leaves high-pass images in its frames: it works on copies.
    std::vector<ImgBufP3<T>> window(std::size_t(2 * n + 1));
    for (int i = -n; i <= n; ++i) planes[std::size_t(std::clamp(k + i, 0, last))].copyTo(window[std::size_t(i + n)]);
    ImgBufP3<T> result;
    int done = 0;
    if constexpr (sizeof(T) == 1)
      done = sr_filt_NFrameYCbCr(window.data(), n, result, sigma, strength, keep, 0);
    else
      done = sr_filt_NFrameYCbCr_16s(window.data(), n, result, sigma, strength, keep, 0);
    if (done != 1) throw std::runtime_error("the temporal filter refused a frame window");
    out.push_back(framePlanes(result, frames[std::size_t(k)].width, frames[std::size_t(k)].height, frames[std::size_t(k)].depth));
  }
  return out;
}

}  // namespace

std::vector<NamedValue> tempfiltDefaults() {
  return {{"n", 2.0, 0.0, 4.0}, {"sigma", 15.0, 0.0, 255.0}, {"strength", 0.2, 0.0, 10.0}, {"keep", 8.0, 1.0, 12.0}};
}

std::vector<RgbFrame> temporalFilterFrames(const std::vector<RgbFrame>& frames, const std::vector<NamedValue>& settings) {
  if (frames.empty()) return {};
  const int n = int(settingValue(settings, "n")), keep = int(settingValue(settings, "keep"));
  const float strength = float(settingValue(settings, "strength"));
  const float sigma = float(settingValue(settings, "sigma"));
  if (frames.front().depth == 8) return filterAll<unsigned char>(frames, n, sigma, strength, keep);
  return filterAll<short>(frames, n, sigma * 128.0f, strength, keep);
}

}  // namespace zvvideo
