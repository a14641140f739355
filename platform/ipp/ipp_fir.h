// Multi-rate FIR filter with state.
// Each iteration reads downFactor input samples and writes upFactor output samples. The
// input x is upsampled by upFactor, u[upFactor * i + upPhase] = x[i] (zero elsewhere),
// filtered, z[n] = sum_k taps[k] u[n - k], and decimated, y[j] = z[downFactor * j +
// downPhase]. The delay line (history before the first sample) is pDlyLine's
// (tapsLen + upFactor - 1) / upFactor input samples, oldest first, or zeros when null;
// the history carries over from one ippsFIR_32f call to the next.
//   analysis (up 1, down 2, phases 0): y[j] = sum_k h[k] x[2j - k]
//   synthesis (up 2 phase 1, down 1): z[n] = sum over k with n - k odd of h[k] x[(n - k - 1) / 2]
#pragma once

#include "platform/ipp/ippdefs.h"

struct IppsFIRState_32f;

[[nodiscard]] IppStatus ippsFIRMRInitAlloc_32f(IppsFIRState_32f** ppState, const Ipp32f* pTaps, int tapsLen, int upFactor,
                                 int upPhase, int downFactor, int downPhase, const Ipp32f* pDlyLine);
// numIters iterations: reads numIters * downFactor samples, writes numIters * upFactor.
// pSrc and pDst may overlap.
[[nodiscard]] IppStatus ippsFIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRState_32f* pState);
[[nodiscard]] IppStatus ippsFIRFree_32f(IppsFIRState_32f* pState);
