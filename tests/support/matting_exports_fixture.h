// Test support for the matting exports of the masking library loaded by file: the memory
// budget the library sees is injected (so size, level and tile choices do not depend on
// the machine), its image-allocation and direct-solver failure hooks are reachable, a
// progress recorder counts the reports of one call, and padded result rows are unpadded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/mkl/mkl_test_hooks.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "zvutils/memory_budget.h"

namespace zvtest {

// The budget (points of 1300 bytes) the injected query gives; 0 makes the query fail.
inline std::atomic<std::uint64_t> g_injectedBudget{0};

// The address space left, in the same points, where it is less than the rest (0: the same).
inline std::atomic<std::uint64_t> g_injectedAddressBudget{0};

inline bool injectedMemoryQuery(MemoryFigures* out) {
  const std::uint64_t bytes = g_injectedBudget.load() * kMemBudgetUnit;
  if (bytes == 0) return false;
  const std::uint64_t address = g_injectedAddressBudget.load() * kMemBudgetUnit;
  *out = {bytes, bytes, bytes, address > 0 ? address : bytes};
  return true;
}

// The `width` bytes of each of `height` rows `step` apart, without the padding.
inline std::vector<unsigned char> unpaddedRows(const std::vector<std::uint8_t>& rows, int step, int width, int height) {
  std::vector<unsigned char> out(std::size_t(width) * height);
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.data() + std::size_t(y) * step, width, out.data() + std::size_t(y) * width);
  return out;
}

// Reports of one call: how many and the last total.
struct ProgressRecorder {
  std::atomic<int> calls{0}, lastTotal{0};
  static int report(int /*done*/, int total, void* user) {
    auto* r = static_cast<ProgressRecorder*>(user);
    r->calls.fetch_add(1);
    r->lastTotal.store(total);
    return 1;
  }
};

template <const char* path>
class MattingExportsTest : public EngineLibraryTest<path> {
protected:
  using Base = EngineLibraryTest<path>;
  void SetUp() override {
    ASSERT_NE(Base::library_.handle, nullptr);
    setBudget(kMemBudgetCap);
  }
  void TearDown() override {
    failImages(0, 0);
    pardisoOutOfMemoryAt(0);
    pardisoNotPositive(0);
    Base::library_.template hidden<decltype(&setMemoryQuery)>("setMemoryQuery(bool (*)(MemoryFigures*))")(nullptr);
  }
  // The library's budget from now on (0: the query fails).
  // addressPoints: the address space left where an address-space limit holds it below the
  // machine's memory (0: no such limit).
  static void setBudget(int points, int addressPoints = 0) {
    g_injectedBudget.store(std::uint64_t(points));
    g_injectedAddressBudget.store(std::uint64_t(addressPoints));
    Base::library_.template hidden<decltype(&setMemoryQuery)>("setMemoryQuery(bool (*)(MemoryFigures*))")(
        &injectedMemoryQuery);
  }
  static void failImages(int aligned, int heap) {
    Base::library_.failImageAllocations(aligned, heap);
  }
  // The next direct solve reports no memory in `phase` (0 cancels).
  static void pardisoOutOfMemoryAt(int phase) {
    auto hook = Base::library_.template hidden<decltype(&zvMklPardisoOutOfMemoryAt)>("zvMklPardisoOutOfMemoryAt(int)");
    ASSERT_NE(hook, nullptr);
    hook(phase);
  }
  // The next `count` factorisations of the direct solver find the system not positive definite.
  static void pardisoNotPositive(int count) {
    auto hook = Base::library_.template hidden<decltype(&zvMklPardisoNotPositive)>("zvMklPardisoNotPositive(int)");
    ASSERT_NE(hook, nullptr);
    hook(count);
  }
  static decltype(&zvKeepCutToAlpha) keepCut() {
    return Base::template symbol<decltype(&zvKeepCutToAlpha)>("zvKeepCutToAlpha");
  }
  static decltype(&zvMaskAlpha) maskAlpha() { return Base::template symbol<decltype(&zvMaskAlpha)>("zvMaskAlpha"); }
  static decltype(&zvfilterIm8u) filterIm8u() { return Base::template symbol<decltype(&zvfilterIm8u)>("zvfilterIm8u"); }
};

}  // namespace zvtest
