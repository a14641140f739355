// The image record that the image-file library fills on load and writes back on save:
// interleaved RGB rows of 8-bit samples or of 16-bit samples in the host range
// 0..32768, with the file's colour profile. The layout is fixed (56 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zvutils/export.h"

extern "C" {

struct ZvImageRecord {
  unsigned char* rows8;    // 8-bit rows, when bitsPerChannel is 8
  unsigned short* rows16;  // 16-bit rows otherwise
  std::int32_t rowBytes;
  std::int32_t width;
  std::int32_t height;
  std::int32_t pad0;
  unsigned char* icc;      // may be null
  std::int32_t iccSize;
  std::int32_t pad1;
  std::int32_t bitsPerChannel;
  std::int32_t pad2;
};

// The library's exports; the program takes its pointer types from these declarations.
// 0 on success; non-zero with the reason kept for zvImageLastError. The rows stay
// valid until zvImageSave or zvImageRelease of the same record.
ZV_EXPORT int zvImageLoad(const char* path, ZvImageRecord* record, char** argv, int flags);
// Writes the record's pixels to path (PNG, or TIFF by the extension); 0 on success.
ZV_EXPORT int zvImageSave(const char* path, ZvImageRecord* record, int flags);
// The reason of the last failure of this thread ("" when none).
ZV_EXPORT const char* zvImageLastError();
// Frees the rows the load made for the record.
ZV_EXPORT void zvImageRelease(ZvImageRecord* record);
}

using ZvImageLoadFn = decltype(&zvImageLoad);
using ZvImageSaveFn = decltype(&zvImageSave);
using ZvImageLastErrorFn = decltype(&zvImageLastError);

static_assert(sizeof(ZvImageRecord) == 56);
static_assert(offsetof(ZvImageRecord, rowBytes) == 16 && offsetof(ZvImageRecord, width) == 20 &&
              offsetof(ZvImageRecord, height) == 24 && offsetof(ZvImageRecord, icc) == 32 &&
              offsetof(ZvImageRecord, iccSize) == 40 && offsetof(ZvImageRecord, bitsPerChannel) == 48);
