// The exchange session over blocks made as a shim makes them, in the test's own TMP:
// no session without a parameter block, the locks held until the answer and all free
// once it is written (with its message and status), a held parameter block reported after
// the bounded tries, an unanswered session answering an error, and the figure checks of
// both parameter-block layouts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "plugin/ipc/exchange_session.h"
#include "tests/plugin/ipc/ipc_fixture.h"
#include "tests/support/param_names.h"

namespace {

using zv::ipc::ExchangeSession;
using zv::ipc::ParamLock;
using FilterSession = ExchangeSession<GlemoIpcParamBlock>;

// A lock try from another thread: 0 taken (and given back), 1 held.
int lockFromAnotherThread(CZVIPCBase& block) {
  // The try needs its own thread because the lock is recursive: on the thread that already holds
  // it, a try would succeed and prove nothing. The value -5 stands for a try that never ran.
  int rc = -5;
  std::thread([&] {
    // A lock that was taken is given back on the same thread, as only the holder can unlock;
    // otherwise the probe would change what it measures.
    rc = block.lock();
    if (rc == 0)
      block.unlock();
  }).join();
  return rc;
}

class ExchangeSessionTest : public IpcFixture {
protected:
  // The base fixture is set up first; then the variable is removed so that a value inherited from
  // the calling shell cannot reach the session.
  void SetUp() override {
    IpcFixture::SetUp();
    ::unsetenv(zv::ipc::kRunTagVariable);
  }
  // The shim's blocks of the edge-smoothing product.
  void makeBlocks() {
    const IpcBlockNames names = ipcBlockNames(zv::Product::Glemo);
    param_ = std::make_unique<CZVIPC<GlemoIpcParamBlock>>(names.param, 1);
    // The status starts as pending so that the tests can tell an answer that was written from none
    // at all.
    param_->data()->status = IPC_STATUS_PENDING;
    pixels_ = std::make_unique<CZVIPC<std::uint8_t>>(names.pixels, 64);
    profile_ = std::make_unique<CZVIPC<std::uint8_t>>(names.profile, 16);
  }
  std::unique_ptr<FilterSession> openSession() {
    return FilterSession::open(zv::Product::Glemo, "zvtest", "start it from its host");
  }
  // The fixture owns the shim's side, so these blocks outlive a session made inside a test, and
  // its answer can be read after it has gone.
  std::unique_ptr<CZVIPC<GlemoIpcParamBlock>> param_;
  std::unique_ptr<CZVIPC<std::uint8_t>> pixels_, profile_;
};

TEST_F(ExchangeSessionTest, WithoutAParameterBlockThereIsNoSession) { EXPECT_EQ(openSession(), nullptr); }

TEST_F(ExchangeSessionTest, LocksHoldUntilTheAnswerAndAreAllFreeOnceItIsWritten) {
  makeBlocks();
  auto session = openSession();
  ASSERT_NE(session, nullptr);
  // The argument bounds the number of tries. The parameter block is locked before the data blocks
  // are opened and locked.
  ASSERT_EQ(session->lockParams(10), ParamLock::Taken);
  CZVIPC<std::uint8_t>& pixels = session->openData(session->names().pixels);
  CZVIPC<std::uint8_t>& profile = session->openData(session->names().profile);
  ASSERT_TRUE(session->lockData(pixels, 10));
  ASSERT_TRUE(session->lockData(profile, 10));
  // All three locks must be held at the same time, and the status must still be pending: taking
  // locks is not yet an answer.
  EXPECT_EQ(lockFromAnotherThread(*param_), 1);
  EXPECT_EQ(lockFromAnotherThread(*pixels_), 1);
  EXPECT_EQ(lockFromAnotherThread(*profile_), 1);
  EXPECT_EQ(param_->data()->status, IPC_STATUS_PENDING);

  // One call writes the status and the message and gives back all the locks, including those of
  // the two data blocks; the test unlocks nothing itself.
  session->answer(IPC_STATUS_CANCELLED, "stopped by the user");
  EXPECT_TRUE(session->answered());
  EXPECT_EQ(param_->data()->status, IPC_STATUS_CANCELLED);
  EXPECT_EQ(ipcMessageText(param_->data()->message), "stopped by the user");
  EXPECT_EQ(lockFromAnotherThread(*param_), 0);
  EXPECT_EQ(lockFromAnotherThread(*pixels_), 0);
  EXPECT_EQ(lockFromAnotherThread(*profile_), 0);
}

TEST_F(ExchangeSessionTest, AParameterBlockHeldElsewhereIsReportedAfterTheTries) {
  makeBlocks();
  auto session = openSession();
  ASSERT_NE(session, nullptr);
  bool held = false, release = false;
  // The holder both locks and unlocks, because the lock belongs to the thread that took it. It
  // must also be another thread than the session's, or the recursive lock would let the session
  // in.
  std::thread holder([&] {
    held = param_->lock() == 0;
    while (!__atomic_load_n(&release, __ATOMIC_ACQUIRE))
      std::this_thread::yield();
    param_->unlock();
  });
  while (!__atomic_load_n(&held, __ATOMIC_ACQUIRE))
    std::this_thread::yield();
  // With three tries the call must come back with Held and not wait for the holder, which lets go
  // only after this check.
  EXPECT_EQ(session->lockParams(3), ParamLock::Held);
  // The flag must be set before the join, since the holder loops until it sees it.
  __atomic_store_n(&release, true, __ATOMIC_RELEASE);
  holder.join();
}

TEST_F(ExchangeSessionTest, ASessionLeftWithoutAnAnswerAnswersAnError) {
  makeBlocks();
  {
    // The session ends with the inner block without an answer having been given. Its destructor
    // must then write the error and a message and free the lock, or the shim would keep seeing a
    // pending status.
    auto session = openSession();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->lockParams(10), ParamLock::Taken);
  }
  EXPECT_EQ(param_->data()->status, IPC_STATUS_ERROR);
  EXPECT_FALSE(ipcMessageText(param_->data()->message).empty());
  EXPECT_EQ(lockFromAnotherThread(*param_), 0);
}

// --- figures -----------------------------------------------------------------------------

struct FilterFigures {
  const char* name;
  std::int32_t width, height, rowBytes, bytesPerChannel, iccSize;
  std::uint64_t pixelCount, profileCount;
  bool fits;
};

class FilterFigureCheck : public ::testing::TestWithParam<FilterFigures> {};

TEST_P(FilterFigureCheck, RowsAndProfileMustLieInsideTheBlocks) {
  const FilterFigures& c = GetParam();
  // The braces set the members to zero, so those not filled in from the case cannot carry chance
  // values into the check.
  GlemoIpcParamBlock pb{};
  pb.width = c.width, pb.height = c.height, pb.rowBytes = c.rowBytes;
  pb.bytesPerChannel = c.bytesPerChannel, pb.iccSize = c.iccSize;
  // figureFault returns null when the figures are acceptable and a fault otherwise; only that
  // difference is compared, not which fault was found.
  EXPECT_EQ(zv::ipc::figureFault(pb, c.pixelCount, c.profileCount) == nullptr, c.fits);
}

// Each refused row changes one figure of "fits". Four pixels of 3 one-byte channels need 12 bytes
// of the 16-byte row; nine such rows need 144 bytes in a block sized for two, and a profile of 200
// bytes cannot lie in 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterFigureCheck,
    ::testing::Values(FilterFigures{"fits", 4, 2, 16, 1, 0, ipcPixelBlockCount(16, 2), 16, true},
                      FilterFigures{"sixteenBitFits", 4, 2, 32, 2, 0, ipcPixelBlockCount(32, 2), 16, true},
                      FilterFigures{"threeBytesPerChannel", 4, 2, 16, 3, 0, ipcPixelBlockCount(16, 2), 16, false},
                      FilterFigures{"rowsPastTheBlock", 4, 9, 16, 1, 0, ipcPixelBlockCount(16, 2), 16, false},
                      FilterFigures{"profilePastItsBlock", 4, 2, 16, 1, 200, ipcPixelBlockCount(16, 2), 16, false}),
    zvtest::ParamName());

struct MaskFigures {
  const char* name;
  std::int32_t width, height, colourRowBytes, maskRowBytes;
  std::uint64_t maskCount, colourCount;
  bool fits;
};

class MaskFigureCheck : public ::testing::TestWithParam<MaskFigures> {};

TEST_P(MaskFigureCheck, RowsMustLieInsideTheBlocks) {
  const MaskFigures& c = GetParam();
  MaskIpcParamBlock pb{};
  pb.width = c.width, pb.height = c.height, pb.colourRowBytes = c.colourRowBytes, pb.maskRowBytes = c.maskRowBytes;
  EXPECT_EQ(zv::ipc::figureFault(pb, c.maskCount, c.colourCount) == nullptr, c.fits);
}

// The limits are tested to the byte: three mask rows of 8 need 24, so 23 is refused, and three
// colour rows of 20 need 60, so 59 is refused. Padding after the last row therefore counts too.
// Wider rows are accepted if the block grows with them: 3 * 24 = 72.
INSTANTIATE_TEST_SUITE_P(Cases, MaskFigureCheck,
                         ::testing::Values(MaskFigures{"fits", 5, 3, 20, 8, 24, 60, true},
                                           MaskFigures{"widerColourRowsFit", 5, 3, 24, 8, 24, 72, true},
                                           MaskFigures{"noWidth", 0, 3, 20, 8, 24, 60, false},
                                           MaskFigures{"colourRowsNarrow", 5, 3, 16, 8, 24, 60, false},
                                           MaskFigures{"maskRowsNarrow", 5, 3, 20, 4, 24, 60, false},
                                           MaskFigures{"maskPastItsBlock", 5, 3, 20, 8, 23, 60, false},
                                           MaskFigures{"colourPastItsBlock", 5, 3, 20, 8, 24, 59, false}),
                         zvtest::ParamName());

}  // namespace
