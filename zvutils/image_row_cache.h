// Reuse of image rows while an engine runs. A tiled export allocates the same large
// planes for every tile; handed back to the system at each tile's end, they were
// faulted in page by page again for the next one. While an ImageRowCache scope lives,
// freed rows from the aligned allocator of at least kMinCachedBytes are kept (up to
// kMaxCachedBytes in all) and given out again for a request of the same row length and
// row count. The last scope to end frees what is kept. Process-wide and thread-safe.
#pragma once

#include <cstddef>

namespace zv {

class ImageRowCache {
public:
  static constexpr std::size_t kMinCachedBytes = std::size_t(1) << 18;
  static constexpr std::size_t kMaxCachedBytes = std::size_t(1) << 30;

  ImageRowCache() noexcept;
  ~ImageRowCache();
  ImageRowCache(const ImageRowCache&) = delete;
  ImageRowCache& operator=(const ImageRowCache&) = delete;

  // Bytes kept for reuse right now (tests).
  static std::size_t keptBytes() noexcept;
};

namespace detail {

// Rows of `rowBytes` x `rows` kept for reuse, with their pitch; null when none.
void* takeCachedRows(int rowBytes, int rows, int* pitch) noexcept;
// Records rows just had from the aligned allocator, so that freeing them may keep them.
void noteAlignedRows(void* buffer, int rowBytes, int rows, int pitch) noexcept;
// True when `buffer` was kept for reuse (the caller must not free it).
bool keepFreedRows(void* buffer) noexcept;

}  // namespace detail

}  // namespace zv
