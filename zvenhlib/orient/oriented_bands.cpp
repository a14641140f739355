// Oriented shrinkage rule D (the responses split into Gaussian bands, one gain per band)
// and the base/detail split of float planes.
#include <cmath>
#include <vector>

#include "zvutils/kernels/gauss_kernels.h"
#include "platform/ipp/ipp_filters.h"
#include "zvenhlib/orient/oriented_common.h"
#include "zvenhlib/orient/oriented_shrink.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using namespace orient_detail;

namespace {

struct BandLayout {
  float baseSigma;
  std::vector<float> sigmas;  // band splits; one band more than splits
};

BandLayout bandLayout(int kind) {
  if (kind == 2) return {4.0f, {1.5f}};
  if (kind == 3) return {5.0f, {2.2f, 1.0f}};
  return {6.0f, {3.0f, 1.5f, 0.75f}};
}

// dst = Gaussian (sigma, radius ceil(3 sigma)) of src taken as 0 beyond the plane: the
// responses are 0 outside the frame, and continue so beyond the plane.
void gaussZeroOutside(const ImgBuf<float, 1>& src, ImgBuf<float, 1>& dst, float sigma) {
  const int r = std::max(1, int(std::ceil(3.0f * sigma)));
  const int n = 2 * r + 1;
  std::vector<float> kernel(static_cast<std::size_t>(n));
  gaussKernelFloat(kernel.data(), n, sigma);
  const int W = src.width(), H = src.height();
  ImgBuf<float, 1> padded, columns;
  zeroed(padded, ImgSize(W + 2 * r, H + 2 * r));
  for (int y = 0; y < H; ++y) std::copy(src.row(y), src.row(y) + W, padded.row(y + r) + r);
  columns.resize(W + 2 * r, H);
  zv::checkIpp(ippiFilterColumn_32f_C1R(padded.row(r), padded.step, columns.data, columns.step, {W + 2 * r, H}, kernel.data(), n,
                                        r));
  dst.resize(src.size);
  zv::checkIpp(ippiFilterRow_32f_C1R(columns.data + r, columns.step, dst.data, dst.step, {W, H}, kernel.data(), n, r));
}

// Splits residual into band (smoothed) and residual - band over the whole plane; the
// last band takes the residual itself.
void nextBand(ImgBuf<float, 1>& residual, ImgBuf<float, 1>& band, const BandLayout& layout, int i) {
  if (i == int(layout.sigmas.size())) {
    residual.copyTo(band);
    return;
  }
  gaussZeroOutside(residual, band, layout.sigmas[std::size_t(i)]);
  for (int y = 0; y < residual.height(); ++y) {
    float* r = residual.row(y);
    const float* b = band.row(y);
    for (int x = 0; x < residual.width(); ++x) r[x] -= b[x];
  }
}

// Rule D on np float planes whose bases are given: planes hold the input on entry and
// base + the shrunk detail on return.
void bandsCore(ImgPlane<float>* planes, const ImgPlane<const float>* bases, int np, const float* t, const float* s,
               const float* upper, float lower, const OrientedBank& bank, const BandLayout& layout, bool parallel) {
  const ImgSize size = planes[0].size;
  const Frame f = frameOf(size);
  const int bands = int(layout.sigmas.size()) + 1;
  const auto count = static_cast<std::size_t>(np);
  std::vector<ImgBuf<float, 1>> v(count), resC(count), resO(count), bandC(count), bandO(count);
  // v = input - base; the plane then starts as the base.
  for (int p = 0; p < np; ++p) {
    v[std::size_t(p)].resize(size);
    for (int y = 0; y < size.height; ++y) {
      float* in = planes[p].row(y);
      const float* b = bases[p].row(y);
      float* d = v[std::size_t(p)].row(y);
      for (int x = 0; x < size.width; ++x) {
        d[x] = in[x] - b[x];
        in[x] = b[x];
      }
    }
  }
  // Per band and plane: 1 / max(t s, 1e-15), divided by 3 for the joint gain of three planes.
  std::vector<float> inv(std::size_t(bands * np));
  for (int i = 0; i < bands; ++i)
    for (int p = 0; p < np; ++p) {
      const int j = np * i + p;
      inv[std::size_t(j)] = (np == 1 ? 1.0f : 1.0f / 3.0f) / std::max(t[j] * s[j], 1e-15f);
    }
  ImgBuf<float, 1> gainPlane;
  gainPlane.resize(size);
  auto eachPlane = [&](auto&& body) {
    if (parallel && np > 1)
      zv::parallelFor(0, np, body);
    else
      for (int p = 0; p < np; ++p) body(p);
  };
  for (int k = 0; k < bank.orientations; ++k) {
    eachPlane([&](int p) { orientedResponse(v[std::size_t(p)], bank, k, resC[std::size_t(p)], resO[std::size_t(p)]); });
    for (int i = 0; i < bands; ++i) {
      eachPlane([&](int p) {
        nextBand(resC[std::size_t(p)], bandC[std::size_t(p)], layout, i);
        nextBand(resO[std::size_t(p)], bandO[std::size_t(p)], layout, i);
      });
      for (int y = f.y0; y < f.y0 + f.height; ++y) {
        float* g = gainPlane.row(y);
        for (int x = f.x0; x < f.x0 + f.width; ++x) g[x] = 0.0f;
        for (int p = 0; p < np; ++p) {
          const int j = np * i + p;
          const float* c = bandC[std::size_t(p)].row(y);
          const float* o = bandO[std::size_t(p)].row(y);
          for (int x = f.x0; x < f.x0 + f.width; ++x)
            g[x] += (std::fabs(c[x]) + std::fabs(o[x]) - t[j]) * inv[std::size_t(j)];
        }
        for (int x = f.x0; x < f.x0 + f.width; ++x) g[x] = clampGain(g[x], lower, upper[i]);
      }
      eachPlane([&](int p) {
        for (int y = f.y0; y < f.y0 + f.height; ++y) {
          const float* g = gainPlane.row(y);
          const float* c = bandC[std::size_t(p)].row(y);
          float* r = planes[p].row(y);
          for (int x = f.x0; x < f.x0 + f.width; ++x) r[x] += g[x] * c[x];
        }
      });
    }
  }
}

}  // namespace

int orientedBandCount(int kind) { return int(bandLayout(kind).sigmas.size()) + 1; }

int orientedShrinkBands(ImgBuf<float, 1>& img, const float* t, const float* s, const float* upper, float lower,
                        int type, int kind) {
  const OrientedBank* bank = orientedBank(type);
  if (!bank || !largeEnough(img.size, 3 * kOrientFrame)) return 0;
  const BandLayout layout = bandLayout(kind);
  ImgBuf<float, 1> base;
  img.copyTo(base);
  base.gaussSmooth16(layout.baseSigma, layout.baseSigma);
  ImgPlane<float> plane = img.plane();
  ImgPlane<const float> basePlane = static_cast<const ImgBuf<float, 1>&>(base).plane();
  bandsCore(&plane, &basePlane, 1, t, s, upper, lower, *bank, layout, false);
  return 1;
}

int orientedShrinkBands(ImgBuf<short, 1>& img, int medianType, const float* t, const float* s, const float* upper,
                        float lower, int type, int kind) {
  if (!orientedBank(type) || !largeEnough(img.size, 3 * kOrientFrame)) return 0;
  if (medianType >= 1 && medianType <= 4) img.median(medianType);
  ImgBuf<float, 1> f;
  img.convertTo(f);
  orientedShrinkBands(f, t, s, upper, lower, type, kind);
  f.convertTo(img);
  return 1;
}

int orientedShrinkBands(ImgBufP3<float>& img, const float* t, const float* s, const float* upper, float lower,
                        int type, int kind) {
  const OrientedBank* bank = orientedBank(type);
  if (!bank || !largeEnough(img.size, 3 * kOrientFrame)) return 0;
  const BandLayout layout = bandLayout(kind);
  ImgBufP3<float> base;
  img.copyTo(base);
  img.gaussSmoothTo(base, layout.baseSigma);
  ImgPlane<float> planes[3] = {img.planeRef(0), img.planeRef(1), img.planeRef(2)};
  const ImgBufP3<float>& cb = base;
  ImgPlane<const float> bases[3] = {cb.planeRef(0), cb.planeRef(1), cb.planeRef(2)};
  bandsCore(planes, bases, 3, t, s, upper, lower, *bank, layout, true);
  return 1;
}

int orientedShrinkBands(ImgBufP3<short>& img, int medianType, const float* t, const float* s, const float* upper,
                        float lower, int type, int kind) {
  if (!orientedBank(type) || !largeEnough(img.size, 3 * kOrientFrame)) return 0;
  if (medianType >= 1 && medianType <= 4) img.median(medianType);
  ImgBufP3<float> f;
  img.convertTo(f);
  orientedShrinkBands(f, t, s, upper, lower, type, kind);
  f.convertTo(img);
  return 1;
}

// ---------------------------------------------------------------- base split

int splitBase(ImgBuf<float, 1>& plane, ImgBuf<float, 1>& base, float sigma) {
  plane.copyTo(base);
  base.gaussSmooth16(sigma, sigma);
  for (int y = 0; y < plane.height(); ++y) {
    float* d = plane.row(y);
    const float* b = base.row(y);
    for (int x = 0; x < plane.width(); ++x) d[x] -= b[x];
  }
  return 1;
}

int splitBase(ImgBufP3<float>& planes, ImgBufP3<float>& base, float sigma, bool parallel) {
  // A skipped sigma leaves base as the copy: the whole image is base, no detail.
  planes.copyTo(base);
  if (parallel) {
    planes.gaussSmoothTo(base, sigma);
  } else {
    ImgBuf<float, 1> work;
    planes.gaussSmoothTo(base, sigma, work);
  }
  auto subtract = [&](int p) {
    for (int y = 0; y < planes.height(); ++y) {
      float* d = planes.planeRef(p).row(y);
      const float* b = base.planeRef(p).row(y);
      for (int x = 0; x < planes.width(); ++x) d[x] -= b[x];
    }
  };
  if (parallel)
    zv::parallelFor(0, 3, subtract);
  else
    for (int p = 0; p < 3; ++p) subtract(p);
  return 1;
}
