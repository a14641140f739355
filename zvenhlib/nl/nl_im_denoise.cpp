// CNLImDenoise: groups of at least four patches, per-channel soft shrinkage (see nl_im_denoise.h).
#include "zvenhlib/nl/nl_im_denoise.h"

#include <algorithm>
#include <cmath>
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
// An in-place real transform leaves its bins in the same floats, as real and imaginary pairs, so a
// bin index counts two floats.
fftwf_complex* asComplex(float* p) { return reinterpret_cast<fftwf_complex*>(p); }

// Keeps the group limit at 4, 8 or 16, the values filter accepts and the workspace arrays can
// hold: 0 becomes 2, 3 stays 3, 7 becomes 4.
int clampExponent(int e) { return e <= 1 ? 2 : (e >= 5 ? 4 : e); }
}  // namespace

CNLImDenoise::CNLImDenoise() : CNLBase() {
  groupExponent = 4;
  exclusionX = exclusionY = 2;
  init();
}

CNLImDenoise::CNLImDenoise(int groupExponentIn, int exclusion, int patch, int window)
    : CNLBase(patch, window) {
  groupExponent = clampExponent(groupExponentIn);
  // The inner max keeps the upper bound from falling below the lower one for patch < 1, which
  // std::clamp does not allow; init rejects such a patch afterwards.
  exclusionX = exclusionY = std::clamp(exclusion, 0, std::max(0, patch - 1));
  init();
}

CNLImDenoise::~CNLImDenoise() = default;

void CNLImDenoise::init() {
  if (patchWidth < 2 || patchWidth != patchHeight) throw ERR_FFT_PLAN;
  hammingWindow = zv::nl::makeHammingWindow(patchWidth);
  // The 0.01 protects against truncation: a power computed as 15.9999 still becomes 16.
  maxGroup = int(std::pow(2.f, float(groupExponent)) + 0.01f);
  paddedPatchCols = zv::nl::paddedFloats(patchWidth);
  patchRowBytes = paddedPatchCols * int(sizeof(float));
  patchFloats = paddedPatchCols * patchHeight;
  // Groups of 4, 8, 12 and 16 patches.
  constexpr int kDepths[4] = {4, 8, 12, 16};
  zv::nl::makeGroupPlans(kDepths, 4, patchWidth, patchHeight, patchFloats, forward_, inverse_);
  groupFloats = patchHeight * maxGroup * paddedPatchCols;
}

void* CNLImDenoise::newWorkspace() {
  auto ws = std::make_unique<NLWorkspace>();
  ws->groupBuffer = zv::nl::allocFftwBuffer(std::size_t(groupFloats));
  // The plans were made on another buffer, and FFTW requires the one they run on to be aligned
  // alike.
  if (!ws->groupBuffer || !zv::nl::fftwAligned(ws->groupBuffer.get())) throw ERR_FFT_ALLOC;
  ws->weightBuffer.reset(ippsMalloc_32f(groupFloats / 2 + 2));
  if (!ws->weightBuffer) throw ERR_SCRATCH_ALLOC;
  ws->window.reset(new (std::nothrow) float[std::size_t(patchWidth) * patchHeight]);
  if (!ws->window) throw ERR_SCRATCH_ALLOC;
  // Ownership passes to the caller until freeWorkspace; up to here a throw frees the partly built
  // workspace.
  return ws.release();
}

void CNLImDenoise::freeWorkspace(void* workspace) { delete static_cast<NLWorkspace*>(workspace); }

// Filters one group: picks the matches once, then for each channel shrinks the group's spectrum
// and adds the windowed patches to the output and the window to the weight image. Only filter's
// final division turns these sums into pixel values.
int CNLImDenoise::TFdoABlock(void* workspace, int refX, int refY, int winX, int winY, float,
                             GIMG<float>& distances) {
  // A walk started through proc alone (not through filter) has nothing to filter into.
  if (channelCount < 1 || !outputs[0] || !noisy[0]) return kRefused;
  NLWorkspace& ws = *static_cast<NLWorkspace*>(workspace);
  const int pw = patchWidth, ph = patchHeight;

  zv::nl::startGroup(distances, refX, refY, winX, winY, exclusionX, exclusionY, ws.x, ws.y, ws.d);
  // The first three matches are always taken; after them the group grows by whole
  // quads while every match stays within the spread limit.
  double spread = 0.0;
  int count = 4;
  const IppiSize searchSize{windowWidth - pw + 1, windowHeight - ph + 1};
  for (int q = 1; q < maxGroup; ++q) {
    const float m = zv::nl::takeClosestMatch(distances, searchSize, winX, winY, exclusionX, exclusionY,
                                             q, ws.x, ws.y, ws.d);
    if (q > 3 && m > spread) break;
    if (q < 3) spread += m;
    if (q == 3) {
      // Turns the sum of the first three distances into the limit. Distances 1, 2, 3 with
      // groupRatio 2 give about 4: if matches 4 to 7 are all within 4, count becomes 8, but if
      // match 6 is at 5 the loop stops, count stays 4 and entries 4 to 6 are ignored.
      spread = (spread + m) * groupRatio * 0.333333;
      count = 4;
    }
    if (q == 7 || q == 11 || q == 15) count = q + 1;
  }
  if (count != 4 && count != 8 && count != 12 && count != 16) return kNoPlan;
  const fftwf_plan forward = forward_[count / 4 - 1].get();
  const fftwf_plan inverse = inverse_[count / 4 - 1].get();

  float* group = ws.groupBuffer.get();
  float* weight = ws.weightBuffer.get();
  float* window = ws.window.get();
  const int bins = count * patchFloats / 2;
  const double area = double(pw) * ph;
  // FFTW's forward and inverse together multiply by the number of samples; four 8 x 8 patches need
  // 1 / 256.
  const float norm = float(1.0 / (area * count));
  const GIMG<float>& hamming = *hammingWindow;
  for (int c = 0; c < channelCount; ++c) {
    zv::nl::loadPatches(*noisy[c], ws.x, ws.y, count, pw, ph, paddedPatchCols, patchFloats, group);
    // Local level: the RMS difference between the reference and its best match.
    double sq = 0.0;
    // Must run before the forward transform, which overwrites the patches. Slot 1 holds the first,
    // closest match.
    for (int r = 0; r < ph; ++r) {
      const float* p0 = group + std::size_t(r) * paddedPatchCols;
      const float* p1 = p0 + patchFloats;
      for (int j = 0; j < pw; ++j) {
        const double d = double(p0[j]) - double(p1[j]);
        sq += d * d;
      }
    }
    const double level = std::sqrt(sq / area);
    // The unnormalised transform raises noise magnitudes by the square root of the sample count.
    // For 16 patches of 8 x 8 that is 32, so scale 1.5 and sigma 0.005 give 0.24; a level of 0.002
    // lowers it to 0.096.
    const double threshold = std::sqrt(area) * std::sqrt(double(count)) * thresholdScale[c] *
                             std::min(double(noiseSigma[c]), level);

    fftwf_execute_dft_r2c(forward, group, asComplex(group));
    zv::checkIpp(ippsMagnitude_32fc(reinterpret_cast<const Ipp32fc*>(group), weight, bins));
    // A zero or negative thresholdScale, which filter lets through, also ends here.
    if (!(threshold > kVanishingThreshold)) {
      // The reference equals its best match (flat areas): the limit of a vanishing
      // threshold keeps every bin.
      zv::checkIpp(ippsSet_32f(1.f, weight, bins));
    } else {
      const float f = float(threshold);
      const float inv = float(1.0 / ((double(rampFactor) - 1.0) * threshold));
      // Zero up to the threshold, one from rampFactor times it. With threshold 0.24 and rampFactor
      // 3, magnitude 0.48 gives 0.5 and 0.72 gives 1.
      for (int i = 0; i < bins; ++i) weight[i] = std::clamp((weight[i] - f) * inv, 0.f, 1.f);
    }
    double weightTotal = 0.0;
    for (int i = 0; i < bins; ++i) weightTotal += weight[i];
    zv::checkIpp(ippsMul_32f32fc_I(weight, reinterpret_cast<Ipp32fc*>(group), bins));
    fftwf_execute_dft_c2r(inverse, asComplex(group), group);

    // Groups that keep fewer bins weigh more: a total of 50 gives 0.02, while 0.2 is capped at 1.
    // The small term avoids dividing by zero when no bin is kept.
    const float cap = float(std::min(1.0, 1.0 / (weightTotal + 1e-10)));
    for (int r = 0; r < ph; ++r)
      for (int j = 0; j < pw; ++j) window[r * pw + j] = hamming.row(r)[j] * cap;
    // norm goes to the patches only; in the weight image it would cancel out in the division and
    // leave the transform's gain in the result.
    zv::nl::windowPatches(group, count, window, norm, pw, ph, paddedPatchCols, patchFloats);
    // Chunks running at once write disjoint rows (CNLBase::proc): no lock.
    zv::nl::addPatches(*outputs[c], group, ws.x, ws.y, count, pw, ph, paddedPatchCols, patchFloats);
    zv::nl::addWindow(*weights[c], window, ws.x, ws.y, count, pw, ph);
  }
  return 0;
}

// Checks everything first, then swaps overlapped inputs for copies, clears the sums, runs the walk
// and divides. TFdoABlock reaches the planes through members set here, so one object cannot serve
// two filter calls at once.
int CNLImDenoise::filter(GIMG<float>* match, int channels, GIMG<float>* const* in,
                         GIMG<float>* const* out) {
  if (channels < 1 || channels > kMaxChannels || !match || !in || !out) return kRefused;
  for (int c = 0; c < channels; ++c)
    if (!in[c] || !out[c]) return kRefused;
  // Written as a negated comparison so that NaN is refused too; a factor of 1 would make the
  // ramp's slope infinite.
  if (!(rampFactor > 1.f) || !std::isfinite(rampFactor)) return kRefused;
  for (int c = 0; c < channels; ++c)
    if (!(noiseSigma[c] > 0.f) || !std::isfinite(noiseSigma[c]) || !std::isfinite(thresholdScale[c]))
      return kRefused;
  const int width = match->roiWidth, height = match->roiHeight;
  for (int c = 0; c < channels; ++c)
    if (in[c]->roiWidth != width || in[c]->roiHeight != height || out[c]->roiWidth != width ||
        out[c]->roiHeight != height)
      return kSizeMismatch;
  if (checkGeometry(width, height) != 0) return kRefused;
  // The group buffers and plans were made for the group limit at construction.
  if ((maxGroup != 4 && maxGroup != 8 && maxGroup != 16) || maxGroup * patchFloats > groupFloats)
    return kRefused;
  // Drivers write these fields directly, so the constructor's limits are applied again.
  exclusionX = std::clamp(exclusionX, 0, patchWidth - 1);
  exclusionY = std::clamp(exclusionY, 0, patchHeight - 1);

  // Must live until the return: the walk and restoreInputs both read its copies.
  zv::nl::ReadPlaneGuard guard(out, channels);
  GIMG<float>* stableMatch = guard.stable(match);
  channelCount = channels;
  for (int c = 0; c < kMaxChannels; ++c) {
    noisy[c] = c < channels ? guard.stable(in[c]) : nullptr;
    outputs[c] = c < channels ? out[c] : nullptr;
    if (c >= channels) {
      weights[c].reset();
    } else if (!weights[c] || weights[c]->width != width || weights[c]->height != height) {
      // Frees the old image before allocating the new one, so both never occupy memory together.
      weights[c].reset();
      weights[c] = std::make_unique<GIMG<float>>(width, height, zv::ImgAlloc::Plain);
    }
  }
  allocSSI(width, height, 1);

  const IppiSize size{width, height};
  for (int c = 0; c < channels; ++c) {
    // Has to follow the guard's copies, since an output may be the very plane being read.
    zv::checkIpp(out[c]->status = ippiSet_32f_C1R(0.f, out[c]->data, out[c]->step, size));
    // Keeps the division defined: a pixel without contributions gives 0 / 1e-20 = 0 instead of
    // NaN. Beside ordinary window weights the seed is negligible.
    zv::checkIpp(weights[c]->status = ippiSet_32f_C1R(1e-20f, weights[c]->data, weights[c]->step, size));
  }
  // The pointers may refer to the guard's copies, which die on return. A null outputs[0] also
  // makes TFdoABlock refuse a later walk started without filter.
  auto forgetPlanes = [&] {
    std::fill(std::begin(noisy), std::end(noisy), nullptr);
    std::fill(std::begin(outputs), std::end(outputs), nullptr);
  };
  auto restoreInputs = [&] {
    for (int c = 0; c < channels; ++c)
      zv::checkIpp(out[c]->status = ippiCopy_32f_C1R(noisy[c]->data, noisy[c]->step, out[c]->data, out[c]->step, size));
  };
  int rc = 0;
  try {
    rc = proc(&stableMatch, 1);
  } catch (...) {
    // Must precede forgetPlanes, because it copies from noisy.
    restoreInputs();
    forgetPlanes();
    throw;
  }
  if (rc == 0) {
    for (int c = 0; c < channels; ++c)
      zv::checkIpp(out[c]->status = ippiDiv_32f_C1IR(weights[c]->data, weights[c]->step, out[c]->data, out[c]->step, size));
  } else {
    restoreInputs();
  }
  forgetPlanes();
  return rc;
}
