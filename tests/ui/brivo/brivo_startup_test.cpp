// Start-up of the adjustment program in plug-in mode, against exchange blocks made by
// the test as a shim makes them: the answer (status, message, record), the pixels
// handed back, and the checks of the figures and guard bytes read from the blocks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPushButton>

#include "tests/support/app_test_env.h"
#include "plugin/ipc/run_names.h"
#include "qt_test_env.h"
#include "ui/brivo/brivo_param_map.h"
#include "ui/zv_startup.h"
#include "ui/brivo/my_main_window.h"
#include "ui/zv_app.h"
#include "tests/support/image_file_samples.h"
#include "tests/support/jpeg_samples.h"
#include "imageio/host_image.h"
#include "tests/support/param_names.h"
#include "tests/support/run_tag_text.h"
#include "tests/support/plugin_exchange.h"

namespace {

using Exchange = zvtest::PluginExchange<BrivoIpcParamBlock>;

// The adjustment program as the framework runs it.
const zvui::ZvProgram& program() {
  // The function-local static is built on the first call, so the tests of this process share one
  // program description, and the reference handed out stays valid for later runs.
  static const zvui::ZvProgram p = zvui::programOf<MyMainWindow>(brivo::productInfo());
  return p;
}

// The blocks of a run with the given tag (none: the product's names as they are).
Exchange makeExchange(int width, int height, int bpc, bool showDialog, const std::string& runTag = "") {
  const zv::ipc::RunBlockNames names = zv::ipc::runBlockNames(zv::Product::Brivo, runTag);
  const brivo::Record record = brivo::Record::defaults();
  return Exchange::make(names.param.c_str(), names.pixels.c_str(), names.profile.c_str(), width, height, bpc,
                        showDialog, record.bytes, brivo::kRecordSize);
}

// Samples of the first row as numbers.
std::vector<unsigned> rowSamples(const Exchange& ex, int y) {
  std::vector<unsigned> v;
  // A row holds width * 3 samples, so a 13-pixel row gives 39 numbers whichever depth is used.
  for (int i = 0; i < ex.width * 3; ++i) {
    if (ex.bpc == 1) {
      v.push_back(ex.row(y)[i]);
    } else {
      // Two-byte samples are copied out because a row is addressed in bytes; reading through a
      // cast pointer would rely on alignment and aliasing that a byte buffer does not promise.
      std::uint16_t s;
      std::memcpy(&s, ex.row(y) + 2 * i, 2);
      v.push_back(s);
    }
  }
  return v;
}

// The test engine writes the inverse of its source.
std::vector<unsigned> inverted(const std::vector<unsigned>& v, int bpc) {
  std::vector<unsigned> r;
  // Full scale is 255 for one byte per channel and 32768, not 65535, for two. An 8-bit 200 becomes
  // 55 and a 16-bit 0 becomes 32768; inverting twice gives the source back.
  for (unsigned s : v) r.push_back(bpc == 1 ? 255 - s : 32768 - s);
  return r;
}

void whenWindowRuns(std::function<void(MyMainWindow*)> act) { zvtest::whenWindowRuns(std::move(act)); }

// Gives each test cleared message boxes, a test engine that succeeds, and an engine holder of its
// own. run() lends that holder to the program by reference, so the fixture stays its owner.
class PluginModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearBoxes();
    // 1 is the engine result that a run answers with IPC_STATUS_OK; the cases below with 0 and -1
    // both end in "zvBrivoProc Error".
    resetTestEngine(1);
    holder_ = std::make_unique<ZvImProc>(testEngineSpec());
  }
  int run() { return zvui::runPluginMode(program(), testApp(), holder_); }
  std::unique_ptr<ZvImProc> holder_;
};

// ------------------------------------------------------------------ runs without the window

struct SilentCase {
  const char* name;
  int bpc;
  int engineResult;
  // Runs after the exchange is complete and before the program starts, so it can damage one figure
  // or guard element of otherwise valid blocks. An empty function leaves them as made.
  std::function<void(Exchange&)> spoil;  // what goes wrong in the blocks before the run
  int exitCode;
  int status;
  const char* message;  // null: not examined
  bool pixelsProcessed;
};

class SilentRuns : public PluginModeTest, public ::testing::WithParamInterface<SilentCase> {};

// Makes the blocks, damages them if the case asks for it, runs the program without a window, then
// reads status, message and pixels back from the same blocks. The test keeps its mapping
// throughout, so it sees what the shim would see.
TEST_P(SilentRuns, AnswerAndPixels) {
  const SilentCase& c = GetParam();
  // Replaces the success that SetUp arranged, so it has to stand before run().
  resetTestEngine(c.engineResult);
  Exchange ex = makeExchange(13, 5, c.bpc, false);
  if (c.spoil)
    c.spoil(ex);
  // The program writes its result over the source pixels, so the source row must be copied before
  // the run to have something to compare with.
  const std::vector<unsigned> before = rowSamples(ex, 2);

  EXPECT_EQ(run(), c.exitCode);
  EXPECT_EQ(ex.pb()->status, c.status);
  if (c.message) {
    EXPECT_EQ(ipcMessageText(ex.pb()->message), c.message);
  }
  if (c.status != IPC_STATUS_OK) {
    EXPECT_FALSE(ipcMessageText(ex.pb()->message).empty()) << "an error answer names its reason";
  }
  if (c.pixelsProcessed)
    EXPECT_EQ(rowSamples(ex, 2), inverted(before, c.bpc));
  else if (c.engineResult == 1) {
    // Checked only where the engine was set to succeed, that is where the run was refused for its
    // figures or guard. After an engine failure the test leaves the pixel contents open.
    EXPECT_EQ(rowSamples(ex, 2), before) << "pixels are untouched when nothing ran";
  }
  EXPECT_EQ(testApp().mainWindow(), nullptr);
  // The locks are free again for the shim.
  EXPECT_EQ(ex.param->lock(), 0);
  ex.param->unlock();
}

// The spoiled figures are measured against a 13 x 5 picture. At one byte per channel a row needs
// 39 bytes, so a rowBytes of 38 is refused, as is a height of 500 for a block made for 5 rows. The
// guard case overwrites the element at index count(), the first one past the counted pixels. Cases
// with a null message still require some text, because their status is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, SilentRuns,
    ::testing::Values(
        SilentCase{"ok8", 1, 1, {}, 0, IPC_STATUS_OK, nullptr, true},
        SilentCase{"ok16", 2, 1, {}, 0, IPC_STATUS_OK, nullptr, true},
        SilentCase{"engineFails", 1, -1, {}, -1, IPC_STATUS_ERROR, "zvBrivoProc Error", false},
        SilentCase{"engineCancels", 2, 0, {}, -1, IPC_STATUS_ERROR, "zvBrivoProc Error", false},
        SilentCase{"threeBytesPerChannel", 1, 1, [](Exchange& e) { e.pb()->bytesPerChannel = 3; }, -1,
                   IPC_STATUS_ERROR, "Unsupported image type", false},
        SilentCase{"guardBefore", 1, 1, [](Exchange& e) { e.pixels->data()[e.pixels->count()] = 0; }, -1,
                   IPC_STATUS_ERROR, "IPC memory verify fail", false},
        SilentCase{"rowsShorterThanWidth", 1, 1, [](Exchange& e) { e.pb()->rowBytes = e.width * 3 - 1; }, -1,
                   IPC_STATUS_ERROR, nullptr, false},
        SilentCase{"heightBeyondBlock", 1, 1, [](Exchange& e) { e.pb()->height = e.height * 100; }, -1,
                   IPC_STATUS_ERROR, nullptr, false},
        SilentCase{"zeroWidth", 1, 1, [](Exchange& e) { e.pb()->width = 0; }, -1, IPC_STATUS_ERROR, nullptr, false},
        SilentCase{"profileBeyondBlock", 1, 1, [](Exchange& e) { e.pb()->iccSize = 4096; }, -1, IPC_STATUS_ERROR,
                   nullptr, false}),
    zvtest::ParamName());

TEST_F(PluginModeTest, RecordOfTheRunIsHandedBack) {
  Exchange ex = makeExchange(9, 4, 1, false);
  brivo::Record record = brivo::Record::defaults();
  record.setValue("LB", 0.25);
  // Overwrites the defaults that makeExchange put in the block, so the comparison after the run is
  // against this test's own record. The whole record is compared byte by byte, not just the
  // changed value.
  std::memcpy(ex.pb()->piParam, record.bytes, brivo::kRecordSize);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(ex.pb()->status, IPC_STATUS_OK);
  EXPECT_EQ(std::memcmp(ex.pb()->piParam, record.bytes, brivo::kRecordSize), 0);
  EXPECT_NE(testEngineState().calls, 0);
}

// The shim names its run in the environment: the program works on that run's blocks
// only, and a value that is no run's tag, or the tag of a run its parent did not start
// (a stray program given a live run's tag), ends it before it opens anything.
struct RunTagCase {
  const char* name;
  const char* runTag;  // of the tagged blocks; "{parent}" stands for the program's parent
  const char* value;   // of ZV_EXCHANGE_RUN
  int exitCode;
  bool taggedAnswered;
};

class RunTags : public PluginModeTest, public ::testing::WithParamInterface<RunTagCase> {
protected:
  // The environment belongs to the whole test process: a tag left set would send later tests to
  // the tagged blocks. TearDown also runs after a failed assertion, which a call at the end of the
  // test body would not.
  void TearDown() override { ::unsetenv(zv::ipc::kRunTagVariable); }
};

TEST_P(RunTags, OnlyTheNamedRunsBlocksAreUsed) {
  const RunTagCase& c = GetParam();
  // Tagged and untagged blocks exist side by side under different names, so a program that fell
  // back to the plain names would find blocks to open and be caught by the checks on them.
  Exchange tagged = makeExchange(7, 3, 1, false, zvtest::withParentProcess(c.runTag));
  Exchange plain = makeExchange(5, 2, 1, false);
  const std::vector<unsigned> taggedBefore = rowSamples(tagged, 1), plainBefore = rowSamples(plain, 1);
  ::setenv(zv::ipc::kRunTagVariable, zvtest::withParentProcess(c.value).c_str(), 1);
  EXPECT_EQ(run(), c.exitCode);
  // A block that no program answered still reads IPC_STATUS_PENDING, which tells "not touched"
  // apart from "answered with an error".
  EXPECT_EQ(tagged.pb()->status, c.taggedAnswered ? IPC_STATUS_OK : IPC_STATUS_PENDING);
  EXPECT_EQ(rowSamples(tagged, 1), c.taggedAnswered ? inverted(taggedBefore, 1) : taggedBefore);
  EXPECT_EQ(plain.pb()->status, IPC_STATUS_PENDING) << "another run's blocks";
  EXPECT_EQ(rowSamples(plain, 1), plainBefore);
}

// Each refusal has its own cause. "../{parent}-7" is not in the form of a tag; "{parent}-8" has
// the right parent but no blocks were made for it; "4242-7" matches existing blocks exactly, yet
// names a process that is not the program's parent.
INSTANTIATE_TEST_SUITE_P(Cases, RunTags,
                         ::testing::Values(RunTagCase{"theRunsTag", "{parent}-7", "{parent}-7", 0, true},
                                           RunTagCase{"notATag", "{parent}-7", "../{parent}-7", zvui::kExitFailure,
                                                      false},
                                           RunTagCase{"anotherRun", "{parent}-7", "{parent}-8", zvui::kExitFailure,
                                                      false},
                                           RunTagCase{"aRunOfAnotherProcess", "4242-7", "4242-7", zvui::kExitFailure,
                                                      false}),
                         zvtest::ParamName());

// With no exchange made there is no status to answer in, so the exit code is the only sign of the
// failure.
TEST_F(PluginModeTest, NoBlocksEndsWithoutWindowOrAnswer) {
  EXPECT_EQ(run(), zvui::kExitFailure);
  EXPECT_EQ(testApp().mainWindow(), nullptr);
}

// ------------------------------------------------------------------ runs with the window

enum class UserAction { Ok, Cancel, CancelLater, SpoilGuardThenOk, OkWithFailingEngine };

struct ShownCase {
  const char* name;
  UserAction action;
  int exitCode;
  int status;
  const char* message;
  bool pixelsProcessed;
};

class ShownRuns : public PluginModeTest, public ::testing::WithParamInterface<ShownCase> {};

// The user's action is registered first and carried out while run() is inside the window's event
// loop. The callback captures the test's locals by reference, which holds because run() returns
// before they go out of scope.
TEST_P(ShownRuns, UserChoiceIsAnswered) {
  const ShownCase& c = GetParam();
  Exchange ex = makeExchange(40, 30, 1, true);
  const std::vector<unsigned> before = rowSamples(ex, 7);
  bool acted = false;
  whenWindowRuns([&](MyMainWindow* w) {
    acted = true;
    EXPECT_TRUE(w->isVisible());
    switch (c.action) {
      case UserAction::Ok: w->okButton()->click(); break;
      case UserAction::Cancel: w->cancelButton()->click(); break;
      // animateClick() presses the button now and releases it from a timer, so this cancel arrives
      // through the event loop after the callback has returned, whereas click() acts within the
      // call.
      case UserAction::CancelLater: w->cancelButton()->animateClick(); break;
      case UserAction::SpoilGuardThenOk:
        // The window is already up, so the guard check at start-up has passed and only the one
        // after processing can notice this. That is why the case expects processed pixels together
        // with an error status.
        ex.pixels->data()[ex.pixels->count() + 3] = 0x55;
        w->okButton()->click();
        break;
      case UserAction::OkWithFailingEngine:
        // Switched only now, so start-up runs against a working engine and the failure falls on
        // the processing that OK starts.
        resetTestEngine(-1);
        w->okButton()->click();
        break;
    }
  });
  EXPECT_EQ(run(), c.exitCode);
  // Without this flag a run that ended before showing its window would skip the expectations
  // inside the callback unnoticed.
  EXPECT_TRUE(acted);
  EXPECT_EQ(ex.pb()->status, c.status);
  if (c.message) {
    EXPECT_EQ(ipcMessageText(ex.pb()->message), c.message);
  }
  if (c.pixelsProcessed)
    EXPECT_EQ(rowSamples(ex, 7), inverted(before, 1));
  else if (c.action != UserAction::OkWithFailingEngine && c.action != UserAction::SpoilGuardThenOk) {
    EXPECT_EQ(rowSamples(ex, 7), before);
  }
  EXPECT_EQ(testApp().mainWindow(), nullptr);
}

// Cancelling is a normal end: exit code 0 with a status of its own, and untouched pixels. Only
// failures give -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownRuns,
    ::testing::Values(ShownCase{"ok", UserAction::Ok, 0, IPC_STATUS_OK, nullptr, true},
                      ShownCase{"cancel", UserAction::Cancel, 0, IPC_STATUS_CANCELLED, nullptr, false},
                      ShownCase{"cancelLater", UserAction::CancelLater, 0, IPC_STATUS_CANCELLED, nullptr, false},
                      ShownCase{"guardOverwritten", UserAction::SpoilGuardThenOk, -1, IPC_STATUS_ERROR,
                                "IPC memory verify fail after processing", true},
                      ShownCase{"engineFailsOnOk", UserAction::OkWithFailingEngine, -1, IPC_STATUS_ERROR,
                                "zvBrivoProc Error", false}),
    zvtest::ParamName());

// ------------------------------------------------------------------ arguments and engine choice

struct PathCase {
  std::vector<const char*> args;
  const char* expected;
};

class StandalonePath : public ::testing::TestWithParam<PathCase> {};

// argv is laid out as main() receives it, with a closing null that the count leaves out:
// {"zvbrivo4_x64", "-x", "b.tif"} is passed as 3 and the path is taken from index 2.
TEST_P(StandalonePath, PathIsAnArgumentThatExists) {
  std::vector<char*> argv;
  for (const char* a : GetParam().args) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  const char* path = zvui::standaloneImagePath(static_cast<int>(GetParam().args.size()), argv.data());
  if (!GetParam().expected)
    EXPECT_EQ(path, nullptr);
  else
    EXPECT_STREQ(path, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandalonePath,
                         ::testing::Values(PathCase{{"zvbrivo4_x64"}, nullptr},
                                           PathCase{{"zvbrivo4_x64", "a.png"}, "a.png"},
                                           PathCase{{"zvbrivo4_x64", "-x", "b.tif"}, "b.tif"}), zvtest::ParamName());

TEST(ProgramEngine, OverrideNamesAFileElseTheProductEngine) {
  ::unsetenv(brivo::productInfo().engineOverrideVariable);
  ZvEngineSpec spec = zvui::programEngineSpec(brivo::productInfo());
  EXPECT_EQ(spec.baseName, QStringLiteral("zvibrivo40"));
  EXPECT_TRUE(spec.useLoaderPath);
  ::setenv(brivo::productInfo().engineOverrideVariable, "/opt/x/libzvuitestengine.so", 1);
  // The override path is taken apart: "/opt/x" becomes the only search folder, and
  // "libzvuitestengine.so" loses its prefix and suffix to become the base name. The loader path is
  // switched off, while the required exports stay those of the product's engine. No such file is
  // needed, since only the specification is built here.
  spec = zvui::programEngineSpec(brivo::productInfo());
  ::unsetenv(brivo::productInfo().engineOverrideVariable);
  EXPECT_EQ(spec.baseName, QStringLiteral("zvuitestengine"));
  EXPECT_EQ(spec.searchFolders, QStringList{QStringLiteral("/opt/x")});
  EXPECT_FALSE(spec.useLoaderPath);
  EXPECT_EQ(spec.exports, adjustmentEngineSpec().exports);
}

// ------------------------------------------------------------------ standalone mode

enum class FileAction { Ok, Cancel, None };

struct StandaloneCase {
  const char* name;
  bool twoArguments;
  bool fileExists;
  FileAction action;
  int exitCode;
  bool fileProcessed;
  // Cases that give no seventh value use this name. The extension also decides which sample
  // metadata the test attaches.
  const char* file = "photo.png";
};

class StandaloneRuns : public PluginModeTest, public ::testing::WithParamInterface<StandaloneCase> {
protected:
  static void SetUpTestSuite() {
    // The program finds the image-file library beside itself; the test program lives
    // elsewhere, so the library is loaded first and then found by its name.
    ASSERT_NE(dlopen(ZV_BIN_DIR "/libzvImageIO.so", RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
  }
};

TEST_P(StandaloneRuns, FileIsReadProcessedAndSavedOnOk) {
  const StandaloneCase& c = GetParam();
  const std::string path = freshFolder("standalone") + "/" + c.file;
  zvhost::HostImage image;
  image.allocate(17, 9, 1);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x)
      for (int ch = 0; ch < 3; ++ch) image.setSample(x, y, ch, (x * 13 + y * 5 + ch * 60) % 256);
  // What the file says about itself stays when it is saved in place.
  image.metadata = zvtest::sampleMetadata(std::string(c.file).ends_with(".tif"));
  std::string error;
  if (c.fileExists) {
    ASSERT_TRUE(zvhost::writeImage(path, image, &error)) << error;
  }

  std::vector<std::string> args = {"zvbrivo4_x64"};
  if (c.twoArguments)
    args.push_back("--image");
  args.push_back(path);
  std::vector<char*> argv;
  // The pointers are taken only once args is complete, because a later push_back could move the
  // strings and leave argv pointing at freed memory.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A missing file ends the run with a message box instead of a window, so there is no window to
  // act on.
  if (c.fileExists)
    whenWindowRuns([&](MyMainWindow* w) {
    if (c.action == FileAction::Ok)
      w->okButton()->click();
    else
      w->cancelButton()->click();
  });
  EXPECT_EQ(zvui::runStandaloneMode(program(), testApp(), holder_,
                                    zvui::standaloneImagePath(int(args.size()), argv.data())),
            c.exitCode);
  if (!c.fileExists) {
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(shownBoxes().empty());
    EXPECT_EQ(shownBoxes().back().title, QStringLiteral("ZelvoBrivo"));
    EXPECT_TRUE(shownBoxes().back().text.startsWith(
        QStringLiteral("Cannot load image for Zelvo Wexa. Plug-in will terminate.")));
    return;
  }
  zvhost::HostImage after;
  ASSERT_TRUE(zvhost::readImage(path, &after, &error)) << error;
  for (int ch = 0; ch < 3; ++ch) {
    // For pixel (4, 3) the pattern gives 67, 127 and 187, so a processed file must hold 188, 128
    // and 68. The match is exact because PNG and TIFF are stored here without loss.
    const unsigned v = image.sample(4, 3, ch);
    EXPECT_EQ(after.sample(4, 3, ch), c.fileProcessed ? 255 - v : v);
  }
  EXPECT_TRUE(after.metadata == image.metadata);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandaloneRuns,
    ::testing::Values(StandaloneCase{"oneArgumentOk", false, true, FileAction::Ok, 0, true},
                      StandaloneCase{"twoArgumentsOk", true, true, FileAction::Ok, 0, true},
                      StandaloneCase{"tiffOkKeepsItsTags", false, true, FileAction::Ok, 0, true, "photo.tif"},
                      StandaloneCase{"cancelLeavesTheFile", false, true, FileAction::Cancel, 0, false},
                      StandaloneCase{"missingFile", false, false, FileAction::None, -1, false}),
    zvtest::ParamName());

// A JPEG photograph is opened, processed and saved in place as JPEG (coding moves each
// sample by a few levels of a smooth picture), keeping its Exif block.
using StandaloneJpeg = StandaloneRuns;

// A plain test on the parameterised fixture: it reuses the suite's library loading and engine
// set-up but has no parameter, so GetParam() must not be called here.
TEST_F(StandaloneJpeg, IsProcessedAndSavedInPlaceKeepingItsExifBlock) {
  const std::string path = freshFolder("standalone") + "/photo.jpg";
  zvhost::HostImage image;
  image.allocate(24, 16, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      for (int ch = 0; ch < 3; ++ch) image.setSample(x, y, ch, zvtest::smoothSample(x, y, ch, 24, 16));
  image.metadata.jpeg.exif = zvtest::exifBlock(1);
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(path, image, &error)) << error;
  // The reference is the file as decoded, not the samples it was written from. The first coding
  // has already moved those, and the tolerance of 4 levels is meant for the one further coding on
  // saving.
  zvhost::HostImage before;
  ASSERT_TRUE(zvhost::readImage(path, &before, &error)) << error;
  std::vector<std::string> args = {"zvbrivo4_x64", path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  whenWindowRuns([&](MyMainWindow* w) { w->okButton()->click(); });
  EXPECT_EQ(zvui::runStandaloneMode(program(), testApp(), holder_,
                                    zvui::standaloneImagePath(int(args.size()), argv.data())),
            0);
  zvhost::HostImage after;
  ASSERT_TRUE(zvhost::readImage(path, &after, &error)) << error;
  // The size is settled first because the loops read the result at fixed coordinates up to 23, 15.
  ASSERT_EQ(after.width, 24);
  ASSERT_EQ(after.height, 16);
  // The fatal check stops at the first sample out of range rather than reporting up to 24 * 16 * 3
  // = 1152 of them.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_NEAR(int(after.sample(x, y, ch)), 255 - int(before.sample(x, y, ch)), 4) << x << "," << y << "," << ch;
  EXPECT_EQ(after.metadata.jpeg.exif, image.metadata.jpeg.exif);
}

}  // namespace
