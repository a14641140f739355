// The reverse-communication conjugate gradient: a state machine kept in the caller's
// ipar/dpar arrays (ipar[2] holds the stage, dpar[8] the last r'z), working in tmp:
//   tmp[0 .. n)   p, the search direction (the initial x for the first product)
//   tmp[n .. 2n)  A p
//   tmp[2n .. 3n) r, the residual
//   tmp[3n .. 4n) z, the preconditioned residual
#include <cmath>
#include <cstring>

#include "platform/mkl/mkl_rci.h"
#include "platform/mkl/mkl_reduce.h"

namespace {

enum Stage : MKL_INT {
  kStart = 1,        // next: ask for A x
  kHaveAx = 2,       // A x is in tmp[n..2n)
  kHaveZ = 3,        // z is in tmp[3n..4n)
  kHaveAp = 4,       // A p is in tmp[n..2n)
  kAfterUserTest = 5,
  kFinished = 6,
};

enum Param { kN = 0, kStage = 2, kIterations = 3, kMaxIterations = 4, kMaxTest = 7, kResidualTest = 8,
             kUserTest = 9, kPreconditioner = 10, kFinalRequest = 12 };
enum DParam { kRelTol = 0, kAbsTol = 1, kInitialNorm2 = 2, kStopNorm2 = 3, kNorm2 = 4, kPreviousNorm2 = 5,
              kAlpha = 6, kBeta = 7, kRz = 8 };

constexpr MKL_INT kDone = 0, kMultiply = 1, kUserStop = 2, kPrecondition = 3;
constexpr MKL_INT kMaxIterationsReached = -1, kBreakdown = -2, kBadResidual = -10;
constexpr MKL_INT kInitFailed = -10000, kCheckError = -1100, kCheckCorrected = -1001;

void finish(MKL_INT* request, MKL_INT* ipar, MKL_INT code) {
  ipar[kStage] = kFinished;
  ipar[kFinalRequest] = code;
  *request = code;
}

}  // namespace

void dcg_init(const MKL_INT* n, const double* x, const double* b, MKL_INT* request, MKL_INT* ipar,
              double* dpar, double* tmp) {
  if (!n || !request) return;
  if (*n < 1 || !x || !b || !ipar || !dpar || !tmp) {
    *request = kInitFailed;
    return;
  }
  std::memset(ipar, 0, 128 * sizeof(MKL_INT));
  std::memset(dpar, 0, 128 * sizeof(double));
  ipar[kN] = *n;
  ipar[1] = 6;  // where the original library printed its messages; unused here
  ipar[kStage] = kStart;
  ipar[kMaxIterations] = *n < 150 ? *n : 150;
  ipar[5] = ipar[6] = 1;
  ipar[kMaxTest] = 1;
  ipar[kResidualTest] = 0;
  ipar[kUserTest] = 1;
  ipar[kPreconditioner] = 0;
  dpar[kRelTol] = 1e-6;
  dpar[kAbsTol] = 0.0;
  *request = 0;
}

void dcg_check(const MKL_INT* n, const double*, const double*, MKL_INT* request, MKL_INT* ipar, double* dpar,
               double*) {
  if (!n || !request) return;
  if (!ipar || !dpar || *n != ipar[kN] || *n < 1 || ipar[kMaxIterations] < 0 || !(dpar[kRelTol] >= 0.0) ||
      !(dpar[kAbsTol] >= 0.0)) {
    *request = kCheckError;
    return;
  }
  *request = 0;
  if (!ipar[kMaxTest] && !ipar[kResidualTest] && !ipar[kUserTest]) {
    ipar[kMaxTest] = ipar[kResidualTest] = 1;
    *request = kCheckCorrected;
  }
}

void dcg(const MKL_INT* nArg, double* x, const double* b, MKL_INT* request, MKL_INT* ipar, double* dpar,
         double* tmp) {
  const int n = *nArg;
  double* p = tmp;
  double* ap = tmp + n;
  double* r = tmp + 2 * std::ptrdiff_t(n);
  double* z = tmp + 3 * std::ptrdiff_t(n);
  using zv::mkl::dot;

  // After a residual or a step: the maximum-iteration test, then the preconditioner
  // (asked of the caller, or the identity).
  auto afterTests = [&]() -> bool {
    if (ipar[kMaxTest] && ipar[kIterations] >= ipar[kMaxIterations]) {
      finish(request, ipar, kMaxIterationsReached);
      return false;
    }
    if (ipar[kPreconditioner]) {
      ipar[kStage] = kHaveZ;
      *request = kPrecondition;
      return false;
    }
    std::memcpy(z, r, sizeof(double) * std::size_t(n));
    return true;  // z is ready
  };
  // With z ready: the new search direction, then ask for A p.
  auto direction = [&]() {
    const double rz = dot(r, z, n);
    if (ipar[kIterations] == 0) {
      std::memcpy(p, z, sizeof(double) * std::size_t(n));
      dpar[kBeta] = 0.0;
    } else {
      const double beta = rz / dpar[kRz];
      zv::mkl::xpby(z, beta, p, n);
      dpar[kBeta] = beta;
    }
    dpar[kRz] = rz;
    ipar[kStage] = kHaveAp;
    *request = kMultiply;
  };

  switch (ipar[kStage]) {
    case kStart:
      std::memcpy(p, x, sizeof(double) * std::size_t(n));
      ipar[kStage] = kHaveAx;
      *request = kMultiply;
      return;
    case kHaveAx: {
      for (int i = 0; i < n; ++i) r[i] = b[i] - ap[i];
      const double rr = dot(r, r, n);
      dpar[kInitialNorm2] = dpar[kNorm2] = rr;
      dpar[kStopNorm2] = dpar[kRelTol] * rr + dpar[kAbsTol];
      if (!std::isfinite(rr)) return finish(request, ipar, kBadResidual);
      // A zero residual is the solution; going on would divide by zero.
      if (rr == 0.0 || (ipar[kResidualTest] && rr <= dpar[kStopNorm2])) return finish(request, ipar, kDone);
      if (afterTests()) direction();
      return;
    }
    case kHaveZ:
      direction();
      return;
    case kHaveAp: {
      const double pap = dot(p, ap, n);
      if (!(pap > 0.0) || !std::isfinite(pap)) return finish(request, ipar, kBreakdown);
      const double alpha = dpar[kRz] / pap;
      dpar[kAlpha] = alpha;
      const double rr = zv::mkl::stepAndResidualNorm(alpha, p, ap, x, r, n);
      ++ipar[kIterations];
      dpar[kPreviousNorm2] = dpar[kNorm2];
      dpar[kNorm2] = rr;
      if (!std::isfinite(rr)) return finish(request, ipar, kBadResidual);
      if (rr == 0.0 || (ipar[kResidualTest] && rr <= dpar[kStopNorm2])) return finish(request, ipar, kDone);
      if (ipar[kUserTest]) {
        ipar[kStage] = kAfterUserTest;
        *request = kUserStop;
        return;
      }
      if (afterTests()) direction();
      return;
    }
    case kAfterUserTest:
      if (afterTests()) direction();
      return;
    default:
      // Finished (the final answer again), or a stage that dcg_init never set.
      *request = ipar[kStage] == kFinished ? ipar[kFinalRequest] : kInitFailed;
      return;
  }
}

void dcg_get(const MKL_INT*, const double*, const double*, const MKL_INT*, const MKL_INT* ipar, const double*,
             const double*, MKL_INT* itercount) {
  if (itercount) *itercount = ipar ? ipar[kIterations] : 0;
}
