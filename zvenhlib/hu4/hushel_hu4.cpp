// The noise-reduction pipeline (see the header). Every work buffer is owned by a scope, so
// a cancel or a throw releases it on the way out.
#include "zvenhlib/hu4/hushel_hu4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/ipp/ipp_randgauss.h"
#include "zvenhlib/dct3d/denoise3dct.h"
#include "zvenhlib/deconv/deblur_tile.h"
#include "zvutils/block_proc_pmpnt.h"
#include "zvutils/engine_errors.h"
#include "zvutils/img.h"
#include "zvutils/noise_normalize.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr int kTotal = 100000;
constexpr int kStart = 2, kAfterForward = 1000, kStageBudget = 97000;
constexpr float kStageMin = 1e-5f;
constexpr float kDeblurMin = 0.01f;
constexpr float kGrainMin = 1e-5f;
constexpr int kDeblurBlock = 240, kDeblurOverlap = 32, kDeblurBorder = 12;
constexpr unsigned kGrainSeed = 0x4855u;  // fixed: the same image and settings give the same grain

struct Planes {
  std::unique_ptr<GIMG<short>> owned[3];
  GIMG<short>* ptr[3];
  Planes(int w, int h) {
    for (int k = 0; k < 3; ++k) {
      owned[k] = std::make_unique<GIMG<short>>(w, h);
      ptr[k] = owned[k].get();
    }
  }
};

// 16-bit host samples above 32767 (the host's 32768) lowered to 32767, in place.
void clampHostSamples(PSImage& image) {
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint16_t*>(static_cast<char*>(image.data) + std::ptrdiff_t(y) * image.rowBytes);
    for (int i = 0; i < 3 * image.width; ++i) row[i] = std::min<std::uint16_t>(row[i], 32767);
  }
}

int report(ProgressInfo& p) { return p.callback && p.user ? p.callback(p.current, p.total, p.user) : 1; }

// The 3-D DCT stage: 1 done, 0 cancelled.
int denoiseStage(ProgressInfo& progress, Planes& planes, const Hu4NoiseEstimate& noise, const Hu4Settings& s,
                 float k, float l, float m) {
  Denoise3DCT d;
  progress.stageEnd = kStageBudget;
  d.progress = &progress;
  const float strength[4] = {2.5f * k, 2.5f * k, 2.5f * k, 2.5f * k};
  const float sigma[4] = {1.0f, l / (k + 1e-6f), m / (k + 1e-6f), 1.0f};
  d.setup(s.qualityMode == 0, noise.tableBlend, strength, sigma, std::min(0.3f, 0.75f * s.deblur), s.lumaSmooth,
          s.chromaAmount);
  for (GIMG<short>* p : planes.ptr) d.addPlane(p);
  const int rc = d.run();
  if (rc == -1) return 0;
  if (rc != 0) throw ERR_HUSHEL4_CORE;
  return 1;
}

// Lucy-Richardson of the luma tile by tile: 1 done, 0 when the tiler refuses.
int deblurPass(GIMG<short>& luma, float deblur) {
  GIMG<short> out(luma.roiWidth, luma.roiHeight);
  GIMG<short>* inputs[] = {&luma};
  GIMG<short>* outputs[] = {&out};
  BlockProcPmPnT tiler;
  if (!tiler.init(1, inputs, 1, outputs, kDeblurBlock, kDeblurBlock, kDeblurOverlap, kDeblurBorder)) return 0;
  const float sigma = deblurSigma(deblur);
  const int iterations = deblurIterations(sigma);
  zv::parallelForDynamic(0, tiler.tilesX * tiler.tilesY, [&](int) {
    int x, y;
    if (!tiler.getABlockLoc(&x, &y)) return;
    GIMG<float> in(tiler.tileW, tiler.tileH), result(tiler.tileW, tiler.tileH);
    tiler.getBlock(x, y, 0, in);
    deblurTile(in, result, sigma, iterations);
    tiler.saveOutBlock(x, y, 0, result);
  });
  copyWrittenSamples(out, luma);
  return 1;
}

}  // namespace

int hu4GrainAmplitude(float grain) {
  const float a = grain * 32767.0f + 0.499f;
  return a >= 32767.0f ? 32767 : int(a);
}

int runHushelHu4(ProgressInfo& progress, PSImage& image, const Hu4NoiseEstimate& noise, const Hu4Settings& s) {
  const bool eightBit = image.type == PS_RGB8;
  progress.total = kTotal;
  progress.current = kStart;
  report(progress);  // its answer is not a cancel

  Planes planes(hu4PlaneSide(image.width), hu4PlaneSide(image.height));
  zv::NoiseNormalizerTables tables;
  const float gain = setup(tables.normalizer(), noise.sigmaBlack, noise.sigmaY, noise.sigmaWhite, 0.95f);
  const float j = gain / (1e-13f + noise.sigmaY);
  const float k = noise.sigmaY * j, l = noise.sigmaU * j, m = noise.sigmaV * j;
  const NoiseNormalizer* normalizers[3] = {&tables.normalizer(), &tables.normalizer(), &tables.normalizer()};

  if (eightBit) {
    zvRGBToYUV(static_cast<const unsigned char*>(image.data), image.rowBytes, image.width, image.height, planes.ptr,
               normalizers);
  } else {
    clampHostSamples(image);
    zvRGBToYUV(static_cast<const unsigned short*>(image.data), image.rowBytes, image.width, image.height,
               planes.ptr, normalizers);
  }
  if (progressAdvance(&progress, kAfterForward) == 0) return 0;

  if (s.medianMode > 0) {
    chromaMedian16s(planes.ptr[1], s.medianMode);
    chromaMedian16s(planes.ptr[2], s.medianMode);
  }
  if (std::max({k, l, m, s.lumaSmooth, s.chromaAmount}) > kStageMin &&
      denoiseStage(progress, planes, noise, s, k, l, m) == 0)
    return 0;
  if (s.deblur > kDeblurMin) {
    if (deblurPass(*planes.ptr[0], s.deblur) == 0) return 0;
    if (progressAdvance(&progress, kTotal) == 0) return 0;
  }
  if (s.grain > kGrainMin) {
    unsigned seed = kGrainSeed;
    GIMG<short>& luma = *planes.ptr[0];
    zv::checkIpp(luma.status = ippiAddRandGauss_Direct_16s_C1IR(luma.data, luma.step, luma.roiSize(), 0,
                                                                Ipp16s(hu4GrainAmplitude(s.grain)), &seed));
  }
  if (eightBit)
    zvYUVToRGB(planes.ptr, static_cast<unsigned char*>(image.data), image.rowBytes, image.width, image.height,
               normalizers);
  else
    zvYUVToRGB(planes.ptr, static_cast<unsigned short*>(image.data), image.rowBytes, image.width, image.height,
               normalizers);
  if (progressAdvance(&progress, kTotal) == 0) return 0;
  progressAdvance(&progress, kTotal);  // the last report: its answer changes nothing
  return 1;
}
