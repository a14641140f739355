// The view runs' kept pre-pass: its inputs, the source fingerprint and the live handles.
#include "rqdll/src/brivo/brivo_prepass.h"

#include <cstring>
#include <new>
#include <vector>

#include "zvutils/host_formats.h"
#include "zvutils/live_handles.h"
#include "zvutils/tile_walk.h"

namespace zv::brivo {

namespace {

// Decides whether a kept pre-pass can serve another run, and manages the lifetime of its handles.
// Settings are compared bit by bit and source pixels through a hash of their bytes. A handle is
// registered when created and taken off the registry before it is deleted, so a pointer can be
// checked without being dereferenced.
constexpr int kForeignHandle = -3;

zv::LiveHandles<BrivoPrepass>& liveHandles() {
  // Built on first use, with initialisation that C++ makes thread-safe.
  static zv::LiveHandles<BrivoPrepass> live;
  return live;
}

inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

// Every byte of one row, eight at a time.
std::uint64_t rowFingerprint(const unsigned char* p, std::size_t bytes) {
  // Seeding with the length tells the zero padding of a short tail from real zero bytes in a
  // longer row.
  std::uint64_t h = bytes;
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    h = mix(h, v);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p + i, bytes - i);
  return mix(h, tail);
}

}  // namespace

// Comparing bits also lets a NaN match itself, which == would refuse.
bool PrepassInputs::operator==(const PrepassInputs& o) const {
  // Bitwise, so that a setting that only compares equal (0 and -0) never passes for another.
  return type == o.type && width == o.width && height == o.height && decimation == o.decimation &&
         useHushel == o.useHushel && std::memcmp(&noiseStrength, &o.noiseStrength, sizeof(float)) == 0 &&
         std::memcmp(&jpegStrength, &o.jpegStrength, sizeof(float)) == 0 &&
         std::memcmp(noiseEstimate, o.noiseEstimate, sizeof noiseEstimate) == 0;
}

std::uint64_t sourceFingerprint(int type, const void* src, long long srcRowBytes, const ImageRect& rect) {
  const int pixel = psPixelStep(type);
  const std::size_t bytes = std::size_t(rect.width) * std::size_t(pixel);
  // One slot per row lets bands be hashed in parallel without sharing; a negative height gives no
  // slots.
  std::vector<std::uint64_t> rows(std::size_t(rect.height > 0 ? rect.height : 0));
  const auto* base = static_cast<const unsigned char*>(src) + std::ptrdiff_t(rect.x) * pixel;
  zv::tiling::forBands(rect.height, std::int64_t(rect.width) * 3, [&](int r0, int r1) {
    for (int y = r0; y < r1; ++y)
      rows[std::size_t(y)] = rowFingerprint(base + std::ptrdiff_t(rect.y + y) * srcRowBytes, bytes);
  });
  // Position and width go in first, so equal pixels elsewhere hash differently. The row hashes are
  // folded in row order, so the result does not depend on how the bands were split.
  std::uint64_t h = mix(mix(std::uint64_t(rect.x), std::uint64_t(rect.y)), std::uint64_t(rect.width));
  for (const std::uint64_t r : rows) h = mix(h, r);
  return h;
}

BrivoPrepass* newPrepass() noexcept {
  auto* p = new (std::nothrow) BrivoPrepass;
  if (!p) return nullptr;
  try {
    // Registering may throw, and this function is noexcept: the handle is deleted and null
    // returned instead.
    liveHandles().add(p);
  } catch (...) {
    delete p;
    return nullptr;
  }
  return p;
}

bool isLivePrepass(const BrivoPrepass* p) noexcept { return liveHandles().contains(p); }

int freePrepass(BrivoPrepass* p) noexcept {
  if (!p) return 1;
  if (!liveHandles().retire(p)) return kForeignHandle;
  delete p;
  return 1;
}

}  // namespace zv::brivo
