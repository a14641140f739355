// CNLImDnCn: greedy patch groups shrunk in the 2-D/3-D Fourier domain (see nl_im_dn_cn.h).
#include "zvenhlib/nl/nl_im_dn_cn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_signal.h"
#include "zvenhlib/nl/nl_group.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace {

// Below this the ramp's slope 1 / ((ramp - 1) threshold) would overflow float: the
// threshold is taken as vanished, and every bin passes (its limit).
constexpr double kVanishingThreshold = 1e-20;

fftwf_complex* asComplex(float* p) { return reinterpret_cast<fftwf_complex*>(p); }

constexpr int kDepths[6] = {1, 2, 4, 8, 12, 16};

// Index into kDepths of the plans for j accepted entries.
int depthIndexFor(int accepted) {
  const int n = CNLImDnCn::groupSize(accepted);
  for (int i = 0; i < 6; ++i)
    if (kDepths[i] == n) return i;
  return 0;
}

// A spectral weight where the kernel's spectrum vanishes would be infinite and turn the
// Wiener factors into NaN; no meaningful weight comes near this cap.
constexpr float kMaxSpectralWeight = 1e6f;

}  // namespace

const float CNLImDnCn::kGroupWeight[18] = {0.5f,    0.5f,  0.5625f, 0.625f, 0.6875f, 0.75f,
                                           0.8125f, 0.875f, 1.f,    1.f,    1.f,     1.f,
                                           1.f,     1.f,   1.f,     1.f,    1.f,     1.f};

int CNLImDnCn::groupSize(int accepted) {
  if (accepted >= 16) return 16;
  if (accepted >= 12) return 12;
  if (accepted >= 8) return 8;
  if (accepted >= 4) return 4;
  if (accepted >= 2) return 2;
  return 1;
}

CNLImDnCn::CNLImDnCn() : CNLBase(), maxGroup(12) {
  exclusionX = exclusionY = 1;
  init();
}

CNLImDnCn::CNLImDnCn(int maxGroupIn, int exclusion, int patch, int window)
    : CNLBase(patch, window), maxGroup(std::clamp(maxGroupIn, 2, 17)) {
  exclusionX = exclusionY = std::clamp(exclusion, 0, std::max(0, patch - 1));
  init();
}

CNLImDnCn::~CNLImDnCn() = default;

void CNLImDnCn::init() {
  // The Hamming window needs at least two taps; no plans are made for smaller patches.
  if (patchWidth < 2 || patchWidth != patchHeight) throw ERR_FFT_PLAN;
  hammingWindow = zv::nl::makeHammingWindow(patchWidth);
  paddedPatchCols = zv::nl::paddedFloats(patchWidth);
  patchRowBytes = paddedPatchCols * int(sizeof(float));
  patchFloats = paddedPatchCols * patchHeight;

  zv::nl::makeGroupPlans(kDepths, 6, patchWidth, patchHeight, patchFloats, forward_, inverse_);
  for (int j = 0; j < 18; ++j) {
    forwardByCount_[j] = forward_[depthIndexFor(j)].get();
    inverseByCount_[j] = inverse_[depthIndexFor(j)].get();
  }
  groupFloats = patchFloats * maxGroup;
  computeThreshold();
}

void CNLImDnCn::computeThreshold() {
  const double s = noiseSigma, q = distanceScale, d = distanceOffset;
  const double area = double(patchWidth) * patchHeight;
  distanceThreshold = hadFirstPass_ ? float(area * (0.72 * q * q * s * s + 0.25 * d * d))
                                    : float(area * (1.44 * q * q * s * s + d * d));
}

int CNLImDnCn::setParams(float weightFloorIn, float thresholdScaleIn, float rampFactorIn,
                         float noiseSigmaIn, float distanceScaleIn, float distanceOffsetIn,
                         float estimateScaleIn, int exclusion, float gaussSigmaIn) {
  const float values[] = {weightFloorIn,    thresholdScaleIn, rampFactorIn,
                          noiseSigmaIn,     distanceScaleIn,  distanceOffsetIn,
                          estimateScaleIn,  gaussSigmaIn};
  for (float v : values)
    if (!std::isfinite(v)) return kRefused;
  if (!(rampFactorIn > 1.f) || !(noiseSigmaIn > 0.f)) return kRefused;
  if (weightFloorIn < 0.f || weightFloorIn > 1.f) return kRefused;

  std::unique_ptr<float[]> weights;
  if (gaussSigmaIn > 0.09f) {
    // The kernel of the noise's spatial correlation; its spectrum flattened to 1 at
    // frequency 0 gives a weight per 2-D frequency.
    const int bins = patchFloats / 2;
    zv::nl::FftwBuffer kernel = zv::nl::allocFftwBuffer(std::size_t(patchFloats));
    if (!kernel) throw ERR_FFT_ALLOC;
    const double inv = 0.5 / (double(gaussSigmaIn) * gaussSigmaIn);
    for (int i = 0; i < patchHeight; ++i)
      for (int j = 0; j < patchWidth; ++j) {
        const double dx = j - patchWidth / 2, dy = i - patchHeight / 2;
        kernel[std::size_t(i) * paddedPatchCols + j] = float(std::exp(-(dx * dx + dy * dy) * inv));
      }
    fftwf_execute_dft_r2c(forward_[0].get(), kernel.get(), asComplex(kernel.get()));
    std::unique_ptr<float[]> magnitude(new float[std::size_t(bins)]);
    zv::checkIpp(ippsMagnitude_32fc(reinterpret_cast<const Ipp32fc*>(kernel.get()), magnitude.get(), bins));
    weights.reset(new float[std::size_t(bins)]);
    zv::checkIpp(ippsSet_32f(magnitude[0], weights.get(), bins));
    zv::checkIpp(ippsDiv_32f_I(magnitude.get(), weights.get(), bins));
    for (int k = 0; k < bins; ++k)
      if (!(weights[k] <= kMaxSpectralWeight)) weights[k] = kMaxSpectralWeight;
  }

  weightFloor = weightFloorIn;
  thresholdScale = thresholdScaleIn;
  rampFactor = rampFactorIn;
  noiseSigma = noiseSigmaIn;
  distanceScale = distanceScaleIn;
  distanceOffset = distanceOffsetIn;
  estimateScale = estimateScaleIn;
  exclusionX = exclusionY = std::clamp(exclusion, 0, patchWidth - 1);
  gaussSigma = gaussSigmaIn;
  colourWeights = std::move(weights);
  computeThreshold();
  return 0;
}

void* CNLImDnCn::newWorkspace() {
  auto ws = std::make_unique<NLWorkspace>();
  ws->size = groupFloats;
  ws->groupBuffer = zv::nl::allocFftwBuffer(std::size_t(groupFloats));
  if (!ws->groupBuffer || !zv::nl::fftwAligned(ws->groupBuffer.get())) throw ERR_FFT_ALLOC;
  ws->weightBuffer.reset(ippsMalloc_32f(groupFloats / 2 + 3));
  if (!ws->weightBuffer) throw ERR_SCRATCH_ALLOC;
  const std::uint32_t guard = kGuardWord;
  std::memcpy(&ws->weightBuffer[ws->guardIndex()], &guard, sizeof guard);
  ws->window.reset(new (std::nothrow) float[std::size_t(patchWidth) * patchHeight]);
  if (!ws->window) throw ERR_SCRATCH_ALLOC;
  return ws.release();
}

void CNLImDnCn::freeWorkspace(void* workspace) {
  if (!workspace) return;
  std::unique_ptr<NLWorkspace> ws(static_cast<NLWorkspace*>(workspace));
  bool intact = true;
  if (ws->weightBuffer) {
    std::uint32_t guard;
    std::memcpy(&guard, &ws->weightBuffer[ws->guardIndex()], sizeof guard);
    intact = guard == kGuardWord;
  }
  ws.reset();  // both buffers and the workspace go before the damage is reported
  if (!intact) throw ERR_GUARD_WORD;
}

int CNLImDnCn::TFdoABlock(void* workspace, int refX, int refY, int winX, int winY, float,
                          GIMG<float>& distances) {
  // A walk started through proc alone (not through filter) has nothing to filter into.
  if (!noisyRef || !weightSum || channelCount < 1 || !outputs[0]) return kRefused;
  NLWorkspace& ws = *static_cast<NLWorkspace*>(workspace);
  const int pw = patchWidth, ph = patchHeight;

  // Greedy group: the reference, then the closest remaining candidates while they stay
  // within the threshold. The first entry beyond it is kept (the noise estimate reads
  // entry 1) but not counted.
  zv::nl::startGroup(distances, refX, refY, winX, winY, exclusionX, exclusionY, ws.x, ws.y, ws.d);
  int accepted = 1;
  const IppiSize searchSize{windowWidth - pw + 1, windowHeight - ph + 1};
  while (accepted < maxGroup) {
    const float m = zv::nl::takeClosestMatch(distances, searchSize, winX, winY, exclusionX,
                                             exclusionY, accepted, ws.x, ws.y, ws.d);
    if (!(m <= distanceThreshold)) break;
    ++accepted;
  }
  const int n = groupSize(accepted);
  const fftwf_plan forward = forwardByCount_[accepted];
  const fftwf_plan inverse = inverseByCount_[accepted];
  float* group = ws.groupBuffer.get();
  const GIMG<float>& shrinkSource = firstPass ? *firstPass : *noisyRef;
  zv::nl::loadPatches(shrinkSource, ws.x, ws.y, n, pw, ph, paddedPatchCols, patchFloats, group);

  // Local noise level: the mean absolute difference between the reference and its best
  // match in the noisy plane, or between the noisy plane and the first pass.
  double level = 0.0;
  {
    const GIMG<float>& a = *noisyRef;
    const GIMG<float>& b = firstPass ? *firstPass : *noisyRef;
    const int bx = firstPass ? ws.x[0] : ws.x[1], by = firstPass ? ws.y[0] : ws.y[1];
    for (int r = 0; r < ph; ++r) {
      const float* pa = a.row(ws.y[0] + r) + ws.x[0];
      const float* pb = b.row(by + r) + bx;
      for (int j = 0; j < pw; ++j) level += std::fabs(double(pa[j]) - double(pb[j]));
    }
    level /= double(pw) * ph;
    level = firstPass ? estimateScale * level + 1e-4 : estimateScale * level * 0.71 + 1e-4;
  }
  const double threshold = double(kGroupWeight[n]) * thresholdScale *
                           std::min(level, double(noiseSigma)) * std::sqrt(double(pw) * ph * n);

  fftwf_execute_dft_r2c(forward, group, asComplex(group));
  const int bins = n * patchFloats / 2;
  const int sliceBins = patchFloats / 2;
  float* weight = ws.weightBuffer.get();
  zv::checkIpp(ippsMagnitude_32fc(reinterpret_cast<const Ipp32fc*>(group), weight, bins));
  if (colourWeights)
    for (int k = 0; k < n; ++k) {
      float* slice = weight + std::size_t(k) * sliceBins;
      for (int i = 0; i < sliceBins; ++i) slice[i] *= colourWeights[i];
    }
  const float floor = weightFloor;
  if (!(threshold > kVanishingThreshold)) {
    // A zero threshold is the limit of a vanishing noise level: every bin passes.
    zv::checkIpp(ippsSet_32f(1.f, weight, bins));
  } else if (firstPass) {
    const float f2 = float(threshold * threshold);
    for (int i = 0; i < bins; ++i) weight[i] = wienerWeight(weight[i], f2, floor);
  } else {
    const float f = float(threshold);
    const float inv = float(1.0 / ((double(rampFactor) - 1.0) * threshold));
    for (int i = 0; i < bins; ++i) weight[i] = rampWeight(weight[i], f, inv, floor);
  }
  double weightTotal = 0.0;
  for (int i = 0; i < bins; ++i) weightTotal += weight[i];

  // Aggregation window: flat groups (little kept) weigh more.
  const float groupScale = float(n / (weightTotal + 1.0));
  const GIMG<float>& hamming = *hammingWindow;
  float* window = ws.window.get();
  for (int r = 0; r < ph; ++r)
    for (int j = 0; j < pw; ++j) window[r * pw + j] = hamming.row(r)[j] * groupScale;
  // Chunks running at once write disjoint rows (CNLBase::proc): no lock.
  zv::nl::addWindow(*weightSum, window, ws.x, ws.y, n, pw, ph);

  const float norm = float(1.0 / (double(pw) * ph * n));
  for (int c = 0; c < channelCount; ++c) {
    zv::nl::loadPatches(*noisy[c], ws.x, ws.y, n, pw, ph, paddedPatchCols, patchFloats, group);
    fftwf_execute_dft_r2c(forward, group, asComplex(group));
    zv::checkIpp(ippsMul_32f32fc_I(weight, reinterpret_cast<Ipp32fc*>(group), bins));
    fftwf_execute_dft_c2r(inverse, asComplex(group), group);
    zv::nl::windowPatches(group, n, window, norm, pw, ph, paddedPatchCols, patchFloats);
    zv::nl::addPatches(*outputs[c], group, ws.x, ws.y, n, pw, ph, paddedPatchCols, patchFloats);
  }
  return 0;
}

int CNLImDnCn::filter(int matchCount, GIMG<float>* const* match, GIMG<float>* noisyRefIn,
                      GIMG<float>* firstPassIn, int channels, GIMG<float>* const* in,
                      GIMG<float>* const* out) {
  if (channels < 1 || channels > kMaxChannels || matchCount < 1 || matchCount > kMaxMatchChannels)
    return kRefused;
  if (!match || !in || !out || !noisyRefIn) return kRefused;
  for (int i = 0; i < matchCount; ++i)
    if (!match[i]) return kRefused;
  for (int c = 0; c < channels; ++c)
    if (!in[c] || !out[c]) return kRefused;

  const int width = match[0]->roiWidth, height = match[0]->roiHeight;
  auto sameSize = [&](const GIMG<float>* g) { return g->roiWidth == width && g->roiHeight == height; };
  bool sizesAgree = sameSize(noisyRefIn) && (!firstPassIn || sameSize(firstPassIn));
  for (int i = 1; i < matchCount; ++i) sizesAgree = sizesAgree && sameSize(match[i]);
  for (int c = 0; c < channels; ++c) sizesAgree = sizesAgree && sameSize(in[c]) && sameSize(out[c]);
  if (!sizesAgree) return kSizeMismatch;
  if (checkGeometry(width, height) != 0) return kRefused;
  // The group buffers and plan tables were sized for the group limit at construction.
  if (maxGroup < 2 || maxGroup > 17 || maxGroup * patchFloats > groupFloats) return kRefused;

  zv::nl::ReadPlaneGuard guard(out, channels);
  GIMG<float>* stableMatch[kMaxMatchChannels] = {};
  for (int i = 0; i < matchCount; ++i) stableMatch[i] = guard.stable(match[i]);
  noisyRef = guard.stable(noisyRefIn);
  firstPass = guard.stable(firstPassIn);
  channelCount = channels;
  for (int c = 0; c < kMaxChannels; ++c) {
    noisy[c] = c < channels ? guard.stable(in[c]) : nullptr;
    outputs[c] = c < channels ? out[c] : nullptr;
  }
  if (!weightSum || weightSum->width != width || weightSum->height != height) {
    weightSum.reset();
    weightSum = std::make_unique<GIMG<float>>(width, height, zv::ImgAlloc::Plain);
  }

  const IppiSize size{width, height};
  // Seeds: a pixel that no patch reaches ends as (1e-10 x input) / 1e-10 = input.
  for (int c = 0; c < channels; ++c) {
    zv::checkIpp(out[c]->status = ippiCopy_32f_C1R(noisy[c]->data, noisy[c]->step, out[c]->data, out[c]->step, size));
    zv::checkIpp(out[c]->status = ippiMulC_32f_C1IR(1e-10f, out[c]->data, out[c]->step, size));
  }
  zv::checkIpp(weightSum->status = ippiSet_32f_C1R(1e-10f, weightSum->data, weightSum->step, size));

  auto forgetPlanes = [&] {
    hadFirstPass_ = firstPassIn != nullptr;
    noisyRef = firstPass = nullptr;
    std::fill(std::begin(noisy), std::end(noisy), nullptr);
    std::fill(std::begin(outputs), std::end(outputs), nullptr);
  };
  // A walk that fails leaves every output holding its input, never a partial sum.
  auto restoreInputs = [&] {
    for (int c = 0; c < channels; ++c)
      zv::checkIpp(out[c]->status = ippiCopy_32f_C1R(noisy[c]->data, noisy[c]->step, out[c]->data, out[c]->step, size));
  };
  int rc = 0;
  try {
    rc = proc(stableMatch, matchCount);
  } catch (...) {
    restoreInputs();
    forgetPlanes();
    throw;
  }
  if (rc == 0) {
    for (int c = 0; c < channels; ++c)
      zv::checkIpp(out[c]->status = ippiDiv_32f_C1IR(weightSum->data, weightSum->step, out[c]->data, out[c]->step, size));
  } else {
    restoreInputs();
  }
  forgetPlanes();
  return rc;
}
