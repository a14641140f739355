// The edge-smoothing program on the offscreen platform with a recording engine library of
// the same exports: the record's way into the engine's thirteen arguments, thumbnails of
// small images, the start-up (first preset, 100 %), the panel (stored sections, settings,
// Minus), the original/preview guard of Space and mouse, and plug-in mode against blocks
// made as the shim makes them. What every product's window does, previews of regions
// among it, is in tests/frontends/product_window_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "frontends/glemo/glemo_window.h"
#include "tests/frontends/glemo/glemo_test_engine.h"
#include "tests/support/param_names.h"
#include "tests/support/plugin_exchange.h"
#include "tests/support/product_window.h"
#include "ui/preset_item.h"
#include "ui/zv_app.h"
#include "ui/zv_errors.h"
#include "ui/zv_header_button.h"
#include "ui/zv_image.h"
#include "ui/zv_slider.h"
#include "ui/zv_startup.h"

namespace {

// Drives the program's main window against an engine library that records its arguments, then
// compares the record with what the window should have sent. The recorded state lives inside that
// library and is reached by reference, so tests both read the last call from it and set the next
// answer through it. Most tests fill a record, open a window on patterned pixels, run
// doPreProcessing and then press OK, send keys or inspect the panel. The plug-in tests instead
// prepare exchange blocks and leave creating the window to runPluginMode.
ZvGlemoTestState& state() { return zvtest::recordedState<ZvGlemoTestState>(kGlemoTestEngine); }

// Gives the shared window fixture what is particular to this product: how to reset the recorded
// state, and which engine library to load. The tests reach the pixels through image_ after open()
// has handed the image over.
class GlemoWindowTest : public zvtest::WindowFixture<glemo::MyMainWindow> {
protected:
  // Replacing the whole struct also sets the call count back to zero, which the tests that expect
  // exactly one call depend on.
  void resetEngine() override { state() = glemoGoodRun(); }
  ZvEngineSpec engineSpec() const override {
    return zvtest::recordingEngineSpec(glemo::edgeSmoothingEngineSpec(), kGlemoTestEngine.library);
  }
  // Host samples of a pattern, so that a thumbnail shows where it was read.
  glemo::MyMainWindow& open(int w, int h, int pixelType = PS_RGB8, const glemo::Record& r = glemo::Record::defaults()) {
    auto image = std::make_unique<zvtest::HostTestImage>(w, h, pixelType);
    // The bytes are multiples of 7 from 0 to 105 and repeat every 16 bytes, since 16 * 7 is 0x70.
    // They stay below 0x80, the engine's fill value, so a 0x80 found later must have been written
    // by the engine.
    for (std::size_t i = 0; i < image->host.size(); ++i) image->host[i] = static_cast<unsigned char>((i * 7) % 0x70);
    glemo::MyMainWindow& window = openOn(std::move(image), r.values);
    clearBoxes();  // the build tree has no presets folder: its notice is not what is tested
    return window;
  }
};

// ---- the record's way into the engine ----------------------------------------------------

struct MappingCase {
  const char* name;
  const char* code;
  double value;
  // Expected engine arguments. A case changes one code only, so the other columns keep what the
  // defaults give: no passes, no accent, radius 8 and exponent 1.
  int passes, accent;
  float radius, textureExponent;
};

class GlemoMapping : public GlemoWindowTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(GlemoMapping, ReachesTheEngineOnOk) {
  const MappingCase& c = GetParam();
  glemo::Record r = glemo::Record::defaults();
  // The value may lie outside the slider's range, as 300 does for CRD; the limits seen by the
  // engine are applied later, on the way to the call.
  r.setValue(c.code, c.value);
  glemo::MyMainWindow& w = open(40, 30, PS_RGB8, r);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.okClicked();
  const ZvGlemoTestState& s = state();
  // Start-up without the window and OK together may call the engine only once, so an extra preview
  // run would fail here.
  ASSERT_EQ(s.calls, 1);
  EXPECT_EQ(s.passes, c.passes);
  EXPECT_EQ(s.accent, c.accent);
  EXPECT_EQ(s.radius, c.radius);
  EXPECT_EQ(s.textureExponent, c.textureExponent);
  // A plain reciprocal of a zero boost would be infinite.
  EXPECT_TRUE(std::isfinite(s.textureExponent));
  EXPECT_EQ(w.resultCode(), 0);
}

// Strength drops its fraction, 7.9 becoming 7. Accent goes up somewhere between 0.7 and 0.8, not
// at one half. Radius is held between 0.8 and 200, wider than the slider's 4 to 25. The exponent
// is the reciprocal of the boost, so 0.25 gives 4 and 4 gives 0.25; a boost of 0 gives 4, the same
// as the slider's minimum.
INSTANTIATE_TEST_SUITE_P(Cases, GlemoMapping,
                         ::testing::Values(MappingCase{"strengthTruncated", "CIT", 7.9, 7, 0, 8.0f, 1.0f},
                                           MappingCase{"accentRoundsUp", "ELA", 0.8, 0, 1, 8.0f, 1.0f},
                                           MappingCase{"accentRoundsDown", "ELA", 0.7, 0, 0, 8.0f, 1.0f},
                                           MappingCase{"radiusBelowRange", "CRD", 0.5, 0, 0, 0.8f, 1.0f},
                                           MappingCase{"radiusAboveRange", "CRD", 300, 0, 0, 200.0f, 1.0f},
                                           MappingCase{"boostQuarter", "TBT", 0.25, 0, 0, 8.0f, 4.0f},
                                           MappingCase{"boostFour", "TBT", 4, 0, 0, 8.0f, 0.25f},
                                           MappingCase{"boostMissing", "TBT", 0, 0, 0, 8.0f, 4.0f}),
                         zvtest::ParamName());

TEST_F(GlemoWindowTest, OkSmoothsTheHostPixelsInPlace) {
  glemo::Record r = glemo::Record::defaults();
  r.setValue("CTH", 0.5);
  r.setValue("ERD", 2.25);
  r.setValue("ESP", 1.75);
  r.setValue("TKT", 0.4);
  r.setValue("TRN", 3.5);
  glemo::MyMainWindow& w = open(40, 30, PS_RGB8, r);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.okClicked();
  const ZvGlemoTestState& s = state();
  ASSERT_EQ(s.calls, 1);
  EXPECT_EQ(s.job.type, PS_RGB8);
  // Source and destination are the same host buffer, so the engine has to cope with reading and
  // writing in place.
  EXPECT_EQ(s.job.src, image_->host.data());
  EXPECT_EQ(s.job.dst, image_->host.data());
  EXPECT_EQ(s.job.srcRowBytes, image_->rowBytes);
  EXPECT_EQ(s.job.width, 40);
  EXPECT_EQ(s.job.height, 30);
  EXPECT_EQ(s.job.decimation, 1);
  EXPECT_EQ(s.job.alloc, &memAllocProc);
  EXPECT_EQ(s.job.free, &glemo::glemoMemFreeProc);
  EXPECT_EQ(s.job.progress, &progressProc);
  // The callbacks get this pointer back as void*, so it has to be the address of the ZvOwner base,
  // which can differ from the address of the window object.
  EXPECT_EQ(s.job.user, static_cast<ZvOwner*>(&w));
  EXPECT_EQ(s.mode, 1);
  // One slider feeds all three thresholds at a tenth of its value: CTH 0.5 arrives as 0.05.
  for (float t : s.thresholds) EXPECT_EQ(t, 0.5f * 0.1f);
  for (float v : s.weights) EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(s.edgeRadius, 2.25f);
  EXPECT_EQ(s.edgeSharpness, 1.75f);
  EXPECT_EQ(s.edgeEps, 0.025f);
  EXPECT_EQ(s.texture, 0.4f);
  EXPECT_EQ(s.textureSize, 3.5f);
  EXPECT_EQ(image_->host[0], 0x80) << "the engine wrote into the host pixels";
}

// ---- thumbnails --------------------------------------------------------------------------------

struct ThumbCase {
  const char* name;
  int width, height, wanted;
  int x0, y0;  // top-left of the rectangle read
  // Counted in thumbnail pixels, while x0 and y0 count host pixels. Smaller than 240 by 180 when
  // the image does not fill the thumbnail.
  int filledWidth, filledHeight;
};

class GlemoThumbnail : public GlemoWindowTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(GlemoThumbnail, CentreOfTheImageAndBlackBeyondIt) {
  const ThumbCase& c = GetParam();
  glemo::MyMainWindow& w = open(c.width, c.height);
  int factor = c.wanted;
  const std::unique_ptr<QImage> thumb = w.imageData()->makeThumbImage(240, 180, 2, &factor);
  ASSERT_NE(thumb, nullptr);
  ASSERT_EQ(thumb->size(), QSize(240, 180));
  // A wanted factor of 3 is read at 2, so that case expects the same rectangle as the halved one.
  const int d = std::min(c.wanted, 2);
  for (int y : {0, c.filledHeight - 1})
    for (int x : {0, c.filledWidth - 1}) {
      // Maps a thumbnail corner back to its host pixel at three bytes each. With x0 260 and a
      // factor of 2, thumbnail column 239 comes from host column 738.
      const unsigned char* host = image_->host.data() + std::size_t(c.y0 + y * d) * image_->rowBytes + 3 * (c.x0 + x * d);
      EXPECT_EQ(QColor(thumb->pixel(x, y)), QColor(host[0], host[1], host[2])) << x << "," << y;
    }
  // A small image sits at the top left, so the far end of the first row and the foot of the first
  // column lie outside it and must be black.
  if (c.filledWidth < 240) { EXPECT_EQ(thumb->pixel(239, 0), qRgb(0, 0, 0)); }
  if (c.filledHeight < 180) { EXPECT_EQ(thumb->pixel(0, 179), qRgb(0, 0, 0)); }
}

// The origin centres the area read: 240 by 180 at a factor of 2 covers 480 by 360 host pixels,
// leaving (1000 - 480) / 2 = 260 and (800 - 360) / 2 = 220. An image smaller than the thumbnail
// starts at 0, 0.
INSTANTIATE_TEST_SUITE_P(Cases, GlemoThumbnail,
                         ::testing::Values(ThumbCase{"smallImage", 100, 50, 1, 0, 0, 100, 50},
                                           ThumbCase{"largeImageHalved", 1000, 800, 2, 260, 220, 240, 180},
                                           ThumbCase{"decimationCapped", 1000, 800, 3, 260, 220, 240, 180}),
                         zvtest::ParamName());

// ---- start-up ----------------------------------------------------------------------------------

TEST_F(GlemoWindowTest, StartUpHighlightsTheFirstPresetInBothModes) {
  for (bool interactive : {false, true}) {
    glemo::MyMainWindow& w = open(2000, 1500);
    if (interactive) show();
    auto schema = glemo::edgeSmoothingPresetSchema();
    // Two items are needed to see that only the first is highlighted. They go in before
    // doPreProcessing, which picks the preset, and the list widget deletes the items it holds.
    new PresetItem(schema, w.presets()->list());
    new PresetItem(schema, w.presets()->list());
    ASSERT_TRUE(w.doPreProcessing(interactive));
    EXPECT_EQ(w.presets()->list()->item(0)->background().color(), QColor(150, 150, 150)) << interactive;
    EXPECT_EQ(w.presets()->list()->item(1)->background().color(), QColor(88, 88, 88)) << interactive;
    if (interactive) {
      EXPECT_NEAR(w.imageWidget()->scale(), 1.0, 1e-9) << "the first preview is at 100 %";
      EXPECT_GE(state().calls, 1);
    }
    // Destroys this round's window so that the interactive round starts with a new window and an
    // empty preset list.
    window_.reset();
  }
}

// ---- panel ---------------------------------------------------------------------------------------

TEST_F(GlemoWindowTest, StoredSectionStatesAreRestored) {
  {
    // The inner scope ends the settings object before the window is opened, because the stored
    // states have to be in place when the panel is built.
    QSettings settings;
    // Both stored values are the opposite of the section's default, so a panel that ignored them
    // would fail. Nothing is stored for Edges, which therefore shows the default, closed.
    settings.setValue(QStringLiteral("tab1Sliders"), false);
    settings.setValue(QStringLiteral("tab3Sliders"), true);
  }
  glemo::MyMainWindow& w = open(64, 48);
  glemo::ParamPanel* p = w.paramPanel();
  EXPECT_FALSE(p->header(glemo::Section::Clean)->isChecked());
  EXPECT_FALSE(p->header(glemo::Section::Edges)->isChecked());
  EXPECT_TRUE(p->header(glemo::Section::Texture)->isChecked());
}

TEST_F(GlemoWindowTest, SlidersFollowTheRecordTable) {
  glemo::MyMainWindow& w = open(64, 48);
  for (const ZvSliderSpec& info : glemo::params()) {
    ZvSlider* s = w.paramPanel()->slider(QLatin1String(info.code));
    ASSERT_NE(s, nullptr) << info.code;
    EXPECT_EQ(s->minimum(), info.minimum) << info.code;
    EXPECT_EQ(s->maximum(), info.maximum) << info.code;
    EXPECT_EQ(s->defaultValue(), info.defaultValue) << info.code;
    // Whole-number display has to go with the format: CIT, CRD and ELA use %5.0f, the other six
    // show two decimals.
    EXPECT_EQ(s->integerDisplay(), std::strcmp(info.format, "%5.0f") == 0) << info.code;
    EXPECT_EQ(s->toolTip(), QString::fromLatin1(info.toolTip)) << info.code;
  }
}

// Plus and Equals zoom in (the front-ends' table); Minus steps back.
TEST_F(GlemoWindowTest, MinusUndoesAZoomStep) {
  glemo::MyMainWindow& w = open(4000, 2000);
  show();
  w.zoomFit();
  QTest::keyClick(&w, Qt::Key_Plus);
  const double plus = w.imageWidget()->scale();
  QTest::keyClick(&w, Qt::Key_Equal);
  // Without a real second step up, the check after Minus would not show that a step was undone, so
  // the test stops here.
  ASSERT_GT(w.imageWidget()->scale(), plus);
  QTest::keyClick(&w, Qt::Key_Minus);
  EXPECT_NEAR(w.imageWidget()->scale(), plus, 1e-9);
}

// ---- original/preview guard -------------------------------------------------------------------

enum class Step { SpaceDown, SpaceUp, MouseDown, MouseUp };

// The two lists run in parallel and must have equal length. Mode 0 is the original and 1 the
// preview.
struct GuardCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<int> viewModes;  // after each step
};

class GlemoOriginalGuard : public GlemoWindowTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GlemoOriginalGuard, OriginalStaysUntilBothAreReleased) {
  glemo::MyMainWindow& w = open(200, 100);
  show();
  ASSERT_TRUE(w.doPreProcessing(false));
  testApp().setMainWindow(&w);
  const GuardCase& c = GetParam();
  ASSERT_EQ(c.steps.size(), c.viewModes.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    switch (c.steps[i]) {
      case Step::SpaceDown: {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        // Delivers the event before returning, so the view mode can be checked straight after the
        // step; the event stays owned by this block.
        QCoreApplication::sendEvent(&w, &e);
        break;
      }
      case Step::SpaceUp: {
        QKeyEvent e(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
        break;
      }
      // The mouse steps call the window's method directly, so they test the guard and not the
      // handling of mouse events.
      case Step::MouseDown: w.doDisplayOriginal(true); break;
      case Step::MouseUp: w.doDisplayOriginal(false); break;
    }
    EXPECT_EQ(w.viewMode(), c.viewModes[i]) << "after step " << i;
  }
  // Every sequence releases whatever it pressed, so neither flag may remain set, even if the last
  // view mode was right.
  EXPECT_FALSE(w.spaceHeld());
  EXPECT_FALSE(w.mouseOriginal());
}

// The third step of the two long sequences is the one that matters: one of the two is released
// while the other is still held, and the mode has to stay 0. Both release orders are listed
// because each leaves a different flag set.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GlemoOriginalGuard,
    ::testing::Values(
        GuardCase{"spaceThenMouseReleaseMouseFirst",
                  {Step::SpaceDown, Step::MouseDown, Step::MouseUp, Step::SpaceUp},
                  {0, 0, 0, 1}},
        GuardCase{"mouseThenSpaceReleaseSpaceFirst",
                  {Step::MouseDown, Step::SpaceDown, Step::SpaceUp, Step::MouseUp},
                  {0, 0, 0, 1}},
        GuardCase{"spaceAlone", {Step::SpaceDown, Step::SpaceUp}, {0, 1}},
        GuardCase{"mouseAlone", {Step::MouseDown, Step::MouseUp}, {0, 1}}),
    zvtest::ParamName());

// ---- plug-in mode against blocks made as the shim makes them ------------------------------------

using Exchange = zvtest::PluginExchange<GlemoIpcParamBlock>;

Exchange makeExchange(int width, int height, int bpc, const glemo::Record& record) {
  // Takes the block names from the same function as the product, since the program finds the
  // blocks by name.
  const IpcBlockNames names = ipcBlockNames(zv::Product::Glemo);
  return Exchange::make(names.param, names.pixels, names.profile, width, height, bpc, false, record.values,
                        glemo::kRecordSize);
}

// One run of plug-in mode: how the blocks and the engine's answer are set up, then the exit code
// and block status expected. An empty spoil leaves the blocks as made, and a null message means
// the text is not compared.
struct PluginCase {
  const char* name;
  int bpc;
  int engineResult;
  std::function<void(Exchange&)> spoil;
  int exitCode;
  int status;
  const char* message;
};

class GlemoPluginMode : public GlemoWindowTest, public ::testing::WithParamInterface<PluginCase> {};

TEST_P(GlemoPluginMode, AnswersTheShim) {
  const PluginCase& c = GetParam();
  glemo::Record record = glemo::Record::defaults();
  // Each slot gets its own value, 0.5 to 8.5, so swapped slots would show. Some lie outside their
  // slider's range, such as 2.5 for CTH with a maximum of 1.5, and still have to come back
  // unchanged.
  for (int i = 0; i < glemo::kParamCount; ++i) record.values[i] = 0.5 + i;
  Exchange ex = makeExchange(24, 16, c.bpc, record);
  // Has to run after the blocks are made and before the program opens them, so that the program
  // meets the damage at start-up.
  if (c.spoil) c.spoil(ex);
  state().result = c.engineResult;
  // The window is created through this factory, which lets runPluginMode supply the image and
  // record it took from the blocks.
  const zvui::ZvProgram program{&glemo::productInfo(), [](const ZvWindowImage& image, const piParam* r) {
                                  return std::unique_ptr<ZvMainWindow>(std::make_unique<glemo::MyMainWindow>(image, r));
                                }};
  EXPECT_EQ(zvui::runPluginMode(program, testApp(), holder_), c.exitCode);
  EXPECT_EQ(ex.pb()->status, c.status);
  if (c.message) { EXPECT_EQ(ipcMessageText(ex.pb()->message), c.message); }
  if (c.status == IPC_STATUS_OK) {
    EXPECT_EQ(std::memcmp(ex.pb()->piParam, record.values, glemo::kRecordSize), 0) << "the nine doubles come back";
    EXPECT_EQ(ex.pixels->data()[0], 0x80) << "the engine's result is in the block";
  }
  // Holds for the failing cases too: the application must not keep a pointer to a window that is
  // gone.
  EXPECT_EQ(testApp().mainWindow(), nullptr);
}

// An engine failure, an unsupported sample size and a damaged guard all end with exit code -1 and
// an error status, so the message is what tells them apart. The guard is the element just past the
// last pixel, and overwriting it with 0 must be noticed.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlemoPluginMode,
    ::testing::Values(
        PluginCase{"withoutDialog8", 1, 1, {}, 0, IPC_STATUS_OK, nullptr},
        PluginCase{"withoutDialog16", 2, 1, {}, 0, IPC_STATUS_OK, nullptr},
        PluginCase{"engineFails", 1, -1, {}, -1, IPC_STATUS_ERROR, "procImData Error"},
        PluginCase{"threeBytesPerChannel", 1, 1, [](Exchange& e) { e.pb()->bytesPerChannel = 3; }, -1,
                   IPC_STATUS_ERROR, "Unsupported image type"},
        PluginCase{"guardOverwritten", 1, 1, [](Exchange& e) { e.pixels->data()[e.pixels->count()] = 0; }, -1,
                   IPC_STATUS_ERROR, "IPC memory verify fail"}),
    zvtest::ParamName());

}  // namespace
