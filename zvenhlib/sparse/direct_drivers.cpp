// The direct drivers keep the solver's control block for one call and always end with the
// release phase, also before a thrown failure, so no factor outlives its call. A failed
// phase leaves the solver's own explanation in the debug trace: the results only tell
// out-of-memory apart from the rest.
#include "zvenhlib/sparse/direct_drivers.h"

#include <cstdio>

#include "platform/mkl/mkl_pardiso.h"
#include "zvutils/engine_errors.h"
#include "zvutils/progress.h"
#include "zvutils/trace.h"

namespace {

constexpr MKL_INT kOutOfMemory = -2;

struct DirectSettings {
  MKL_INT ordering = 3;       // parallel nested dissection
  MKL_INT outOfCore = 0;      // 0 in core, 2 out of core
  MKL_INT singlePrecision = 1;
  MKL_INT solutionIntoB = 1;
  MKL_INT matching = 1;
  MKL_INT bunchKaufman = 1;
  bool outOfMemoryIsResult = true;  // -2 ends the call with a result instead of a throw
  bool kicks = true;                // a progress kick after each phase
};

// The solver's handle for one call: the release phase runs whenever it goes out of scope.
class DirectSolve {
public:
  DirectSolve(const DirectSettings& s, int n, const void* values, int* rowStart, int* columns, int nrhs, int mtype)
      : n_(n), values_(values), rowStart_(rowStart), columns_(columns), nrhs_(nrhs), mtype_(mtype) {
    iparm_[0] = 1;
    iparm_[1] = s.ordering;
    iparm_[3] = 0;
    iparm_[4] = 0;
    iparm_[5] = s.solutionIntoB;
    iparm_[7] = 5;
    iparm_[9] = 13;
    iparm_[10] = 1;
    iparm_[12] = s.matching;
    iparm_[20] = s.bunchKaufman;
    iparm_[27] = s.singlePrecision;
    iparm_[59] = s.outOfCore;
  }
  ~DirectSolve() { phase(-1, &dummy_, &dummy_); }
  DirectSolve(const DirectSolve&) = delete;
  DirectSolve& operator=(const DirectSolve&) = delete;

  MKL_INT phase(MKL_INT which, void* b, void* x) {
    if (which == 33) iparm_[7] = 5;
    MKL_INT error = 0;
    pardiso(pt_, &maxfct_, &mnum_, &mtype_, &which, &n_, values_, rowStart_, columns_, &perm_, &nrhs_, iparm_,
            &msglvl_, b, x, &error);
    return error;
  }

private:
  void* pt_[64] = {};
  MKL_INT iparm_[64] = {};
  MKL_INT maxfct_ = 1, mnum_ = 1, perm_ = 0, msglvl_ = 0, dummy_ = 0;
  MKL_INT n_;
  const void* values_;
  int* rowStart_;
  int* columns_;
  MKL_INT nrhs_, mtype_;
};

// One trace entry "phase P: error E: why" (nothing when the trace is off).
void traceFailedPhase(MKL_INT phase, MKL_INT error) {
  if ((getTraceMask() & 1) == 0) return;
  char text[512];
  std::snprintf(text, sizeof text, "phase %d: error %d: %s", int(phase), int(error), zvMklPardisoMessage());
  dllTraceText("pardiso", text);
}

// 0 solved, 1 out of memory (when that is a result); throws the phase's code otherwise.
int runDirect(const DirectSettings& s, int n, const void* values, int* rowStart, int* columns, void* b, void* x,
              int nrhs, int mtype) {
  DirectSolve solve(s, n, values, rowStart, columns, nrhs, mtype);
  MKL_INT dummy = 0;
  const struct {
    MKL_INT phase;
    int code;
  } steps[] = {{11, ERR_PARDISO_ANALYSIS}, {22, ERR_PARDISO_FACTOR}, {33, ERR_SOLVE}};
  for (const auto& step : steps) {
    const bool solving = step.phase == 33;
    const MKL_INT error = solve.phase(step.phase, solving ? b : &dummy, solving ? x : &dummy);
    if (error != 0) traceFailedPhase(step.phase, error);
    if (error == kOutOfMemory && s.outOfMemoryIsResult) return 1;
    if (error != 0) throw int(step.code);
    if (s.kicks) progressKick();
  }
  return 0;
}

}  // namespace

int solvePardiso(int n, float values[], int rowStart[], int columns[], float b[], float x[], int nrhs, int mtype) {
  return runDirect(DirectSettings{}, n, values, rowStart, columns, b, x, nrhs, mtype);
}

int solvePardisoWithoutKicks(int n, float values[], int rowStart[], int columns[], float b[], float x[], int nrhs,
                             int mtype) {
  DirectSettings s;
  s.kicks = false;
  return runDirect(s, n, values, rowStart, columns, b, x, nrhs, mtype);
}

int solvePardisoFlag(int n, float values[], int rowStart[], int columns[], float b[], float x[], int nrhs,
                     int mtype) {
  return runDirect(DirectSettings{}, n, values, rowStart, columns, b, x, nrhs, mtype) == 0 ? 1 : 0;
}

int solvePardisoOutOfCore(int n, float values[], int rowStart[], int columns[], float b[], float x[], int nrhs,
                          int mtype) {
  DirectSettings s;
  s.ordering = 2;
  s.outOfCore = 2;
  return runDirect(s, n, values, rowStart, columns, b, x, nrhs, mtype) == 0 ? 1 : 0;
}

int solvePardisoDouble(int n, double values[], int rowStart[], int columns[], double b[], double x[], int nrhs,
                       int mtype) {
  DirectSettings s;
  s.singlePrecision = 0;
  s.solutionIntoB = 0;
  s.matching = 0;
  s.bunchKaufman = 0;
  s.outOfMemoryIsResult = false;
  runDirect(s, n, values, rowStart, columns, b, x, nrhs, mtype);
  return 1;
}

