// Row allocation of IMG<T,C>, the library-local settings and the engine error slot.
// The aligned allocator is tried first; when it fails, its reported pitch is rounded up
// to the next multiple of 16 strictly above and the rows come from the heap.
#include "zvutils/img.h"

#include <atomic>
#include <climits>
#include <new>

#include "platform/ipp/ipp_memory.h"

namespace zv {

BaseSettings& baseSettings() noexcept {
  static BaseSettings settings;
  return settings;
}

namespace {
std::atomic<int> g_recordedError{0};
}

void recordEngineError(int code) noexcept {
  int expected = 0;
  g_recordedError.compare_exchange_strong(expected, code);
}

int takeEngineError() noexcept { return g_recordedError.exchange(0); }

namespace detail {

namespace {
[[noreturn]] void throwAllocFailure(int width, int height, ImgAlloc policy) {
  if (policy == ImgAlloc::Guarded) {
    if (width > 5000) throw ERR_IMAGE_TOO_WIDE;
    if (height > 5000) throw ERR_IMAGE_TOO_TALL;
  }
  throw ERR_IMAGE_ALLOC;
}
}  // namespace

ImageRows allocateImageRows(std::int64_t rowBytes, int width, int height, ImgAlloc policy) {
  const std::int64_t rows = std::int64_t(height) + (policy == ImgAlloc::Guarded ? 1 : 0);
  ImageRows r;
  std::int64_t pitch = 0;
  if (rowBytes <= INT_MAX && rows <= INT_MAX) {
    int s = 0;
    r.buffer = ippiMalloc_8u_C1(int(rowBytes), int(rows), &s);
    if (r.buffer) {
      r.step = s;
      r.ippAllocated = true;
      return r;
    }
    pitch = s;
  } else {
    pitch = rowBytes;  // beyond the allocator's reach; the heap check below refuses it too
  }
  const std::int64_t heapStep = (pitch / 16 + 1) * 16;
  if (heapStep > INT_MAX || rows < 0 || heapStep * rows > std::int64_t(PTRDIFF_MAX / 2))
    throwAllocFailure(width, height, policy);
  const std::size_t bytes = std::size_t(heapStep * rows);
  r.buffer = ::operator new(bytes ? bytes : 1, std::nothrow);
  if (!r.buffer) throwAllocFailure(width, height, policy);
  r.step = int(heapStep);
  r.ippAllocated = false;
  return r;
}

void freeImageRows(void* buffer, bool ippAllocated) noexcept {
  if (!buffer) return;
  if (ippAllocated)
    ippiFree(buffer);
  else
    ::operator delete(buffer);
}

}  // namespace detail
}  // namespace zv
