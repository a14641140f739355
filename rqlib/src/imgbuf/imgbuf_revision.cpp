// The installed behaviour record of this copy of the image buffer library.
#include "imgbuf_revision.h"

#include <atomic>

namespace {
// Packed into one atomic word so that a reader on another thread never sees half a
// record; installs happen at library load, reads once per filter call.
std::atomic<unsigned> gPacked{0u};

unsigned pack(const ImgBufRevision& r) {
  return (r.sigmaTestInDouble ? 1u : 0u) | (static_cast<unsigned>(r.maxGain8u & 0xffff) << 1) | 0x80000000u;
}
}  // namespace

void setImgBufRevision(const ImgBufRevision& revision) {
  gPacked.store(pack(revision), std::memory_order_relaxed);
}

ImgBufRevision imgBufRevision() {
  const unsigned v = gPacked.load(std::memory_order_relaxed);
  if ((v & 0x80000000u) == 0) return kImgBufRev1;
  return ImgBufRevision{(v & 1u) != 0, static_cast<int>((v >> 1) & 0xffff)};
}
