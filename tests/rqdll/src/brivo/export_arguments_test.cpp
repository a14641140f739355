// Every export of the adjustment engine library, loaded as its callers load it, given
// arguments a careless or hostile caller might pass: host buffers whose strides are not
// positive, shorter than a row or off 16-bit alignment, and every float setting swept
// over NaN, the infinities, +-1e30 and -1. Refused calls answer the export's bad-argument
// code before any progress call and leave every buffer as it was; accepted ones finish.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "rqdll/src/brivo/brivo_rgb4_export.h"
#include "rqdll/src/brivo/zvibrivo40.h"
#include "tests/support/param_names.h"

namespace {

void* engine() {
  static void* handle = dlopen(ZV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// The export of that name, typed as declared; the test fails when the library lacks it.
// Fn is named through decltype, never through the address: the test does not link the
// library, and an unoptimised build keeps an address it takes.
template <class Fn>
Fn bound(const char* name) {
  void* symbol = engine() ? dlsym(engine(), name) : nullptr;
  EXPECT_NE(symbol, nullptr) << name;
  return reinterpret_cast<Fn>(symbol);
}

struct Progress {
  int calls = 0;
  static int report(int, int, void* user) {
    ++static_cast<Progress*>(user)->calls;
    return 1;
  }
};

// A 32 x 24 host buffer of interleaved RGB samples (or a plane of 96 samples a row) with
// room around it, so that a refused stride would have somewhere to write.
constexpr int kWidth = 32, kHeight = 24;

struct Buffer {
  int sampleBytes;
  int rowBytes;  // the stride handed to the export
  int offset;    // bytes from the start of `bytes` to the first row
  std::vector<unsigned char> bytes;
  Buffer(int sample, int stride, int start = 0)
      : sampleBytes(sample), rowBytes(stride), offset(start),
        bytes(std::size_t(rowLength(sample) + 16) * kHeight + 64) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 % 101);
    if (sample == 2)
      for (std::size_t i = 1; i < bytes.size(); i += 2) bytes[i] = std::uint8_t(bytes[i] % 64);  // <= 32768
  }
  static int rowLength(int sample) { return 3 * kWidth * sample; }
  void* data() { return bytes.data() + offset; }
  int type() const { return sampleBytes == 2 ? PS_RGB16 : PS_RGB8; }
};

const float kNoise[6] = {0.4f, 0.02f, 0.0f, 0.4f, 0.007f, 0.0f};

// ---- host buffer strides ---------------------------------------------------------------------

// How one export is called on one or two host buffers: its first buffer (the image) and,
// for exports that write elsewhere, the destination.
struct BufferExport {
  const char* name;
  int refused;           // the export's bad-argument result
  int imageSamples;        // 1 or 2 bytes; 0: either (the case picks)
  bool hasDestination;     // writes into a second host buffer (not in place, not display rows)
  int destinationSamples;  // its depth; 0: the image's
  bool stridesInSamples;   // the stride argument counts samples, not bytes
  std::function<int(Buffer& image, Buffer* destination, Progress& progress)> call;
};

PSJob jobFor(Buffer& src, Buffer& dst, Progress& progress) {
  PSJob job{};
  job.type = src.type();
  job.src = src.data();
  job.srcRowBytes = src.rowBytes;
  job.dst = dst.data();
  job.dstRowBytes = dst.rowBytes;
  job.width = kWidth;
  job.height = kHeight;
  job.decimation = 1;
  job.progress = &Progress::report;
  job.user = &progress;
  return job;
}

// The adjustment export with the product's defaults and noise reduction on.
int runBrivo(PSJob* job, const float settings[19], const float* noise) {
  static const auto fn = bound<decltype(&zvBrivoRgb4)>("zvBrivoRgb4");
  const float* s = settings;
  return fn(job, 0, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13],
            s[14], s[15], s[16], noise, s[17], s[18], 1);
}
BrivoPrepass** sharedPrepass() {
  static BrivoPrepass* handle = nullptr;  // kept from case to case (freed by the last test)
  return &handle;
}

// The view export on the whole image with the same settings, keeping its pre-pass.
int runBrivoView(PSJob* job, const float settings[19], const float* noise) {
  static const auto fn = bound<decltype(&zvBrivoRgb4View)>("zvBrivoRgb4View");
  const float* s = settings;
  return fn(job, 0, 0, job->width, job->height, 0, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9],
            s[10], s[11], s[12], s[13], s[14], s[15], s[16], noise, s[17], s[18], 1, sharedPrepass());
}
// adaptive exposure .. hue, noise strength, restore, JPEG strength (the order of the call).
const float kBrivoDefaults[19] = {0.3f, 64.0f, 0.2f, 0.1f, 0.02f, 0.02f, 0.15f, 25.0f, 1.0f, 1.2f,
                                  1.0f, 0.2f, 64.0f, 1.1f, 1.0f, 0.01f, 0.5f, 0.25f, 0.0f};

Hu3Handle** sharedHu3Handle() {
  static Hu3Handle* handle = nullptr;  // planned once for every case (freed by the last test)
  return &handle;
}

int runHu3(PSJob* job, const float settings[10], const float* noise) {
  static const auto fn = bound<decltype(&zvHushelHu3)>("zvHushelHu3");
  const float* s = settings;
  return fn(job, noise, s[0], s[1], s[2], s[3], 1, s[4], s[5], s[6], s[7], s[8], s[9], sharedHu3Handle());
}
// strength, lumaSmooth, detail, deblur, lumaBias, chromaSmooth, keepFirst, keepSecond, grain, shrinkFloor.
const float kHu3Defaults[10] = {1.0f, 0.3f, 0.65f, 0.2f, 0.2f, 0.3f, 0.1f, 0.1f, 0.5f, 0.1f};

IccProfilePair noProfiles() { return IccProfilePair{nullptr, 0, 0, nullptr, 0, 0}; }

std::vector<BufferExport> bufferExports() {
  return {
      {"zvBrivoRgb4", -3, 0, true, 0, false,
       [](Buffer& a, Buffer* b, Progress& p) {
         PSJob job = jobFor(a, *b, p);
         return runBrivo(&job, kBrivoDefaults, kNoise);
       }},
      {"zvBrivoRgb4View", -3, 0, true, 0, false,
       [](Buffer& a, Buffer* b, Progress& p) {
         PSJob job = jobFor(a, *b, p);
         return runBrivoView(&job, kBrivoDefaults, kNoise);
       }},
      {"zvHushelHu3", -1, 0, true, 0, false,
       [](Buffer& a, Buffer* b, Progress& p) {
         PSJob job = jobFor(a, *b, p);
         return runHu3(&job, kHu3Defaults, kNoise);
       }},
      {"zvHushelEstNoise", -2, 0, false, 0, false,
       [](Buffer& a, Buffer*, Progress&) {
         static const auto fn = bound<decltype(&zvHushelEstNoise)>("zvHushelEstNoise");
         float out[6] = {};
         return fn(a.data(), a.type(), a.rowBytes, kWidth, kHeight, out);
       }},
      {"PSImage2QImage", -3, 0, false, 0, false,
       [](Buffer& a, Buffer*, Progress&) {
         static const auto fn = bound<decltype(&PSImage2QImage)>("PSImage2QImage");
         const PSImage img{a.type(), 0, a.data(), a.rowBytes, kWidth, kHeight, 0};
         std::vector<unsigned char> shown(kWidth * 4 * kHeight);
         return fn(&img, shown.data(), kWidth * 4, kWidth, kHeight, 1.0f);
       }},
      {"PSImageICC2QImage", -3, 0, false, 0, false,
       [](Buffer& a, Buffer*, Progress&) {
         static const auto fn = bound<decltype(&PSImageICC2QImage)>("PSImageICC2QImage");
         const PSImage img{a.type(), 0, a.data(), a.rowBytes, kWidth, kHeight, 0};
         const IccProfilePair icc = noProfiles();
         std::vector<unsigned char> shown(kWidth * 4 * kHeight);
         return fn(&icc, &img, shown.data(), kWidth * 4, kWidth, kHeight, 1.0f);
       }},
      {"zvPreviewAutoLevel", 0, 1, false, 0, false,
       [](Buffer& a, Buffer*, Progress&) {
         static const auto fn = bound<decltype(&zvPreviewAutoLevel)>("zvPreviewAutoLevel");
         return fn(static_cast<unsigned char*>(a.data()), a.rowBytes, kWidth, kHeight, 200.0f);
       }},
      {"zvRGB2YCbCrAutoLevel", 0, 1, false, 0, false,
       [](Buffer& a, Buffer*, Progress&) {
         static const auto fn = bound<decltype(&zvRGB2YCbCrAutoLevel)>("zvRGB2YCbCrAutoLevel");
         return fn(static_cast<unsigned char*>(a.data()), a.rowBytes, kWidth, kHeight, 2, 40);
       }},
      {"psC1U8toU15", 0, 1, true, 2, false,
       [](Buffer& a, Buffer* b, Progress&) {
         static const auto fn = bound<decltype(&psC1U8toU15)>("psC1U8toU15");
         return fn(static_cast<const unsigned char*>(a.data()), a.rowBytes, 3 * kWidth, kHeight,
                   static_cast<unsigned short*>(b->data()), b->rowBytes);
       }},
      {"psC1U15toU8", 0, 2, true, 1, false,
       [](Buffer& a, Buffer* b, Progress&) {
         static const auto fn = bound<decltype(&psC1U15toU8)>("psC1U15toU8");
         return fn(static_cast<const unsigned short*>(a.data()), a.rowBytes, 3 * kWidth, kHeight,
                   static_cast<unsigned char*>(b->data()), b->rowBytes);
       }},
      {"zvKoblet", -3, 0, false, 0, true,
       [](Buffer& a, Buffer*, Progress&) {
         static const auto fn = bound<decltype(&zvKoblet)>("zvKoblet");
         return fn(a.sampleBytes == 2, a.data(), 3, a.rowBytes / a.sampleBytes, kWidth, kHeight, 50, 1, 8, 0);
       }},
  };
}

// One bad stride or address, on the image or the destination buffer.
struct StrideCase {
  const char* name;
  bool onDestination;
  int sampleBytes;  // the depth the case needs; 0: either
  // The stride from the row length, and the address offset.
  int (*stride)(int rowLength, int sampleBytes);
  int offset;
};

const StrideCase kStrideCases[] = {
    {"negativeStride", false, 0, [](int row, int) { return -row; }, 0},
    {"zeroStride", false, 0, [](int, int) { return 0; }, 0},
    {"fourByteStride", false, 0, [](int, int) { return 4; }, 0},
    {"strideOneSampleShort", false, 0, [](int row, int s) { return row - s; }, 0},
    {"oddStride16", false, 2, [](int row, int) { return row + 1; }, 0},
    {"oddAddress16", false, 2, [](int row, int) { return row; }, 1},
    {"negativeDestinationStride", true, 0, [](int row, int) { return -row; }, 0},
    {"zeroDestinationStride", true, 0, [](int, int) { return 0; }, 0},
    {"fourByteDestinationStride", true, 0, [](int, int) { return 4; }, 0},
    {"oddDestinationStride16", true, 2, [](int row, int) { return row + 1; }, 0},
    {"oddDestinationAddress16", true, 2, [](int row, int) { return row; }, 1},
};

struct BufferCase {
  BufferExport exportCall;
  StrideCase stride;
  int imageSamples;  // the depth this row runs at
  std::string name;
};

// Every stride case that applies to an export: destination cases need a destination,
// 16-bit cases a buffer that can hold 16-bit samples, odd strides a stride in bytes.
std::vector<BufferCase> bufferCases() {
  std::vector<BufferCase> cases;
  for (const BufferExport& e : bufferExports()) {
    for (const StrideCase& c : kStrideCases) {
      if (c.onDestination && !e.hasDestination) continue;
      const int bufferSamples = c.onDestination && e.destinationSamples ? e.destinationSamples : e.imageSamples;
      if (c.sampleBytes == 2 && bufferSamples == 1) continue;
      if (c.sampleBytes == 2 && e.stridesInSamples && c.offset == 0) continue;
      const int imageSamples = e.imageSamples ? e.imageSamples : (c.sampleBytes ? c.sampleBytes : 1);
      cases.push_back({e, c, imageSamples,
                       std::string(e.name) + "_" + c.name + "_" + std::to_string(8 * imageSamples) + "bit"});
    }
  }
  return cases;
}

class ExportStrides : public ::testing::TestWithParam<BufferCase> {};

TEST_P(ExportStrides, AreRefusedBeforeAnyProgressAndNothingIsWritten) {
  ASSERT_NE(engine(), nullptr) << dlerror();
  const BufferCase& c = GetParam();
  const int imageSamples = c.imageSamples;
  // A job's destination has the image's depth; the converters' the other one.
  const int destinationSamples = c.exportCall.destinationSamples ? c.exportCall.destinationSamples : imageSamples;
  const int imageRow = Buffer::rowLength(imageSamples), destinationRow = Buffer::rowLength(destinationSamples);
  Buffer image(imageSamples, imageRow + 2 * imageSamples);
  Buffer destination(destinationSamples, destinationRow + 2 * destinationSamples);
  Buffer& bad = c.stride.onDestination ? destination : image;
  bad.rowBytes = c.stride.stride(Buffer::rowLength(bad.sampleBytes), bad.sampleBytes);
  bad.offset = c.stride.offset;
  const std::vector<unsigned char> imageBefore = image.bytes, destinationBefore = destination.bytes;
  Progress progress;
  EXPECT_EQ(c.exportCall.call(image, &destination, progress), c.exportCall.refused);
  EXPECT_EQ(progress.calls, 0);
  EXPECT_EQ(image.bytes, imageBefore);
  EXPECT_EQ(destination.bytes, destinationBefore);
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportStrides, ::testing::ValuesIn(bufferCases()), zvtest::ParamName());

// The same exports with usable buffers: every one of them works, so the refusals above
// come from the strides alone.
class ExportUsableBuffers : public ::testing::TestWithParam<BufferExport> {};

TEST_P(ExportUsableBuffers, Work) {
  ASSERT_NE(engine(), nullptr) << dlerror();
  const BufferExport& e = GetParam();
  const int imageSamples = e.imageSamples ? e.imageSamples : 2;
  const int destinationSamples = e.destinationSamples ? e.destinationSamples : imageSamples;
  Buffer image(imageSamples, Buffer::rowLength(imageSamples) + 2);
  Buffer destination(destinationSamples, Buffer::rowLength(destinationSamples) + 4);
  Progress progress;
  const int result = e.call(image, &destination, progress);
  if (e.name == std::string("zvKoblet"))
    EXPECT_GT(result, 0);  // the number of grid offsets averaged
  else
    EXPECT_EQ(result, 1);
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportUsableBuffers, ::testing::ValuesIn(bufferExports()), zvtest::ParamName());

// ---- float settings ------------------------------------------------------------------------------

// One float argument of one export and what becomes of a finite value outside its range:
// refused, or accepted because the export clamps what it derives from the value.
struct FloatArgument {
  const char* exportName;
  const char* name;
  int refused;  // the export's bad-argument result
  float lo, hi; // the accepted range; values outside are refused unless `clamped`
  bool clamped;
  // Calls the export with this argument set to v and every other one at a usable value.
  std::function<int(float v, Progress&, std::vector<unsigned char>* written)> call;
};

// A job on 8-bit buffers whose destination the test compares.
// Indices from 100 on name an element of the noise estimate instead of a setting.
constexpr int kNoiseElement = 100;

int brivoWith(int index, float v, Progress& progress, std::vector<unsigned char>* written, bool view = false) {
  Buffer src(1, Buffer::rowLength(1) + 4), dst(1, Buffer::rowLength(1) + 4);
  PSJob job = jobFor(src, dst, progress);
  float settings[19], noise[6];
  std::copy(kBrivoDefaults, kBrivoDefaults + 19, settings);
  std::copy(kNoise, kNoise + 6, noise);
  (index >= kNoiseElement ? noise[index - kNoiseElement] : settings[index]) = v;
  const int rc = view ? runBrivoView(&job, settings, noise) : runBrivo(&job, settings, noise);
  *written = dst.bytes;
  return rc;
}

int hu3With(int index, float v, Progress& progress, std::vector<unsigned char>* written) {
  Buffer src(1, Buffer::rowLength(1) + 4), dst(1, Buffer::rowLength(1) + 4);
  PSJob job = jobFor(src, dst, progress);
  float settings[10], noise[6];
  std::copy(kHu3Defaults, kHu3Defaults + 10, settings);
  std::copy(kNoise, kNoise + 6, noise);
  (index >= kNoiseElement ? noise[index - kNoiseElement] : settings[index]) = v;
  const int rc = runHu3(&job, settings, noise);
  *written = dst.bytes;
  return rc;
}

// Both display exports on a 16-bit image; the display rows are what they write.
int displayWith(bool managed, float scale, std::vector<unsigned char>* written) {
  static const auto plain = bound<decltype(&PSImage2QImage)>("PSImage2QImage");
  static const auto withIcc = bound<decltype(&PSImageICC2QImage)>("PSImageICC2QImage");
  Buffer image(2, Buffer::rowLength(2) + 2);
  const PSImage img{PS_RGB16, 0, image.data(), image.rowBytes, kWidth, kHeight, 0};
  const IccProfilePair icc = noProfiles();
  written->assign(kWidth * 4 * kHeight, 0x5A);
  return managed ? withIcc(&icc, &img, written->data(), kWidth * 4, kWidth, kHeight, scale)
                 : plain(&img, written->data(), kWidth * 4, kWidth, kHeight, scale);
}

int autoLevelWith(float target, std::vector<unsigned char>* written) {
  static const auto fn = bound<decltype(&zvPreviewAutoLevel)>("zvPreviewAutoLevel");
  Buffer image(1, Buffer::rowLength(1) + 1);
  const int rc = fn(static_cast<unsigned char*>(image.data()), image.rowBytes, kWidth, kHeight, target);
  *written = image.bytes;
  return rc;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<FloatArgument> floatArguments() {
  std::vector<FloatArgument> args;
  // name, lo, hi, clamped: the ranges of the export's header.
  struct Setting {
    const char* name;
    float lo, hi;
    bool clamped;
  };
  const Setting brivo[19] = {
      {"adaptiveExposure", 0.0f, 1.0f, true}, {"exposureRegion", 8.0f, 1e6f, true},
      {"contrast", -4.0f, 4.0f, false},       {"brightness", -4.0f, 4.0f, false},
      {"highlight", 0.0f, 0.2f, false},       {"shadow", 0.0f, 0.2f, false},
      {"detailThreshold", 0.02f, 0.25f, false}, {"detailRadius", 10.0f, 50.0f, true},
      {"inverseDetailBoost", 0.25f, 4.0f, false}, {"detailStrength", 0.0f, 4.0f, false},
      {"sharpen", 0.0f, 4.0f, false},         {"adaptiveSaturation", 0.0f, 1.0f, false},
      {"saturationRegion", 8.0f, 1e6f, true}, {"saturation", 0.0f, 4.0f, false},
      {"inverseSaturationBoost", 0.25f, 4.0f, false}, {"hue", -0.1f, 0.1f, false},
      {"noiseStrength", 0.0f, 4.0f, false},   {"restore", 0.0f, 1.0f, false},
      {"jpegStrength", 0.0f, 1.0f, true}};
  for (int k = 0; k < 19; ++k)
    for (const bool view : {false, true})
      args.push_back({view ? "zvBrivoRgb4View" : "zvBrivoRgb4", brivo[k].name, -3, brivo[k].lo, brivo[k].hi,
                      brivo[k].clamped, [k, view](float v, Progress& p, std::vector<unsigned char>* w) {
                        return brivoWith(k, v, p, w, view);
                      }});
  const Setting hu3[10] = {{"strength", 0.0f, 8.0f, false},   {"lumaSmooth", 0.0f, 4.0f, false},
                           {"detail", 0.0f, 4.0f, false},     {"deblur", 0.0f, 4.0f, false},
                           {"lumaBias", 0.0f, 4.0f, false},   {"chromaSmooth", 0.0f, 4.0f, false},
                           {"keepFirst", 0.0f, 1.0f, false},  {"keepSecond", 0.0f, 1.0f, false},
                           {"grain", 0.0f, 4.0f, false},      {"shrinkFloor", 0.0f, 1.0f, false}};
  for (int k = 0; k < 10; ++k)
    args.push_back({"zvHushelHu3", hu3[k].name, -1, hu3[k].lo, hu3[k].hi, hu3[k].clamped,
                    [k](float v, Progress& p, std::vector<unsigned char>* w) { return hu3With(k, v, p, w); }});
  // The six values of the noise estimate both noise reductions start from.
  const char* noiseNames[6] = {"noiseMean", "noiseLuma", "noise2", "noiseMeanAgain", "noiseChroma", "noise5"};
  for (int k = 0; k < 6; ++k) {
    for (const bool view : {false, true})
      args.push_back({view ? "zvBrivoRgb4View" : "zvBrivoRgb4", noiseNames[k], -3, 0.0f, 1.0f, true,
                      [k, view](float v, Progress& p, std::vector<unsigned char>* w) {
                        return brivoWith(kNoiseElement + k, v, p, w, view);
                      }});
    args.push_back({"zvHushelHu3", noiseNames[k], -1, 0.0f, 1.0f, true,
                    [k](float v, Progress& p, std::vector<unsigned char>* w) {
                      return hu3With(kNoiseElement + k, v, p, w);
                    }});
  }
  // Any scale above 0 resamples (or not) soundly; the destination bounds what is written.
  for (bool managed : {false, true})
    args.push_back({managed ? "PSImageICC2QImage" : "PSImage2QImage", "scale", -3,
                    std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), false,
                    [managed](float v, Progress&, std::vector<unsigned char>* w) {
                      return displayWith(managed, v, w);
                    }});
  // The target only decides the gain, which is limited to 0..250.
  args.push_back({"zvPreviewAutoLevel", "target", 0, 0.0f, 255.0f, true,
                  [](float v, Progress&, std::vector<unsigned char>* w) { return autoLevelWith(v, w); }});
  return args;
}

struct FloatCase {
  FloatArgument argument;
  float value;
  std::string name;  // export_argument_value
};

std::vector<FloatCase> floatCases() {
  const std::pair<const char*, float> values[] = {
      {"nan", std::numeric_limits<float>::quiet_NaN()}, {"plusInf", kInf}, {"minusInf", -kInf},
      {"plus1e30", 1e30f}, {"minus1e30", -1e30f}, {"minusOne", -1.0f}, {"lowest", 0.0f}, {"highest", 0.0f}};
  std::vector<FloatCase> cases;
  for (const FloatArgument& a : floatArguments())
    for (const auto& [name, v] : values) {
      const std::string n = name;
      const float value = n == "lowest" ? a.lo : n == "highest" ? a.hi : v;
      cases.push_back({a, value, std::string(a.exportName) + "_" + a.name + "_" + name});
    }
  return cases;
}

bool accepted(const FloatArgument& a, float v) {
  if (!std::isfinite(v)) return false;
  return a.clamped || (v >= a.lo && v <= a.hi);
}

class ExportFloatSettings : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ExportFloatSettings, NonFiniteAndOutOfRangeAreRefusedBeforeAnyProgress) {
  ASSERT_NE(engine(), nullptr) << dlerror();
  const FloatCase& c = GetParam();
  Progress progress;
  std::vector<unsigned char> written, untouched;
  {
    Progress none;
    // The same call refused by a NaN shows what an untouched destination looks like.
    c.argument.call(std::numeric_limits<float>::quiet_NaN(), none, &untouched);
  }
  const int result = c.argument.call(c.value, progress, &written);
  if (accepted(c.argument, c.value)) {
    EXPECT_EQ(result, 1);
  } else {
    EXPECT_EQ(result, c.argument.refused);
    EXPECT_EQ(progress.calls, 0);
    EXPECT_EQ(written, untouched);
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportFloatSettings, ::testing::ValuesIn(floatCases()), zvtest::ParamName());

// The handles the noise-reduction and view rows share are freed once they are done.
class Hu3HandleRelease : public ::testing::Environment {
public:
  void TearDown() override {
    if (engine() && *sharedHu3Handle()) {
      static const auto release = bound<decltype(&zvHushelFree)>("zvHushelFree");
      EXPECT_EQ(release(*sharedHu3Handle()), 1);
      *sharedHu3Handle() = nullptr;
    }
    if (engine() && *sharedPrepass()) {
      static const auto release = bound<decltype(&zvBrivoPrepassFree)>("zvBrivoPrepassFree");
      EXPECT_EQ(release(*sharedPrepass()), 1);
      *sharedPrepass() = nullptr;
    }
  }
};
const auto* const kHu3HandleRelease = ::testing::AddGlobalTestEnvironment(new Hu3HandleRelease);

}  // namespace
