// The masking module against our host with layers: refusals before any block,
// the plane exchanged (layer mask or transparency), block sizes, 16-bit scaling
// both ways, the B, G, R, A colour block, the program ended after the wait, one
// box per error, the start record kept on failure, nothing recorded or traced.
#include <signal.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "plugin/ipc/ipc_layout.h"
#include "plugin/shim/mask_planes.h"
#include "shim_fixture.h"
#include "tests/support/param_names.h"

namespace {

using shimtest::ShimFixture;

// The base SetUp has to run first because the product and the fake programs are set up on top of
// what it prepares. Each test then only adds its layer.
class MaskFixture : public ShimFixture {
protected:
  void SetUp() override {
    ShimFixture::SetUp();
    useProduct(zv::Product::Matuk);
    registerFakePrograms();
  }
  // A layer with transparency 200 and, when asked, a layer mask of 60 (8-bit).
  void makeLayer(int w, int h, int bpc, bool transparency, bool layerMask) {
    makeImage(w, h, bpc);
    host_->image().addLayerPlanes(transparency, layerMask, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Transparency varies along x and the layer mask along y, so swapped planes or swapped
        // axes show up. The 16-bit values step by 128, which is one step after scaling to 8 bits.
        if (transparency) setPlane(x, y, 3, bpc == 1 ? 200u + unsigned(x % 3) : 25600u + unsigned(x) * 128);
        // Extra planes follow the three colours without gaps: the layer mask is plane 4 behind a
        // transparency plane and plane 3 without one.
        if (layerMask) setPlane(x, y, transparency ? 4 : 3, bpc == 1 ? 60u + unsigned(y) : 7680u + unsigned(y) * 128);
      }
  }
  void setPlane(int x, int y, int plane, unsigned v) {
    std::uint8_t* p = host_->image().samplePtr(x, y, plane);
    if (host_->image().bytesPerChannel == 1) {
      *p = std::uint8_t(v);
    } else {
      auto s = std::uint16_t(v);
      // Copying the bytes avoids reading the sample buffer through a 16-bit pointer, which would
      // need suitable alignment.
      std::memcpy(p, &s, 2);
    }
  }
  // Reads the record as it stands now in the host's handle. The handle must exist and hold at
  // least a whole MaskParams, so this is for use after a run.
  MaskParams record() const {
    MaskParams p;
    std::memcpy(&p, zvhost::handleData(host_->parametersHandle()), sizeof p);
    return p;
  }
};

// message is the complete text of the single box; the lists are compared whole, so an extra box
// fails too.
struct RefusalCase {
  const char* label;
  bool transparency;
  bool locked;
  const char* message;
};

class MaskRefusal : public MaskFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MaskRefusal, LayerConditionsComeBeforeAnyBlock) {
  const RefusalCase& c = GetParam();
  makeLayer(4, 3, 1, c.transparency, false);
  host_->settings().transparencyLocked = c.locked;
  zvhost::HostImage before = host_->image();
  // The module has already told the user what is wrong, so the host gets the cancel code rather
  // than an error of its own.
  EXPECT_EQ(host_->runFilter(true), userCanceledErr);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message});
  EXPECT_EQ((*boxes_)[0].caption, "Cannot Proceed");
  EXPECT_TRUE(blockFiles().empty());
  EXPECT_TRUE(fakeLog().empty());
  EXPECT_EQ(host_->image().transparency, before.transparency);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskRefusal,
    ::testing::Values(RefusalCase{"backgroundLayer", false, false,
                                  "Background layers cannot be used. Please create a duplicate layer."},
                      RefusalCase{"lockedTransparency", true, true,
                                  "Transparency is locked, please unclock the transparency."}),
    zvtest::ParamName());

// expectRow0 has two hex digits for each pixel of the row and leaves out the padding;
// expectColour0 is the four bytes of the first pixel.
struct PlaneCase {
  const char* label;
  int width, height, bpc;
  bool layerMask;
  const char* expectRow0;  // the mask block's first row as the program sees it
  const char* expectColour0;
};

class MaskExchange : public MaskFixture, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(MaskExchange, TheChosenPlaneGoesOutAndComesBackInverted) {
  const PlaneCase& c = GetParam();
  makeLayer(c.width, c.height, c.bpc, true, c.layerMask);
  zvhost::HostImage before = host_->image();
  ASSERT_EQ(host_->runFilter(true), noErr) << ::testing::PrintToString(boxTexts());
  EXPECT_TRUE(boxes_->empty());
  EXPECT_TRUE(blockFiles().empty());
  auto log = fakeLog();
  // Mask rows are rounded up to a multiple of four bytes: widths 5 and 6 both give 8, widths 3 and
  // 2 give 4. Colour rows need no rounding, as each pixel already takes four bytes.
  const int maskRowBytes = (c.width + 3) / 4 * 4;
  EXPECT_EQ(log["width"], std::to_string(c.width));
  EXPECT_EQ(log["maskRowBytes"], std::to_string(maskRowBytes));
  EXPECT_EQ(log["colourRowBytes"], std::to_string(c.width * 4));
  EXPECT_EQ(log["maskCount"], std::to_string(maskRowBytes * c.height));
  EXPECT_EQ(log["colourCount"], std::to_string(c.width * 4 * c.height));
  EXPECT_EQ(log["hasLayerMask"], c.layerMask ? "1" : "0");
  EXPECT_EQ(log["maskRow0"], c.expectRow0);
  EXPECT_EQ(log["colour0"], c.expectColour0);
  EXPECT_EQ(log["show"], "0") << "without a descriptor the flag is the data word's low byte";
  EXPECT_EQ(log["mode"], "1");
  EXPECT_EQ(log["hardness"], "2.000000");
  // Every layer in this test has transparency, so the layer mask is plane 4. The other plane is
  // read only when there is a layer mask, since plane 4 does not exist otherwise.
  const int plane = c.layerMask ? 4 : 3, other = c.layerMask ? 3 : 4;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      unsigned was = before.planeSample(x, y, plane);
      // The expected value uses the module's own scaling functions, so this loop checks the
      // inversion and the placement of samples. The scaling itself is pinned by the fixed hex rows
      // and by the range test below.
      unsigned byte = c.bpc == 1 ? was : zvshim::layerTo8(std::uint16_t(was));
      unsigned expect = c.bpc == 1 ? 255 - byte : zvshim::layerFrom8(std::uint8_t(255 - byte));
      ASSERT_EQ(host_->image().planeSample(x, y, plane), expect) << x << "," << y;
      if (c.layerMask) {
        // With a layer mask present, the transparency must come through the run untouched.
        ASSERT_EQ(host_->image().planeSample(x, y, other), before.planeSample(x, y, other));
      }
    }
  EXPECT_EQ(host_->image().pixels, before.pixels) << "the colours never come back";
  // The program was started with 2.0 and answers with 3.5, so this value proves that its record
  // was copied back into the host's handle.
  EXPECT_EQ(record().hardness, 3.5);
  EXPECT_EQ(host_->recordedDescriptor(), nullptr) << "nothing is recorded for the host";
}

// No width here is a multiple of four, so each case has padding at the end of its mask rows. The
// layer mask rows repeat one byte because that plane changes only from row to row.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskExchange,
    ::testing::Values(
        // Colour block bytes of pixel (0,0): B, G, R, A of (0, 101, 202).
        PlaneCase{"transparencyFiveWide", 5, 3, 1, false, "c8c9cac8c9", "ca6500ff"},
        PlaneCase{"layerMask", 6, 2, 1, true, "3c3c3c3c3c3c", "ca6500ff"},
        // 16-bit: 25600 >> 7 = 200; colours 0, 4099, 8198 >> 7 = 0, 32, 64.
        PlaneCase{"sixteenBitTransparency", 3, 2, 2, false, "c8c9ca", "402000ff"},
        PlaneCase{"sixteenBitLayerMask", 2, 2, 2, true, "3c3c", "402000ff"}),
    zvtest::ParamName());

TEST_F(MaskFixture, SixteenBitEndsOfTheRangeMapAsTheExchangeDefines) {
  makeLayer(2, 1, 2, true, false);
  setPlane(0, 0, 3, 32768);  // full: 255 out, inverted to 0, back as 0
  setPlane(1, 0, 3, 0);      // empty: 0 out, inverted to 255, back as 32640
  ASSERT_EQ(host_->runFilter(true), noErr);
  // Shifting 32768 right by 7 gives 256, one more than a byte can hold, so the full value has to
  // be held at 255.
  EXPECT_EQ(fakeLog()["maskRow0"], "ff00");
  EXPECT_EQ(host_->image().planeSample(0, 0, 3), 0u);
  // 255 * 128 is 32640. A sample that was empty therefore comes back slightly below the full
  // 32768.
  EXPECT_EQ(host_->image().planeSample(1, 0, 3), 32640u);
}

// mode tells the fake program how to behave; for the error mode, the text after the colon is the
// message it reports.
struct MaskOutcomeCase {
  const char* label;
  const char* mode;
  int16 expect;
  std::vector<std::string> boxes;
};

class MaskOutcome : public MaskFixture, public ::testing::WithParamInterface<MaskOutcomeCase> {};

TEST_P(MaskOutcome, FailuresKeepTheLayerAndTheStartRecordWithOneBox) {
  const MaskOutcomeCase& c = GetParam();
  ::setenv("ZV_FAKEUI_MODE", c.mode, 1);
  makeLayer(4, 2, 1, true, false);
  zvhost::HostImage before = host_->image();
  EXPECT_EQ(host_->runFilter(true), c.expect);
  EXPECT_EQ(boxTexts(), c.boxes);
  EXPECT_EQ(host_->image().transparency, before.transparency);
  // A successful run would leave 3.5 here, so 2.0 shows that nothing of the program's record was
  // kept.
  EXPECT_EQ(record().hardness, 2.0) << "the record of the start comes back";
  EXPECT_TRUE(blockFiles().empty());
}

// A cancel shows no box at all. The other cases show exactly one, without the second box that the
// other products add.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskOutcome,
    ::testing::Values(MaskOutcomeCase{"cancelled", "cancel", userCanceledErr, {}},
                      MaskOutcomeCase{"error", "error:No memory for the trimap", userCanceledErr,
                                      {"No memory for the trimap"}},
                      MaskOutcomeCase{"unknown", "status:5", userCanceledErr, {"Error: unknown."}},
                      MaskOutcomeCase{"endsWithoutAnswer", "silent-exit", userCanceledErr,
                                      {"Error: plug-in has crashed."}},
                      MaskOutcomeCase{"endsAtOnce", "exit", userCanceledErr, {"Error: plug-in has crashed."}}),
    zvtest::ParamName());

TEST_F(MaskFixture, TheProgramIsEndedAfterTheWaitEvenWhenItAnswered) {
  ::setenv("ZV_FAKEUI_MODE", "answer-and-wait", 1);
  makeLayer(3, 2, 1, true, false);
  ASSERT_EQ(host_->runFilter(true), noErr);
  pid_t pid = std::stoi(fakeLog()["pid"]);
  // kill with signal 0 fails only when no such process is left. An ended but unreaped child would
  // still be found, so the module must also have collected it.
  EXPECT_NE(::kill(pid, 0), 0) << "the masking program still runs";
  // The sample was 200 and is now 255 - 200 = 55: the answer was used although the program had to
  // be ended.
  EXPECT_EQ(host_->image().planeSample(0, 0, 3), 55u);
}

TEST_F(MaskFixture, MissingProgramEntryIsReportedWithoutSecondBox) {
  // SetUp has already registered the programs. Pointing the registry variable at another file
  // afterwards is what makes the entry disappear.
  makeLayer(3, 2, 1, true, false);
  ::setenv("ZV_REGISTRY_FILE", (dir_ + "/empty-registry.txt").c_str(), 1);
  EXPECT_EQ(host_->runFilter(true), userCanceledErr);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error: cannot read common runtime path registry."});
  EXPECT_TRUE(blockFiles().empty());
}

// dialog matters only together with a descriptor: menuRun has it set and still expects a 0.
struct ShowCase {
  const char* label;
  bool descriptor;
  bool dialog;
  const char* expectShow;
};

class MaskShow : public MaskFixture, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(MaskShow, ShowFlagFollowsPlaybackAndIsOffWithoutADescriptor) {
  const ShowCase& c = GetParam();
  makeLayer(3, 2, 1, true, false);
  if (c.descriptor) {
    Handle d = zvhost::makeDescriptor({zvhost::floatItem(zvFourCC("Amnt"), 7.0)});
    host_->setPlayback(d, c.dialog);
    // The test gives up its own handle before the run, so playback has to work without it.
    zvhost::disposeHandle(d);
  }
  ASSERT_EQ(host_->runFilter(true), noErr);
  EXPECT_EQ(fakeLog()["show"], c.expectShow);
  // The descriptor carries 7.0, yet the program must see the module's own starting value.
  EXPECT_EQ(fakeLog()["hardness"], "2.000000") << "recorded values are not taken";
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskShow,
                         ::testing::Values(ShowCase{"menuRun", false, true, "0"},
                                           ShowCase{"playedWithDialog", true, true, "1"},
                                           ShowCase{"playedSilently", true, false, "0"}),
                         zvtest::ParamName());

TEST_F(MaskFixture, WritesNoTrace) {
  ::setenv("ZVTRACE", "1", 1);
  makeLayer(3, 2, 1, true, false);
  // The run has to succeed, or a missing trace file could simply mean that the module stopped
  // early.
  ASSERT_EQ(host_->runFilter(true), noErr);
  ::unsetenv("ZVTRACE");
  // This is the path at which the trace test for the other products finds its file, so the check
  // looks in the right place.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/zvtrace.txt"));
}

}  // namespace
