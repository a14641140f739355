// The adjustment engine library's exports called as a careless or hostile caller might:
// a small image of fuzzed size, depth and row strides (the buffer exactly as large as
// the arguments say, so any access outside it is caught), and every float setting and
// integer choice from the input. Each call must answer a result code and stay inside
// the buffers.
#include <fftw3.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rqdll/src/brivo/brivo_rgb4_export.h"
#include "rqdll/src/brivo/zvibrivo40.h"

namespace {

// A host buffer of `height` rows `stride` bytes apart; a stride that is not positive
// still gets one row's worth of bytes, so a refused call has nothing to write past.
struct HostRows {
  std::vector<std::uint8_t> bytes;
  HostRows(FuzzedDataProvider& in, int stride, int rowLength, int height) {
    const std::size_t step = stride > 0 ? std::size_t(stride) : std::size_t(rowLength);
    bytes = in.ConsumeBytes<std::uint8_t>(step * std::size_t(height));
    bytes.resize(step * std::size_t(height), 0x5a);
  }
  void* data() { return bytes.data(); }
};

float setting(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.ConsumeFloatingPoint<float>();  // anything, NaN and infinities included
    case 1: return in.ConsumeFloatingPointInRange<float>(-1.0f, 4.0f);
    case 2: return in.ConsumeFloatingPointInRange<float>(0.0f, 1.0f);
    default: return in.ConsumeFloatingPointInRange<float>(0.0f, 100.0f);
  }
}

int stopAfterFew(int done, int, void* user) {
  return ++*static_cast<int*>(user) < 50 || done < 0 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The engines plan their transforms patiently, seconds for each new size under the
  // sanitizers; FFTW is one library in the process, so its planning time is capped here.
  fftwf_set_timelimit(0.05);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int which = in.ConsumeIntegralInRange<int>(0, 6);
  const bool wide = in.ConsumeBool();
  const int sample = wide ? 2 : 1;
  const int width = in.ConsumeIntegralInRange<int>(1, 40);
  const int height = in.ConsumeIntegralInRange<int>(1, 40);
  const int rowLength = width * 3 * sample;
  const int srcStride = in.ConsumeIntegralInRange<int>(-rowLength, 2 * rowLength + 3);
  const int dstStride = in.ConsumeIntegralInRange<int>(-rowLength, 2 * rowLength + 3);
  HostRows src(in, srcStride, rowLength, height);
  HostRows dst(in, dstStride, rowLength, height);
  if (wide)  // host 16-bit samples lie in 0..32768; the exports may take that as given
    for (std::size_t i = 1; i < src.bytes.size(); i += 2) src.bytes[i] &= 0x7f;
  int progressCalls = 0;
  PSJob job{};
  job.type = wide ? PS_RGB16 : PS_RGB8;
  job.src = src.data();
  job.srcRowBytes = srcStride;
  job.dst = dst.data();
  job.dstRowBytes = dstStride;
  job.width = width;
  job.height = height;
  job.decimation = in.ConsumeIntegralInRange<int>(-1, 4);
  job.progress = &stopAfterFew;
  job.user = &progressCalls;
  float noise[6];
  for (float& n : noise) n = setting(in);

  switch (which) {
    case 0: {
      float s[19];
      for (float& v : s) v = setting(in);
      const int mode = in.ConsumeIntegralInRange<int>(-1, 3);
      const bool hushel = in.ConsumeBool();
      zvBrivoRgb4(&job, mode, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13],
                  s[14], s[15], s[16], noise, s[17], s[18], hushel);
      // The same settings for a view of the image (its rows fit the destination's), twice
      // with one kept pre-pass.
      if (in.remaining_bytes() > 0 && in.ConsumeBool()) {
        const int x = in.ConsumeIntegralInRange<int>(-1, width), y = in.ConsumeIntegralInRange<int>(-1, height);
        const int w = in.ConsumeIntegralInRange<int>(-1, width + 1), h = in.ConsumeIntegralInRange<int>(-1, height + 1);
        BrivoPrepass* kept = nullptr;
        for (int run = 0; run < 2; ++run)
          zvBrivoRgb4View(&job, x, y, w, h, mode, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10],
                          s[11], s[12], s[13], s[14], s[15], s[16], noise, s[17], s[18], hushel, &kept);
        zvBrivoPrepassFree(kept);
      }
      break;
    }
    case 1: {
      float s[10];
      for (float& v : s) v = setting(in);
      Hu3Handle* handle = nullptr;
      zvHushelHu3(&job, noise, s[0], s[1], s[2], s[3], in.ConsumeIntegralInRange<int>(-1, 3), s[4], s[5], s[6], s[7],
                  s[8], s[9], &handle);
      zvHushelFree(handle);
      break;
    }
    case 2: {
      float out[6] = {};
      zvHushelEstNoise(src.data(), job.type, srcStride, width, height, out);
      break;
    }
    case 3: {
      const PSImage image{job.type, 0, src.data(), srcStride, width, height, 0};
      const int shownWidth = in.ConsumeIntegralInRange<int>(1, 48);
      const int shownHeight = in.ConsumeIntegralInRange<int>(1, 48);
      std::vector<unsigned char> shown(std::size_t(shownWidth) * 4 * std::size_t(shownHeight));
      PSImage2QImage(&image, shown.data(), shownWidth * 4, shownWidth, shownHeight, setting(in));
      break;
    }
    case 4:
      if (!wide) zvPreviewAutoLevel(static_cast<unsigned char*>(src.data()), srcStride, width, height, setting(in));
      break;
    case 5:
      if (!wide)
        zvRGB2YCbCrAutoLevel(static_cast<unsigned char*>(src.data()), srcStride, width, height,
                             in.ConsumeIntegralInRange<int>(-1, 4), in.ConsumeIntegralInRange<int>(-10, 300));
      break;
    default:
      // Strides in samples here; three samples a pixel, as the rows hold.
      zvKoblet(wide, src.data(), 3, srcStride / sample, width, height, in.ConsumeIntegral<unsigned char>(),
               in.ConsumeIntegralInRange<int>(-1, 300), in.ConsumeIntegralInRange<int>(-1, 9), 0);
      break;
  }
  return 0;
}
