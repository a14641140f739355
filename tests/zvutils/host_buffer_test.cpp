// HostBuffer: where the memory comes from, the guard byte, and how a damaged guard is
// reported (thrown by the explicit release, recorded by the destructor).
#include "tests/support/param_names.h"
#include "zvutils/host_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Counts what HostBuffer asks of its allocator callbacks and damages single bytes to see which of
// them the guard covers. Both callbacks reach a Ledger through the user pointer, and the tests
// that use one declare it before the buffer, so it is still alive when the destructor runs. The
// size asked for is one byte above the usable size, and that extra byte holds 'm'.
struct Ledger {
  int allocs = 0, frees = 0;
  std::size_t lastSize = 0;
  bool refuse = false;
};

// Refused calls are counted too, which lets the allocRefuses case tell a callback that was tried
// from one that was skipped.
void* countingAlloc(std::size_t n, void* user) {
  auto* l = static_cast<Ledger*>(user);
  ++l->allocs;
  l->lastSize = n;
  return l->refuse ? nullptr : std::malloc(n);
}
void countingFree(void* p, void* user) {
  ++static_cast<Ledger*>(user)->frees;
  std::free(p);
}

struct SourceCase {
  const char* name;
  bool giveAlloc, giveFree, refuse;
  bool expectFromHost;
  int expectAllocCalls;
};

class HostBufferSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(HostBufferSource, UsesTheCallbacksOnlyWhenBothAreGivenAndAnswer) {
  const SourceCase& c = GetParam();
  Ledger ledger;
  ledger.refuse = c.refuse;
  {
    HostBuffer b(100, c.giveAlloc ? countingAlloc : nullptr, c.giveFree ? countingFree : nullptr,
                 &ledger);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.size, 100);
    EXPECT_EQ(b.fromHost, c.expectFromHost);
    EXPECT_EQ(b.data[100], 'm');
    EXPECT_EQ(ledger.allocs, c.expectAllocCalls);
    if (c.expectAllocCalls) {
      EXPECT_EQ(ledger.lastSize, 101u);
    }
    EXPECT_NO_THROW(b.release());
    EXPECT_EQ(b.data, nullptr);
  }
  // Read after the scope has closed: release() already freed the block, so a second free by the
  // destructor would give 2 here.
  EXPECT_EQ(ledger.frees, c.expectFromHost ? 1 : 0);
}

// With only one callback given neither is used, since host memory needs both a source and a way
// back. allocRefuses falls back to the buffer's own memory after one call, so its free count stays
// 0.
INSTANTIATE_TEST_SUITE_P(Cases, HostBufferSource,
                         ::testing::Values(SourceCase{"both", true, true, false, true, 1},
                                           SourceCase{"allocRefuses", true, true, true, false, 1},
                                           SourceCase{"allocOnly", true, false, false, false, 0},
                                           SourceCase{"freeOnly", false, true, false, false, 0},
                                           SourceCase{"none", false, false, false, false, 0}),
                         zvtest::ParamName());

struct GuardCase {
  const char* name;
  bool fromHost;
  int damageAt;  // index written, -1 none
  int expected;
};

class HostBufferGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(HostBufferGuard, ReleaseThrows104AfterGivingTheMemoryBack) {
  const GuardCase& c = GetParam();
  Ledger ledger;
  HostBuffer b(64, c.fromHost ? countingAlloc : nullptr, c.fromHost ? countingFree : nullptr, &ledger);
  if (c.damageAt >= 0) b.data[c.damageAt] = 'x';
  EXPECT_EQ(b.checkGuard(), c.expected);
  int thrown = 0;
  try {
    b.release();
  } catch (int e) {
    thrown = e;
  }
  EXPECT_EQ(thrown, c.expected);
  EXPECT_EQ(b.data, nullptr);
  // The count is 1 even when release() threw, so the host has its memory back before the error
  // leaves.
  EXPECT_EQ(ledger.frees, c.fromHost ? 1 : 0);
}

// With 64 usable bytes index 63 is the last one free to write and index 64 is the guard.
INSTANTIATE_TEST_SUITE_P(Cases, HostBufferGuard,
                         ::testing::Values(GuardCase{"intactHeap", false, -1, 0},
                                           GuardCase{"lastUsableByte", false, 63, 0},
                                           GuardCase{"guardHeap", false, 64, ERR_GUARD_BYTE},
                                           GuardCase{"guardHost", true, 64, ERR_GUARD_BYTE}),
                         zvtest::ParamName());

TEST(HostBufferDestructor, RecordsADamagedGuardInsteadOfThrowing) {
  // Clears any code left over from before, so that the one read at the end comes from this buffer.
  zv::takeEngineError();
  Ledger ledger;
  {
    HostBuffer b(10, countingAlloc, countingFree, &ledger);
    b.data[10] = 0;
  }
  EXPECT_EQ(ledger.frees, 1);
  EXPECT_EQ(zv::takeEngineError(), ERR_GUARD_BYTE);
}

TEST(HostBufferSize, NegativeSizeIsAHostBufferFailure) {
  int code = 0;
  try {
    HostBuffer b(-5, nullptr, nullptr, nullptr);
  } catch (int e) {
    code = e;
  }
  EXPECT_EQ(code, ERR_HOST_BUFFER);
}

}  // namespace
