// The pre-pass a view run of the adjustment export keeps between runs (the handle of
// zvBrivoRgb4View): the host-format pre-pass of the whole image's walk over a region,
// with everything it was made from, so that a run whose view lies in that region and whose
// pre-pass would read the same settings and source pixels takes it instead of running the
// noise and JPEG steps again. Live handles are kept in a process-wide registry, so a
// pointer that is not one of them is refused without being read.
#pragma once

#include <cstdint>
#include <memory>

#include "rqdll/src/brivo/zvibrivo40.h"

namespace zv::brivo {

// A rectangle of the image, [x, x + width) x [y, y + height).
struct ImageRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(const ImageRect& r) const {
    return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
  }
};

// What the pre-pass reads besides the source pixels (prepassBlock's arguments and the
// walk's plan): a held pre-pass serves a run only when every one of these is the same.
struct PrepassInputs {
  int type = 0, width = 0, height = 0, decimation = 0;
  float noiseStrength = 0.0f, jpegStrength = 0.0f;
  int useHushel = 0;
  float noiseEstimate[6] = {};  // zero when the noise step does not run

  bool operator==(const PrepassInputs& o) const;
};

// A fingerprint of the source pixels inside rect (64-bit, over every byte).
std::uint64_t sourceFingerprint(int type, const void* src, long long srcRowBytes, const ImageRect& rect);

}  // namespace zv::brivo

struct BrivoPrepass {
  zv::brivo::PrepassInputs inputs;
  zv::brivo::ImageRect covered;  // where the held pixels are the whole walk's pre-pass
  zv::brivo::ImageRect read;     // the source pixels they were made from
  std::uint64_t fingerprint = 0; // of those source pixels
  std::unique_ptr<unsigned char[]> pixels;  // height + 2 rows of the image's pre-pass rows
  long long bytes = 0;           // of pixels: made again for an image that needs another size
  int runs = 0;                  // pre-passes made into it
};

namespace zv::brivo {

// A new empty handle, registered as live; null without memory.
BrivoPrepass* newPrepass() noexcept;
// True when p is a live handle.
bool isLivePrepass(const BrivoPrepass* p) noexcept;
// Frees a live handle: 1, also for null; -3 for a pointer that is not a live handle
// (nothing is read or freed).
int freePrepass(BrivoPrepass* p) noexcept;

}  // namespace zv::brivo
