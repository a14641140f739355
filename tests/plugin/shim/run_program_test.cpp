// Whole filter runs in this process with a fake user-interface program: what
// reaches the host for each answer, the messages and their second box, the
// registry failures, Escape during the wait, exact transfer of rows at 8 and 16
// bits with foreign strides, the profile block, playback and recording.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "shim_fixture.h"
#include "tests/support/param_names.h"

namespace {

using shimtest::kReportAgain;
using shimtest::ShimFixture;

// The offset counts bytes from the start of the record, and offset + 8 must lie within the handle.
// Copying works for offsets that are not aligned for a double.
double recordDouble(Handle h, int offset) {
  double v;
  std::memcpy(&v, zvhost::handleData(h) + offset, 8);
  return v;
}

// The array reference accepts only keys of four characters plus the terminator; another length
// does not compile.
double descriptorValue(Handle d, const char (&key)[5]) {
  for (const auto& item : zvhost::descriptorItems(d))
    if (item.key == zvFourCC(key)) return item.type == typeFloat ? item.floatValue : item.intValue;
  // A missing key gives NaN, which compares unequal even to itself, so an EXPECT_EQ on it fails
  // instead of passing by chance.
  return NAN;
}

// boxes lists the texts in the order in which they must appear. An empty list means that the run
// has to stay silent.
struct OutcomeCase {
  const char* label;
  const char* mode;
  int16 expect;
  std::vector<std::string> boxes;
};

class Outcome : public ShimFixture, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, HostChangesOnlyOnSuccessAndErrorsAreShownOnce) {
  const OutcomeCase& c = GetParam();
  registerFakePrograms();
  ::setenv("ZV_FAKEUI_MODE", c.mode, 1);
  makeImage(7, 5, 1);
  std::vector<std::uint8_t> before = host_->image().pixels;

  int16 r = host_->runFilter(true);

  EXPECT_EQ(r, c.expect);
  EXPECT_EQ(boxTexts(), c.boxes);
  for (const auto& box : *boxes_) {
    EXPECT_EQ(box.caption, "Cannot Proceed");
    EXPECT_EQ(box.type, MB_ICONWARNING | MB_OK);
  }
  // The streamed part is evaluated only when the check fails, so front() is never reached on an
  // empty list.
  EXPECT_TRUE(blockFiles().empty()) << blockFiles().front();
  auto log = fakeLog();
  // The count of 1 is the program's own name. It also proves that the program really ran in each
  // case, including those where it ends without an answer.
  EXPECT_EQ(log["argc"], "1");
  Handle recorded = host_->recordedDescriptor();
  // The descriptor must exist after failures as well, and the checks below read through it, so a
  // null handle stops the test here.
  ASSERT_NE(recorded, nullptr) << "the host has no parameters to record";
  if (c.expect == noErr) {
    // A row is 7 pixels of 3 channels, 21 bytes, and the saved copy is packed without gaps, hence
    // the index y * 21 + i.
    for (int y = 0; y < 5; ++y)
      for (int i = 0; i < 21; ++i) ASSERT_EQ(host_->image().row(y)[i], 255 - before[y * 21 + i]);
    // The program's parameters come back into the host and its record.
    EXPECT_EQ(recordDouble(host_->parametersHandle(), 8), 1.5);
    // The double at byte 8 of the record and the descriptor item must agree: a run that updated
    // only one of them would replay with other values than it used.
    EXPECT_EQ(descriptorValue(recorded, "klq_"), 1.5);
  } else {
    EXPECT_EQ(host_->image().pixels, before);
    EXPECT_EQ(recordDouble(host_->parametersHandle(), 8), 0.0);
    EXPECT_EQ(descriptorValue(recorded, "klq_"), 0.0) << "the start parameters are recorded";
  }
}

// A cancel is silent. Each error shows its own text first and then the general box, and an empty
// message still gets a box of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, Outcome,
    ::testing::Values(OutcomeCase{"answeredOk", "invert", noErr, {}},
                      OutcomeCase{"cancelled", "cancel", userCanceledErr, {}},
                      OutcomeCase{"errorWithMessage", "error:Disk is full", userCanceledErr, {"Disk is full", kReportAgain}},
                      OutcomeCase{"errorWithoutMessage", "error:", userCanceledErr, {"", kReportAgain}},
                      OutcomeCase{"unknownStatus", "status:7", userCanceledErr, {"Error: unknown.", kReportAgain}},
                      OutcomeCase{"endsWithoutAnswer", "silent-exit", userCanceledErr,
                                  {"Error: plug-in has crashed.", kReportAgain}},
                      OutcomeCase{"endsBeforeOpening", "exit", userCanceledErr,
                                  {"Error: plug-in has crashed.", kReportAgain}},
                      OutcomeCase{"endsLater", "late-exit", userCanceledErr,
                                  {"Error: plug-in has crashed.", kReportAgain}}),
    zvtest::ParamName());

TEST_F(ShimFixture, LongMessageIsReadWithinItsField) {
  registerFakePrograms();
  std::string text(400, 'm');
  ::setenv("ZV_FAKEUI_MODE", ("error:" + text).c_str(), 1);
  makeImage(3, 2, 1);
  EXPECT_EQ(host_->runFilter(true), userCanceledErr);
  // Both boxes must be there before the first one is read.
  ASSERT_EQ(boxTexts().size(), 2u);
  // Of the 400 characters sent, 257 are shown: reading stops at the end of the field and does not
  // run on into what follows.
  EXPECT_EQ(boxTexts()[0], std::string(257, 'm'));
}

struct RegistryCase {
  const char* label;
  const char* folder;  // "-": no key at all; null: key without "Path"
  std::string expect;
};

class RegistryFailure : public ShimFixture, public ::testing::WithParamInterface<RegistryCase> {};

TEST_P(RegistryFailure, NothingIsStartedAndTheBlocksGo) {
  const RegistryCase& c = GetParam();
  // The null test comes first because strcmp must not be given a null pointer. A null folder still
  // registers the key, while "-" skips the registration altogether.
  if (!c.folder || std::strcmp(c.folder, "-") != 0) registerProgram("zvbrivo4_x64", c.folder);
  makeImage(4, 4, 1);
  std::vector<std::uint8_t> before = host_->image().pixels;
  EXPECT_EQ(host_->runFilter(true), userCanceledErr);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{c.expect, kReportAgain}));
  // An empty log shows that no program ran, and the check after it that the blocks did not stay
  // behind.
  EXPECT_TRUE(fakeLog().empty());
  EXPECT_TRUE(blockFiles().empty());
  EXPECT_EQ(host_->image().pixels, before);
}

// The case stores only a pointer to the characters, so the string needs static lifetime; a
// temporary would be gone before the test runs.
const std::string kLongFolder = "/" + std::string(300, 'd');

// A folder path of 301 characters is reported like a missing key. A key without a path, or a
// folder without the program, gets as far as the launch and fails there.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryFailure,
    ::testing::Values(RegistryCase{"noKey", "-", "Error: cannot read common runtime path registry."},
                      RegistryCase{"noPathValue", nullptr, "Error: launch plug-in failure."},
                      RegistryCase{"folderWithoutProgram", "/nonexistent/zv", "Error: launch plug-in failure."},
                      RegistryCase{"pathTooLong", kLongFolder.c_str(),
                                   "Error: cannot read common runtime path registry."}),
    zvtest::ParamName());

TEST_F(ShimFixture, ProgramStartsInItsFolderWithoutArguments) {
  registerFakePrograms();
  makeImage(2, 2, 1);
  ASSERT_EQ(host_->runFilter(true), noErr);
  auto log = fakeLog();
  EXPECT_EQ(log["argc"], "1");
  // Both sides are made canonical, so a link or a relative spelling of the same folder does not
  // count as a difference.
  EXPECT_EQ(std::filesystem::canonical(log["cwd"]), std::filesystem::canonical(FAKEUI_DIR));
  // The program must find the status still at 255, the pending value. Any other value would end
  // the wait at the next tick.
  EXPECT_EQ(log["status"], "255");
  EXPECT_EQ(log["guardsOk"], "1");
}

TEST_F(ShimFixture, RelativeProgramFolderIsSeenFromTheHostsFolder) {
  // The full path is taken before the working folder changes, since a relative FAKEUI_DIR would
  // point elsewhere afterwards.
  std::filesystem::path fake = std::filesystem::canonical(FAKEUI_DIR);
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(fake.parent_path());
  std::string relative = fake.filename().string();
  registerProgram("zvbrivo4_x64", relative.c_str());
  makeImage(2, 2, 1);
  // The working folder belongs to the whole process. The result is only stored here, so that the
  // folder is restored before a check can report anything.
  int16 r = host_->runFilter(true);
  std::filesystem::current_path(here);
  EXPECT_EQ(r, noErr) << ::testing::PrintToString(boxTexts());
  EXPECT_EQ(std::filesystem::canonical(fakeLog()["cwd"]), fake);
}

TEST_F(ShimFixture, EscapeEndsTheWaitAndTheProgram) {
  registerFakePrograms();
  ::setenv("ZV_FAKEUI_MODE", "wait", 1);
  makeImage(3, 3, 1);
  std::vector<std::uint8_t> before = host_->image().pixels;
  // Escape once the program has shown that it is running.
  zvshim::setDialogUserHook([this](zvshim::HWND) {
    // The log is polled at each call until the program has written guardsOk. An earlier Escape
    // could come before there is a running program to end, and the pid below would be missing.
    return fakeLog().count("guardsOk") ? zvshim::IDCANCEL_COMMAND : 0;
  });
  EXPECT_EQ(host_->runFilter(true), userCanceledErr);
  // Leaving the wait by Escape gives no answer in the status, so the user sees the same text as
  // when the program ends without one.
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Error: plug-in has crashed.", kReportAgain}));
  pid_t pid = std::stoi(fakeLog()["pid"]);
  EXPECT_NE(::kill(pid, 0), 0) << "the program is still running";
  EXPECT_TRUE(blockFiles().empty());
  EXPECT_EQ(host_->image().pixels, before);
}

// rowPad is the number of extra bytes the host adds to each of its rows. The rectangle is in the
// order top, left, bottom, right.
struct TransferCase {
  const char* label;
  int width, height, bpc;
  int rowPad;
  VRect rect;  // empty: the whole image
  bool big;
};

class Transfer : public ShimFixture, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(Transfer, RowsMoveExactlyWhateverTheStrides) {
  const TransferCase& c = GetParam();
  registerFakePrograms();
  makeImage(c.width, c.height, c.bpc);
  host_->settings().extraInRowBytes = c.rowPad;
  // The output rows always get five bytes more than the input rows, so code that used one stride
  // for both would put the rows in the wrong place.
  host_->settings().extraOutRowBytes = c.rowPad + 5;
  host_->settings().filterRect = c.rect;
  host_->settings().bigDocument = c.big;
  zvhost::HostImage before = host_->image();
  ASSERT_EQ(host_->runFilter(true), noErr);
  VRect r = c.rect;
  if (r.right <= r.left) r = VRect{0, 0, c.height, c.width};
  auto log = fakeLog();
  int w = r.right - r.left;
  // Rounds down to a multiple of 16 and then adds 16, so there is at least one byte of padding.
  // Nine 8-bit pixels take 27 bytes and give 32; seven 16-bit pixels take 42 and give 48.
  int rowBytes = w * 3 * c.bpc / 16 * 16 + 16;
  EXPECT_EQ(log["width"], std::to_string(w));
  EXPECT_EQ(log["height"], std::to_string(r.bottom - r.top));
  EXPECT_EQ(log["bpc"], std::to_string(c.bpc));
  EXPECT_EQ(log["rowBytes"], std::to_string(rowBytes));
  // The pixel block is 64 bytes longer than its rows: 9 by 4 pixels at 8 bits give 32 * 4 + 64 =
  // 192.
  EXPECT_EQ(log["pixelCount"], std::to_string(rowBytes * (r.bottom - r.top) + 64));
  EXPECT_EQ(log["padByte"], "255") << "row padding must be preset, not the host's bytes";
  // The host's 16-bit samples run from 0 to 32768, not to 65535, so the inversion is taken from
  // 32768.
  const unsigned full = c.bpc == 1 ? 255 : 32768;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        // Pixels outside the rectangle must keep their old value, which catches rows written back
        // with a wrong offset.
        bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        unsigned was = before.sample(x, y, ch);
        // An assertion is used so that the first wrong sample ends the test instead of one report
        // for each pixel.
        ASSERT_EQ(host_->image().sample(x, y, ch), inside ? full - was : was) << x << "," << y << "," << ch;
      }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Transfer,
    ::testing::Values(TransferCase{"eightBitWhole", 9, 4, 1, 0, {0, 0, 0, 0}, true},
                      TransferCase{"eightBitForeignStride", 9, 4, 1, 13, {0, 0, 0, 0}, true},
                      TransferCase{"sixteenBitForeignStride", 6, 5, 2, 7, {0, 0, 0, 0}, true},
                      TransferCase{"sixteenBitSubRect", 11, 7, 2, 3, {2, 3, 6, 10}, true},
                      TransferCase{"eightBitSubRectSmallRects", 11, 7, 1, 1, {1, 1, 5, 9}, false},
                      TransferCase{"onePixelWide", 1, 3, 1, 0, {0, 0, 0, 0}, true}),
    zvtest::ParamName());

// expectCount is the size of the whole block: 532 bytes of profile give 532 + 100 = 632, and
// without a profile 16 remain.
struct ProfileCase {
  const char* label;
  int profileBytes;
  bool hostOffers;
  int expectSize;
  int expectCount;
};

class Profile : public ShimFixture, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(Profile, TheProfileBlockHoldsTheHostsProfileOrNothing) {
  const ProfileCase& c = GetParam();
  registerFakePrograms();
  makeImage(3, 3, 1);
  host_->image().icc.assign(std::size_t(c.profileBytes), 0xC3);
  // With hostOffers false the image still has its profile, but the host says that it cannot pass
  // it on, so the result must equal the case without one.
  host_->settings().canUseICCProfiles = c.hostOffers;
  ASSERT_EQ(host_->runFilter(true), noErr);
  auto log = fakeLog();
  EXPECT_EQ(log["iccSize"], std::to_string(c.expectSize));
  EXPECT_EQ(log["profileCount"], std::to_string(c.expectCount));
  // The first byte has a meaning only when a profile was passed.
  if (c.expectSize) {
    EXPECT_EQ(log["iccFirst"], "c3");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Profile,
                         ::testing::Values(ProfileCase{"withProfile", 532, true, 532, 632},
                                           ProfileCase{"noProfile", 0, true, 0, 16},
                                           ProfileCase{"hostCannotGiveOne", 532, false, 0, 16}),
                         zvtest::ParamName());

// expectSlot8 is text, as the program logs its doubles with six decimals.
struct PlaybackCase {
  const char* label;
  bool descriptor;
  bool dialog;
  const char* expectShow;
  const char* expectSlot8;  // what the program received
};

class Playback : public ShimFixture, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(Playback, RecordedParametersReachTheProgramAndTheDialogFollowsTheHost) {
  const PlaybackCase& c = GetParam();
  registerFakePrograms();
  makeImage(3, 2, 1);
  if (c.descriptor) {
    // 0.25 differs from the default of 0, so finding it in the program's log proves that it came
    // from the descriptor.
    Handle d = zvhost::makeDescriptor({zvhost::floatItem(zvFourCC("klq_"), 0.25)});
    host_->setPlayback(d, c.dialog);
    zvhost::disposeHandle(d);
  }
  ASSERT_EQ(host_->runFilter(!c.descriptor), noErr);
  auto log = fakeLog();
  EXPECT_EQ(log["show"], c.expectShow);
  EXPECT_EQ(log["slot8"], c.expectSlot8);
}

// Playing silently turns off only the show flag; the recorded value still has to reach the
// program.
INSTANTIATE_TEST_SUITE_P(Cases, Playback,
                         ::testing::Values(PlaybackCase{"menuRun", false, true, "1", "0.000000"},
                                           PlaybackCase{"playedWithDialog", true, true, "1", "0.250000"},
                                           PlaybackCase{"playedSilently", true, false, "0", "0.250000"}),
                         zvtest::ParamName());

TEST_F(ShimFixture, EachProductUsesItsOwnProgramAndBlocks) {
  registerFakePrograms();
  for (zv::Product p : {zv::Product::Hushel, zv::Product::Glemo}) {
    useProduct(p);
    // A fresh host for each product starts without handles, so the second product cannot meet a
    // record laid out for the first.
    zvhost::FilterHost host;
    host.setEntry(&shimtest::testEntry);
    host.image().allocate(4, 2, 2);
    ASSERT_EQ(host.runFilter(true), noErr) << int(p);
    // The fresh image holds 0 in this sample, and its 16-bit inversion is 32768.
    EXPECT_EQ(host.image().sample(0, 0, 0), 32768u);
    EXPECT_EQ(fakeLog()["bpc"], "2");
  }
  EXPECT_TRUE(boxes_->empty());
}

}  // namespace

namespace {

TEST_F(ShimFixture, ExchangeThatCannotBeCreatedShowsOnlyTheGeneralBox) {
  registerFakePrograms();
  makeImage(3, 3, 1);
  // Somebody planted a link where our exchange folder belongs: no block is made there.
  std::filesystem::create_directory(dir_ + "/elsewhere");
  // The link has to be in place before the run, because the filter would otherwise create a real
  // folder under that name.
  std::filesystem::create_directory_symlink(dir_ + "/elsewhere", dir_ + "/boost_interprocess_zvtest");
  std::vector<std::uint8_t> before = host_->image().pixels;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(host_->runFilter(true), userCanceledErr);
  // The capture ends right after the run, before any check, so that failure reports are not
  // swallowed with it.
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Other failures show their own text first; here the general box stands alone.
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{kReportAgain}));
  // The box keeps its text; the reason goes to standard error.
  EXPECT_NE(err.find("the exchange blocks cannot be made: the exchange folder is a symbolic link"),
            std::string::npos)
      << err;
  EXPECT_TRUE(fakeLog().empty());
  EXPECT_EQ(host_->image().pixels, before);
}

TEST_F(ShimFixture, TraceFollowsTheRun) {
  registerFakePrograms();
  ::setenv("ZVTRACE", "1", 1);
  makeImage(7, 5, 1);
  // The rectangle is 4 wide and 3 high, which gives the image size of 12 in the trace. The traced
  // rectangles read left, top, width, height, hence 2 1 4 3.
  host_->settings().filterRect = VRect{1, 2, 4, 6};  // top, left, bottom, right
  ASSERT_EQ(host_->runFilter(true), noErr);
  ::unsetenv("ZVTRACE");
  std::ifstream in(dir_ + "/zvtrace.txt");
  std::stringstream text;
  // The whole file is read into one string and searched line by line, so the checks prove that the
  // lines are present but not their order.
  text << in.rdbuf();
  // The session header belongs to the first call of the process, which may have been another test's.
  for (const char* line : {"ZB-PluginMain() - begin", "ZB-Selector - 3", "ZB-DoPrepare() - end, image size - 12",
                           "ZB-getInData(), inRect - 2 1 4 3", "ZB-Launch GUI - end", "ZB-IPC OutStatus - 0",
                           "ZB-saveOutData(), outRect - 2 1 4 3", "ZB-DoStart() - end", "ZB-DoFinish() - end"})
    EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n" << text.str();
}

}  // namespace

namespace {

// True when the process has ended (a zombie not yet reaped counts as ended).
bool processEnded(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string text;
  // No readable stat file means that the process is gone altogether.
  if (!std::getline(in, text)) return true;
  // The program's name stands in brackets and may itself contain spaces or brackets. Only the last
  // closing bracket marks its end, and the state letter follows two characters later.
  auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' || text[close + 2] == 'X';
}

TEST_F(ShimFixture, WaitEndsAtTheFirstTickAfterTheProgramEnded) {
  registerFakePrograms();
  ::setenv("ZV_FAKEUI_MODE", "late-exit", 1);
  makeImage(3, 3, 1);
  // -1 stands for not yet. endedSeenAt keeps the tick at which the program was found ended,
  // lastAsked the latest tick at which the hook was called.
  int endedSeenAt = -1, lastAsked = -1;
  // The user at the dialog only watches: after the first tick it stays until the
  // program has ended (not reaped: that is the dialog's business), then lets go.
  zvshim::setDialogUserHook([&](zvshim::HWND dialog) {
    int tick = zvshim::dialogState(dialog).ticks;
    lastAsked = tick;
    if (tick >= 1 && endedSeenAt < 0) {
      // The hook holds the dialog inside this one tick for up to about ten seconds, so no further
      // tick can pass between the program's end and its discovery.
      for (int i = 0; i < 2000 && endedSeenAt < 0; ++i) {
        // The pid is empty until the program has written its log, so the loop keeps asking for it
        // on each round.
        std::string pid = fakeLog()["pid"];
        if (!pid.empty() && processEnded(pid)) endedSeenAt = tick;
        else ::usleep(5000);
      }
    }
    // A wait blind to the ended program would go on: press Escape to end the test.
    return endedSeenAt >= 0 && tick > endedSeenAt + 5 ? zvshim::IDCANCEL_COMMAND : 0;
  });
  EXPECT_EQ(host_->runFilter(true), userCanceledErr);
  // If the end was never seen, both variables could not be compared in a meaningful way, so the
  // test stops here.
  ASSERT_GE(endedSeenAt, 1) << "the program did not end";
  // Had the dialog not ended at the very next tick, it would have asked again.
  EXPECT_EQ(lastAsked, endedSeenAt);
}

}  // namespace
