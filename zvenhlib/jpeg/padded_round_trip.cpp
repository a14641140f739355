// One grid placement of the shift-averaged re-compression filters: edge-replicated copy
// into the framed image and its JPEG round trip through the caller's stream buffer.
#include "zvenhlib/jpeg/padded_round_trip.h"

#include <atomic>
#include <climits>
#include <new>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/jpeg/jpeg_round_trip.h"
#include "zvutils/ipp_status.h"

namespace {

std::atomic<bool (*)(int, int)> placementFailure{nullptr};

}  // namespace

std::vector<JpegGridOffset> jpegGridOffsets(int shiftStep) {
  std::vector<JpegGridOffset> offsets;
  if (shiftStep < 1) return offsets;
  for (int dy = -kJpegGridBorder; dy < kJpegGridBorder; dy += shiftStep)
    for (int dx = -kJpegGridBorder; dx < kJpegGridBorder; dx += shiftStep) offsets.push_back({dy, dx});
  return offsets;
}

JpegStreamBuffer::JpegStreamBuffer(std::size_t bytes) : size_(bytes) {
  if (bytes <= std::size_t(INT_MAX)) {
    p_ = ippsMalloc_8u(int(bytes));
    ipp_ = true;
  } else {
    p_ = static_cast<unsigned char*>(::operator new(bytes, std::nothrow));
  }
}

JpegStreamBuffer::~JpegStreamBuffer() {
  if (ipp_)
    ippsFree(p_);
  else
    ::operator delete(p_);
}

bool paddedRoundTrip(const unsigned char* image, int imageStep, int width, int height, unsigned char* pad,
                     int padStep, JpegGridOffset offset, const JpegStreamBuffer& stream, const JpegCoding& coding) {
  const int padWidth = width + 2 * kJpegGridBorder;
  const int padHeight = height + 2 * kJpegGridBorder;
  // The replicating copy only fails for sizes that the callers have already refused.
  zv::checkIpp(ippiCopyReplicateBorder_8u_C3R(image, imageStep, {width, height}, pad, padStep, {padWidth, padHeight},
                                              kJpegGridBorder + offset.dy, kJpegGridBorder + offset.dx));
  if (bool (*fails)(int, int) = placementFailure.load(); fails && fails(offset.dx, offset.dy)) return false;
  return jpegRoundTrip(pad, padStep, padWidth, padHeight, stream.data(), stream.size(), coding.ycbcr,
                       coding.subsampling, coding.quality);
}

void setJpegPlacementFailureForTests(bool (*fails)(int dx, int dy)) { placementFailure.store(fails); }
