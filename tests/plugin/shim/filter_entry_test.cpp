// The filter entry against our host: Parameters and Prepare with the handles,
// memory figures, About, refused modes and handles, and the wait dialog's
// procedure at its timer ticks.
#include "plugin/shim/filter_entry.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/hostapi/host_handles.h"
#include "platform/win/process.h"
#include "plugin/shim/run_program.h"
#include "shim_fixture.h"
#include "tests/support/param_names.h"

namespace {

using shimtest::ShimFixture;

// The record starts as zeros, so bytes that LoadDefaultParams leaves alone compare as zero. The
// tests below compare whole records, not single fields.
std::vector<char> defaultsOf(zv::Product p) {
  const zv::ProductParamSet& set = zv::paramSet(p);
  std::vector<char> bytes(set.recordSize);
  zv::LoadDefaultParams(set, bytes.data());
  return bytes;
}

// Takes a copy of the handle's current bytes, so a later call into the filter cannot change what
// was read.
std::vector<char> handleBytes(Handle h) {
  return std::vector<char>(zvhost::handleData(h), zvhost::handleData(h) + zvhost::handleSize(h));
}

class PerProduct : public ShimFixture, public ::testing::WithParamInterface<zv::Product> {};

TEST_P(PerProduct, ParametersAlwaysStartsFromTheDefaults) {
  useProduct(GetParam());
  makeImage(4, 3, 1);
  ASSERT_EQ(host_->call(filterSelectorParameters), noErr);
  ASSERT_NE(host_->parametersHandle(), nullptr);
  ASSERT_NE(host_->dataHandle(), nullptr);
  EXPECT_EQ(zvhost::handleSize(host_->parametersHandle()), int32(zv::paramSet(GetParam()).recordSize));
  // Scribble over both handles: a second Parameters call resets them all the same.
  std::memset(zvhost::handleData(host_->parametersHandle()), 0x77, zv::paramSet(GetParam()).recordSize);
  // Four bytes are the whole data handle: the comparison with four zeros below checks its size as
  // well as its contents.
  std::memset(zvhost::handleData(host_->dataHandle()), 0x55, 4);
  ASSERT_EQ(host_->call(filterSelectorParameters), noErr);
  EXPECT_EQ(handleBytes(host_->parametersHandle()), defaultsOf(GetParam()));
  EXPECT_EQ(std::vector<char>(4, 0), handleBytes(host_->dataHandle()));
  // The entry locks the handles while it works and has to give each lock back before it returns. A
  // count left above 0 would keep the block pinned in the host.
  EXPECT_EQ(zvhost::handleLockCount(host_->parametersHandle()), 0);
  EXPECT_EQ(zvhost::handleLockCount(host_->dataHandle()), 0);
}

// The three Prepare calls build on each other: the first makes the handles, the second must
// respect their contents, and the third runs after one of them was lost.
TEST_P(PerProduct, PrepareKeepsRecordedParametersAndFillsMissingOnes) {
  useProduct(GetParam());
  makeImage(4, 3, 1);
  // No handles yet: Prepare makes them with the defaults.
  ASSERT_EQ(host_->call(filterSelectorPrepare), noErr);
  EXPECT_EQ(handleBytes(host_->parametersHandle()), defaultsOf(GetParam()));
  // Handles with recorded values: kept.
  std::vector<char> recorded(zv::paramSet(GetParam()).recordSize);
  // The pattern 1, 4, 7 and so on differs from byte to byte, so a shifted or partly rewritten
  // record cannot pass for the recorded one.
  for (std::size_t i = 0; i < recorded.size(); ++i) recorded[i] = char(i * 3 + 1);
  std::memcpy(zvhost::handleData(host_->parametersHandle()), recorded.data(), recorded.size());
  ASSERT_EQ(host_->call(filterSelectorPrepare), noErr);
  EXPECT_EQ(handleBytes(host_->parametersHandle()), recorded);
  // A lost data handle brings the defaults back.
  zvhost::disposeHandle(host_->dataHandle());
  // The slot must be cleared along with the disposal, or the host would go on offering a handle
  // that no longer exists. The parameters handle still holds the pattern, so finding defaults
  // afterwards proves that Prepare rewrote it.
  host_->dataSlot() = 0;
  ASSERT_EQ(host_->call(filterSelectorPrepare), noErr);
  EXPECT_EQ(handleBytes(host_->parametersHandle()), defaultsOf(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Products, PerProduct,
                         ::testing::Values(zv::Product::Brivo, zv::Product::Plenio, zv::Product::Glemo,
                                           zv::Product::Hushel, zv::Product::Koblet), zvtest::ParamName());

// For n = width * height, expectMax is the smaller of maxSpace and 2n, and expectBuffer is 5n held
// at INT32_MAX. With 100 by 50, n is 5000, which gives 10000 and 25000; a host offering only 9999
// keeps its 9999.
struct SpaceCase {
  const char* label;
  int32 width, height;
  int32 maxSpace;
  int32 expectMax, expectBuffer;
};

class MemoryFigures : public ShimFixture, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(MemoryFigures, PrepareLimitsMaxSpaceAndAsksFiveBytesPerPixel) {
  const SpaceCase& c = GetParam();
  // VRect is ordered top, left, bottom, right, so height comes before width. The test makes no
  // image: the figures must follow from the rectangle alone.
  host_->settings().filterRect = VRect{0, 0, c.height, c.width};
  host_->settings().maxSpace = c.maxSpace;
  ASSERT_EQ(host_->call(filterSelectorPrepare), noErr);
  EXPECT_EQ(host_->record().maxSpace, c.expectMax);
  EXPECT_EQ(host_->record().bufferSpace, c.expectBuffer);
}

// In the last case n is 429480000 and 5n is 2147400000, just under INT32_MAX. One more row would
// give 2147500000 and saturate.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryFigures,
    ::testing::Values(SpaceCase{"hostHasMore", 100, 50, 1 << 30, 10000, 25000},
                      SpaceCase{"hostHasLess", 100, 50, 9999, 9999, 25000},
                      SpaceCase{"exactlyTwice", 100, 50, 10000, 10000, 25000},
                      // 32-bit products would wrap here; the figures saturate instead.
                      SpaceCase{"largeDocument", 30000, 30000, INT32_MAX, 1800000000, INT32_MAX},
                      SpaceCase{"largestDocument", 1000000, 1000000, 1 << 30, 1 << 30, INT32_MAX},
                      SpaceCase{"justBelowSaturation", 20000, 21474, INT32_MAX, 858960000, 2147400000}),
    zvtest::ParamName());

TEST_F(ShimFixture, AboutShowsTheProductAndTouchesNoHandle) {
  makeImage(4, 3, 1);
  ASSERT_EQ(host_->call(filterSelectorParameters), noErr);
  // Locked by someone else: an unlock by About would show as a lower count.
  zvhost::lockHandle(host_->parametersHandle(), true);
  zvhost::lockHandle(host_->dataHandle(), true);
  // The slot value is kept so that a handle replaced by About would show, even if the new one had
  // the same contents.
  std::intptr_t slot = host_->dataSlot();
  EXPECT_EQ(host_->about(), noErr);
  EXPECT_EQ(host_->dataSlot(), slot);
  EXPECT_EQ(zvhost::handleLockCount(host_->parametersHandle()), 1);
  EXPECT_EQ(zvhost::handleLockCount(host_->dataHandle()), 1);
  // The assertion stops the test here when no box appeared, because the next line reads the first
  // element.
  ASSERT_EQ(boxes_->size(), 1u);
  EXPECT_EQ((*boxes_)[0].caption, "Zelvo Brivo 4");
  // Any other selector unlocks at its end, an unknown one included.
  EXPECT_EQ(host_->call(42), noErr);
  // The same handles that About left at 1 are now at 0, which shows that the count of 1 above was
  // no accident of the setup.
  EXPECT_EQ(zvhost::handleLockCount(host_->parametersHandle()), 0);
  EXPECT_EQ(zvhost::handleLockCount(host_->dataHandle()), 0);
}

// handles says whether Parameters runs before Start; expect is the code that Start itself must
// return.
struct RefusalCase {
  const char* label;
  int16 imageMode;
  bool handles;
  int16 expect;
};

class StartRefusal : public ShimFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StartRefusal, EndsAtOnceWithNothingCreatedOrShown) {
  const RefusalCase& c = GetParam();
  // The programs are registered so that a start would succeed and leave a log. Without them an
  // empty log would prove nothing about the refusal.
  registerFakePrograms();
  makeImage(5, 4, 1);
  if (c.handles) {
    ASSERT_EQ(host_->call(filterSelectorParameters), noErr);
  }
  // The mode changes only after Parameters has run, so the handles exist and the refusal can come
  // only from Start.
  host_->settings().imageMode = c.imageMode;
  std::vector<std::uint8_t> before = host_->image().pixels;
  // Start is called directly. A Prepare before it would create the missing handles, and the
  // noHandles case could not arise.
  EXPECT_EQ(host_->call(filterSelectorStart), c.expect);
  EXPECT_TRUE(boxes_->empty());
  EXPECT_TRUE(blockFiles().empty());
  EXPECT_TRUE(fakeLog().empty()) << "the program was started";
  EXPECT_EQ(host_->image().pixels, before);
}

// The noHandles case uses the RGB mode, so the missing handles are the only ground for refusal;
// the other three have handles and differ only in the mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartRefusal,
    ::testing::Values(RefusalCase{"greyMode", 1, true, filterBadMode}, RefusalCase{"cmykMode", 4, true, filterBadMode},
                      RefusalCase{"labMode", 9, true, filterBadMode},
                      RefusalCase{"noHandles", plugInModeRGBColor, false, filterBadParameters}),
    zvtest::ParamName());

// The data handle from Parameters stays in place, so the size of the parameters handle is the only
// thing wrong when Start runs.
TEST_F(ShimFixture, StartWithTooSmallParametersHandleIsRefused) {
  registerFakePrograms();
  makeImage(5, 4, 1);
  ASSERT_EQ(host_->call(filterSelectorParameters), noErr);
  // Another product's smaller record must not be written past its end.
  zvhost::disposeHandle(host_->record().parameters);
  // The old handle was disposed of first, because this assignment drops the record's only
  // reference to it.
  host_->record().parameters = zvhost::newHandle(16);
  EXPECT_EQ(host_->call(filterSelectorStart), filterBadParameters);
  EXPECT_TRUE(blockFiles().empty());
}

// ---------------------------------------------------------------- wait dialog

struct TickCase {
  const char* label;
  std::uint8_t status;
  bool programAlive;
  bool ends;
};

class WaitTick : public ShimFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(WaitTick, EndsWhenAnsweredOrGone) {
  const TickCase& c = GetParam();
  std::uint8_t status = c.status;
  // This state is shared by the whole process. What is set here outlives the test body unless it
  // is put back at the end.
  zvshim::ShimState& st = zvshim::shimState();
  st.product = zvshim::shimProduct(zv::Product::Brivo);
  st.waitStatus = &status;
  pid_t child = 0;
  if (c.programAlive) {
    st.uiPid = ::getpid();  // surely running
  } else {
    // A child that has ended but not yet been reaped must count as gone.
    ASSERT_TRUE(zvwin::launchProcess("/bin/true", "/", &child, nullptr));
    int waited = 0;
    // kill with signal 0 also succeeds for a child that has ended but was not reaped, so it cannot
    // detect the end by itself; waitid does that. The loop gives up after about ten seconds.
    while (::kill(child, 0) == 0 && waited < 10000) {
      siginfo_t info{};
      // WNOWAIT leaves the child unreaped, which is the state this case needs. With WNOHANG waitid
      // also returns 0 when nothing has ended, so info starts zeroed and si_pid has to match.
      if (::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == child) break;
      ::usleep(1000);
      ++waited;
    }
    st.uiPid = child;
  }
  zvshim::setDialogUserHook([&](zvshim::HWND dialog) {
    // Ask at most a few ticks, then press Escape so that the test always ends.
    int ticks = zvshim::dialogState(dialog).ticks;
    return ticks >= 3 ? zvshim::IDCANCEL_COMMAND : 0;
  });
  zvshim::DialogTexts texts{"t", "a", "b"};
  std::intptr_t r = zvshim::DialogBoxParam(
      texts, nullptr,
      [](zvshim::HWND dialog, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
        return zvshim::DissolveProc(dialog, message, wParam, lParam);
      },
      0);
  // Ended by the timer: OK (1); ended by the Escape press after three ticks: Cancel (2).
  EXPECT_EQ(r, c.ends ? 1 : 2);
  // The pointer refers to a local variable of this test and must not stay in the shared state
  // after it returns.
  st.waitStatus = nullptr;
  st.uiPid = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitTick,
                         ::testing::Values(TickCase{"pendingAndRunning", 255, true, false},
                                           TickCase{"answeredOk", 0, true, true},
                                           TickCase{"answeredCancel", 1, true, true},
                                           TickCase{"answeredError", 2, true, true},
                                           TickCase{"unknownAnswer", 9, true, true},
                                           TickCase{"pendingButGone", 255, false, true}),
                         zvtest::ParamName());

// result counts only when ends is true. Otherwise the test expects its own closing value, 99.
struct CommandCase {
  const char* label;
  std::uintptr_t wParam;
  bool ends;
  std::intptr_t result;
};

class WaitCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(WaitCommand, OnlyOkAndCancelWithoutNotificationEndTheWait) {
  const CommandCase& c = GetParam();
  // A hook left over from another test could press a button of its own and end the dialog before
  // the command under test.
  zvshim::setDialogUserHook({});
  // The dialog takes a plain function, so the procedure cannot capture the case. A local class may
  // not have static data members either, hence the function that returns a reference to a static.
  struct Ctx {
    static std::intptr_t proc(zvshim::HWND d, unsigned m, std::uintptr_t w, std::intptr_t l) {
      if (m == zvshim::WM_TIMER) {
        // First tick: deliver the command under test; next tick: end the dialog ourselves.
        if (zvshim::dialogState(d).ticks == 1) return zvshim::DissolveProc(d, zvshim::WM_COMMAND, wParam(), 0);
        zvshim::EndDialog(d, 99);
        return 1;
      }
      if (m == zvshim::WM_INITDIALOG) {
        // WM_INITDIALOG is not passed on to DissolveProc here, so the test has to start the timer
        // itself or no tick would ever come.
        zvshim::SetTimer(d, 7, 10);
        return 0;
      }
      return zvshim::DissolveProc(d, m, w, l);
    }
    static std::uintptr_t& wParam() {
      static std::uintptr_t w = 0;
      return w;
    }
  };
  Ctx::wParam() = c.wParam;
  zvshim::DialogTexts texts{nullptr, "", ""};
  std::intptr_t r = zvshim::DialogBoxParam(texts, nullptr, &Ctx::proc, 0);
  EXPECT_EQ(r, c.ends ? c.result : 99);
}

// The low word carries the control and the high word the notification code. The last case names
// the same control as the first, but its code of 1 must keep the wait going.
INSTANTIATE_TEST_SUITE_P(Cases, WaitCommand,
                         ::testing::Values(CommandCase{"ok", zvshim::makeWParam(1, 0), true, 1},
                                           CommandCase{"cancelOrEscape", zvshim::makeWParam(2, 0), true, 2},
                                           CommandCase{"otherControl", zvshim::makeWParam(3, 0), false, 0},
                                           CommandCase{"notification", zvshim::makeWParam(1, 1), false, 0}),
                         zvtest::ParamName());

struct PlaceCase {
  const char* label;
  int ownerLeft, ownerTop, ownerWidth, ownerHeight;
  int expectLeft, expectTop;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, CentredOverTheOwnerAThirdDownAndOnScreen) {
  const PlaceCase& c = GetParam();
  // The dialog is 400 by 100 on a 1920 by 1080 screen. For the owner at 100, 200 sized 800 by 700,
  // left is 100 + (800 - 400) / 2 = 300 and top is 200 + (700 - 100) / 3 = 400.
  zvshim::DialogPosition p = zvshim::placeOverOwner(c.ownerLeft, c.ownerTop, c.ownerWidth, c.ownerHeight, 400, 100,
                                                    1920, 1080);
  EXPECT_EQ(p.left, c.expectLeft);
  EXPECT_EQ(p.top, c.expectTop);
}

// In offRight the centred left would be 1800 + 200 = 2000, so it is pulled back to 1920 - 400 =
// 1520. In offTopLeft both results are negative and become 0.
INSTANTIATE_TEST_SUITE_P(Cases, Placement,
                         ::testing::Values(PlaceCase{"desktop", 0, 0, 1920, 1080, 760, 326},
                                           PlaceCase{"window", 100, 200, 800, 700, 300, 400},
                                           PlaceCase{"offRight", 1800, 0, 800, 400, 1520, 100},
                                           PlaceCase{"offTopLeft", -900, -500, 800, 400, 0, 0}),
                         zvtest::ParamName());

// Without an owner the dialog sits at half the free height, not a third: (1920 - 470) / 2 = 725
// and (1080 - 83) / 2 = 498, rounded down.
TEST(PlacementOnScreen, CentresOnTheScreen) {
  zvshim::DialogPosition p = zvshim::placeOnScreen(470, 83, 1920, 1080);
  EXPECT_EQ(p.left, 725);
  EXPECT_EQ(p.top, 498);
}

}  // namespace
