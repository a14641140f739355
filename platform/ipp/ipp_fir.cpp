// Multi-rate FIR filter. The state keeps the taps, the rates and the last input samples
// (the delay line). A call works on a local copy [history | new input], so the output
// index arithmetic is the same for every call: iteration t reads inputs
// t*down .. t*down + down - 1 and writes outputs t*up .. t*up + up - 1.
#include "platform/ipp/ipp_fir.h"

#include <algorithm>
#include <new>
#include <vector>

struct IppsFIRState_32f {
  std::vector<float> taps;
  int up = 1, upPhase = 0, down = 1, downPhase = 0;
  int historyLen = 0;            // input samples kept between calls
  std::vector<float> history;    // oldest first
  std::vector<float> work;       // [history | input] of the current call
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

IppStatus ippsFIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRState_32f* pState) {
  if (!pSrc || !pDst || !pState) return ippStsNullPtrErr;
  if (numIters <= 0) return ippStsSizeErr;
  IppsFIRState_32f& s = *pState;
  const int H = s.historyLen;
  const long long inCount = static_cast<long long>(numIters) * s.down;
  const long long outCount = static_cast<long long>(numIters) * s.up;
  try {
    s.work.resize(static_cast<size_t>(H + inCount));
  } catch (...) {
    return ippStsMemAllocErr;
  }
  std::copy(s.history.begin(), s.history.end(), s.work.begin());
  std::copy(pSrc, pSrc + inCount, s.work.begin() + H);  // a copy, so pSrc and pDst may overlap
  const float* x = s.work.data() + H;                   // x[-H .. -1] is the history
  const int taps = static_cast<int>(s.taps.size());
  for (long long j = 0; j < outCount; ++j) {
    // z[n] = sum_k h[k] u[n - k]; u[m] = x[(m - upPhase) / up] where m = upPhase (mod up)
    const long long n = j * s.down + s.downPhase;
    // first k with n - k = upPhase (mod up)
    long long k0 = (n - s.upPhase) % s.up;
    if (k0 < 0) k0 += s.up;
    float acc = 0.0f;
    for (long long k = k0; k < taps; k += s.up) {
      const long long i = (n - k - s.upPhase) / s.up;
      if (i < -H) break;
      acc += s.taps[k] * x[i];
    }
    pDst[j] = acc;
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
