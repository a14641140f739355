// Layer-plane transfer through advanceState, one plane at a time.
#include "plugin/shim/mask_planes.h"

#include <cstring>

#include "plugin/shim/filter_entry.h"

namespace zvshim {

namespace {

// Moves one plane of a layer between the host and an 8-bit buffer, in either direction.
// GetLayerPlane8 and PutLayerPlane8 take the same path: check mode and sizes, set rectangles and
// plane, call advanceState, then copy row by row, converting samples when the host image is
// 16-bit. They work on the filter record in the shim state, so pluginMain must have set it for the
// current call.
constexpr VRect kEmpty{0, 0, 0, 0};

void setRects(FilterRecord* rec, const VRect& in, const VRect& out) {
  auto small = [](const VRect& r) {
    auto c = [](int32 v) { return static_cast<int16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); };
    return Rect{c(r.top), c(r.left), c(r.bottom), c(r.right)};
  };
  if (rec->bigDocumentData && rec->bigDocumentData->PluginUsing32BitCoordinates) {
    rec->bigDocumentData->inRect32 = in;
    rec->bigDocumentData->outRect32 = out;
    rec->bigDocumentData->maskRect32 = kEmpty;
  }
  rec->inRect = small(in);
  rec->outRect = small(out);
  rec->maskRect = small(kEmpty);
}

void setPaddingAndRate(FilterRecord* rec) {
  if (rec->supportsPadding) {
    rec->inputPadding = -3;
    rec->outputPadding = -3;
  }
  if (rec->samplingSupport) rec->inputRate = 0x10000;
}

bool usable(const VRect& r, std::size_t rowBytes, std::size_t pixelStep) {
  if (r.right <= r.left || r.bottom <= r.top) return false;
  // The last pixel needs one byte, not a whole step: 10 pixels with step 4 need 9 * 4 + 1 = 37
  // bytes. A caller may therefore pass a pointer to a later channel of an interleaved row.
  return pixelStep >= 1 && rowBytes >= std::size_t(r.right - r.left - 1) * pixelStep + 1;
}

}  // namespace

// Writes every pixelStep-th byte and leaves those between alone, so three calls with shifted dst
// can fill an interleaved RGB buffer.
bool GetLayerPlane8(int16 plane, const VRect& rect, std::uint8_t* dst, std::size_t dstRowBytes,
                    std::size_t pixelStep) {
  FilterRecord* rec = shimState().record;
  bool is16 = false;
  if (rec->inLayerPlanes != 3 || !Is16BitMode(&is16) || !usable(rect, dstRowBytes, pixelStep)) return false;
  setRects(rec, rect, kEmpty);
  rec->inLoPlane = rec->inHiPlane = plane;
  rec->outLoPlane = rec->outHiPlane = 0;
  setPaddingAndRate(rec);
  // inData is tested only after advanceState, which is what fills it for the rectangle and plane
  // set above.
  if (!rec->advanceState || rec->advanceState() != noErr || !rec->inData) return false;
  const int32 rows = rect.bottom - rect.top, cols = rect.right - rect.left;
  const std::size_t sampleSize = is16 ? 2 : 1;
  if (std::size_t(rec->inRowBytes < 0 ? -rec->inRowBytes : rec->inRowBytes) < std::size_t(cols) * sampleSize)
    return false;
  for (int32 row = 0; row < rows; ++row) {
    const auto* src = static_cast<const std::uint8_t*>(rec->inData) + std::ptrdiff_t(row) * rec->inRowBytes;
    std::uint8_t* out = dst + std::size_t(row) * dstRowBytes;
    if (is16) {
      for (int32 col = 0; col < cols; ++col) {
        std::uint16_t v;
        // Copied bytewise because the host's row need not be aligned for 16-bit access.
        std::memcpy(&v, src + std::size_t(col) * 2, 2);
        out[std::size_t(col) * pixelStep] = layerTo8(v);
      }
    } else {
      for (int32 col = 0; col < cols; ++col) out[std::size_t(col) * pixelStep] = src[col];
    }
  }
  return true;
}

// The output rectangle is set and the input one left empty, so the host hands out its buffer for
// this plane and src is copied into it. False means that nothing was copied.
bool PutLayerPlane8(int16 plane, const VRect& rect, const std::uint8_t* src, std::size_t srcRowBytes,
                    std::size_t pixelStep) {
  FilterRecord* rec = shimState().record;
  bool is16 = false;
  if (rec->outLayerPlanes != 3 || !Is16BitMode(&is16) || !usable(rect, srcRowBytes, pixelStep)) return false;
  setRects(rec, kEmpty, rect);
  rec->outLoPlane = rec->outHiPlane = plane;
  rec->inLoPlane = rec->inHiPlane = 0;
  setPaddingAndRate(rec);
  if (!rec->advanceState || rec->advanceState() != noErr || !rec->outData) return false;
  const int32 rows = rect.bottom - rect.top, cols = rect.right - rect.left;
  const std::size_t sampleSize = is16 ? 2 : 1;
  if (std::size_t(rec->outRowBytes < 0 ? -rec->outRowBytes : rec->outRowBytes) < std::size_t(cols) * sampleSize)
    return false;
  for (int32 row = 0; row < rows; ++row) {
    auto* out = static_cast<std::uint8_t*>(rec->outData) + std::ptrdiff_t(row) * rec->outRowBytes;
    const std::uint8_t* in = src + std::size_t(row) * srcRowBytes;
    if (is16) {
      for (int32 col = 0; col < cols; ++col) {
        std::uint16_t v = layerFrom8(in[std::size_t(col) * pixelStep]);
        std::memcpy(out + std::size_t(col) * 2, &v, 2);
      }
    } else {
      for (int32 col = 0; col < cols; ++col) out[col] = in[std::size_t(col) * pixelStep];
    }
  }
  return true;
}

}  // namespace zvshim
