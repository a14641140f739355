// A noise-reduction engine library for the front-end's tests: the five exports the
// program resolves, recording their arguments and answering as the test asks.
#include "tests/frontends/hushel/hushel_test_engine.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "rqdll/src/hushel/zvihushel41.h"  // the exports are defined as declared there
#include "zvutils/display_conversion.h"
#include "zvutils/export.h"

namespace {

// Answers a test's engine calls from one shared record: arguments and counts go in, and the stored
// results come out. zvHushelTestState hands out the record's address, so a test sets answers
// before a call and reads what arrived after it. The noise pass and the grey mode also change
// pixels by simple arithmetic, so the picture itself shows that they ran. Nothing here resets the
// record, so counts add up until the test puts a good run back.
ZvHushelTestState g_state = hushelGoodRun();

}  // namespace

extern "C" {

ZV_EXPORT ZvHushelTestState* zvHushelTestState() { return &g_state; }

ZV_EXPORT int zvHushelHu4(ProgressInfo* progress, PSImage* image, const Hu4NoiseEstimate* noise, float lumaSmooth,
                          float deblur, int medianMode, float chromaAmount, float grain, int qualityMode) noexcept {
  ZvHushelTestState& s = g_state;
  ++s.calls;
  // These are shallow copies: image.data still points at the caller's pixels, so a test can
  // compare the address but finds no saved picture there.
  s.progress = *progress;
  s.image = *image;
  static_assert(sizeof s.levels == sizeof *noise);
  std::memcpy(s.levels, noise, sizeof s.levels);
  // Pairs the values by position, and int and float convert silently, so both lists must keep the
  // same order.
  std::tie(s.lumaSmooth, s.deblur, s.medianMode, s.chromaAmount, s.grain, s.qualityMode) =
      std::tie(lumaSmooth, deblur, medianMode, chromaAmount, grain, qualityMode);
  if (progress->callback && progress->user)
    for (int i = 0; i <= 2; ++i) {
      // Stored before it is tested: a stop at report 1 leaves 0 in entry 1 and entry 2 as it was.
      s.progressAnswers[i] = progress->callback(i, 2, progress->user);
      if (s.progressAnswers[i] == 0)
        return 0;
    }
  // Comes after the reports and before the pixels, so a failing answer leaves the image unchanged.
  if (s.result != 1)
    return s.result;
  for (int y = 0; y < image->height; ++y) {
    auto* row = static_cast<unsigned char*>(image->data) + std::ptrdiff_t(y) * image->rowBytes;
    for (int i = 0; i < 3 * image->width; ++i) {
      if (image->type == PS_RGB16) {
        unsigned short v;
        std::memcpy(&v, row + 2 * i, 2);
        // A host sample of 0x2000 (8192) becomes 24576.
        v = static_cast<unsigned short>(32768 - v);
        std::memcpy(row + 2 * i, &v, 2);
      } else {
        row[i] = static_cast<unsigned char>(255 - row[i]);
      }
    }
  }
  return 1;
}

ZV_EXPORT int zvHu4NoiseEst(PSImage* image, Hu4NoiseEstimate* out) noexcept {
  ZvHushelTestState& s = g_state;
  ++s.estimateCalls;
  s.estimateImage = *image;
  const float defaults[6] = {1e-5f, 1e-5f, 1e-5f, 1e-5f, 1e-5f, 0.3f};
  std::memcpy(out, defaults, sizeof defaults);
  // Five figures are copied, so the sixth stays at the default 0.3 whatever the test stored.
  if (s.estimateResult == 1)
    std::memcpy(out, s.estimate, 5 * sizeof(float));
  return s.estimateResult;
}

ZV_EXPORT int zvRGBAutoLevel(unsigned char*, int, int, int, int, int) noexcept { return 1; }

// Records the call; mode 1 turns every pixel grey (its green), so a test can see it ran.
ZV_EXPORT int zvRGB2YCbCrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept {
  ZvHushelTestState& s = g_state;
  ++s.autoLevelCalls;
  s.autoLevelMode = mode;
  s.autoLevelLevel = level;
  if (mode == 1)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        unsigned char* p = rgb + std::ptrdiff_t(y) * rowBytes + 3 * x;
        p[0] = p[2] = p[1];
      }
  return s.autoLevelResult;
}

// The display conversion: nearest samples of the 8-bit source (16-bit shifted down).
ZV_EXPORT int PSImageICC2QImage(const IccProfilePair* icc, const PSImage* img, unsigned char* dst, int dstRowBytes,
                                int dstWidth, int dstHeight, float scale) noexcept {
  ZvHushelTestState& s = g_state;
  ++s.displayCalls;
  s.sourceProfilePresent = icc && icc->srcProfile;
  s.sourceProfileSize = icc ? icc->srcSize : 0;
  if (!img || !img->data || scale <= 0.0f)
    return -1;
  for (int y = 0; y < dstHeight; ++y)
    for (int x = 0; x < dstWidth; ++x) {
      // Truncates to the nearest sample above and to the left, then clamps: at scale 0.5, x = 50
      // gives 100, which a source 100 wide reads as 99.
      const int sx = std::min(img->width - 1, int(x / scale)), sy = std::min(img->height - 1, int(y / scale));
      const auto* row = static_cast<const unsigned char*>(img->data) + std::ptrdiff_t(sy) * img->rowBytes;
      unsigned char rgb[3];
      for (int c = 0; c < 3; ++c) {
        if (img->type == PS_RGB16) {
          unsigned short v;
          std::memcpy(&v, row + 6 * sx + 2 * c, 2);
          // 32640 is 255 * 128; without the cap, 32768 >> 7 would be 256 and wrap to 0. A sample
          // of 0x2000 gives 0x40.
          rgb[c] = v >= 32640 ? 255 : static_cast<unsigned char>(v >> 7);
        } else {
          rgb[c] = row[3 * sx + c];
        }
      }
      unsigned char* d = dst + std::ptrdiff_t(y) * dstRowBytes + 4 * x;
      d[0] = rgb[2];
      d[1] = rgb[1];
      d[2] = rgb[0];
      d[3] = 255;
    }
  return 1;
}

}  // extern "C"
