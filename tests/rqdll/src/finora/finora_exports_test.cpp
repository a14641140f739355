// The detail exports, built from their sources with the static libraries so that
// allocation failures can be injected: the library's export list, the busy flag seen
// from inside the progress callback, cancellation, refused arguments, the allocation
// failures and the damaged plane guard as result codes with every block given back, the
// engine object's layout, and rendering of rectangles at every edge and decimation.
#include "rqdll/src/finora/zvifinora20.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "platform/mkl/mkl_test_hooks.h"
#include "tests/rqdll/src/finora/finora_test_engine.h"
#include "tests/support/engine_library.h"
#include "tests/support/host_photo.h"
#include "tests/support/failed_primitive.h"
#include "tests/support/param_names.h"
#include "zvutils/host_buffer.h"
#include "zvutils/img.h"
#include "zvutils/tile_walk.h"

namespace {

using namespace finoratest;

// Renders with every setting neutral.
int renderNeutral(FinoraEngine* e, HostPicture& out, ProcRect rect) {
  const PSImage dst = recordOf(out);
  return zvFinoraProc(e, nullptr, &dst, &rect, kZero3, kZero3, 0, 0, 0, 0, kZero3, 0, 0, 0, 0.85f, 0);
}

// Host allocation callbacks that count, and that answer null after `limit` blocks.
// The engine may allocate and free from several threads at once: the counts are atomic.
struct CountingHost {
  std::atomic<int> allocations{0}, frees{0};
  int limit = 1 << 30;
  static void* alloc(std::size_t n, void* u) {
    auto* c = static_cast<CountingHost*>(u);
    if (c->allocations.fetch_add(1) >= c->limit) {
      --c->allocations;
      return nullptr;
    }
    return std::malloc(n);
  }
  static void release(void* p, void* u) {
    ++static_cast<CountingHost*>(u)->frees;
    std::free(p);
  }
  EngineCallbacks callbacks() { return EngineCallbacks{&alloc, &release, this, nullptr, nullptr}; }
};

// ---- the library -------------------------------------------------------------------------

TEST(Zvifinora20, ExportsExactlyItsCInterface) {
  const std::set<std::string> expected = {"zvFinoraCreate",     "zvFinoraProc",         "zvFinoraFree",
                                          "PSImageICC2QImage",  "PSImage2QImage",       "zvSetupLib",
                                          "setDebugTrace",      "zvPreviewAutoLevel",   "zvRGB2YCbCrAutoLevel",
                                          "psC1U8toU15",        "psC1U15toU8"};
  EXPECT_EQ(zvtest::exportedNames(ZV_ENGINE_LIBRARY), expected);
}

TEST(FinoraEngineObject, ConstructedWithTheCurveConstants) {
  FinoraEngine e;
  EXPECT_EQ(e.planeStep, 0);
  EXPECT_EQ(e.planes[0], nullptr);
  EXPECT_EQ(e.gainScale[0], 3.0f);
  EXPECT_EQ(e.gainScale[2], 2.0f);
  EXPECT_EQ(e.kneeThreshold[0], 0.18f);
  EXPECT_EQ(e.kneeThreshold[2], 0.13f);
}

TEST(FinoraEngineObject, PlanesAreTheStatedBuffers) {
  const HostPicture p = gradient(PS_RGB8, 37, 11);
  int status = 0;
  FinoraEngine* e = create(p, &status);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(e->planeCount, 6);
  EXPECT_EQ(e->width, 37);
  EXPECT_EQ(e->height, 11);
  EXPECT_EQ(e->planeStep, 288);  // 2 * 37 + 200 = 274, rounded up to 16
  for (int k = 0; k < 6; ++k) {
    ASSERT_NE(e->buffers[k], nullptr);
    EXPECT_EQ(e->buffers[k]->size, 288 * (11 + 100));
    EXPECT_EQ(reinterpret_cast<char*>(e->planes[k]), e->buffers[k]->data);
  }
  EXPECT_EQ(zvFinoraFree(e), 1);
}

// ---- busy flag and cancellation -----------------------------------------------------------

struct Reentry {
  FinoraEngine* other = nullptr;
  HostPicture* picture = nullptr;
  int createStatus = 12345;
  FinoraEngine* created = reinterpret_cast<FinoraEngine*>(1);
  int proc = 0, freed = 0, calls = 0;
};

int reenter(int, int, void* user) {
  auto* r = static_cast<Reentry*>(user);
  if (r->calls++ == 0) {
    r->created = create(*r->picture, &r->createStatus);
    r->proc = renderNeutral(r->other, *r->picture, ProcRect{0, 0, 4, 4, 1});
    r->freed = zvFinoraFree(r->other);
  }
  return 1;
}

TEST(FinoraExports, CallsFromInsideTheProgressCallbackReturnAtOnce) {
  HostPicture p = gradient(PS_RGB8, 64, 40);
  int status = 0;
  FinoraEngine* first = create(p, &status);
  ASSERT_NE(first, nullptr);
  Reentry r;
  r.other = first;
  r.picture = &p;
  const EngineCallbacks cb{nullptr, nullptr, nullptr, &reenter, &r};
  FinoraEngine* second = create(p, &status, &cb);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(r.created, nullptr);
  EXPECT_EQ(r.createStatus, 12345) << "status untouched";
  EXPECT_EQ(r.proc, 1);
  EXPECT_EQ(r.freed, 1);
  EXPECT_EQ(zvFinoraFree(first), 1) << "the engine was not freed from inside the callback";
  EXPECT_EQ(zvFinoraFree(second), 1);
}

int stopAtOnce(int, int, void*) { return 0; }

TEST(FinoraExports, ACallbackReturningZeroGivesStatusMinusTwo) {
  const HostPicture p = gradient(PS_RGB8, 64, 40);
  CountingHost host;
  EngineCallbacks cb = host.callbacks();
  cb.progress = &stopAtOnce;
  int status = 0;
  EXPECT_EQ(create(p, &status, &cb), nullptr);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(host.allocations, host.frees);
}

struct StopAfterSplit {
  int calls = 0, splitCalls = 0;
  static int progress(int, int, void* user) {
    auto* s = static_cast<StopAfterSplit*>(user);
    return ++s->calls > s->splitCalls ? 0 : 1;
  }
};

TEST(FinoraExports, ACancelDuringTheScalesGivesStatusMinusTwo) {
  const HostPicture p = gradient(PS_RGB8, 700, 500);
  CountingHost host;
  StopAfterSplit stop;
  TileWalk split;
  split.plan(700, 500, 384, 384, 8.0f / 384);
  stop.splitCalls = split.tilesX * split.tilesY;
  EngineCallbacks cb = host.callbacks();
  cb.progress = &StopAfterSplit::progress;
  cb.progressUser = &stop;
  int status = 0;
  EXPECT_EQ(create(p, &status, &cb), nullptr);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(stop.calls, stop.splitCalls + 1) << "the first call from the scales cancels";
  EXPECT_EQ(host.allocations, host.frees);
}

// ---- refused arguments ---------------------------------------------------------------------

TEST(FinoraExports, FreeOfNullGivesMinusThree) { EXPECT_EQ(zvFinoraFree(nullptr), -3); }

// Pointers that are no live engine of the library are refused with -3 and never read:
// an engine freed once already, a block that only looks like one.
struct DeadHandleCase {
  const char* name;
  bool freed;  // a real engine, freed before the call; else a zeroed block of its size
  bool render;  // zvFinoraProc, else zvFinoraFree
};

class FinoraDeadHandle : public ::testing::TestWithParam<DeadHandleCase> {};

TEST_P(FinoraDeadHandle, IsRefusedWithMinusThree) {
  const DeadHandleCase& c = GetParam();
  HostPicture p = gradient(PS_RGB8, 24, 16);
  alignas(FinoraEngine) static unsigned char zeroed[sizeof(FinoraEngine)];
  std::memset(zeroed, 0, sizeof zeroed);
  FinoraEngine* handle = reinterpret_cast<FinoraEngine*>(zeroed);
  if (c.freed) {
    int status = 0;
    handle = create(p, &status);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(zvFinoraFree(handle), 1);
  }
  const std::vector<unsigned char> before = p.bytes;
  EXPECT_EQ(c.render ? renderNeutral(handle, p, ProcRect{0, 0, 24, 16, 1}) : zvFinoraFree(handle), -3);
  EXPECT_EQ(p.bytes, before);
  // The library still works afterwards.
  int status = 0;
  FinoraEngine* e = create(p, &status);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(renderNeutral(e, p, ProcRect{0, 0, 24, 16, 1}), 1);
  EXPECT_EQ(zvFinoraFree(e), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinoraDeadHandle,
                         ::testing::Values(DeadHandleCase{"freeTwice", true, false},
                                           DeadHandleCase{"renderAfterFree", true, true},
                                           DeadHandleCase{"freeZeroedBlock", false, false},
                                           DeadHandleCase{"renderZeroedBlock", false, true}),
                         zvtest::ParamName());

// ---- calls from several threads -----------------------------------------------------------

// Create, render with the detail settings on, free: the result of one thread's picture.
std::vector<unsigned char> detailRun(const HostPicture& p, int* createStatus, int* procResult, int* freeResult) {
  FinoraEngine* e = create(p, createStatus);
  HostPicture out(p.type, p.width, p.height);
  const PSImage dst = recordOf(out);
  const ProcRect rect{0, 0, p.width, p.height, 1};
  const float details[3] = {0.6f, 0.4f, 0.2f}, boosts[3] = {0.4f, 0.2f, 0.1f};
  *procResult = zvFinoraProc(e, nullptr, &dst, &rect, details, boosts, 0.1f, 0.2f, 0, 0, kZero3, 0.3f, 0, 0, 0.85f, 0);
  *freeResult = zvFinoraFree(e);
  return out.bytes;
}

// A primitive failing at the start, in the middle or at the end of creating the engine and
// rendering fails the call that ran it, with the destination as it was or wholly written.
TEST(FinoraExports, AFailedPrimitiveFailsTheCall) {
  const HostPicture p = loadHostPhoto("astronaut.png", PS_RGB8, 40, 30, 48, 32);
  HostPicture out(p.type, p.width, p.height);
  const std::vector<unsigned char> blank = out.bytes;
  zvtest::FailedPrimitiveRun r;
  r.reset = [&] { std::copy(blank.begin(), blank.end(), out.bytes.begin()); };
  r.run = [&] {
    int status = 0;
    FinoraEngine* e = create(p, &status);
    if (!e) return status;
    const PSImage dst = recordOf(out);
    const ProcRect rect{0, 0, p.width, p.height, 1};
    const float details[3] = {0.6f, 0.4f, 0.2f}, boosts[3] = {0.4f, 0.2f, 0.1f};
    const int rc = zvFinoraProc(e, nullptr, &dst, &rect, details, boosts, 0.1f, 0.2f, 0, 0, kZero3, 0.3f, 0, 0,
                                0.85f, 0);
    EXPECT_EQ(zvFinoraFree(e), 1);
    return rc;
  };
  r.output = [&] { return out.bytes; };
  zvtest::expectFailedPrimitivesFail(r);
}

// Calls from 8 threads at once each get their own work done, exactly as one after the other.
TEST(FinoraExports, CallsFromEightThreadsEachGiveTheirSerialResult) {
  constexpr int kThreads = 8, kRounds = 3;
  std::vector<HostPicture> pictures;
  std::vector<std::vector<unsigned char>> serial;
  for (int t = 0; t < kThreads; ++t) {
    pictures.push_back(t % 2 ? loadHostPhoto("chelsea-16.png", PS_RGB16, 20 * t, 10 * t, 40 + 3 * t, 28 + t)
                             : loadHostPhoto("astronaut.png", PS_RGB8, 30 * t, 20 * t, 40 + 3 * t, 28 + t));
    ASSERT_GT(pictures.back().width, 0);
    int status = 0, proc = 0, freed = 0;
    serial.push_back(detailRun(pictures.back(), &status, &proc, &freed));
    ASSERT_EQ(status, 1);
    ASSERT_EQ(proc, 1);
    ASSERT_EQ(freed, 1);
    ASSERT_NE(serial.back(), std::vector<unsigned char>(serial.back().size(), 0)) << "rendered";
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<int> status(kThreads, 0), proc(kThreads, 0), freed(kThreads, 0);
    std::vector<std::vector<unsigned char>> results(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        ++ready;
        while (ready.load() < kThreads) std::this_thread::yield();
        results[t] = detailRun(pictures[t], &status[t], &proc[t], &freed[t]);
      });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(status[t], 1) << "round " << round << ", thread " << t;
      EXPECT_EQ(proc[t], 1) << "round " << round << ", thread " << t;
      EXPECT_EQ(freed[t], 1) << "round " << round << ", thread " << t;
      EXPECT_EQ(results[t], serial[t]) << "round " << round << ", thread " << t;
    }
  }
}

struct RefusedCase {
  const char* name;
  int type;
  int width, height, rowBytesDelta, offset, block;
};

class FinoraCreateRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FinoraCreateRefuses, WithStatusMinusTwo) {
  const RefusedCase& c = GetParam();
  std::vector<unsigned char> bytes(std::size_t(6 * 40 + 16) * 30 + 16, 0);
  const int rowBytes = 3 * psBytesPerSample(c.type == PS_GRAY8 ? PS_RGB8 : c.type) * c.width + c.rowBytesDelta;
  const PSImage img{c.type, 0, bytes.data() + c.offset, rowBytes, c.width, c.height, 0};
  int status = 0;
  EXPECT_EQ(zvFinoraCreate(nullptr, &img, 0, kLambda, kAlpha, c.block, kOverlap, &status), nullptr);
  EXPECT_EQ(status, -2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinoraCreateRefuses,
    ::testing::Values(RefusedCase{"grey8", PS_GRAY8, 40, 30, 0, 0, 384},
                      RefusedCase{"grey16", PS_GRAY16, 40, 30, 0, 0, 384},
                      RefusedCase{"rgb16OddStride", PS_RGB16, 40, 30, 1, 0, 384},
                      RefusedCase{"rgb16OddAddress", PS_RGB16, 40, 30, 2, 1, 384},
                      RefusedCase{"rgb8ShortRows", PS_RGB8, 40, 30, -1, 0, 384},
                      RefusedCase{"zeroWidth", PS_RGB8, 0, 30, 0, 0, 384},
                      RefusedCase{"zeroBlock", PS_RGB8, 40, 30, 0, 0, 0},
                      RefusedCase{"block31", PS_RGB8, 40, 30, 0, 0, 31},
                      RefusedCase{"block65537", PS_RGB8, 40, 30, 0, 0, 65537},
                      RefusedCase{"blockIntMax", PS_RGB8, 40, 30, 0, 0, 2147483647}),
    zvtest::ParamName());

TEST(FinoraExports, CreateRefusesMissingRecordsAndNonFiniteSettings) {
  const HostPicture p = gradient(PS_RGB8, 16, 16);
  const PSImage img = recordOf(p);
  int status = 0;
  EXPECT_EQ(zvFinoraCreate(nullptr, nullptr, 0, kLambda, kAlpha, 384, kOverlap, &status), nullptr);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(zvFinoraCreate(nullptr, &img, 0, nullptr, kAlpha, 384, kOverlap, &status), nullptr);
  EXPECT_EQ(status, -2);
  const float nan3[3] = {0.1f, NAN, 0.1f};
  EXPECT_EQ(zvFinoraCreate(nullptr, &img, 0, kLambda, nan3, 384, kOverlap, &status), nullptr);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(zvFinoraCreate(nullptr, &img, 0, kLambda, kAlpha, 384, kOverlap, nullptr), nullptr);
}

// ---- allocation failures and the plane guard ----------------------------------------------

// The host's callbacks answer null after `hostBlocks` blocks, so the next buffer falls back
// to the heap, where an injected failure waits; image rows fail in both allocators.
struct FailureCase {
  const char* name;
  int hostBlocks;
  int hostHeapFailures;
  int imageFailures;
  int status;
};

class FinoraCreateFailure : public ::testing::TestWithParam<FailureCase> {
protected:
  void TearDown() override {
    HostBuffer::failHeapAllocations(0);
    zv::failImageAllocations(0, 0);
  }
};

TEST_P(FinoraCreateFailure, ReportsTheCodeAndGivesEveryBlockBack) {
  const FailureCase& c = GetParam();
  const HostPicture p = gradient(PS_RGB8, 100, 60);
  CountingHost host;
  host.limit = c.hostBlocks;
  const EngineCallbacks cb = host.callbacks();
  HostBuffer::failHeapAllocations(c.hostHeapFailures);
  zv::failImageAllocations(c.imageFailures, c.imageFailures);
  int status = 0;
  EXPECT_EQ(create(p, &status, &cb), nullptr);
  HostBuffer::failHeapAllocations(0);
  zv::failImageAllocations(0, 0);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(host.allocations, host.frees) << "every plane block went back to the host";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinoraCreateFailure,
    // the third plane buffer finds no memory: host buffer failure, 100 - 1000
    ::testing::Values(FailureCase{"thirdPlane", 2, 1, 0, -900},
                      // the planes, then the colour split's first tile image: 102 - 1000
                      FailureCase{"firstTileImage", 1 << 30, 0, 1, -898},
                      // the colour split's band buffer, after the planes and tile images: 100 - 1000
                      FailureCase{"splitBand", 6, 1, 0, -900}),
    zvtest::ParamName());

// Failures inside the parallel scale sections reach the export's mapping.
TEST(FinoraExports, FailuresInsideTheScalesBecomeTheirCodes) {
  const HostPicture p = gradient(PS_RGB8, 300, 200);
  {
    int status = 0;
    zvMklFailAllocations(1);
    EXPECT_EQ(create(p, &status), nullptr);
    zvMklFailAllocations(0);
    EXPECT_EQ(status, -880) << "solver arrays";
  }
  {
    // Six planes and the colour split's three bands come from the host; the first band
    // of a smoothing pass falls back to the heap and finds nothing.
    CountingHost host;
    host.limit = 9;
    const EngineCallbacks cb = host.callbacks();
    HostBuffer::failHeapAllocations(1);
    int status = 0;
    EXPECT_EQ(create(p, &status, &cb), nullptr);
    HostBuffer::failHeapAllocations(0);
    EXPECT_EQ(status, -900) << "a pass's band buffer";
    EXPECT_EQ(host.allocations, host.frees);
  }
}

TEST(FinoraExports, PlaneSizesBeyondTheBufferLimitGiveMinusNineHundred) {
  std::vector<unsigned char> row(16, 0);
  const PSImage img{PS_RGB8, 0, row.data(), 3 * 60000, 60000, 40000, 0};
  int status = 0;
  EXPECT_EQ(zvFinoraCreate(nullptr, &img, 0, kLambda, kAlpha, 384, kOverlap, &status), nullptr);
  EXPECT_EQ(status, -900);
}

TEST(FinoraExports, AnOverwrittenPlaneGuardGivesMinus896AndFreesEverything) {
  const HostPicture p = gradient(PS_RGB16, 30, 20);
  CountingHost host;
  const EngineCallbacks cb = host.callbacks();
  int status = 0;
  FinoraEngine* e = create(p, &status, &cb);
  ASSERT_NE(e, nullptr);
  HostBuffer* b = e->buffers[3];
  b->data[b->size] = 0;
  EXPECT_EQ(zvFinoraFree(e), -896);
  EXPECT_GE(host.allocations, 6);
  EXPECT_EQ(host.frees, host.allocations);
}

// ---- rendering -----------------------------------------------------------------------------

struct RectCase {
  const char* name;
  ProcRect rect;
  int outWidth, outHeight;  // after the clip
  int result;
};

class FinoraProcRect : public ::testing::TestWithParam<RectCase> {};

// A 90 x 70 image; rectangles at every edge, partly outside, at decimations 0..3. The
// written size is the clipped rectangle's; rows beyond it stay untouched.
TEST_P(FinoraProcRect, ClipsToTheImage) {
  const RectCase& c = GetParam();
  const HostPicture p = gradient(PS_RGB8, 90, 70);
  int status = 0;
  FinoraEngine* e = create(p, &status);
  ASSERT_NE(e, nullptr);
  HostPicture out(PS_RGB8, std::max(c.rect.width, 1), std::max(c.rect.height, 1));
  for (auto& b : out.bytes) b = 0xA5;
  EXPECT_EQ(renderNeutral(e, out, c.rect), c.result);
  const int d = std::max(1, c.rect.decimation);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const bool inside = x < c.outWidth && y < c.outHeight;
      for (int k = 0; k < 3; ++k) {
        if (inside)
          ASSERT_NEAR(int(out.sample(x, y, k)), int(p.sample((c.rect.x + x) * d, (c.rect.y + y) * d, k)), 2)
              << x << "," << y;
        else
          ASSERT_EQ(out.sample(x, y, k), 0xA5u) << x << "," << y;
      }
    }
  EXPECT_EQ(zvFinoraFree(e), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rects, FinoraProcRect,
    ::testing::Values(RectCase{"whole", {0, 0, 90, 70, 1}, 90, 70, 1},
                      RectCase{"topLeftBeyond", {0, 0, 200, 200, 1}, 90, 70, 1},
                      RectCase{"rightEdge", {80, 10, 40, 20, 1}, 10, 20, 1},
                      RectCase{"bottomEdge", {10, 60, 20, 40, 1}, 20, 10, 1},
                      RectCase{"bottomRightDecimated", {40, 30, 20, 20, 2}, 5, 5, 1},
                      RectCase{"decimationZeroIsOne", {5, 5, 10, 10, 0}, 10, 10, 1},
                      RectCase{"decimationNegativeIsOne", {5, 5, 10, 10, -4}, 10, 10, 1},
                      RectCase{"decimationThree", {0, 0, 40, 40, 3}, 30, 23, 1},
                      RectCase{"outsideRight", {95, 0, 10, 10, 1}, 0, 0, -1},
                      RectCase{"negativeOrigin", {-1, 0, 10, 10, 1}, 0, 0, -2}),
    zvtest::ParamName());

TEST(FinoraExports, ProcRefusesMissingEngineRecordsAndOtherPixelTypes) {
  HostPicture p = gradient(PS_RGB8, 20, 20);
  int status = 0;
  FinoraEngine* e = create(p, &status);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(renderNeutral(nullptr, p, ProcRect{0, 0, 4, 4, 1}), -3);
  const ProcRect rect{0, 0, 4, 4, 1};
  EXPECT_EQ(zvFinoraProc(e, nullptr, nullptr, &rect, kZero3, kZero3, 0, 0, 0, 0, kZero3, 0, 0, 0, 1, 0), -2);
  const PSImage dst = recordOf(p);
  EXPECT_EQ(zvFinoraProc(e, nullptr, &dst, nullptr, kZero3, kZero3, 0, 0, 0, 0, kZero3, 0, 0, 0, 1, 0), -2);
  EXPECT_EQ(zvFinoraProc(e, nullptr, &dst, &rect, nullptr, kZero3, 0, 0, 0, 0, kZero3, 0, 0, 0, 1, 0), -2);
  // A destination of another pixel type would receive nothing: refused.
  for (int type : {5, 7, 8}) {
    PSImage other = dst;
    other.type = type;
    EXPECT_EQ(zvFinoraProc(e, nullptr, &other, &rect, kZero3, kZero3, 0, 0, 0, 0, kZero3, 0, 0, 0, 1, 0), -2)
        << type;
  }
  EXPECT_EQ(zvFinoraFree(e), 1);
}

// With every setting neutral the rendering gives back the image up to the rounding of
// the planes and the colour twist, whose inverse matrix is the forward one's inverse only
// to four digits (a relative error near 4e-4): measured maximum difference 1 (8-bit) and
// 7 (16-bit) on photograph crops.
struct PhotoCase {
  const char* name;
  const char* file;
  int type;
  int maxDifference;
};

class FinoraNeutralRender : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(FinoraNeutralRender, GivesBackThePhotograph) {
  const PhotoCase& c = GetParam();
  const HostPicture p = loadHostPhoto(c.file, c.type, 40, 60, 420, 300);
  ASSERT_GT(p.width, 0);
  int status = 0;
  FinoraEngine* e = create(p, &status);
  ASSERT_NE(e, nullptr);
  HostPicture out(c.type, p.width, p.height, 6);
  ASSERT_EQ(renderNeutral(e, out, ProcRect{0, 0, p.width, p.height, 1}), 1);
  int worst = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int k = 0; k < 3; ++k) {
        const int diff = std::abs(int(out.sample(x, y, k)) - int(p.sample(x, y, k)));
        worst = std::max(worst, diff);
      }
  EXPECT_LE(worst, c.maxDifference);
  EXPECT_EQ(zvFinoraFree(e), 1);
}

INSTANTIATE_TEST_SUITE_P(Photos, FinoraNeutralRender,
                         ::testing::Values(PhotoCase{"astronaut8", "astronaut.png", PS_RGB8, 1},
                                           PhotoCase{"chelsea16", "chelsea-16.png", PS_RGB16, 8}),
                         zvtest::ParamName());

}  // namespace
