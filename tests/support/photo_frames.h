// Test photographs as frames of the video image library: a crop's full-range YCbCr as
// three 8-bit planes (or scaled into 16-bit planes), its co-sited decimation by 2, pans
// of decimated crops, four polyphase images read as one doubled frame, a co-sited
// Lanczos doubling as the single-frame baseline, and the RGB and luma PSNR of a frame
// against the photograph's frame. Test programs that use it
// define ZV_TEST_DATA_DIR and link libpng.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "imgbuf/img_buf_p3.h"
#include "testkit/png_rgb.h"

namespace zvtest {

// Full-range YCbCr (BT.601 weights) of the w x h crop at (x0, y0) of tests/data/<name>.
// Throws when the photograph is missing or the crop leaves it.
inline ImgBufP3<unsigned char> photoYCbCr(const std::string& name, int x0, int y0, int w, int h) {
  const RgbImage photo = cropRgb(loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + name), x0, y0, w, h);
  ImgBufP3<unsigned char> out;
  out.resize(w, h);
  const auto byte = [](double v) { return static_cast<unsigned char>(std::clamp(int(std::lround(v)), 0, 255)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = photo.row(y) + 3 * x;
      const double r = p[0], g = p[1], b = p[2];
      out.at(0, x, y) = byte(0.299 * r + 0.587 * g + 0.114 * b);
      out.at(1, x, y) = byte(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
      out.at(2, x, y) = byte(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    }
  return out;
}

// Every sample times `scale` in 16 bits (the engines' 16-bit planes use 128).
inline ImgBufP3<short> scaledTo16(const ImgBufP3<unsigned char>& f, int scale) {
  ImgBufP3<short> out;
  out.resize(f.size);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < f.size.height; ++y)
      for (int x = 0; x < f.size.width; ++x) out.at(k, x, y) = short(f.at(k, x, y) * scale);
  return out;
}

// Plane k of a frame as a one-plane record, every sample times `scale` (1 for 8 bits, 128
// for the engines' 16-bit planes).
template <class T>
ImgBuf<T, 1> planeOf(const ImgBufP3<unsigned char>& f, int k, int scale) {
  ImgBuf<T, 1> out;
  out.resize(f.size);
  for (int y = 0; y < f.size.height; ++y)
    for (int x = 0; x < f.size.width; ++x) out.at(x, y) = T(f.at(k, x, y) * scale);
  return out;
}

// The samples at even columns and rows: the source a 2x upscaler should double back.
template <class T>
ImgBufP3<T> coSitedHalf(const ImgBufP3<T>& f) {
  ImgBufP3<T> out;
  out.resize(f.size.width / 2, f.size.height / 2);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < out.size.height; ++y)
      for (int x = 0; x < out.size.width; ++x) out.at(k, x, y) = f.at(k, 2 * x, 2 * y);
  return out;
}

// PSNR in RGB (peak 255) over [x0, x1) x [y0, y1) of a YCbCr frame given sample by sample
// (`at(k, x, y)` in 8-bit units, any real value) against the YCbCr truth, both converted
// back to RGB without rounding.
template <class At>
double rgbPsnr(const ImgBufP3<unsigned char>& truth, At at, int x0, int y0, int x1, int y1) {
  const auto rgb = [](double y, double cb, double cr, double (&out)[3]) {
    out[0] = y + 1.402 * (cr - 128);
    out[1] = y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128);
    out[2] = y + 1.772 * (cb - 128);
  };
  double se = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      double a[3], b[3];
      rgb(at(0, x, y), at(1, x, y), at(2, x, y), a);
      rgb(truth.at(0, x, y), truth.at(1, x, y), truth.at(2, x, y), b);
      for (int k = 0; k < 3; ++k) {
        const double d = std::clamp(a[k], 0.0, 255.0) - std::clamp(b[k], 0.0, 255.0);
        se += d * d;
        ++n;
      }
    }
  return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

// The 2n + 1 frames of a pan: frame t (t = -n..n) is the crop at (x0 + t, y0 + t) of the
// photograph, decimated co-sited; the centre frame is index n.
inline std::vector<ImgBufP3<unsigned char>> coSitedPan(const std::string& photo, int x0, int y0, int w, int h,
                                                      int n) {
  std::vector<ImgBufP3<unsigned char>> frames;
  for (int t = -n; t <= n; ++t) frames.push_back(coSitedHalf(photoYCbCr(photo, x0 + t, y0 + t, w, h)));
  return frames;
}

// Sample (x, y) of plane k of the doubled frame held as phases (0, 0), (1, 0), (0, 1),
// (1, 1) (phase (x mod 2) + 2 (y mod 2)).
inline auto doubledFrame(const ImgBufP3<unsigned char>* phases) {
  return [phases](int k, int x, int y) { return double(phases[(x % 2) + 2 * (y % 2)].at(k, x / 2, y / 2)); };
}

// Co-sited Lanczos-3 doubling of an 8-bit frame into phases (0, 0), (1, 0), (0, 1),
// (1, 1): even samples are the source's own, half-sample positions the separable
// Lanczos-3 sum of the six nearest samples (edges replicated), rounded and clamped.
inline void coSitedLanczos2x(const ImgBufP3<unsigned char>& src, ImgBufP3<unsigned char> (&phases)[4]) {
  constexpr double kPi = 3.14159265358979323846;
  const auto lanczos3 = [kPi](double t) {
    if (t == 0) return 1.0;
    if (std::fabs(t) >= 3) return 0.0;
    return 3 * std::sin(kPi * t) * std::sin(kPi * t / 3) / (kPi * kPi * t * t);
  };
  double tap[6];
  double sum = 0;
  for (int j = 0; j < 6; ++j) sum += tap[j] = lanczos3(j - 2 - 0.5);  // samples x - 2 .. x + 3 about x + 0.5
  for (double& t : tap) t /= sum;
  const int w = src.size.width, h = src.size.height;
  const auto at = [&](int k, int x, int y) {
    return double(src.at(k, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)));
  };
  const auto half = [&](int k, int x, int y, int a, int b) {
    double v = 0;
    for (int j = 0; j < (b ? 6 : 1); ++j)
      for (int i = 0; i < (a ? 6 : 1); ++i)
        v += (a ? tap[i] : 1.0) * (b ? tap[j] : 1.0) * at(k, x + (a ? i - 2 : 0), y + (b ? j - 2 : 0));
    return static_cast<unsigned char>(std::clamp(int(std::lround(v)), 0, 255));
  };
  for (int p = 0; p < 4; ++p) {
    phases[p].resize(w, h);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) phases[p].at(k, x, y) = half(k, x, y, p % 2, p / 2);
  }
}

// Luma PSNR (peak 255) over [x0, x1) x [y0, y1) of a frame given sample by sample
// (`at(k, x, y)`) against the truth's plane 0.
template <class At>
double lumaPsnr(const ImgBufP3<unsigned char>& truth, At at, int x0, int y0, int x1, int y1) {
  double se = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double d = at(0, x, y) - truth.at(0, x, y);
      se += d * d;
      ++n;
    }
  return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

}  // namespace zvtest
