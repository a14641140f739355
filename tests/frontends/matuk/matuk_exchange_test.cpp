// The masking program's exchange against blocks made as the masking filter module makes
// them (parameters, mask, colour with its guard), in this test's own temporary folder:
// an autorun draft compute answered with OK (mask and colour free when the status changes),
// too few marks answered with Cancel, guard bytes broken before or after the window,
// figures that do not fit the blocks, and a missing parameter block.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QTimer>

#include "tests/support/app_test_env.h"
#include "frontends/matuk/matuk_binding.h"
#include "frontends/matuk/matuk_program.h"
#include "plugin/ipc/czvipc.h"
#include "tests/frontends/matuk/real_masking_engine.h"
#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "ui/zv_app.h"

namespace {

using matuktest::realEngine;

// The blocks as the filter module makes them: a colour ramp with KEEP at the left, CUT at
// the right, COMPUTE between (or COMPUTE everywhere).
struct ShimBlocks {
  static constexpr int kWidth = 96, kHeight = 64;
  std::unique_ptr<CZVIPC<MaskIpcParamBlock>> param;
  std::unique_ptr<CZVIPC<std::uint8_t>> mask, colour;
  int maskRowBytes = ipcMaskRowBytes(kWidth), colourRowBytes = ipcColourRowBytes(kWidth);

  explicit ShimBlocks(bool marked) {
    const IpcBlockNames names = ipcBlockNames(zv::Product::Matuk);
    param = std::make_unique<CZVIPC<MaskIpcParamBlock>>(names.param, 1);
    mask = std::make_unique<CZVIPC<std::uint8_t>>(names.pixels, std::uint64_t(maskRowBytes) * kHeight);
    colour = std::make_unique<CZVIPC<std::uint8_t>>(names.profile, std::uint64_t(colourRowBytes) * kHeight);
    MaskIpcParamBlock* pb = param->data();
    pb->showDialog = 1;
    pb->status = IPC_STATUS_PENDING;
    pb->width = kWidth;
    pb->height = kHeight;
    pb->colourRowBytes = colourRowBytes;
    pb->maskRowBytes = maskRowBytes;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = colour->data() + std::size_t(y) * colourRowBytes + 4 * x;
        const int v = x < kWidth / 2 ? 40 + (x * 7 + y * 3) % 30 : 200 - (x * 5 + y) % 30;
        p[0] = std::uint8_t(v), p[1] = std::uint8_t(255 - v), p[2] = std::uint8_t(v / 2 + 60), p[3] = 255;
        std::uint8_t& m = mask->data()[std::size_t(y) * maskRowBytes + x];
        m = !marked ? TRIMAP_COMPUTE : x < kWidth * 2 / 5 ? TRIMAP_KEEP : x >= kWidth * 3 / 5 ? TRIMAP_CUT : TRIMAP_COMPUTE;
      }
  }
  std::uint8_t status() const { return __atomic_load_n(&param->data()->status, __ATOMIC_ACQUIRE); }
  std::string message() const { return param->data()->message; }
  std::uint8_t maskAt(int x, int y) const { return mask->data()[std::size_t(y) * maskRowBytes + x]; }
};

// From another thread, the moment the status changes: are mask and colour free?
class StatusWatcher {
public:
  explicit StatusWatcher(ShimBlocks& blocks) : m_thread([this, &blocks] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (blocks.status() == IPC_STATUS_PENDING && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    const bool maskFree = blocks.mask->lock() == 0;
    if (maskFree) blocks.mask->unlock();
    const bool colourFree = blocks.colour->lock() == 0;
    if (colourFree) blocks.colour->unlock();
    m_free = maskFree && colourFree;
  }) {}
  bool freeAtStatusChange() {
    m_thread.join();
    return m_free;
  }
  ~StatusWatcher() {
    if (m_thread.joinable()) m_thread.join();
  }

private:
  std::atomic<bool> m_free{false};
  std::thread m_thread;
};

int serve() {
  std::unique_ptr<matuk::ZvImProc> engine = std::make_unique<matuk::ZvImProc>(realEngine());
  const int rc = matuk::serveExchange(testApp(), engine);
  EXPECT_FALSE(engine) << "the engine is released before the answer";
  return rc;
}

struct RunCase {
  const char* name;
  bool marked;
  const char* autorun;
  int status;
};

class AutorunExchange : public ::testing::TestWithParam<RunCase> {};

TEST_P(AutorunExchange, AnswersWithTheMaskEditedInPlace) {
  const RunCase& c = GetParam();
  zvtest::ScopedEnv run;
  run.set(matuk::kAutorunVariable, std::string(c.autorun));
  ShimBlocks blocks(c.marked);
  const std::vector<std::uint8_t> before(blocks.mask->data(), blocks.mask->data() + blocks.mask->count());
  StatusWatcher watcher(blocks);
  EXPECT_EQ(serve(), 0);
  EXPECT_TRUE(watcher.freeAtStatusChange()) << "mask and colour released before the status";
  EXPECT_EQ(blocks.status(), c.status);
  const std::vector<std::uint8_t> after(blocks.mask->data(), blocks.mask->data() + blocks.mask->count());
  if (c.status == IPC_STATUS_OK) {
    EXPECT_NE(after, before) << "the computed mask";
    EXPECT_EQ(blocks.maskAt(2, 30), 255) << "KEEP stays";
    EXPECT_EQ(blocks.maskAt(90, 30), 0) << "CUT stays";
  } else {
    EXPECT_EQ(after, before);
  }
  EXPECT_TRUE(blocks.param->lock() == 0) << "the parameter block is free too";
  blocks.param->unlock();
}

INSTANTIATE_TEST_SUITE_P(Runs, AutorunExchange,
                         ::testing::Values(RunCase{"draft_ok", true, "draft", IPC_STATUS_OK},
                                           RunCase{"hq_ok", true, "hq", IPC_STATUS_OK},
                                           RunCase{"too_few_marks_cancel", false, "draft", IPC_STATUS_CANCELLED}),
                         zvtest::ParamName());

struct FaultCase {
  const char* name;
  void (*spoil)(ShimBlocks&);
  const char* message;
};

class ExchangeFault : public ::testing::TestWithParam<FaultCase> {};

// Faults found before the window: status 2 with the message, no window, every block free.
TEST_P(ExchangeFault, AnsweredBeforeAnyWindow) {
  const FaultCase& c = GetParam();
  zvtest::ScopedEnv run;
  run.set(matuk::kAutorunVariable, std::string("draft"));
  ShimBlocks blocks(true);
  c.spoil(blocks);
  const std::vector<std::uint8_t> before(blocks.mask->data(), blocks.mask->data() + blocks.mask->count());
  EXPECT_EQ(serve(), -1);
  EXPECT_EQ(blocks.status(), IPC_STATUS_ERROR);
  EXPECT_EQ(blocks.message(), c.message);
  EXPECT_EQ(std::vector<std::uint8_t>(blocks.mask->data(), blocks.mask->data() + blocks.mask->count()), before);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);
  for (CZVIPCBase* b : {static_cast<CZVIPCBase*>(blocks.param.get()), static_cast<CZVIPCBase*>(blocks.mask.get()),
                        static_cast<CZVIPCBase*>(blocks.colour.get())}) {
    EXPECT_EQ(b->lock(), 0);
    b->unlock();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ExchangeFault,
    ::testing::Values(
        FaultCase{"guard_changed", [](ShimBlocks& b) { b.colour->data()[b.colour->count() + 3] = 7; },
                  "IPC memory verify fail"},
        FaultCase{"height_beyond_the_blocks", [](ShimBlocks& b) { b.param->data()->height = ShimBlocks::kHeight + 1; },
                  "IPC memory verify fail"},
        FaultCase{"colour_rows_too_short", [](ShimBlocks& b) { b.param->data()->colourRowBytes = 4 * ShimBlocks::kWidth - 4; },
                  "IPC memory verify fail"},
        FaultCase{"mask_rows_beyond_the_block", [](ShimBlocks& b) { b.param->data()->maskRowBytes += 8; },
                  "IPC memory verify fail"},
        FaultCase{"no_width", [](ShimBlocks& b) { b.param->data()->width = 0; }, "IPC memory verify fail"},
        FaultCase{"negative_height", [](ShimBlocks& b) { b.param->data()->height = -3; }, "IPC memory verify fail"}),
    zvtest::ParamName());

// Guard bytes overwritten while the window was open: the mask was edited, the answer says
// not to take it.
TEST(ExchangeAfterWindow, GuardChangedWhileOpen) {
  zvtest::ScopedEnv run;
  run.set(matuk::kAutorunVariable, std::string("draft"));
  ShimBlocks blocks(true);
  QObject spoiler;
  // The guard changes as soon as the event loop runs, before the autorun's OK.
  QTimer::singleShot(0, &spoiler, [&blocks] { blocks.colour->data()[blocks.colour->count()] = 0; });
  EXPECT_EQ(serve(), -1);
  EXPECT_EQ(blocks.status(), IPC_STATUS_ERROR);
  EXPECT_EQ(blocks.message(), "IPC memory verify fail after processing");
}

TEST(ExchangeWithoutBlocks, MissingParameterBlockTouchesNothing) {
  std::unique_ptr<matuk::ZvImProc> engine = std::make_unique<matuk::ZvImProc>(realEngine());
  EXPECT_EQ(matuk::serveExchange(testApp(), engine), -1);
}

}  // namespace
