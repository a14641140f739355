// Row allocation of IMG<T,C>, the library-local settings and the engine error slot.
// The aligned allocator is tried first; when it fails, its reported pitch is rounded up
// to the next multiple of 16 strictly above and the rows come from the heap.
#include "zvutils/img.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

#include "platform/ipp/ipp_memory.h"
#include "zvutils/image_row_cache.h"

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

std::atomic<int> g_alignedFailures{0};
std::atomic<int> g_heapFailures{0};

// True when an injected failure of this kind is due; consumes it.
bool takeFailure(std::atomic<int>& left) noexcept {
  int n = left.load(std::memory_order_relaxed);
  while (n > 0)
    if (left.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return true;
  return false;
}

// The aligned allocator's answer, or null with its pitch when a failure is injected.
void* alignedRows(int rowBytes, int rows, int* pitch) {
  if (!takeFailure(g_alignedFailures)) {
    if (void* kept = takeCachedRows(rowBytes, rows, pitch)) return kept;
    void* fresh = ippiMalloc_8u_C1(rowBytes, rows, pitch);
    noteAlignedRows(fresh, rowBytes, rows, *pitch);
    return fresh;
  }
  // The pitch of one row is the pitch of every row.
  ippiFree(ippiMalloc_8u_C1(rowBytes, rows > 0 ? 1 : 0, pitch));
  return nullptr;
}

void* heapRows(std::size_t bytes) {
  if (takeFailure(g_heapFailures)) return nullptr;
  return ::operator new(bytes ? bytes : 1, std::nothrow);
}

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
  // The aligned allocator of guarded images sizes its block as a 32-bit int: a block of
  // 2^31 bytes or more is never asked of it, the heap is tried at once with the pitch
  // that allocator would have used.
  const std::int64_t alignedPitch = (rowBytes + 31) / 32 * 32;
  const bool blockBeyondInt = alignedPitch > INT_MAX || rows > INT_MAX ||
                              alignedPitch * rows >= (std::int64_t(1) << 31);
  if (policy == ImgAlloc::Guarded && rowBytes > 0 && blockBeyondInt) {
    pitch = alignedPitch;
  } else if (rowBytes <= INT_MAX && rows <= INT_MAX) {
    int s = 0;
    r.buffer = alignedRows(int(rowBytes), int(rows), &s);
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
  r.buffer = heapRows(bytes);
  if (!r.buffer) throwAllocFailure(width, height, policy);
  r.step = int(heapStep);
  r.ippAllocated = false;
  return r;
}

void freeImageRows(void* buffer, bool ippAllocated) noexcept {
  if (!buffer) return;
  if (ippAllocated) {
    if (!keepFreedRows(buffer)) ippiFree(buffer);
  }
  else
    ::operator delete(buffer);
}

}  // namespace detail

void failImageAllocations(int aligned, int heap) noexcept {
  detail::g_alignedFailures.store(std::max(aligned, 0), std::memory_order_relaxed);
  detail::g_heapFailures.store(std::max(heap, 0), std::memory_order_relaxed);
}

}  // namespace zv
