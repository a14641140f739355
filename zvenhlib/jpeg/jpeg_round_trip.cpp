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
    // Freeing a record that ijlInit prepared cannot fail, and a destructor must not throw.
    if (ok_) (void)ijlFree(&props);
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

namespace {

bool describesRows(const void* rgb, int rowBytes, int width, int height) {
  return rgb && width > 0 && height > 0 && (long long)rowBytes >= 3LL * width;
}

bool usableBuffer(const void* buffer, std::size_t size) {
  return buffer && size > 0 && size <= std::size_t(std::numeric_limits<std::int64_t>::max());
}

}  // namespace

bool jpegEncode(const unsigned char* rgb, int rowBytes, int width, int height, void* jpegBuffer,
                std::size_t bufferSize, bool ycbcr, int subsampling, int quality, std::size_t* written) {
  if (!describesRows(rgb, rowBytes, width, height) || !usableBuffer(jpegBuffer, bufferSize) || !written)
    return false;
  IjlSession w;
  if (!w.ok()) return false;
  // The coder only reads the pixels.
  setPixelSide(w.props, const_cast<unsigned char*>(rgb), rowBytes, width, height);
  w.props.JPGFile = nullptr;
  w.props.JPGBytes = static_cast<std::uint8_t*>(jpegBuffer);
  w.props.JPGSizeBytes = std::int64_t(bufferSize);
  w.props.JPGWidth = width;
  w.props.JPGHeight = height;
  w.props.JPGChannels = 3;
  w.props.JPGColor = ycbcr ? IJL_YCBCR : IJL_RGB;
  w.props.JPGSubsampling = subsamplingCode(subsampling);
  w.props.jquality = quality;
  if (ijlWrite(&w.props, IJL_JBUFF_WRITEWHOLEIMAGE) != IJL_OK) return false;
  *written = std::size_t(w.props.JPGSizeBytes);
  return true;
}

bool jpegDecode(const void* stream, std::size_t size, bool ycbcr, unsigned char* rgb, int rowBytes, int width,
                int height) {
  if (!describesRows(rgb, rowBytes, width, height) || !usableBuffer(stream, size)) return false;
  IjlSession r;
  if (!r.ok()) return false;
  r.props.JPGFile = nullptr;
  // The decoder only reads the stream.
  r.props.JPGBytes = static_cast<std::uint8_t*>(const_cast<void*>(stream));
  r.props.JPGSizeBytes = std::int64_t(size);
  if (ijlRead(&r.props, IJL_JBUFF_READPARAMS) != IJL_OK) return false;
  r.props.JPGColor = ycbcr ? IJL_YCBCR : IJL_RGB;
  setPixelSide(r.props, rgb, rowBytes, width, height);
  return ijlRead(&r.props, IJL_JBUFF_READWHOLEIMAGE) == IJL_OK;
}

bool jpegRoundTrip(unsigned char* rgb, int rowBytes, int width, int height, void* jpegBuffer,
                   std::size_t bufferSize, bool ycbcr, int subsampling, int quality) {
  std::size_t written = 0;
  return jpegEncode(rgb, rowBytes, width, height, jpegBuffer, bufferSize, ycbcr, subsampling, quality, &written) &&
         jpegDecode(jpegBuffer, written, ycbcr, rgb, rowBytes, width, height);
}
