// The cross bilateral filter's driver: argument checks, the weight table (one OpenMP
// loop), the weighted sums row by row over the inner region (one OpenMP loop over rows,
// each row adding its offsets in the order dy, dx = -r..r), the normalisation plane by
// plane (one OpenMP loop). The planes are written only at the end, so a failure leaves
// them as they were.
#include "zvenhlib/mask/cross_bilateral.h"

#include <cmath>
#include <memory>
#include <vector>

#include "zvenhlib/mask/cross_bilateral_rows.h"
#include "zvutils/img.h"
#include "zvutils/threading/parallel.h"

namespace {

constexpr int kMaxPlanes = 4;

bool argumentsUsable(int width, int height, unsigned char* const alphaPlanes[], int alphaChannels,
                     const unsigned char* const guidePlanes[], int guideChannels, int radius, float sigmaRange,
                     float sigmaSpace, float centreWeight) {
  if (radius < 1 || radius > 3) return false;
  if (width - 2 * radius <= 1 || height - 2 * radius <= 1) return false;
  if (alphaChannels < 1 || alphaChannels > kMaxPlanes || guideChannels < 1 || guideChannels > kMaxPlanes)
    return false;
  if (!alphaPlanes || !guidePlanes) return false;
  for (int j = 0; j < alphaChannels; ++j)
    if (!alphaPlanes[j]) return false;
  for (int k = 0; k < guideChannels; ++k)
    if (!guidePlanes[k]) return false;
  return std::isfinite(sigmaRange) && sigmaRange > 0.0f && std::isfinite(sigmaSpace) && sigmaSpace > 0.0f &&
         std::isfinite(centreWeight) && centreWeight >= 0.0f;
}

}  // namespace

int CBLFRGB(int width, int height, unsigned char* const alphaPlanes[], int alphaStep, int alphaChannels,
            const unsigned char* const guidePlanes[], int guideStep, int guideChannels, int radius, float sigmaRange,
            float sigmaSpace, float centreWeight) {
  using namespace crossbilateral;
  if (!argumentsUsable(width, height, alphaPlanes, alphaChannels, guidePlanes, guideChannels, radius, sigmaRange,
                       sigmaSpace, centreWeight))
    return 0;
  const int innerW = width - 2 * radius, innerH = height - 2 * radius;

  GIMG<float> denominator(innerW, innerH, zv::ImgAlloc::Guarded);
  std::vector<std::unique_ptr<GIMG<float>>> numerators;
  for (int j = 0; j < alphaChannels; ++j)
    numerators.push_back(std::make_unique<GIMG<float>>(innerW, innerH, zv::ImgAlloc::Guarded));

  unsigned char lut[256];
#pragma omp parallel for schedule(static)
  for (int d = 0; d < 256; ++d) lut[d] = rangeWeight(d, sigmaRange);

  int spatial[7][7];
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) spatial[dy + 3][dx + 3] = spatialWeight(dx, dy, sigmaSpace);
  const float w0 = centreWeight * 255.0f;

  auto pixel = [](const unsigned char* plane, int step, int x, int y) {
    return plane + std::ptrdiff_t(y) * step + x;
  };
  zv::ExceptionCarrier carrier;
#pragma omp parallel
  {
    std::vector<unsigned char> difference, weight;
    carrier.run([&] {
      difference.resize(std::size_t(innerW));
      weight.resize(std::size_t(innerW));
    });
#pragma omp for schedule(static)
    for (int y = 0; y < innerH; ++y) {
      if (carrier.failed()) continue;
      float* den = denominator.row(y);
      for (int x = 0; x < innerW; ++x) den[x] = w0;
      for (int j = 0; j < alphaChannels; ++j) {
        float* num = numerators[j]->row(y);
        const unsigned char* a = pixel(alphaPlanes[j], alphaStep, radius, y + radius);
        for (int x = 0; x < innerW; ++x) num[x] = float(a[x]) * w0;
      }
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const int cy = y + radius, cx = radius;
          absDiffRow(pixel(guidePlanes[0], guideStep, cx + dx, cy + dy), pixel(guidePlanes[0], guideStep, cx, cy),
                     difference.data(), innerW);
          for (int k = 1; k < guideChannels; ++k)
            addAbsDiffRow(pixel(guidePlanes[k], guideStep, cx + dx, cy + dy), pixel(guidePlanes[k], guideStep, cx, cy),
                          difference.data(), innerW);
          weightRow(difference.data(), lut, spatial[dy + 3][dx + 3], weight.data(), innerW);
          for (int j = 0; j < alphaChannels; ++j)
            accumulateRow(weight.data(), pixel(alphaPlanes[j], alphaStep, cx + dx, cy + dy), numerators[j]->row(y),
                          innerW);
          accumulateWeightRow(weight.data(), den, innerW);
        }
    }
  }
  carrier.rethrow();

#pragma omp parallel for schedule(static)
  for (int j = 0; j < alphaChannels; ++j)
    for (int y = 0; y < innerH; ++y)
      normaliseRow(numerators[j]->row(y), denominator.row(y), alphaPlanes[j] + std::ptrdiff_t(y + radius) * alphaStep + radius,
                   innerW);

  for (auto& n : numerators) n->release();
  denominator.release();
  return 1;
}
