// Aligned image and vector buffers. Sizes are computed in 64 bits so that a large
// width times height cannot wrap into a small block.
#include "platform/ipp/ipp_memory.h"
#include "platform/ipp/ipp_fail_switch.h"

#include <atomic>
#include <climits>
#include <cstdlib>

namespace {

constexpr std::size_t kBaseAlignment = 64;
constexpr std::int64_t kRowAlignment = 32;

std::atomic<int> gFailuresLeft{0};

// True when an injected failure is due; consumes it.
bool takeInjectedFailure() {
  int left = gFailuresLeft.load(std::memory_order_relaxed);
  while (left > 0) {
    if (gFailuresLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void* alignedBlock(std::int64_t bytes) {
  if (bytes <= 0 || static_cast<std::uint64_t>(bytes) > static_cast<std::uint64_t>(PTRDIFF_MAX)) return nullptr;
  if (takeInjectedFailure()) return nullptr;
  void* p = nullptr;
  if (posix_memalign(&p, kBaseAlignment, static_cast<std::size_t>(bytes)) != 0) return nullptr;
  return p;
}

// Pitch of a row of width pixels of pixelBytes each; 0 when it does not fit an int.
int imagePitch(int width, int pixelBytes) {
  const std::int64_t rowBytes = static_cast<std::int64_t>(width) * pixelBytes;
  const std::int64_t pitch = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  return pitch > INT_MAX ? 0 : static_cast<int>(pitch);
}

template <class T, int Channels>
T* imageMalloc(int width, int height, int* pStepBytes) {
  const int pitch = (width > 0 && height > 0) ? imagePitch(width, static_cast<int>(sizeof(T)) * Channels) : 0;
  if (pStepBytes) *pStepBytes = pitch;
  if (pitch == 0) return nullptr;
  return static_cast<T*>(alignedBlock(static_cast<std::int64_t>(pitch) * height));
}

template <class T>
T* vectorMalloc(int len) {
  if (len <= 0) return nullptr;
  return static_cast<T*>(alignedBlock(static_cast<std::int64_t>(len) * static_cast<std::int64_t>(sizeof(T))));
}

}  // namespace

Ipp8u*  ippiMalloc_8u_C1(int w, int h, int* s) { return imageMalloc<Ipp8u, 1>(w, h, s); }
Ipp8u*  ippiMalloc_8u_C3(int w, int h, int* s) { return imageMalloc<Ipp8u, 3>(w, h, s); }
Ipp8u*  ippiMalloc_8u_C4(int w, int h, int* s) { return imageMalloc<Ipp8u, 4>(w, h, s); }
Ipp16u* ippiMalloc_16u_C1(int w, int h, int* s) { return imageMalloc<Ipp16u, 1>(w, h, s); }
Ipp16u* ippiMalloc_16u_C3(int w, int h, int* s) { return imageMalloc<Ipp16u, 3>(w, h, s); }
Ipp16u* ippiMalloc_16u_C4(int w, int h, int* s) { return imageMalloc<Ipp16u, 4>(w, h, s); }
Ipp16s* ippiMalloc_16s_C1(int w, int h, int* s) { return imageMalloc<Ipp16s, 1>(w, h, s); }
Ipp16s* ippiMalloc_16s_C3(int w, int h, int* s) { return imageMalloc<Ipp16s, 3>(w, h, s); }
Ipp16s* ippiMalloc_16s_C4(int w, int h, int* s) { return imageMalloc<Ipp16s, 4>(w, h, s); }
Ipp32s* ippiMalloc_32s_C1(int w, int h, int* s) { return imageMalloc<Ipp32s, 1>(w, h, s); }
Ipp32f* ippiMalloc_32f_C1(int w, int h, int* s) { return imageMalloc<Ipp32f, 1>(w, h, s); }
Ipp32f* ippiMalloc_32f_C3(int w, int h, int* s) { return imageMalloc<Ipp32f, 3>(w, h, s); }
Ipp32f* ippiMalloc_32f_C4(int w, int h, int* s) { return imageMalloc<Ipp32f, 4>(w, h, s); }
void ippiFree(void* ptr) { std::free(ptr); }

Ipp8u*   ippsMalloc_8u(int len) { return vectorMalloc<Ipp8u>(len); }
Ipp16u*  ippsMalloc_16u(int len) { return vectorMalloc<Ipp16u>(len); }
Ipp16s*  ippsMalloc_16s(int len) { return vectorMalloc<Ipp16s>(len); }
Ipp32s*  ippsMalloc_32s(int len) { return vectorMalloc<Ipp32s>(len); }
Ipp32f*  ippsMalloc_32f(int len) { return vectorMalloc<Ipp32f>(len); }
Ipp64f*  ippsMalloc_64f(int len) { return vectorMalloc<Ipp64f>(len); }
Ipp32fc* ippsMalloc_32fc(int len) { return vectorMalloc<Ipp32fc>(len); }
void ippsFree(void* ptr) { std::free(ptr); }

void zvIppFailAllocations(int count) { gFailuresLeft.store(count > 0 ? count : 0, std::memory_order_relaxed); }

// ---- failing calls (tests) -----------------------------------------------------------

namespace {
std::atomic<long long> gCallsChecked{0};
std::atomic<long long> gFailingCall{-1};
std::atomic<IppStatus> gFailingStatus{ippStsNoErr};
}  // namespace

namespace zvipp::detail {

std::atomic<bool> gCallSwitchOn{false};

IppStatus countCheckedCall() {
  const long long n = gCallsChecked.fetch_add(1, std::memory_order_relaxed);
  return n == gFailingCall.load(std::memory_order_relaxed) ? gFailingStatus.load(std::memory_order_relaxed)
                                                            : ippStsNoErr;
}

}  // namespace zvipp::detail

void zvIppFailCallAfter(long long after, IppStatus status) {
  zvipp::detail::gCallSwitchOn.store(false, std::memory_order_relaxed);
  gCallsChecked.store(0, std::memory_order_relaxed);
  gFailingCall.store(after, std::memory_order_relaxed);
  gFailingStatus.store(status, std::memory_order_relaxed);
  if (after >= 0) zvipp::detail::gCallSwitchOn.store(true, std::memory_order_seq_cst);
}

long long zvIppCheckedCalls() { return gCallsChecked.load(std::memory_order_relaxed); }
