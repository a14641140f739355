// The ijl* calls: argument checks on the JPEG_CORE_PROPERTIES record, then the plain-C
// codec. No state is kept between calls besides the record's own fields, so reading the
// parameters and then the whole image simply parses the header twice.
#include "platform/ijl/ijl.h"

#include <cstring>

#include "platform/ijl/ijl_codec.h"
#include "platform/ijl/ijl_status.h"

static_assert(ZV_IJL_ERR_BUFFER_TOO_SMALL == IJL_ERR_BUFFER_TOO_SMALL);
static_assert(ZV_IJL_ERR_CORRUPT == IJL_ERR_CORRUPT_STREAM);
static_assert(ZV_IJL_ERR_SIZE_MISMATCH == IJL_ERR_SIZE_MISMATCH);
static_assert(ZV_IJL_ERR_MEMORY == IJL_ERR_MEMORY);
static_assert(ZV_IJL_ERR_UNSUPPORTED == IJL_ERR_UNSUPPORTED);

namespace {

constexpr uint32_t kLiveMagic = 0x5a564a50u;  // record prepared by ijlInit
constexpr int kMaxDimension = 65500;          // the largest JPEG side libjpeg codes

bool isLive(const JPEG_CORE_PROPERTIES* p) { return p->initMagic == kLiveMagic; }

// Checks the pixel side; on success *rowBytes is the distance between rows.
IJLERR checkDib(const JPEG_CORE_PROPERTIES* p, int64_t* rowBytes) {
  if (!p->DIBBytes || p->DIBWidth <= 0 || p->DIBHeight <= 0 || p->DIBPadBytes < 0) return IJL_ERR_BAD_ARGUMENT;
  if (p->DIBWidth > kMaxDimension || p->DIBHeight > kMaxDimension) return IJL_ERR_BAD_ARGUMENT;
  if (p->DIBChannels != 3 || p->DIBColor != IJL_RGB) return IJL_ERR_UNSUPPORTED;
  *rowBytes = static_cast<int64_t>(p->DIBWidth) * 3 + p->DIBPadBytes;
  return IJL_OK;
}

IJLERR checkStream(const JPEG_CORE_PROPERTIES* p) {
  if (p->JPGFile) return IJL_ERR_UNSUPPORTED;  // memory streams only
  if (!p->JPGBytes || p->JPGSizeBytes <= 0) return IJL_ERR_BAD_ARGUMENT;
  return IJL_OK;
}

}  // namespace

IJLERR ijlInit(JPEG_CORE_PROPERTIES* jcprops) {
  if (!jcprops) return IJL_ERR_BAD_ARGUMENT;
  std::memset(jcprops, 0, sizeof(*jcprops));
  jcprops->DIBChannels = 3;
  jcprops->DIBColor = IJL_RGB;
  jcprops->JPGChannels = 3;
  jcprops->JPGColor = IJL_YCBCR;
  jcprops->JPGSubsampling = IJL_411;
  jcprops->jquality = 75;
  jcprops->initMagic = kLiveMagic;
  return IJL_OK;
}

IJLERR ijlFree(JPEG_CORE_PROPERTIES* jcprops) {
  if (!jcprops) return IJL_ERR_BAD_ARGUMENT;
  if (!isLive(jcprops)) return IJL_ERR_NOT_INITIALIZED;
  jcprops->initMagic = 0;
  return IJL_OK;
}

IJLERR ijlWrite(JPEG_CORE_PROPERTIES* jcprops, IJLIOTYPE iotype) {
  if (!jcprops) return IJL_ERR_BAD_ARGUMENT;
  if (!isLive(jcprops)) return IJL_ERR_NOT_INITIALIZED;
  if (iotype != IJL_JBUFF_WRITEWHOLEIMAGE) return IJL_ERR_BAD_IOTYPE;
  int64_t rowBytes = 0;
  if (IJLERR e = checkDib(jcprops, &rowBytes)) return e;
  if (IJLERR e = checkStream(jcprops)) return e;
  if (jcprops->JPGWidth != jcprops->DIBWidth || jcprops->JPGHeight != jcprops->DIBHeight)
    return IJL_ERR_SIZE_MISMATCH;  // no scaling on the way
  if (jcprops->JPGChannels != 3) return IJL_ERR_UNSUPPORTED;
  if (jcprops->jquality < 1 || jcprops->jquality > 100) return IJL_ERR_BAD_ARGUMENT;
  int colour;
  switch (jcprops->JPGColor) {
    case IJL_YCBCR: colour = 0; break;
    case IJL_RGB: colour = 1; break;
    default: return IJL_ERR_UNSUPPORTED;
  }
  int sub;
  switch (jcprops->JPGSubsampling) {
    case IJL_NONE: sub = 0; break;
    case IJL_422: sub = 1; break;
    // The "4:1:1" code stands for the mode that halves chroma in both directions; it is
    // written as libjpeg's two-by-two (4:2:0) sampling.
    case IJL_411: sub = 2; break;
    default: return IJL_ERR_UNSUPPORTED;
  }
  int64_t written = 0;
  const int rc = zvJpegEncodeRgb(jcprops->DIBBytes, jcprops->DIBWidth, jcprops->DIBHeight, rowBytes, colour, sub,
                                 jcprops->jquality, jcprops->JPGBytes, jcprops->JPGSizeBytes, &written);
  if (rc != 0) return static_cast<IJLERR>(rc);
  jcprops->JPGSizeBytes = written;
  return IJL_OK;
}

IJLERR ijlRead(JPEG_CORE_PROPERTIES* jcprops, IJLIOTYPE iotype) {
  if (!jcprops) return IJL_ERR_BAD_ARGUMENT;
  if (!isLive(jcprops)) return IJL_ERR_NOT_INITIALIZED;
  if (IJLERR e = checkStream(jcprops)) return e;
  if (iotype == IJL_JBUFF_READPARAMS) {
    int w = 0, h = 0, comps = 0, colour = 0, sub = 0;
    const int rc = zvJpegReadHeader(jcprops->JPGBytes, jcprops->JPGSizeBytes, &w, &h, &comps, &colour, &sub);
    if (rc != 0) return static_cast<IJLERR>(rc);
    jcprops->JPGWidth = w;
    jcprops->JPGHeight = h;
    jcprops->JPGChannels = comps;
    jcprops->JPGColor = colour == 1 ? IJL_RGB : IJL_YCBCR;
    jcprops->JPGSubsampling = sub == 1 ? IJL_422 : (sub == 2 ? IJL_411 : IJL_NONE);
    return IJL_OK;
  }
  if (iotype != IJL_JBUFF_READWHOLEIMAGE) return IJL_ERR_BAD_IOTYPE;
  int64_t rowBytes = 0;
  if (IJLERR e = checkDib(jcprops, &rowBytes)) return e;
  int colour = -1;
  if (jcprops->JPGColor == IJL_RGB) colour = 1;
  else if (jcprops->JPGColor == IJL_YCBCR) colour = 0;
  const int rc = zvJpegDecodeRgb(jcprops->JPGBytes, jcprops->JPGSizeBytes, colour, jcprops->DIBBytes,
                                 jcprops->DIBWidth, jcprops->DIBHeight, rowBytes);
  return static_cast<IJLERR>(rc);
}
