// JPEG round trip through the in-memory coding layer: one properties record per direction.
#include "zvenhlib/jpeg/jpeg_round_trip.h"

#include <cstdint>
#include <limits>

#include "platform/ijl/ijl.h"

namespace {

// Frees the record on every path out of a direction.
class IjlSession {
public:
  IjlSession() { ok_ = ijlInit(&props) == IJL_OK; }
  ~IjlSession() {
    if (ok_) ijlFree(&props);
  }
  IjlSession(const IjlSession&) = delete;
  IjlSession& operator=(const IjlSession&) = delete;
  bool ok() const { return ok_; }
  JPEG_CORE_PROPERTIES props{};

private:
  bool ok_ = false;
};

int subsamplingCode(int subsampling) {
  if (subsampling == kJpegSubsampleNone) return IJL_NONE;
  if (subsampling == kJpegSubsample422) return IJL_422;
  return IJL_411;
}

void setPixelSide(JPEG_CORE_PROPERTIES& p, unsigned char* rgb, int rowBytes, int width, int height) {
  p.DIBBytes = rgb;
  p.DIBWidth = width;
  p.DIBHeight = height;
  p.DIBPadBytes = rowBytes - 3 * width;
  p.DIBChannels = 3;
  p.DIBColor = IJL_RGB;
}

}  // namespace

std::size_t jpegStreamBufferSize(int rowBytes, int height) {
  if (rowBytes <= 0 || height <= 0) return 128;
  return std::size_t(rowBytes) * std::size_t(height) + 128;
}

bool jpegRoundTrip(unsigned char* rgb, int rowBytes, int width, int height, void* jpegBuffer,
                   std::size_t bufferSize, bool ycbcr, int subsampling, int quality) {
  if (!rgb || !jpegBuffer || width <= 0 || height <= 0 || (long long)rowBytes < 3LL * width ||
      bufferSize == 0 || bufferSize > std::size_t(std::numeric_limits<std::int64_t>::max()))
    return false;
  auto* stream = static_cast<std::uint8_t*>(jpegBuffer);
  const int colour = ycbcr ? IJL_YCBCR : IJL_RGB;
  {
    IjlSession w;
    if (!w.ok()) return false;
    setPixelSide(w.props, rgb, rowBytes, width, height);
    w.props.JPGFile = nullptr;
    w.props.JPGBytes = stream;
    w.props.JPGSizeBytes = std::int64_t(bufferSize);
    w.props.JPGWidth = width;
    w.props.JPGHeight = height;
    w.props.JPGChannels = 3;
    w.props.JPGColor = colour;
    w.props.JPGSubsampling = subsamplingCode(subsampling);
    w.props.jquality = quality;
    if (ijlWrite(&w.props, IJL_JBUFF_WRITEWHOLEIMAGE) != IJL_OK) return false;
  }
  IjlSession r;
  if (!r.ok()) return false;
  r.props.JPGFile = nullptr;
  r.props.JPGBytes = stream;
  r.props.JPGSizeBytes = std::int64_t(bufferSize);
  if (ijlRead(&r.props, IJL_JBUFF_READPARAMS) != IJL_OK) return false;
  r.props.JPGColor = colour;
  setPixelSide(r.props, rgb, rowBytes, width, height);
  return ijlRead(&r.props, IJL_JBUFF_READWHOLEIMAGE) == IJL_OK;
}
