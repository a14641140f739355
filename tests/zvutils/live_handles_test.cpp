// The registry of live handles: what it holds, what it refuses (null, strangers, a second
// retire, a handle its check turns down), and that handles added and retired from several
// threads at once are each retired exactly once.
#include "zvutils/live_handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/param_names.h"

namespace {

struct Handle {
  int kind = 0;
};

TEST(LiveHandles, AHandleIsLiveFromItsAddUntilItsRetire) {
  zv::LiveHandles<Handle> live;
  Handle a, b;
  EXPECT_FALSE(live.contains(&a));
  live.add(&a);
  EXPECT_TRUE(live.contains(&a));
  EXPECT_FALSE(live.contains(&b));
  EXPECT_TRUE(live.retire(&a));
  EXPECT_FALSE(live.contains(&a));
}

// What retire turns away, and the registry unchanged afterwards.
struct RefusalCase {
  const char* name;
  bool addFirst;      // the handle was added
  bool retireBefore;  // ... and retired once already
  bool accepted;      // what the check answers
  bool nullHandle;
};

class LiveHandlesRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LiveHandlesRefuses, AndKeepsWhatItHolds) {
  const RefusalCase& c = GetParam();
  zv::LiveHandles<Handle> live;
  Handle h, other;
  live.add(&other);
  if (c.addFirst) live.add(&h);
  if (c.retireBefore) {
    ASSERT_TRUE(live.retire(&h));
  }
  const Handle* asked = c.nullHandle ? nullptr : &h;
  int checked = 0;
  EXPECT_FALSE(live.retire(asked, [&](const Handle&) {
    ++checked;
    return c.accepted;
  }));
  // The check reads only a live handle.
  EXPECT_EQ(checked, c.addFirst && !c.retireBefore && !c.nullHandle ? 1 : 0);
  EXPECT_EQ(live.contains(&h), c.addFirst && !c.retireBefore);
  EXPECT_FALSE(live.contains(nullptr));
  EXPECT_TRUE(live.contains(&other));
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveHandlesRefuses,
                         ::testing::Values(RefusalCase{"stranger", false, false, true, false},
                                           RefusalCase{"secondRetire", true, true, true, false},
                                           RefusalCase{"checkRefuses", true, false, false, false},
                                           RefusalCase{"nullHandle", false, false, true, true}),
                         zvtest::ParamName());

TEST(LiveHandles, TheCheckSeesTheHandleItDecidesOn) {
  zv::LiveHandles<Handle> live;
  Handle kept{1}, freed{2};
  live.add(&kept);
  live.add(&freed);
  const auto kindTwo = [](const Handle& h) { return h.kind == 2; };
  EXPECT_FALSE(live.retire(&kept, kindTwo));
  EXPECT_TRUE(live.retire(&freed, kindTwo));
  EXPECT_TRUE(live.contains(&kept));
}

// Threads each adding handles and retiring them twice, all at once with one thread that
// tries to retire every handle: each handle comes out of the registry exactly once.
TEST(LiveHandles, EachHandleIsRetiredOnceWhateverTheThreads) {
  constexpr int kThreads = 4, kPerThread = 2000;
  zv::LiveHandles<Handle> live;
  std::vector<std::unique_ptr<Handle>> handles(kThreads * kPerThread);
  for (auto& h : handles) h = std::make_unique<Handle>();
  std::vector<std::atomic<int>> retired(handles.size());
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i) {
        live.add(handles[std::size_t(i)].get());
        for (int twice = 0; twice < 2; ++twice)
          if (live.retire(handles[std::size_t(i)].get())) ++retired[std::size_t(i)];
      }
    });
  threads.emplace_back([&] {
    while (!go.load()) std::this_thread::yield();
    for (int round = 0; round < 4; ++round)
      for (std::size_t i = 0; i < handles.size(); ++i)
        if (live.retire(handles[i].get())) ++retired[i];
  });
  go = true;
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < handles.size(); ++i) {
    ASSERT_EQ(retired[i].load(), 1) << "handle " << i;
    ASSERT_FALSE(live.contains(handles[i].get()));
  }
}

}  // namespace
