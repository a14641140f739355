// The adjustment image data against the recording test engine: the 23 arguments of
// preview and final runs, buffer sizes at a decimation, the noise estimate and its
// adjustment, failures as thrown texts, the re-entry guard, and the panel driving it.
#include "ui/brivo/brivo_image_data.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QLibrary>
#include <gtest/gtest.h>

#include "qt_test_env.h"
#include "tests/support/attached_image_data.h"
#include "tests/support/param_names.h"
#include "ui/brivo/brivo_param_map.h"
#include "ui/brivo/brivo_param_panel.h"
#include "ui/zv_errors.h"
#include "ui/zv_slider.h"

namespace {

using brivo::MyImageData;
using brivo::Record;

// The one engine holder of the test program: the recording test engine.
ZvImProc& engine() {
  // Built on the first call and kept until the program ends, so the tests share one loaded engine.
  // ZvImProc::instance() has to return this same holder, which SetUp checks before a test runs.
  static ZvImProc holder(testEngineSpec());
  return holder;
}

// Sets what the engine's next noise estimate answers, so it has to be called before doPreProc.
// Tests of a failing estimate give only the result and leave values null. The ASSERT inside leaves
// just this helper: the calling test goes on after a failed lookup.
void setNoise(int result, const float* values = nullptr) {
  using SetFn = decltype(&zvTestEngineSetNoise);
  // The function is looked up by name at run time, and decltype needs only its declaration, so the
  // test program needs no link to the engine for it. The static keeps the library object for later
  // calls.
  static QLibrary library(QDir(testEngineFolder()).filePath("libzvuitestengine.so"));
  auto fn = reinterpret_cast<SetFn>(library.resolve("zvTestEngineSetNoise"));
  ASSERT_NE(fn, nullptr);
  fn(result, values);
}

// Stands in for the window that owns the image data: it holds the settings, counts progress calls
// and keeps the last status text. The pointer from currentParams leads into record, so it must not
// be used after the owner is gone.
class Owner : public ZvOwner {
public:
  const piParam* currentParams() const override { return record.params(); }
  void setParams(const piParam* p) override { record = Record::fromParams(p); }
  // The count goes up before the hook runs. The hook is tested first because calling an empty
  // std::function throws, and most tests leave it unset.
  void showProgress(int done, int total) override {
    ++progress;
    if (onProgress)
      onProgress();
  }
  void setStatusText(const QString& text) override { status = text; }
  QWidget* ownerWidget() override { return nullptr; }

  Record record = Record::defaults();
  int progress = 0;
  std::function<void()> onProgress;
  QString status;
};

// Host pixels with a known pattern and the display image the program would make.
struct Host {
  // Sizes and row length have to be set before the pattern is written, since set() finds its bytes
  // through rowBytes and type.
  Host(int w, int h, int type) : width(w), height(h), type(type) {
    const int bpp = type == PS_RGB16 ? 6 : 3;
    // Six spare bytes end each row, so code that takes rows as packed, or as multiples of 16,
    // reads or writes the wrong place. An 8-bit row of 37 pixels takes 111 + 6 = 117 bytes.
    rowBytes = w * bpp + 6;
    // The filler stays in the spare bytes at the row ends, where the pattern never writes.
    pixels.assign(static_cast<std::size_t>(rowBytes) * h, 0xCD);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          set(x, y, c, sample(x, y, c));
    display.assign(static_cast<std::size_t>(w) * 4 * h, 0);
  }
  // The remainder keeps values from 0 to 250, so they fit a byte, and 250 * 128 = 32000 stays
  // below the 16-bit top of 32768. The step of 70 tells the channels apart: pixel (0, 0) holds 0,
  // 70 and 140.
  static int sample(int x, int y, int c) { return (x * 5 + y * 11 + c * 70) % 251; }
  void set(int x, int y, int c, int v) {
    if (type == PS_RGB16) {
      // Scales the 8-bit pattern to the 16-bit range, so 70 becomes 8960. get() returns the stored
      // value without scaling back. The bytes are copied with memcpy because the pixels live in a
      // byte array, not in an array of shorts.
      const unsigned short s = static_cast<unsigned short>(v * 128);
      std::memcpy(&pixels[static_cast<std::size_t>(y) * rowBytes + x * 6 + 2 * c], &s, 2);
    } else {
      pixels[static_cast<std::size_t>(y) * rowBytes + x * 3 + c] = static_cast<unsigned char>(v);
    }
  }
  int get(int x, int y, int c) const {
    if (type == PS_RGB16) {
      unsigned short s;
      std::memcpy(&s, &pixels[static_cast<std::size_t>(y) * rowBytes + x * 6 + 2 * c], 2);
      return s;
    }
    return pixels[static_cast<std::size_t>(y) * rowBytes + x * 3 + c];
  }
  // Hands over raw pointers into the two vectors, so the host must outlive the image data and its
  // vectors must not be resized after this. A final run writes its result straight into pixels.
  void attach(MyImageData& data) {
    data.setImage(width, height, display.data(), width * 4, pixels.data(), rowBytes, type);
  }
  int width, height, type, rowBytes;
  std::vector<unsigned char> pixels, display;
};

// The defaults with settings over them.
Owner ownerWith(const std::map<std::string, double>& settings) {
  // Codes missing from the map keep their defaults. Values go in as given, even zero, negative or
  // not a number, which lets the cases below test how the run limits them.
  Owner o;
  for (const auto& [code, v] : settings) o.record.setValue(code.c_str(), v);
  return o;
}

using Attached = zvtest::AttachedImageData<Host, Owner, MyImageData>;

class BrivoImageData : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(ZvImProc::instance(), &engine());
    // Clears the recorded calls and makes the engine answer 1, its success result. Call counts in
    // a test therefore start at zero.
    resetTestEngine(1);
  }
  const ZvTestEngineCall& call() const { return testEngineState(); }
};

// ---- the 23 arguments ----------------------------------------------------------------

struct ArgsCase {
  // The computed values follow from the record and the image's long side. A region is the long
  // side over LAEQS or SAEQS, with the divisor at least 1 and the result at least 8. A boost is 1
  // over DG or SB, with the divisor at least 0.25, and restore is 1 minus NK.
  const char* label;
  int width, height;
  std::map<std::string, double> record;  // over the defaults
  int decimation;
  // Expected computed arguments.
  float exposureRegion, saturationRegion, inverseBoost, inverseSatBoost, restore, noiseStrength;
  int useHushel;
};

class EngineArguments : public BrivoImageData, public ::testing::WithParamInterface<ArgsCase> {};

// Runs one preview and compares what the engine received with the record. Values marked c. are
// computed on the way; those read through f must arrive unchanged.
TEST_P(EngineArguments, PreviewPassesTheRecordInOrder) {
  const ArgsCase& c = GetParam();
  Attached a(Host(c.width, c.height, PS_RGB8), ownerWith(c.record));
  auto& [host, owner, data] = a;
  // The noise estimate has to be made before a run, because the run passes it on to the engine.
  ASSERT_TRUE(data.doPreProc());
  data.setInRectDec(data.imageRect(), c.decimation);
  data.doProc(owner.record.params());
  ASSERT_EQ(call().calls, 1);

  const Record& r = owner.record;
  // The engine takes floats, so the record's values are narrowed in the same way before they are
  // compared.
  auto f = [&r](const char* code) { return static_cast<float>(r.value(code)); };
  // Index 0 is the engine's third argument and index 16 its nineteenth. Other tests use the same
  // indexes: 3 is LB, 8 the inverse of DG and 16 the noise strength.
  const float expected[17] = {f("LAEQ"), c.exposureRegion, f("LK"),         f("LB"),       f("LHT"),
                              f("LSD"),  f("DT"),          f("DS"),         c.inverseBoost, f("DK"),
                              f("DSP"),  f("SAEQ"),        c.saturationRegion, f("SK"),    c.inverseSatBoost,
                              f("HUE"),  c.noiseStrength};
  for (int i = 0; i < 17; ++i)
    EXPECT_FLOAT_EQ(call().args[i], expected[i]) << "argument " << i + 3;
  EXPECT_EQ(call().mode, static_cast<int>(r.value("MODE")));
  EXPECT_FLOAT_EQ(call().restore, c.restore);
  EXPECT_EQ(call().jpeg, 0.0f);
  EXPECT_EQ(call().useHushel, c.useHushel);
  // The job: the decimated region, 16-byte strides, the callbacks and the owner.
  const PSJob& job = call().job;
  EXPECT_EQ(job.type, PS_RGB8);
  // Whole-number division drops the pixels left over at the right and bottom edges.
  EXPECT_EQ(job.width, c.width / c.decimation);
  EXPECT_EQ(job.height, c.height / c.decimation);
  EXPECT_EQ(job.decimation, c.decimation);
  // The formula adds a block of 16 even when the row already fills whole blocks, so a row always
  // ends in spare bytes. A width of 1000 gives 3000 / 16 = 187, then 188 * 16 = 3008.
  EXPECT_EQ(job.srcRowBytes, (3 * job.width / 16 + 1) * 16);
  EXPECT_EQ(job.dstRowBytes, job.srcRowBytes);
  EXPECT_EQ(job.alloc, &memAllocProc);
  EXPECT_EQ(job.free, &memFreeProc);
  EXPECT_EQ(job.progress, &progressProc);
  EXPECT_EQ(job.user, progressUser(&owner));
  EXPECT_GT(owner.progress, 0);
}

// Regions come from the full image, not the decimated one: 200 x 640 at decimation 2 still gives
// 640 / 3. The lower limit shows at 300 / 50 = 6, raised to 8. Divisors are limited only from
// below: LAEQS -5 counts as 1 and gives 400, DG -1 counts as 0.25 and gives 4, while DG 8 passes
// and gives 0.125.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineArguments,
    ::testing::Values(
        ArgsCase{"defaults", 1000, 300, {}, 1, 250.0f, 1000.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0},
        ArgsCase{"regionsFiftyLongSide1000", 1000, 300, {{"LAEQS", 50}, {"SAEQS", 50}}, 1, 20.0f, 20.0f, 1.0f, 1.0f,
                 0.25f, 0.0f, 0},
        ArgsCase{"regionsFiftySmallImageFloorEight", 300, 200, {{"LAEQS", 50}, {"SAEQS", 40}}, 1, 8.0f, 8.0f, 1.0f,
                 1.0f, 0.25f, 0.0f, 0},
        ArgsCase{"longSideIsTheHeight", 200, 640, {{"LAEQS", 3}}, 2, 640.0f / 3.0f, 640.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0},
        ArgsCase{"boostsInverted", 64, 48, {{"DG", 0.5}, {"SB", 4}, {"NK", 0.1}}, 1, 16.0f, 64.0f, 2.0f, 0.25f, 0.9f,
                 0.0f, 0},
        ArgsCase{"hushelAtFullResolution", 64, 48, {{"NM", 1}, {"NT", 1.5}}, 1, 16.0f, 64.0f, 1.0f, 1.0f, 0.25f, 1.5f,
                 1},
        ArgsCase{"hushelOffAtDecimationTwo", 64, 48, {{"NM", 1}, {"NT", 1.5}}, 2, 16.0f, 64.0f, 1.0f, 1.0f, 0.25f,
                 1.5f, 0},
        ArgsCase{"modeTwoPassedAsIs", 64, 48, {{"MODE", 2}}, 1, 16.0f, 64.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0},
        ArgsCase{"zeroDivisorsTakenAtTheirMinimum", 400, 100, {{"LAEQS", 0}, {"SAEQS", 0}, {"DG", 0}, {"SB", 0}}, 1,
                 400.0f, 400.0f, 4.0f, 4.0f, 0.25f, 0.0f, 0},
        ArgsCase{"negativeDivisorsTakenAtTheirMinimum", 400, 100, {{"LAEQS", -5}, {"DG", -1}}, 1, 400.0f, 400.0f, 4.0f,
                 1.0f, 0.25f, 0.0f, 0},
        ArgsCase{"notANumberDivisorsTakenAtTheirMinimum", 400, 100, {{"SAEQS", NAN}, {"SB", NAN}}, 1, 100.0f, 400.0f,
                 1.0f, 4.0f, 0.25f, 0.0f, 0},
        ArgsCase{"valuesAboveTheSliderPassUnchanged", 400, 100, {{"LAEQS", 60}, {"DG", 8}}, 1, 8.0f, 400.0f, 0.125f,
                 1.0f, 0.25f, 0.0f, 0}),
    zvtest::ParamName());

struct KindCase {
  int runKind;
  float noiseStrength;
  int useHushel;
};

class RunKinds : public BrivoImageData, public ::testing::WithParamInterface<KindCase> {};

// The runs differ only in their kind, so the kind alone decides the outcome. A full-quality run
// keeps both the strength and the flag, a decimated preview loses the flag, and a reduced run
// loses both.
TEST_P(RunKinds, NoiseStrengthAndHushelFlag) {
  const KindCase& c = GetParam();
  Attached a(Host(40, 30, PS_RGB8), ownerWith({{"NT", 3.0}, {"NM", 1}}));
  auto& [host, owner, data] = a;
  ASSERT_TRUE(data.doPreProc());
  // Twenty 8-bit pixels take 60 bytes, which fit the stride of 64 passed for both buffers. The
  // output has one row more than the 30 that are processed.
  std::vector<unsigned char> in(64 * 30), out(64 * 31);
  ASSERT_EQ(data.procImData(owner.record.params(), PS_RGB8, 20, 30, in.data(), 64, out.data(), 64, 1, false,
                            c.runKind),
            1);
  EXPECT_FLOAT_EQ(call().args[16], c.noiseStrength);
  EXPECT_EQ(call().useHushel, c.useHushel);
  EXPECT_EQ(call().job.progress, nullptr) << "no progress asked for";
  // The noise array follows the recorded strength whatever the run kind.
  EXPECT_FLOAT_EQ(call().noiseValues[1], 0.01f + 0.0075f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunKinds,
                         ::testing::Values(KindCase{ZvImageData::FullQuality, 3.0f, 1},
                                           KindCase{ZvImageData::DecimatedPreview, 3.0f, 0},
                                           KindCase{ZvImageData::ReducedRun, 0.0f, 0}), zvtest::ParamName());

// ---- preview geometry ------------------------------------------------------------------

TEST_F(BrivoImageData, DecimatedRegionRunsSmallAndIsShownAtFullSize) {
  Attached a(Host(320, 240, PS_RGB8), Owner());
  auto& [host, owner, data] = a;
  ASSERT_TRUE(data.doPreProc());
  // Odd sizes and an odd origin make rounding visible: 301 x 201 at decimation 2 runs as 150 x
  // 100, and 450 bytes a row become a stride of 464.
  const QRect region(5, 7, 301, 201);
  data.setInRectDec(region, 2);
  data.doProc(owner.record.params());
  ASSERT_EQ(call().calls, 1);
  EXPECT_EQ(call().job.width, 150);
  EXPECT_EQ(call().job.height, 100);
  EXPECT_EQ(call().job.srcRowBytes, 464);
  EXPECT_EQ(call().job.dstRowBytes, 464);
  EXPECT_EQ(owner.status, "processing...");
  ASSERT_NE(data.processedImage(), nullptr);
  EXPECT_EQ(data.processedImage()->size(), QSize(301, 201));
  EXPECT_FALSE(data.isStale());
  // The display conversion enlarges by min(301/150, 201/100) = 2.00666...: processed
  // pixel (x, y) shows the inverted host sample at every second pixel of the region.
  const float scale = std::min(301.0f / 150.0f, 201.0f / 100.0f);
  // The points include both ends of the region and two neighbours that share a source pixel. For
  // (150, 77) the source is (74, 38), which is host pixel (5 + 148, 7 + 76) = (153, 83).
  for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(150, 77), QPoint(300, 200), QPoint(299, 3)}) {
    // The division is cut to a whole number as in the conversion, and the limit keeps the index
    // inside the 150 columns: 300 / 2.00666 gives 149.
    const int sx = std::min(149, static_cast<int>(p.x() / scale));
    const int sy = std::min(99, static_cast<int>(p.y() / scale));
    const int hx = region.left() + 2 * sx, hy = region.top() + 2 * sy;
    const QRgb expected = qRgba(255 - host.get(hx, hy, 0), 255 - host.get(hx, hy, 1), 255 - host.get(hx, hy, 2), 255);
    EXPECT_EQ(data.processedImage()->pixel(p), expected) << p.x() << "," << p.y();
    // The view shows it over the region.
    EXPECT_EQ(data.viewImage()->pixel(p + region.topLeft()), expected);
  }
}

struct BufferCase {
  // The job sizes and stride are what the engine should see; width and height are also the size of
  // the image shown afterwards.
  const char* label;
  int type, width, height, decimation;
  int jobWidth, jobHeight, rowBytes;
};

class PreviewBuffers : public BrivoImageData, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(PreviewBuffers, SizesAndStrides) {
  const BufferCase& c = GetParam();
  Attached a(Host(c.width, c.height, c.type), Owner());
  auto& [host, owner, data] = a;
  ASSERT_TRUE(data.doPreProc());
  data.setInRectDec(data.imageRect(), c.decimation);
  data.doProc(owner.record.params());
  ASSERT_EQ(call().calls, 1);
  EXPECT_EQ(call().job.type, c.type);
  EXPECT_EQ(call().job.width, c.jobWidth);
  EXPECT_EQ(call().job.height, c.jobHeight);
  EXPECT_EQ(call().job.srcRowBytes, c.rowBytes);
  // The shown image has the size of the region whatever the engine ran on: 33 x 9 at decimation 4
  // runs as 8 x 2 and still comes back as 33 x 9.
  EXPECT_EQ(data.processedImage()->size(), QSize(c.width, c.height));
}

// Sixteen 8-bit pixels fill exactly 48 bytes and still get a stride of 64. Six 16-bit pixels take
// 36 bytes and get 48.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewBuffers,
    ::testing::Values(BufferCase{"eightBitExactSixteen", PS_RGB8, 16, 4, 1, 16, 4, 64},
                      BufferCase{"sixteenBitDecimated", PS_RGB16, 33, 9, 4, 8, 2, 64},
                      BufferCase{"sixteenBitFull", PS_RGB16, 6, 3, 1, 6, 3, 48},
                      // A region thinner than the decimation runs at full resolution.
                      BufferCase{"oneRowAtDecimationTwo", PS_RGB8, 40, 1, 2, 40, 1, 128}),
    zvtest::ParamName());

// ---- noise estimate ------------------------------------------------------------------

struct PreProcCase {
  // The last three fields describe the thinned copy given to the estimate: width and height
  // divided by 3 and rounded down, with the same stride rule as a run. 100 x 50 gives 33 x 16, and
  // 99 bytes a row become 112.
  const char* label;
  int type, width, height;
  int w3, h3, rowBytes;
};

class NoisePreProc : public BrivoImageData, public ::testing::WithParamInterface<PreProcCase> {};

TEST_P(NoisePreProc, EveryThirdPixelOnceAndTheEstimateKept) {
  const PreProcCase& c = GetParam();
  Attached a(Host(c.width, c.height, c.type), Owner());
  auto& [host, owner, data] = a;
  // Before the estimate is made its six values are -1.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(data.noiseEstimate()[i], -1.0f);
  const float given[6] = {0.4f, 0.02f, 0.0f, 0.4f, 0.007f, 0.0f};
  setNoise(1, given);
  ASSERT_TRUE(data.doPreProc());
  EXPECT_EQ(call().noiseCalls, 1);
  EXPECT_EQ(call().noiseType, c.type);
  EXPECT_EQ(call().noiseWidth, c.w3);
  EXPECT_EQ(call().noiseHeight, c.h3);
  EXPECT_EQ(call().noiseRowBytes, c.rowBytes);
  // The engine adds up the samples it is given. Comparing that sum with the host's pixels at
  // multiples of 3 shows a wrong step or a copy that ignores the row length, which the sizes alone
  // would not.
  unsigned long long sum = 0;
  for (int y = 0; y < c.h3; ++y)
    for (int x = 0; x < c.w3; ++x)
      for (int ch = 0; ch < 3; ++ch)
        sum += host.get(3 * x, 3 * y, ch);
  EXPECT_EQ(call().noiseSampleSum, sum);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(data.noiseEstimate()[i], given[i]);
  // Later runs reuse it.
  data.setInRectDec(data.imageRect(), 1);
  // With the default settings the estimate reaches the engine exactly as measured, and the number
  // of estimate calls stays at 1.
  data.doProc(owner.record.params());
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(call().noiseValues[i], given[i]);
  EXPECT_EQ(call().noiseCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoisePreProc,
                         ::testing::Values(PreProcCase{"eightBit100x50", PS_RGB8, 100, 50, 33, 16, 112},
                                           PreProcCase{"sixteenBit20x10", PS_RGB16, 20, 10, 6, 3, 48},
                                           PreProcCase{"eightBitOddSizes", PS_RGB8, 31, 7, 10, 2, 32}),
                         zvtest::ParamName());

class NoiseFailure : public BrivoImageData, public ::testing::WithParamInterface<int> {};

// Only 1 counts as success, so a positive 2 fails just as 0 and the negative codes do.
TEST_P(NoiseFailure, AnyResultButOneThrows) {
  Attached a(Host(30, 30, PS_RGB8), Owner());
  auto& [host, owner, data] = a;
  setNoise(GetParam());
  try {
    data.doPreProc();
    FAIL() << "no exception";
  } catch (const ZvTextError& e) {
    EXPECT_STREQ(e.what(), "zvEstNoise fails");
  }
}

INSTANTIATE_TEST_SUITE_P(Results, NoiseFailure, ::testing::Values(0, -1, 2, -1102, -1000), zvtest::ParamName());

// A selection under 3 pixels either way has no pixel to measure the noise on: it is not
// refused, and its runs go without the noise stage whatever the settings ask.
struct TinyCase {
  const char* label;
  int type, width, height;
};

class TinySelection : public BrivoImageData, public ::testing::WithParamInterface<TinyCase> {};

// A side under 3 gives a thinned copy with no pixels: 50 x 2 would become 16 x 0. The engine is
// set to fail the estimate, so doPreProc can succeed only by not asking for it. The final run and
// the preview are both checked, since they are started through different methods.
TEST_P(TinySelection, RunsWithoutTheNoiseStage) {
  const TinyCase& c = GetParam();
  Attached a(Host(c.width, c.height, c.type), ownerWith({{"NT", 3.0}, {"NM", 1}}));
  auto& [host, owner, data] = a;
  setNoise(-2);  // what the estimate answers for an empty copy
  ASSERT_TRUE(data.doPreProc());
  EXPECT_EQ(call().noiseCalls, 0);
  data.procWholeImage(owner.record.params(), false);
  ASSERT_EQ(call().calls, 1);
  EXPECT_EQ(call().job.width, c.width);
  EXPECT_EQ(call().job.height, c.height);
  EXPECT_FLOAT_EQ(call().args[16], 0.0f);
  EXPECT_EQ(call().useHushel, 0);
  data.setInRectDec(data.imageRect(), 1);
  data.doProc(owner.record.params());
  EXPECT_FLOAT_EQ(call().args[16], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TinySelection,
                         ::testing::Values(TinyCase{"onePixel", PS_RGB8, 1, 1}, TinyCase{"oneRow", PS_RGB8, 300, 1},
                                           TinyCase{"oneColumn", PS_RGB8, 1, 200},
                                           TinyCase{"twoRowsSixteenBit", PS_RGB16, 50, 2},
                                           TinyCase{"twoColumns", PS_RGB8, 2, 9}),
                         zvtest::ParamName());

struct UpdateNoiseCase {
  // Only the second and fifth of the six values change with the strength; these are the amounts
  // added to them.
  float strength;
  float add1, add4;
};

class UpdateNoise : public BrivoImageData, public ::testing::WithParamInterface<UpdateNoiseCase> {};

TEST_P(UpdateNoise, RaisesTheLevelsAboveStrengthTwo) {
  const UpdateNoiseCase& c = GetParam();
  Attached a(Host(30, 30, PS_RGB8), Owner());
  auto& [host, owner, data] = a;
  ASSERT_TRUE(data.doPreProc());  // the test engine's estimate {0.5, 0.01, 0, 0.5, 0.0035, 0}
  float out[6];
  // The result goes into the caller's array and the kept estimate stays as measured, so repeated
  // runs do not add the raise twice.
  EXPECT_EQ(data.updateNoise(out, c.strength), 1);
  const float* n = data.noiseEstimate();
  EXPECT_EQ(out[0], n[0]);
  EXPECT_FLOAT_EQ(out[1], n[1] + c.add1);
  EXPECT_EQ(out[2], n[2]);
  EXPECT_EQ(out[3], n[3]);
  EXPECT_FLOAT_EQ(out[4], n[4] + c.add4);
  EXPECT_EQ(out[5], n[5]);
}

INSTANTIATE_TEST_SUITE_P(Strengths, UpdateNoise,
                         ::testing::Values(UpdateNoiseCase{0.0f, 0, 0}, UpdateNoiseCase{1.5f, 0, 0},
                                           UpdateNoiseCase{2.0f, 0, 0}, UpdateNoiseCase{3.0f, 0.0075f, 0.002625f},
                                           UpdateNoiseCase{4.0f, 0.05f, 0.0175f}), zvtest::ParamName());

// ---- failures and the re-entry guard ---------------------------------------------------

class PreviewFailure : public BrivoImageData, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewFailure, ThrowsAndReleasesTheGuard) {
  Attached a(Host(48, 32, PS_RGB8), Owner());
  auto& [host, owner, data] = a;
  ASSERT_TRUE(data.doPreProc());
  data.setInRectDec(data.imageRect(), 1);
  // The failing result is set after doPreProc, so the preparation is done and only the run fails.
  resetTestEngine(GetParam());
  try {
    data.doProc(owner.record.params());
    FAIL() << "no exception";
  } catch (const ZvTextError& e) {
    EXPECT_STREQ(e.what(), "zvBrivoProc Error");
  }
  EXPECT_FALSE(data.isBusy());
  EXPECT_EQ(data.processedImage(), nullptr) << "no preview from a failed run";
  // The same object has to work again without new preparation. The reset also clears the failed
  // call, which is why the count below is 1. A guard left set would make this run do nothing.
  resetTestEngine(1);
  data.doProc(owner.record.params());
  EXPECT_EQ(call().calls, 1);
  EXPECT_NE(data.processedImage(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Results, PreviewFailure, ::testing::Values(0, -1, -2, -3, -1104, -1000), zvtest::ParamName());

// The engine reports progress while doProc is still running, so the hook calls doProc from inside
// itself. The inner call must return without reaching the engine, and the outer one must still
// finish and clear the busy state.
TEST_F(BrivoImageData, NestedPreviewDuringARunIsBlocked) {
  Attached a(Host(24, 16, PS_RGB8), Owner());
  auto& [host, owner, data] = a;
  ASSERT_TRUE(data.doPreProc());
  data.setInRectDec(data.imageRect(), 1);
  int nested = 0;
  owner.onProgress = [&] {
    // Only the first progress call starts a nested run, so a missing guard would show as a wrong
    // call count and not as endless recursion.
    if (nested++ == 0)
      data.doProc(owner.record.params());  // an event reaching the image data mid-run
  };
  data.doProc(owner.record.params());
  EXPECT_GT(nested, 0);
  EXPECT_EQ(call().calls, 1);
  EXPECT_FALSE(data.isBusy());
}

// There is neither an owner nor a record to take settings from. The run has to end in an exception
// before the engine is called, and the guard must be released on that path too.
TEST_F(BrivoImageData, WithoutARecordNothingRunsAndTheFailureIsReported) {
  Host host(24, 16, PS_RGB8);
  MyImageData data(nullptr);
  host.attach(data);
  ASSERT_TRUE(data.doPreProc());
  data.setInRectDec(data.imageRect(), 1);
  EXPECT_THROW(data.doProc(nullptr), ZvTextError);
  EXPECT_EQ(call().calls, 0);
  EXPECT_FALSE(data.isBusy());
}

// ---- the final run -------------------------------------------------------------------

struct FinalCase {
  // engineResult is what the engine answers to the run, and ok says whether that counts as
  // success. A cancelled run answers 0 and ends in the same exception as an error.
  const char* label;
  int type, width, height;
  int engineResult;
  bool ok;
};

class FinalRun : public BrivoImageData, public ::testing::WithParamInterface<FinalCase> {};

TEST_P(FinalRun, WholeImageIntoTheHostOrAFailure) {
  const FinalCase& c = GetParam();
  Attached a(Host(c.width, c.height, c.type), ownerWith({{"NM", 1}}));
  auto& [host, owner, data] = a;
  ASSERT_TRUE(data.doPreProc());
  // Comes after the preparation, so the result applies to the final run and the counts start again
  // from zero.
  resetTestEngine(c.engineResult);
  if (!c.ok) {
    try {
      data.procWholeImage(owner.record.params(), true);
      FAIL() << "a failed final run must not pass for success";
    } catch (const ZvTextError& e) {
      EXPECT_STREQ(e.what(), "zvBrivoProc Error");
    }
    return;
  }
  data.procWholeImage(owner.record.params(), true);
  const PSJob& job = call().job;
  const int bpp = c.type == PS_RGB16 ? 6 : 3;
  EXPECT_EQ(job.width, c.width);
  EXPECT_EQ(job.height, c.height);
  EXPECT_EQ(job.decimation, 1);
  EXPECT_EQ(job.srcRowBytes, (bpp * c.width / 16 + 1) * 16);
  // The engine writes directly into the host's memory with the host's row length, while the source
  // is a separate copy with its own stride. At 37 pixels in 8 bits the source stride is 112 and
  // the host's is 117.
  EXPECT_EQ(job.dst, static_cast<void*>(host.pixels.data()));
  EXPECT_EQ(job.dstRowBytes, host.rowBytes);
  EXPECT_EQ(job.progress, &progressProc);
  EXPECT_EQ(call().useHushel, 1) << "full quality";
  // The test engine inverts: every host sample is now the inverse of the pattern.
  const int top = c.type == PS_RGB16 ? 32768 : 255;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const int v = Host::sample(x, y, ch) * (c.type == PS_RGB16 ? 128 : 1);
        // For 16-bit data the inverse is taken from 32768: a pattern value of 250 is stored as
        // 32000 and must come back as 768.
        ASSERT_EQ(host.get(x, y, ch), top - v) << x << "," << y;
      }
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalRun,
                         ::testing::Values(FinalCase{"eightBit", PS_RGB8, 37, 13, 1, true},
                                           FinalCase{"sixteenBit", PS_RGB16, 21, 5, 1, true},
                                           FinalCase{"cancelled", PS_RGB8, 37, 13, 0, false},
                                           FinalCase{"setUpFailed", PS_RGB8, 37, 13, -1, false},
                                           FinalCase{"blockFailed", PS_RGB16, 21, 5, -2, false},
                                           FinalCase{"engineCode", PS_RGB8, 37, 13, -1102, false}),
                         zvtest::ParamName());

// ---- the panel driving the image data ------------------------------------------------

// What the main window does: the owner answers with the panel's record.
class PanelOwner : public Owner {
public:
  // The settings live in the panel, and the record inherited from Owner is not used. The panel
  // pointer must be set before either method is called, since neither checks it for null.
  const piParam* currentParams() const override { return panel->record(); }
  void setParams(const piParam* p) override { panel->setParams(p); }
  brivo::ParamPanel* panel = nullptr;
};

// Follows a changed setting from the slider to the engine and back through the history. The
// signals are handled within the calls that raise them, so counts can be checked right after each
// step.
TEST_F(BrivoImageData, PanelChangesReachTheEngineAndTheHistory) {
  Host host(64, 40, PS_RGB8);
  brivo::ParamPanel panel;
  PanelOwner owner;
  owner.panel = &panel;
  MyImageData data(&owner);
  host.attach(data);
  // Connected before initParams, so the start record already passes through these connections: it
  // has to enter the history without causing a run.
  QObject::connect(&panel, &brivo::ParamPanel::paramsChanged, &data, &ZvImageData::doParamChanged);
  QObject::connect(&panel, &brivo::ParamPanel::requestUndoRedo, &data, &ZvImageData::historyRequest);
  ASSERT_TRUE(data.doPreProc());
  data.setInRectDec(data.imageRect(), 1);
  Record start = Record::defaults();
  start.setValue("LB", 1.25);
  panel.initParams(start.params());
  EXPECT_EQ(data.history()->undoCount(), 1);
  EXPECT_EQ(call().calls, 0) << "the start record is not processed by initParams";

  panel.slider("DG")->setDoubleValue(2.0);
  // Setting the value and releasing the slider together give one run and one history entry. LB
  // keeps the 1.25 of the start record, because the whole record is passed on and not just the
  // changed value.
  panel.slider("DG")->doSliderReleased();
  EXPECT_EQ(call().calls, 1);
  EXPECT_FLOAT_EQ(call().args[3], 1.25f) << "brightness";
  EXPECT_FLOAT_EQ(call().args[8], 0.5f) << "inverse detail boost";
  EXPECT_EQ(data.history()->undoCount(), 2);

  panel.doResetAll();
  EXPECT_EQ(call().calls, 2);
  EXPECT_FLOAT_EQ(call().args[3], 0.0f);
  EXPECT_FLOAT_EQ(call().args[8], 1.0f);
  EXPECT_EQ(data.history()->undoCount(), 3) << "one entry for Reset All";
  // Compares the record byte for byte, so a setting that the reset missed shows even if it has no
  // argument checked here.
  EXPECT_EQ(0, std::memcmp(data.history()->current(), Record::defaults().bytes, brivo::kRecordSize));

  // Undo brings back the boosted record, on the panel and in the engine.
  data.historyRequest(ZvImageData::Undo);
  // The undo itself starts the third run. It goes back one entry, to the record with DG at 2,
  // whose inverse is 0.5, and not to the start record.
  EXPECT_EQ(call().calls, 3);
  EXPECT_FLOAT_EQ(call().args[8], 0.5f);
  EXPECT_DOUBLE_EQ(panel.slider("DG")->value(), 2.0);
  EXPECT_DOUBLE_EQ(Record::fromParams(panel.record()).value("LB"), 1.25);
}

}  // namespace
