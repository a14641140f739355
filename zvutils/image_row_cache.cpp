// Reuse of image rows while an engine runs: see image_row_cache.h.
#include "zvutils/image_row_cache.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ipp/ipp_memory.h"

namespace zv {

namespace {

// The row length and row count are the key a request is matched on, while the size counts the
// pitch: 300 rows of 1000 bytes at a pitch of 1024 make 307200 bytes.
struct Rows {
  int rowBytes = 0, rows = 0, pitch = 0;
  std::size_t bytes() const { return std::size_t(pitch) * std::size_t(rows); }
};

struct Kept {
  void* buffer;
  Rows rows;
};

// Under the one mutex a block moves from live to kept when it is freed, and back when it is handed
// out again.
struct Cache {
  std::mutex m;
  int scopes = 0;
  std::unordered_map<void*, Rows> live;  // large rows handed out while a scope lived
  std::vector<Kept> kept;                // freed rows waiting for reuse
  std::size_t keptBytes = 0;
};

// Never destroyed: rows may be freed during static destruction.
Cache& cache() {
  static Cache* c = new Cache;
  return *c;
}

}  // namespace

ImageRowCache::ImageRowCache() noexcept {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.m);
  ++c.scopes;
}

ImageRowCache::~ImageRowCache() {
  std::vector<Kept> release;
  {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.m);
    // Entries in live outlast the last scope; freeing such a block later finds its entry, drops it
    // and leaves the release to the caller.
    if (--c.scopes > 0) return;
    release.swap(c.kept);
    c.keptBytes = 0;
  }
  // The blocks are released after the lock is gone, so other threads need not wait for it.
  for (const Kept& k : release) ippiFree(k.buffer);
}

std::size_t ImageRowCache::keptBytes() noexcept {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.m);
  return c.keptBytes;
}

namespace detail {

void* takeCachedRows(int rowBytes, int rows, int* pitch) noexcept {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.m);
  if (c.scopes == 0 || c.kept.empty()) return nullptr;
  const auto it = std::find_if(c.kept.begin(), c.kept.end(), [&](const Kept& k) {
    return k.rows.rowBytes == rowBytes && k.rows.rows == rows;
  });
  if (it == c.kept.end()) return nullptr;
  const Kept k = *it;
  try {
    // Recorded as live before it leaves the kept list, so a failed insertion changes neither
    // container.
    c.live.emplace(k.buffer, k.rows);
  } catch (...) {
    return nullptr;  // it stays kept; the caller allocates anew
  }
  c.kept.erase(it);
  c.keptBytes -= k.rows.bytes();
  *pitch = k.rows.pitch;
  return k.buffer;
}

void noteAlignedRows(void* buffer, int rowBytes, int rows, int pitch) noexcept {
  const Rows r{rowBytes, rows, pitch};
  // Smaller blocks are never recorded, so keepFreedRows later declines them.
  if (!buffer || r.bytes() < ImageRowCache::kMinCachedBytes) return;
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.m);
  if (c.scopes == 0) return;
  try {
    c.live.emplace(buffer, r);
  } catch (...) {
    // not recorded: it is simply freed later
  }
}

bool keepFreedRows(void* buffer) noexcept {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.m);
  if (c.live.empty()) return false;
  const auto it = c.live.find(buffer);
  if (it == c.live.end()) return false;
  const Rows r = it->second;
  // The entry goes even when the block is not kept: once released, its address may return with
  // another size, and emplace would not replace the old entry.
  c.live.erase(it);
  if (c.scopes == 0 || c.keptBytes + r.bytes() > ImageRowCache::kMaxCachedBytes) return false;
  try {
    c.kept.push_back({buffer, r});
  } catch (...) {
    return false;
  }
  c.keptBytes += r.bytes();
  return true;
}

}  // namespace detail

}  // namespace zv
