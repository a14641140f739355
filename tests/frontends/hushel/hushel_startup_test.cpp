// Start-up of the noise-reduction program against exchange blocks made in the test as
// the shim makes them: runs without the window (the recorded record played back), the
// checks of the blocks, Cancel in the window, the source profile, a block another
// process keeps locked; and the program itself in a child process: a missing engine and
// a damaged guard as the host sees them (exit codes, status byte).
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <QPushButton>

#include "hushel_window_support.h"
#include "tests/support/param_names.h"
#include "tests/support/plugin_exchange.h"
#include "ui/zv_slider.h"
#include "ui/zv_startup.h"

namespace {

using namespace hushel_test;

using Exchange = zvtest::PluginExchange<HushelIpcParamBlock>;

// Takes a copy of the record's bytes, so the result does not change with later writes to the
// block.
hushel::Record recordIn(const Exchange& ex) {
  hushel::Record r;
  std::memcpy(&r, ex.pb()->piParam, sizeof r);
  return r;
}

// profileBytes: the document's profile (0: none, the 16 empty bytes).
Exchange makeExchange(int width, int height, int bpc, bool showDialog, const hushel::Record& record,
                      int profileBytes = 0) {
  // The blocks carry the product's own names, which is how a program started without arguments
  // finds them.
  const IpcBlockNames names = ipcBlockNames(zv::Product::Hushel);
  return Exchange::make(names.param, names.pixels, names.profile, width, height, bpc, showDialog, &record,
                        sizeof record, profileBytes);
}

const zvui::ZvProgram& program() {
  // The factory runs only when a window is wanted. It builds the program's own window and hands it
  // over as the base type that the shared start-up code works with.
  static const zvui::ZvProgram p{&hushel::productInfo(), [](const ZvWindowImage& image, const piParam* record) {
                                   return std::unique_ptr<ZvMainWindow>(
                                       std::make_unique<hushel::MyMainWindow>(image, record));
                                 }};
  return p;
}

// Has to be called before run(), which does not return until the window has closed.
void whenWindowRuns(std::function<void(hushel::MyMainWindow*)> act) { zvtest::whenWindowRuns(std::move(act)); }

class HushelPluginMode : public ::testing::Test {
protected:
  // Boxes, the engine's record and the settings outlive a test, so all are reset here, and each
  // test starts with a new image processor.
  void SetUp() override {
    clearBoxes();
    resetState();
    QSettings().clear();
    holder_ = std::make_unique<ZvImProc>(testSpec());
  }
  // Runs the start-up code inside the test process, so its return value is seen as it is: -1 here
  // is what the child process tests below see as 255.
  int run() { return zvui::runPluginMode(program(), testApp(), holder_); }
  std::unique_ptr<ZvImProc> holder_;
};

TEST_F(HushelPluginMode, WithoutTheDialogTheRecordIsPlayedBackAndAnswered) {
  const hushel::Record record = recordWith({{"MST", 0.5}, {"ACC", 0.41}, {"AAG", 0.2}});
  Exchange ex = makeExchange(13, 5, 2, false, record);
  std::uint16_t first;
  // Rows are addressed in bytes, so the 16-bit sample is copied out. It must be read before the
  // run, which overwrites the pixels in place.
  std::memcpy(&first, ex.row(2), 2);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(ex.pb()->status, IPC_STATUS_OK);
  EXPECT_EQ(std::memcmp(ex.pb()->piParam, &record, sizeof record), 0);
  const ZvHushelTestState& s = state();
  ASSERT_EQ(s.calls, 1);
  EXPECT_EQ(s.image.type, PS_RGB16);
  EXPECT_EQ(s.levels[0], 0.075f);
  EXPECT_EQ(s.medianMode, 2);
  std::uint16_t sample;
  std::memcpy(&sample, ex.row(2), 2);
  // The test engine inverts the image, with 32768 as white at 16 bits: a sample of 1000 comes back
  // as 31768.
  EXPECT_EQ(sample, std::uint16_t(32768 - first)) << "processed in the block";
  EXPECT_EQ(testApp().mainWindow(), nullptr);
  EXPECT_EQ(ex.param->lock(), 0) << "the locks are free again for the shim";
  ex.param->unlock();
}

struct PlaybackCase {
  const char* name;
  int engineResult;
  int status;
  const char* message;  // null: none expected
};

class HushelPlaybackResults : public HushelPluginMode, public ::testing::WithParamInterface<PlaybackCase> {};

// Without the dialog the final pass's result is the answer: done, cancelled in the
// progress dialog, or an engine failure the host shows.
TEST_P(HushelPlaybackResults, EngineResultBecomesTheStatus) {
  const PlaybackCase& c = GetParam();
  // Set after SetUp(), which resets the engine's state, and before the run that reads it.
  state().result = c.engineResult;
  Exchange ex = makeExchange(13, 5, 1, false, recordWith({{"MST", 0.4}}));
  // An engine failure still returns 0: the host learns of it from the status in the block, not
  // from the return value.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(ex.pb()->status, c.status);
  if (c.message) {
    EXPECT_EQ(ipcMessageText(ex.pb()->message), c.message);
  }
  EXPECT_EQ(state().calls, 1);
}

// A result of 1 is success, 0 is a cancel, and the negative one becomes an error with a general
// message.
INSTANTIATE_TEST_SUITE_P(Cases, HushelPlaybackResults,
                         ::testing::Values(PlaybackCase{"done", 1, IPC_STATUS_OK, nullptr},
                                           PlaybackCase{"cancelled", 0, IPC_STATUS_CANCELLED, nullptr},
                                           PlaybackCase{"outOfMemory", -898, IPC_STATUS_ERROR,
                                                        "unknown error from GUI"}),
                         zvtest::ParamName());

struct RefusalCase {
  const char* name;
  // Damages a well-formed exchange after it is made and before the run, so that each case breaks
  // just one rule.
  std::function<void(Exchange&)> spoil;
  const char* message;
};

class HushelRefusals : public HushelPluginMode, public ::testing::WithParamInterface<RefusalCase> {};

// Blocks that fail the checks give -1 as well as the error status, unlike an engine failure during
// playback, which returns 0.
TEST_P(HushelRefusals, StatusTwoWithTheMessageAndNoWindow) {
  Exchange ex = makeExchange(13, 5, 1, false, hushel::Record{});
  GetParam().spoil(ex);
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(ex.pb()->status, IPC_STATUS_ERROR);
  EXPECT_EQ(ipcMessageText(ex.pb()->message), GetParam().message);
  EXPECT_EQ(state().estimateCalls, 0) << "no window was made";
  EXPECT_EQ(state().calls, 0);
}

// The guard begins directly behind the count() elements of the pixel block, so index count() + 5
// changes its sixth element and leaves the image alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, HushelRefusals,
    ::testing::Values(RefusalCase{"guardByte", [](Exchange& e) { e.pixels->data()[e.pixels->count() + 5] = 7; },
                                  "IPC memory verify fail"},
                      RefusalCase{"fourBytesPerChannel", [](Exchange& e) { e.pb()->bytesPerChannel = 4; },
                                  "Unsupported image type"}),
    zvtest::ParamName());

TEST_F(HushelPluginMode, CancelAnswersOneAndLeavesTheShimsRecord) {
  const hushel::Record record = recordWith({{"MST", 0.25}});
  Exchange ex = makeExchange(40, 30, 1, true, record);
  const std::uint8_t before = ex.row(7)[4];
  // Shows that the callback really ran; without it the checks on the untouched record would prove
  // nothing about Cancel.
  bool acted = false;
  whenWindowRuns([&](hushel::MyMainWindow* w) {
    acted = true;
    ZvSlider* s = w->paramPanel()->slider(QStringLiteral("MST"));
    s->setDoubleValue(0.9);
    // The signal is sent by hand, so that the window hears of the 0.9 before Cancel is pressed and
    // has a change to throw away.
    emit s->sliderChanged(s);
    w->cancelButton()->click();
  });
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(acted);
  EXPECT_EQ(ex.pb()->status, IPC_STATUS_CANCELLED);
  // The block must still hold 0.25 and not the slider's 0.9.
  EXPECT_EQ(recordIn(ex).value("MST"), 0.25);
  EXPECT_EQ(ex.row(7)[4], before);
}

struct ProfileCase {
  const char* name;
  int profileBytes;
  int iccSize;
  bool present;
};

class HushelSourceProfile : public HushelPluginMode, public ::testing::WithParamInterface<ProfileCase> {};

// The size field decides, not the bytes present: "sizeZero" has 64 bytes in its block but a size
// of 0, and must count as having no profile.
TEST_P(HushelSourceProfile, OnlyAPositiveSizeGivesOne) {
  const ProfileCase& c = GetParam();
  Exchange ex = makeExchange(24, 16, 1, true, hushel::Record{}, c.profileBytes);
  ex.pb()->iccSize = c.iccSize;
  whenWindowRuns([&](hushel::MyMainWindow* w) { w->cancelButton()->click(); });
  EXPECT_EQ(run(), 0);
  const ZvHushelTestState& s = state();
  // Without at least one display call the fields below would only show the state left by the
  // reset.
  ASSERT_GT(s.displayCalls, 0);
  EXPECT_EQ(s.sourceProfilePresent, c.present);
  EXPECT_EQ(s.sourceProfileSize, c.present ? c.iccSize : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HushelSourceProfile,
                         ::testing::Values(ProfileCase{"sizeZero", 64, 0, false},
                                           ProfileCase{"profile", 64, 64, true}),
                         zvtest::ParamName());

TEST_F(HushelPluginMode, AParameterBlockHeldElsewhereEndsWithStatusTwoWithinTheBound) {
  Exchange ex = makeExchange(13, 5, 1, false, hushel::Record{});
  // Another thread holds the lock: the program's tries fail (the lock is recursive per thread).
  std::thread holder([&] { ASSERT_EQ(ex.param->lock(), 0); });
  // Joining first makes sure that the lock is taken before the run starts. The thread ends without
  // unlocking.
  holder.join();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run(), -1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The tries wait without working, so only wall time tells them; the bound is one only a
  // program that waits for ever reaches, however loaded the machine.
  EXPECT_LT(seconds, 120.0);
  EXPECT_EQ(ex.pb()->status, IPC_STATUS_ERROR);
  // Only the presence of a message is checked, not its wording.
  EXPECT_FALSE(ipcMessageText(ex.pb()->message).empty());
  EXPECT_EQ(state().calls, 0);
}

// ---- the program in a child process ----------------------------------------------------------

class HushelProgram : public ::testing::Test {
protected:
  // The child inherits the engine's path through the environment, and the variable is removed
  // again afterwards. Arguments are appended as they are, so they must begin with a blank.
  static int runProgram(const char* engine, const std::string& arguments = "") {
    ::setenv("ZVHUSHEL4_ENGINE", engine, 1);
    // The shell empties the error file at each start, so errors() returns the output of the latest
    // run only.
    const std::string command = std::string(ZV_BIN_DIR) + "/zvhushel4_x64" + arguments + " > /dev/null 2> " + errorFile();
    const int rc = std::system(command.c_str());
    ::unsetenv("ZVHUSHEL4_ENGINE");
    // An exit code keeps only 8 bits, so -1 arrives as 255 and -2 as 254. A child ended by a
    // signal gives -1, which no exit code can equal.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  static std::string errorFile() {
    // Static, so that the folder is made once and the run and errors() use the same file.
    static const std::string file = freshFolder("program") + "/stderr.txt";
    return file;
  }
  static std::string errors() {
    std::ifstream in(errorFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string testEngine() { return zvtest::recordingEngineFolder().toStdString() + "/libzvhusheltestengine.so"; }
};

TEST_F(HushelProgram, WithoutBlocksItEndsWithOneLineOnStandardError) {
  EXPECT_EQ(runProgram(testEngine().c_str()), 255);
  const std::string text = errors();
  EXPECT_NE(text.find("no exchange blocks"), std::string::npos) << text;
  // One line of the program's own (the toolkit may add notices of its own).
  std::size_t lines = 0;
  // Counts how often the program's name prefix occurs; each search starts one character behind the
  // last hit, so the loop always moves on.
  for (std::size_t at = text.find("zvhushel4_x64:"); at != std::string::npos; at = text.find("zvhushel4_x64:", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << text;
}

TEST_F(HushelProgram, OneArgumentIsTheImageFile) {
  // A file that does not exist: the image library refuses it, which the box names.
  const std::string missing = freshFolder("standalone") + "/none.png";
  EXPECT_EQ(runProgram(testEngine().c_str(), " " + missing), 255);
  EXPECT_NE(errors().find("Cannot load image for Zelvo Wexa. Plug-in will terminate."), std::string::npos)
      << errors();
}

// The exit code 254 stands for -2, apart from the 255 of refused blocks. The status still has its
// pending value, which tells the host that no answer was written.
TEST_F(HushelProgram, AMissingEngineExitsMinusTwoAndWritesNoStatus) {
  Exchange ex = makeExchange(13, 5, 1, false, hushel::Record{});
  EXPECT_EQ(runProgram("/nonexistent/libzvihushel41.so"), 254);
  EXPECT_EQ(ex.pb()->status, IPC_STATUS_PENDING) << "the shim reports a crash";
}

TEST_F(HushelProgram, ADamagedGuardExitsMinusOneWithItsMessage) {
  Exchange ex = makeExchange(13, 5, 1, false, hushel::Record{});
  // Changes the first element behind the pixels, the nearest one that an overrun would hit.
  ex.pixels->data()[ex.pixels->count()] = 0;
  EXPECT_EQ(runProgram(testEngine().c_str()), 255);
  EXPECT_EQ(ex.pb()->status, IPC_STATUS_ERROR);
  EXPECT_EQ(ipcMessageText(ex.pb()->message), "IPC memory verify fail");
}

TEST_F(HushelProgram, PlaysBackAndAnswersZero) {
  Exchange ex = makeExchange(13, 5, 1, false, recordWith({{"MST", 0.3}}));
  const std::uint8_t before = ex.row(1)[2];
  EXPECT_EQ(runProgram(testEngine().c_str()), 0) << errors();
  EXPECT_EQ(ex.pb()->status, IPC_STATUS_OK);
  // The child's result is read from the shared block: at 8 bits the test engine turns 10 into 245.
  EXPECT_EQ(ex.row(1)[2], 255 - before);
}

}  // namespace
