// Preview helpers on interleaved 8-bit RGB images, in place: an automatic brightening
// towards a target mean, views of one colour channel, and views of the luma or chroma
// components (BT.601 studio-range YCbCr, or G with halved colour differences) with an
// automatic stretch of the chroma around its neutral 128.
#pragma once

#include "platform/ipp/ippdefs.h"

namespace zv {

// Result of the preview helpers when they change nothing because an argument is unusable
// (no image: a null buffer or a negative size; a row stride that is not positive or
// shorter than a row, a target that is not finite, an unknown mode) or a primitive failed.
inline constexpr int kAutoLevelRefused = 0;

// Brightens so that the largest channel mean approaches `target`: f = target / (M +
// 0.0001); when f > 1 every sample becomes round(v g / 8), saturated, with g = min(250,
// trunc(8 f)). Never darkens. Returns 1 (also for an empty image), or kAutoLevelRefused
// with the image untouched.
int previewAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, float target) noexcept;

// Stretches one chroma plane around 128 by the larger mean deviation D (above and below
// 128): k = level / (D + 1); when k > 1.12, m = min(120, trunc(8 k)), t = 128 - 1024 / m
// and v becomes round(max(0, v - t) m / 8), saturated. 0 when level <= 0 or a primitive
// failed, else 1. The scratch plane (size of the plane) is overwritten.
int chromaAutoGain(Ipp8u* plane, int step, IppiSize size, int level, Ipp8u* scratch,
                   int scratchStep) noexcept;
// As above with a scratch plane of its own; throws ERR_IMAGE_ALLOC when none can be had.
int chromaAutoGain(Ipp8u* plane, int step, IppiSize size, int level);

// One common stretch of both chroma planes; D is the larger of the mean deviations ABOVE
// 128 of the two planes. 0 when level < 1, else 1.
int chromaPairAutoGain(Ipp8u* cb, Ipp8u* cr, int step, IppiSize size, int level, Ipp8u* scratch,
                       int scratchStep) noexcept;
int chromaPairAutoGain(Ipp8u* cb, Ipp8u* cr, int step, IppiSize size, int level);

// Preview modes: 0 brightening only (level > 1 is the target), 1 luma as grey (then
// brightened when level > 1), 2 chroma only (Y = 128, common chroma stretch when level >
// 1), 3 Cb as grey, 4 Cr as grey (stretched when level > 1). Returns kAutoLevelRefused
// for any other mode, an unusable row stride and when the planes cannot be had (the image
// is then untouched) or a primitive failed, else 1.
int rgbToYCbCrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                        int level) noexcept;

// The same modes on G and the halved colour differences Db = 128 + (B - G) / 2 and
// Dr = 128 + (R - G) / 2 (truncated toward zero): 1 shows G, 3 Db, 4 Dr; mode 2 sets G to
// 128, stretches Db and Dr together and converts back through the YCbCr-to-RGB conversion
// with G, Db, Dr standing in for Y, Cb, Cr.
int rgbToGDbDrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                        int level) noexcept;

// Channel views: mode 0 none, 1 R, 2 G, 3 B copied into all three channels; then, when
// target > 1, brightening towards target. kAutoLevelRefused for any other mode or an
// unusable row stride (image untouched), else 1.
int rgbAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                 int target) noexcept;

}  // namespace zv
