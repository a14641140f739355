#include "platform/mkl/mkl_blas_reserve.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/mkl/mkl_cholmod_library.h"
#include "platform/win/system.h"

namespace zvmkl {

namespace {

// What one thread's buffer takes until the first one is measured (OpenBLAS 0.3.21 on
// x86-64: 159 MB), with room to spare.
constexpr double kAssumedBufferBytes = 256.0 * 1048576.0;
// Kept free beyond what is counted: the allocations of the factorisation that are not
// (CHOLMOD's workspace, the solve's vectors, the other threads' small arrays).
constexpr double kSpareBytes = 64.0 * 1048576.0;

std::atomic<double> g_bufferBytes{kAssumedBufferBytes};
std::atomic<int> g_threadsWithBuffer{0};
std::mutex g_mapping;
thread_local bool t_hasBuffer = false;

double addressSpaceMapped() { return double(zvwin::addressSpace().mapped); }

}  // namespace

double addressSpaceLeft() {
  const zvwin::AddressSpace space = zvwin::addressSpace();
  return space.limited ? double(space.left()) : -1.0;
}


int threadsThatFit(double bytes, int wanted) {
  wanted = std::max(1, wanted);
  const double left = addressSpaceLeft();
  if (left < 0.0) return wanted;
  // The pool's buffers are shared, so every thread may need one more.
  const double buffers = (left - bytes - kSpareBytes) / g_bufferBytes.load();
  return buffers < 1.0 ? 0 : int(std::min(double(wanted), std::floor(buffers)));
}

bool blasReadyOnThisThread() {
  if (t_hasBuffer) return true;
  // One thread at a time: two threads that both saw room for one buffer would not both fit.
  const std::lock_guard<std::mutex> lock(g_mapping);
  const double left = addressSpaceLeft();
  if (left >= 0.0 && left < g_bufferBytes.load() + kSpareBytes) return false;
  const double before = addressSpaceMapped();
  // A product large enough for OpenBLAS's blocked kernels (up to 100^3 multiplications it
  // takes a small-matrix kernel without the buffer).
  constexpr int n = 128;
  const std::vector<double> a(std::size_t(n) * n, 0.0);
  std::vector<double> c(std::size_t(n) * n);
  cholmod().gemm(n, a.data(), a.data(), c.data());
  const double grown = addressSpaceMapped() - before;
  // The first call's growth, within bounds, measures a buffer (it may map more than one).
  if (grown > 0.0 && g_threadsWithBuffer.fetch_add(1) == 0)
    g_bufferBytes.store(std::clamp(grown, 16.0 * 1048576.0, kAssumedBufferBytes));
  t_hasBuffer = true;
  return true;
}

}  // namespace zvmkl
