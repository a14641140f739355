// Multi-rate FIR filter. The state keeps the taps, the rates and the last input samples
// (the delay line). A call works on a local copy [history | new input], so the output
// index arithmetic is the same for every call: iteration t reads inputs
// t*down .. t*down + down - 1 and writes outputs t*up .. t*up + up - 1. The filter runs
// in polyphase form (no divide per tap).
#include "platform/ipp/ipp_fir.h"
#include "platform/ipp/ipp_simd.h"

#include <algorithm>
#include <new>
#include <vector>

struct IppsFIRState_32f {
  std::vector<float> taps;
  int up = 1, upPhase = 0, down = 1, downPhase = 0;
  int historyLen = 0;            // input samples kept between calls
  std::vector<float> history;    // oldest first
  std::vector<float> work;       // [history | input] of the current call
  std::vector<float> phases;     // work split into its `down` phases
};

IppStatus ippsFIRMRInitAlloc_32f(IppsFIRState_32f** ppState, const Ipp32f* pTaps, int tapsLen, int upFactor,
                                 int upPhase, int downFactor, int downPhase, const Ipp32f* pDlyLine) {
  if (!ppState) return ippStsNullPtrErr;
  *ppState = nullptr;  // no stale pointer on any failure
  if (!pTaps) return ippStsNullPtrErr;
  if (tapsLen < 1) return ippStsSizeErr;
  if (upFactor < 1 || downFactor < 1 || upPhase < 0 || upPhase >= upFactor || downPhase < 0 ||
      downPhase >= downFactor)
    return ippStsBadArgErr;
  IppsFIRState_32f* st = new (std::nothrow) IppsFIRState_32f;
  if (!st) return ippStsMemAllocErr;
  try {
    st->taps.assign(pTaps, pTaps + tapsLen);
    st->up = upFactor;
    st->upPhase = upPhase;
    st->down = downFactor;
    st->downPhase = downPhase;
    // An output z[n] reaches back to u[n - tapsLen + 1], i.e. at most
    // (tapsLen + up - 1) / up input samples before the current one.
    st->historyLen = (tapsLen + upFactor - 1) / upFactor;
    if (pDlyLine)
      st->history.assign(pDlyLine, pDlyLine + st->historyLen);
    else
      st->history.assign(st->historyLen, 0.0f);
  } catch (...) {
    delete st;
    return ippStsMemAllocErr;
  }
  *ppState = st;
  return ippStsNoErr;
}

namespace {

// Outputs j = rho, rho + up, rho + 2 up, ... (lanes m = 0, 1, ...) share their taps:
// z[rho + m up] = sum_t h[k0 + t up] * x[i0 + m down - t], t = 0 .. count - 1, summed in
// that order from 0 (the direct form's order, so the sums are the same floats). With
// the input split into its `down` phases, each tap is one contiguous multiply-add over
// the lanes, vectorised; a block of lanes at a time keeps the sums in cache.
constexpr int kLanes = 512;

ZV_FORCE_INLINE void addTap(float* __restrict acc, const float* __restrict x, float w, int n) {
  for (int m = 0; m < n; ++m) acc[m] += w * x[m];
}

// phases[q] holds x[first + q + m down] for m = 0, 1, ...; `first` is the index of the
// oldest sample (minus the history length).
ZV_SIMD_CLONES void filterClass(const float* taps, int tapCount, int up, int down, long long i0, int k0,
                                long long lanes, const float* const* phases, long long phaseLen, long long first,
                                float* dst, long long dstStride) {
  alignas(32) float acc[kLanes];
  const int count = k0 < tapCount ? (tapCount - k0 + up - 1) / up : 0;
  for (long long m0 = 0; m0 < lanes; m0 += kLanes) {
    const int n = static_cast<int>(lanes - m0 < kLanes ? lanes - m0 : kLanes);
    for (int m = 0; m < n; ++m) acc[m] = 0.0f;
    for (int t = 0; t < count; ++t) {
      // x[i0 - t + m down] = phases[q][base + m]
      const long long a = i0 - t - first;
      const long long q = a % down, base = a / down + m0;
      if (base < 0 || base + n > phaseLen) continue;  // never: the history covers every tap
      addTap(acc, phases[q] + base, taps[k0 + t * up], n);
    }
    for (int m = 0; m < n; ++m) dst[(m0 + m) * dstStride] = acc[m];
  }
}

}  // namespace

IppStatus ippsFIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRState_32f* pState) {
  if (!pSrc || !pDst || !pState) return ippStsNullPtrErr;
  if (numIters <= 0) return ippStsSizeErr;
  IppsFIRState_32f& s = *pState;
  const int H = s.historyLen, up = s.up, down = s.down;
  const long long inCount = static_cast<long long>(numIters) * down;
  const long long outCount = static_cast<long long>(numIters) * up;
  const long long total = H + inCount;
  const long long phaseLen = (total + down - 1) / down;
  try {
    s.work.resize(static_cast<size_t>(total));
    s.phases.resize(static_cast<size_t>(phaseLen) * down);
  } catch (...) {
    return ippStsMemAllocErr;
  }
  std::copy(s.history.begin(), s.history.end(), s.work.begin());
  std::copy(pSrc, pSrc + inCount, s.work.begin() + H);  // a copy, so pSrc and pDst may overlap
  // x[i] = work[H + i]; phase q holds work[q + m down]
  std::vector<const float*> phasePtr(static_cast<size_t>(down));
  for (int q = 0; q < down; ++q) {
    float* ph = s.phases.data() + static_cast<size_t>(q) * phaseLen;
    for (long long m = 0; q + m * down < total; ++m) ph[m] = s.work[static_cast<size_t>(q + m * down)];
    phasePtr[q] = ph;
  }
  const int taps = static_cast<int>(s.taps.size());
  for (int rho = 0; rho < up && rho < outCount; ++rho) {
    // z[n] = sum_k h[k] u[n - k]; u[m] = x[(m - upPhase) / up] where m = upPhase (mod up);
    // n = j down + downPhase, and the first tap k0 has n - k0 = upPhase (mod up).
    const long long r = static_cast<long long>(rho) * down + s.downPhase - s.upPhase;
    const int k0 = static_cast<int>(((r % up) + up) % up);
    const long long i0 = (r - k0) / up;
    const long long lanes = (outCount - rho + up - 1) / up;
    filterClass(s.taps.data(), taps, up, down, i0, k0, lanes, phasePtr.data(), phaseLen, -H, pDst + rho, up);
  }
  // keep the last H input samples (history included when the call was shorter)
  std::copy(s.work.end() - H, s.work.end(), s.history.begin());
  return ippStsNoErr;
}

IppStatus ippsFIRFree_32f(IppsFIRState_32f* pState) {
  if (!pState) return ippStsNullPtrErr;
  delete pState;
  return ippStsNoErr;
}
