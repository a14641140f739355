// The earlier one-pass tile worker and in-place driver of the adjustment engine. Tiles
// of the in-place driver overlap; each is weighted by a profile that favours its middle,
// and the weighted sums are normalised once all tiles are in.
#include "rqdll/src/brivo/brivo_one_pass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "zvutils/block_tiling.h"
#include "zvutils/ipp_status.h"

namespace zv::brivo {

namespace {

// Adjusts an image tile by tile, with clean-up and adjustment done on the same float tile. A small
// image goes through as a single tile; a larger one is cut into overlapping tiles whose weighted
// results are summed in float planes and divided by the summed weights at the end. The host buffer
// is both source and destination, so it is written only after the last tile has succeeded: later
// tiles still read original pixels, and a cancelled or failed run leaves the image as it was. One
// noise pipeline is created on first need and shared by the tiles of a run.
constexpr float kMinWeight = 1e-6f;
// Keeps the divisor above zero, yet is so small that it vanishes in float rounding beside the
// smallest tile weight, 1e-6.
constexpr float kWeightStart = 1e-24f;
constexpr float kRestoreFloor = 0.01f;

// Checks only that the six values are finite; zero or negative ones pass and are dealt with where
// they are used.
bool usableEstimate(const float* e) {
  if (!e) return false;
  for (int k = 0; k < 6; ++k)
    if (!std::isfinite(e[k])) return false;
  return true;
}

// Colour-difference weight of the joint block matching from the estimate: the
// colour-difference noise relative to the luma noise, within 0.25..1.
float chromaWeightFor(const float* e) {
  // Guards the division: a luma noise of zero or less gives full weight. Otherwise 0.01 over 0.02
  // gives 0.5, while 0.002 over 0.02 gives 0.1 and is raised to 0.25.
  if (!(e[1] > 0.0f)) return 1.0f;
  return std::clamp(e[4] / e[1], 0.25f, 1.0f);
}

// Denoises the tile and leaves before - after of each channel in diff.
void noiseWithDifference(IMG3<float>& tile, float noiseStrength, const float* noise,
                         std::unique_ptr<Hu3Pipeline>* holder, GIMG<float>* const diff[3]) {
  const int w = tile.width, h = tile.height;
  const IppiSize size{w, h};
  GIMG<float> p0(w, h), p1(w, h), p2(w, h);
  GIMG<float>* const planes[3] = {&p0, &p1, &p2};
  for (int c = 0; c < 3; ++c) {
    zv::checkIpp(ippiCopy_32f_C3C1R(tile.buffer + c, tile.step, planes[c]->buffer, planes[c]->step, size));
    // diff holds the untouched channel for now; the in-place subtraction after the denoising turns
    // it into before minus after.
    zv::checkIpp(ippiCopy_32f_C1R(planes[c]->buffer, planes[c]->step, diff[c]->buffer, diff[c]->step, size));
  }
  p3RGBToYCC(planes, true);
  // Only the first tile configures the pipeline; later ones reuse it with that first estimate. It
  // is handed to the holder after configuring, so an exception there leaves the holder empty.
  if (!*holder) {
    auto pipeline = std::make_unique<Hu3Pipeline>();
    pipeline->configure(noise, true, false);
    *holder = std::move(pipeline);
  }
  (*holder)->runWithChroma(planes, 0.1f, 1.25f * noiseStrength, 0.65f, 3.0f, 1.5f, chromaWeightFor(noise), 0.0f,
                           1.0f, 0.0f, noiseStrength);
  p3YCCToRGB(planes, true);
  for (int c = 0; c < 3; ++c) {
    zv::checkIpp(ippiSub_32f_C1IR(planes[c]->buffer, planes[c]->step, diff[c]->buffer, diff[c]->step, size));
    zv::checkIpp(ippiCopy_32f_C1C3R(planes[c]->buffer, planes[c]->step, tile.buffer + c, tile.step, size));
  }
}

// Tile origins along an axis: steps of `step` until a tile reaches the end, the last
// one flush with it, so that every pixel is covered whatever the plan's count.
std::vector<int> tileOrigins(int length, int size, int step) {
  std::vector<int> origins{0};
  for (int x = 0; x + size < length;) {
    // Length 2500, size 1536 and step 922 give origins 0, 922 and 964, the last tile ending
    // exactly at 2500. A step below 1 is raised to 1 so the loop advances; a length within one
    // tile gives just origin 0.
    x = std::min(x + std::max(step, 1), length - size);
    origins.push_back(x);
  }
  return origins;
}

}  // namespace

// Works in place, and the JPEG step comes before the estimate check, so the tile may already be
// changed when this returns false.
bool onePassBlock(IMG3<float>* tile, int decimation, int mode, const StageArguments& args,
                  float noiseStrength, const float* noiseEstimate, float restore, float jpegStrength,
                  std::unique_ptr<Hu3Pipeline>* holder) {
  if (!tile || !holder) return false;
  if (jpegStepRuns(jpegStrength, decimation)) jpegTileStep(*tile, jpegStrength);
  std::unique_ptr<GIMG<float>> diff[3];
  if (noiseStepRuns(noiseStrength)) {
    if (!usableEstimate(noiseEstimate)) return false;
    for (auto& d : diff) d = std::make_unique<GIMG<float>>(tile->width, tile->height);
    GIMG<float>* const d3[3] = {diff[0].get(), diff[1].get(), diff[2].get()};
    noiseWithDifference(*tile, noiseStrength, noiseEstimate, holder, d3);
  }
  if (!stagesBlock(tile, decimation, mode, args)) return false;
  // The difference exists only if the noise step ran, so restore has no effect without it. It was
  // taken before the adjustment and is added after it: a result of 0.5 with difference 0.1 and
  // restore 0.5 becomes 0.55.
  if (diff[0] && restore > kRestoreFloor) {
    for (int y = 0; y < tile->height; ++y) {
      float* row = tile->bufferRow(y);
      const float* d[3] = {diff[0]->bufferRow(y), diff[1]->bufferRow(y), diff[2]->bufferRow(y)};
      for (int x = 0; x < tile->width; ++x)
        for (int c = 0; c < 3; ++c)
          row[3 * x + c] = std::clamp(row[3 * x + c] + restore * d[c][x], 0.0f, 1.0f);
    }
  }
  return true;
}

float onePassWeight(int x, int y, int w, int h) {
  // A raised sine along each axis: overlapping neighbours cross-fade smoothly.
  const auto axis = [](int i, int n) {
    // The half-pixel offset makes the profile symmetric and keeps the edges above zero: for n = 4
    // the values are about 0.38, 0.92, 0.92, 0.38.
    return float(std::sin(3.14159265358979 * (double(i) + 0.5) / double(n)));
  };
  return std::max(axis(x, w) * axis(y, h), kMinWeight);
}

int inPlaceDriver(void* pixels, int type, int rowBytes, int width, int height, int decimation,
                  HostAllocFn, HostFreeFn, ProgressFn progress, void* user, int mode,
                  const StageArguments& args, float noiseStrength, const float* noiseEstimate,
                  float restore, float jpegStrength) {
  if (!pixels || width <= 0 || height <= 0 || decimation < 1) return kInvalidJob;
  if (type != PS_RGB8 && type != PS_RGB16) return kInvalidJob;
  // Computed in 64 bits, so a huge width cannot overflow and slip past the stride check.
  if (rowBytes < 3LL * psBytesPerSample(type) * width) return kInvalidJob;
  // Tested here as well as per tile, so a bad estimate is reported as an invalid job before any
  // callback or work.
  if (noiseStepRuns(noiseStrength) && !usableEstimate(noiseEstimate)) return kInvalidJob;
  if (progress && progress(1, 100, user) == 0) return kCancelled;

  std::unique_ptr<Hu3Pipeline> pipeline;
  if (width <= kOnePassMaxSide && height <= kOnePassMaxSide) {
    // The noise stage wants even sizes: an odd last row or column is taken from a
    // replicated edge and written back with the rest.
    IMG3<float> tile(alignTo2(width), alignTo2(height));
    psReadBlockC3(type, pixels, rowBytes, width, height, 0, 0, tile);
    if (!onePassBlock(&tile, decimation, mode, args, noiseStrength, noiseEstimate, restore, jpegStrength,
                      &pipeline))
      return kTileFailed;
    // The tile was padded to even sizes; cutting the region back to the real size keeps the
    // padding out of the host buffer.
    tile.roiWidth = width;
    tile.roiHeight = height;
    c3ToPs(tile, type, pixels, rowBytes);
    return kDone;
  }

  int tileW = 0, tileH = 0, stepX = 0, stepY = 0;
  planTiles(width, kOnePassTileW, kOnePassOverlap, &tileW, &stepX);
  planTiles(height, kOnePassTileH, kOnePassOverlap, &tileH, &stepY);
  const std::vector<int> xs = tileOrigins(width, tileW, stepX), ys = tileOrigins(height, tileH, stepY);
  // Six tiles give a step of 15, so progress reads 16, 31, 46, 61, 76, 91.
  const int step = std::max(1, 90 / int(xs.size() * ys.size()));
  GIMG<float> sum0(width, height), sum1(width, height), sum2(width, height), weights(width, height);
  GIMG<float>* const sums[3] = {&sum0, &sum1, &sum2};
  for (GIMG<float>* p : {&sum0, &sum1, &sum2}) zv::checkIpp(ippiSet_32f_C1R(0.0f, p->buffer, p->step, p->fullSize()));
  zv::checkIpp(ippiSet_32f_C1R(kWeightStart, weights.buffer, weights.step, weights.fullSize()));
  // All tiles have the same size, so one weight profile serves them all.
  std::vector<float> profile(std::size_t(tileW) * tileH);
  for (int y = 0; y < tileH; ++y)
    for (int x = 0; x < tileW; ++x) profile[std::size_t(y) * tileW + x] = onePassWeight(x, y, tileW, tileH);

  IMG3<float> tile(tileW, tileH);
  int done = 1;
  for (const int y0 : ys) {
    for (const int x0 : xs) {
      done += step;
      if (progress && progress(done, 100, user) == 0) return kCancelled;
      psReadBlockC3(type, pixels, rowBytes, width, height, x0, y0, tile);
      if (!onePassBlock(&tile, decimation, mode, args, noiseStrength, noiseEstimate, restore, jpegStrength,
                        &pipeline))
        return kTileFailed;
      // A tile may reach past the image when an axis is shorter than the tile; the excess is not
      // accumulated.
      const int rows = std::min(tileH, height - y0), cols = std::min(tileW, width - x0);
#pragma omp parallel for schedule(static)
      // Each thread adds to different rows of the sums, so no locking is needed; the tiles
      // themselves run one after another.
      for (int y = 0; y < rows; ++y) {
        const float* t = tile.bufferRow(y);
        const float* wp = profile.data() + std::size_t(y) * tileW;
        float* s[3] = {sums[0]->bufferRow(y0 + y) + x0, sums[1]->bufferRow(y0 + y) + x0,
                       sums[2]->bufferRow(y0 + y) + x0};
        float* wr = weights.bufferRow(y0 + y) + x0;
        for (int x = 0; x < cols; ++x) {
          for (int c = 0; c < 3; ++c) s[c][x] += wp[x] * t[3 * x + c];
          wr[x] += wp[x];
        }
      }
    }
  }
#pragma omp parallel for schedule(static)
  // A pixel seen as 0.4 with weight 0.3 and as 0.8 with weight 0.1 sums to 0.2 over 0.4, giving
  // 0.5.
  for (int y = 0; y < height; ++y) {
    const float* wr = weights.bufferRow(y);
    for (int c = 0; c < 3; ++c) {
      float* s = sums[c]->bufferRow(y);
      for (int x = 0; x < width; ++x) s[x] /= wr[x];
    }
  }
  p3ToPs(sums, type, pixels, rowBytes);
  return kDone;
}

}  // namespace zv::brivo
