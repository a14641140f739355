// The JPEG-artefact program on the offscreen platform with a recording engine library of
// the same exports: the slot table's round trip through the sliders, the one table from
// the record to the engine's sixteen arguments, the preview at the view's decimation with
// its progress ended, and random records. What every product's window does is in
// tests/frontends/product_window_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QLabel>
#include <QProgressBar>

#include "frontends/koblet/koblet_window.h"
#include "tests/frontends/koblet/koblet_test_engine.h"
#include "tests/support/param_names.h"
#include "tests/support/product_window.h"
#include "ui/zv_app.h"
#include "ui/zv_slider.h"

namespace {

ZvKobletTestState& state() { return zvtest::recordedState<ZvKobletTestState>(kKobletTestEngine); }

class KobletWindowTest : public zvtest::WindowFixture<koblet::MyMainWindow> {
protected:
  void resetEngine() override { state() = kobletGoodRun(); }
  ZvEngineSpec engineSpec() const override {
    return zvtest::recordingEngineSpec(koblet::jpegArtefactEngineSpec(), kKobletTestEngine.library);
  }
  // 8-bit rows of 0x50 with four bytes of padding.
  koblet::MyMainWindow& open(int w, int h, const koblet::Record& r = koblet::Record::defaults()) {
    koblet::MyMainWindow& window =
        openOn(std::make_unique<zvtest::HostTestImage>(w, h, PS_RGB8, 3 * w + 4, 0x50), r.values);
    clearBoxes();  // the build tree has no presets folder: its notice is not what is tested
    return window;
  }
};

TEST_F(KobletWindowTest, RecordSurvivesTheSlidersBothWays) {
  koblet::Record r;
  int i = 0;
  for (const ZvSliderSpec& p : koblet::params()) {
    // A value inside the range with two decimals, different per slot.
    r.values[p.slot] = std::round((p.minimum + (p.maximum - p.minimum) * (0.1 + 0.08 * i++)) * 100.0) / 100.0;
  }
  koblet::MyMainWindow& w = open(32, 24, r);
  ZvTablePanel* panel = w.paramPanel();
  for (const ZvSliderSpec& p : koblet::params()) {
    ZvSlider* s = panel->slider(QLatin1String(p.code));
    ASSERT_NE(s, nullptr) << p.code;
    EXPECT_EQ(s->label()->text(), QString::fromLatin1(p.label));
    EXPECT_DOUBLE_EQ(s->value(), r.values[p.slot]) << p.code;
    // Back: the slider's value is what the record holds after a change announced by it.
    s->setDoubleValue(r.values[p.slot]);
    panel->doSliderChange(s);
  }
  EXPECT_EQ(std::memcmp(w.currentParams(), r.values, koblet::kRecordSize), 0);
}

struct MappingCase {
  const char* name;
  const char* code;
  double value;
  int argument;  // index into the recorded arguments (strength 0 .. grain 14)
  float expected;
};

class KobletMapping : public KobletWindowTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(KobletMapping, OkPassesTheSlotToItsArgument) {
  const MappingCase& c = GetParam();
  koblet::Record r = koblet::Record::defaults();
  r.setValue(c.code, c.value);
  koblet::MyMainWindow& w = open(40, 30, r);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.okClicked();
  const ZvKobletTestState& s = state();
  ASSERT_EQ(s.calls, 1);
  EXPECT_FLOAT_EQ(s.args[c.argument], c.expected);
  EXPECT_EQ(s.job.src, image_->host.data()) << "OK filters the host pixels in place";
  EXPECT_EQ(s.job.dst, image_->host.data());
  EXPECT_EQ(s.job.progress, &progressProc);
  EXPECT_EQ(w.resultCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, KobletMapping,
    ::testing::Values(MappingCase{"reduceArtifacts", "mdj_", 0.8, 0, 0.8f}, MappingCase{"subsamplingFixed", "mdj_", 0.8, 1, 2.0f},
                      MappingCase{"lumaNoise", "mns_", 0.5, 2, 0.05f}, MappingCase{"sharpen", "msp_", 2.0, 4, 2.0f},
                      // At its minimum the gain stays under the engine's threshold of 1.009: no edge step.
                      MappingCase{"sharpenDefault", "msp_", 1.0, 4, 1.0f},
                      MappingCase{"sharpenJustOn", "msp_", 1.01, 4, 1.01f}, MappingCase{"sharpRadius", "mrd_", 1.5, 5, 1.5f},
                      MappingCase{"colorNoiseBlue", "acb_", 0.4, 8, 0.04f}, MappingCase{"colorNoiseRed", "acb_", 0.4, 9, 0.04f},
                      MappingCase{"colorNoiseGuide", "acb_", 0.4, 7, 0.04f},
                      MappingCase{"smoothColor", "MCM_", 3.0, 10, 0.3f}, MappingCase{"edgeRadius", "aer_", 0.5, 11, 1.5f},
                      MappingCase{"edgeThreshold", "aec_", 0.05, 12, 0.01f}, MappingCase{"saturation", "ans_", 1.3, 13, 1.3f},
                      MappingCase{"grain", "mag_", 0.2, 14, 0.2f}, MappingCase{"outOfRangeHeld", "mdj_", 7.0, 0, 1.0f},
                      MappingCase{"nanGivesDefault", "ans_", std::nan(""), 13, 1.0f}),
    zvtest::ParamName());

// A fit view of a large photograph is previewed on the point-sampled region, as in the
// other products; at 100 % the engine sees every pixel, of a region whose tiles lie as in
// the final pass (here, of an image of one tile per axis, the whole image).
struct PreviewCase {
  const char* name;
  int decimation;
  int engineWidth, engineHeight;
};

class KobletPreview : public KobletWindowTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(KobletPreview, RunsAtTheViewsDecimationAndEndsTheProgress) {
  const PreviewCase& c = GetParam();
  koblet::MyMainWindow& w = open(400, 300);
  ASSERT_TRUE(w.doPreProcessing(false));
  state().progressCalls = 3;
  w.imageData()->setInRectDec(QRect(16, 8, 200, 100), c.decimation);
  w.imageData()->doProc(w.currentParams());
  const ZvKobletTestState& s = state();
  ASSERT_EQ(s.calls, 1);
  EXPECT_EQ(s.job.width, c.engineWidth);
  EXPECT_EQ(s.job.height, c.engineHeight);
  EXPECT_EQ(s.job.decimation, c.decimation);
  ASSERT_NE(w.imageData()->processedImage(), nullptr);
  EXPECT_EQ(w.imageData()->processedImage()->size(), QSize(200, 100));
  EXPECT_FALSE(w.progressBar()->isVisibleTo(&w)) << "the bar must not stay at its last step while idle";
}

INSTANTIATE_TEST_SUITE_P(Views, KobletPreview,
                         ::testing::Values(PreviewCase{"fullSize", 1, 400, 300}, PreviewCase{"half", 2, 100, 50},
                                           PreviewCase{"quarter", 4, 50, 25}),
                         zvtest::ParamName());

TEST(KobletRandom, RecordsStayInsideTheSliderRanges) {
  for (std::uint32_t seed = 0; seed < 1000; ++seed) {
    koblet::Record r;
    koblet::makeRandomParams(&r, seed * 7919u);
    for (const ZvSliderSpec& p : koblet::params()) {
      ASSERT_GE(r.values[p.slot], p.minimum) << p.code;
      ASSERT_LE(r.values[p.slot], p.maximum) << p.code;
    }
  }
}

}  // namespace
