// Tests of the host job's tile walk with tiles on several threads: every layout of
// source and destination, 8- and 16-bit pixels, one and several tile columns and the
// block filter give exactly the pixels of the one-thread walk; cancelling stops the
// reports in order; a handle that cannot be used fails as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rqdll/src/brivo/zvibrivo40.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "platform/omp/thread_count_scope.h"
#include "tests/support/unreadable_page.h"
#include "zvenhlib/hu3/hu3_handle.h"
#include "zvenhlib/hu3/noise_estimate.h"
#include "zvenhlib/nl/fftw_support.h"

namespace {

// Checks that the walk over the tiles gives the same bytes on several threads as on one. A case
// builds an image and one noise estimate, then runs the job once per thread count, each time with
// a fresh buffer and handle, and compares the destination rows with the one-thread run. The last
// two tests use the same denoise helper with a progress callback to pin down which reports arrive
// before a cancel or a failure. The planner flags are set during static initialisation, ahead of
// the first plan.
const bool kCheapPlans = (zv::nl::setPlannerFlags(FFTW_ESTIMATE), true);

const RgbImage& photo() {
  static const RgbImage img = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/astronaut.png");
  return img;
}

// Separate puts the destination behind the source, InPlace uses the same rows for both, and
// ShiftedOverlap starts the destination one pixel after the source, so a write lands on the source
// pixel to its right.
enum class Layout { Separate, InPlace, ShiftedOverlap };

struct WalkCase {
  const char* name;
  int width, height;
  bool sixteen;
  Layout layout;
  float strength;
  int chromaMedian;
  float grain;
  std::vector<int> threads;  // compared with one thread
};

// One job's pixels in a buffer of its own layout: the source rows start at `srcOffset`,
// the destination rows at `dstOffset` (both `rowBytes` apart); the two may overlap.
struct HostJobBuffer {
  std::vector<unsigned char> bytes;
  // Positions are kept as offsets and turned into pointers only in job(), so they do not depend on
  // where the vector lives.
  int rowBytes = 0, srcOffset = 0, dstOffset = 0, bps = 1;
  int width = 0, height = 0;

  HostJobBuffer(const RgbImage& img, bool sixteen, Layout layout) : width(img.width), height(img.height) {
    bps = sixteen ? 2 : 1;
    const int pixelBytes = 3 * bps;
    // The shifted layout gets one spare pixel per row, so a destination row ends within its own
    // stride. At 1000 pixels of 16-bit samples the stride is 6006 bytes and the destination covers
    // bytes 6 to 6005, never reaching the next source row.
    rowBytes = width * pixelBytes + (layout == Layout::ShiftedOverlap ? pixelBytes : 0);
    const std::size_t plane = std::size_t(rowBytes) * height;
    dstOffset = layout == Layout::Separate ? int(plane) : layout == Layout::ShiftedOverlap ? pixelBytes : 0;
    bytes.assign(plane * (layout == Layout::Separate ? 2 : 1) + pixelBytes, 0);
    for (int y = 0; y < height; ++y)
      for (int i = 0; i < width * 3; ++i) {
        unsigned char* at = bytes.data() + srcOffset + std::size_t(y) * rowBytes + std::size_t(i) * bps;
        const unsigned v = img.row(y)[i];
        if (sixteen) {
          // The low seven bits are filled as well, so the samples are not all multiples of 128:
          // 200 becomes 25600 + 72 = 25672.
          const std::uint16_t w = std::uint16_t(v * 128u + (v & 127u));  // spans 0..32767
          // Copied as bytes because the buffer holds unsigned char and not 16-bit objects.
          std::memcpy(at, &w, 2);
        } else {
          *at = (unsigned char)v;
        }
      }
  }
  // The pointers lead into this buffer, which must outlive the job and must not be resized
  // meanwhile.
  PSJob job() {
    PSJob j{};
    j.type = bps == 2 ? PS_RGB16 : PS_RGB8;
    j.src = bytes.data() + srcOffset;
    j.srcRowBytes = rowBytes;
    j.dst = bytes.data() + dstOffset;
    j.dstRowBytes = rowBytes;
    j.width = width;
    j.height = height;
    j.decimation = 1;
    return j;
  }
  // The destination rows.
  std::vector<unsigned char> result() const {
    // Rows are packed without the spare pixel, so only pixels the job should write are compared.
    std::vector<unsigned char> out;
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = bytes.data() + dstOffset + std::size_t(y) * rowBytes;
      out.insert(out.end(), row, row + std::size_t(width) * 3 * bps);
    }
    return out;
  }
};

// Only strength, median and grain come from the case; the other settings are fixed, so runs differ
// in nothing but the thread count.
int denoise(const PSJob& job, const float noise[6], const WalkCase& c, Hu3Handle** handle) {
  return zvHushelHu3(&job, noise, c.strength, 0.0f, 0.65f, 0.0f, c.chromaMedian, 0.2f, 0.3f, 0.0f, 0.0f,
                     c.grain, 0.1f, handle);
}

std::vector<unsigned char> runWith(const RgbImage& img, const WalkCase& c, const float noise[6], int threads) {
  zv::ThreadCountScope scope(threads);
  // Built anew for each run, since an in-place job overwrites its own source.
  HostJobBuffer buffer(img, c.sixteen, c.layout);
  const PSJob job = buffer.job();
  Hu3Handle* h = nullptr;
  // EXPECT and not ASSERT, because this function returns a value.
  EXPECT_EQ(denoise(job, noise, c, &h), 1) << threads << " threads";
  EXPECT_EQ(zvHushelFree(h), 1);
  return buffer.result();
}

class ParallelTileWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ParallelTileWalk, SamePixelsAsOneThread) {
  const WalkCase& c = GetParam();
  const RgbImage img = mirroredRgb(photo(), c.width, c.height);
  float noise[6];
  // Estimated once from the 8-bit image and shared by all runs, including those of the 16-bit
  // cases.
  ASSERT_EQ(estimateHu3Noise(img.rgb.data(), PS_RGB8, img.width * 3, img.width, img.height, noise), 1);
  const std::vector<unsigned char> serial = runWith(img, c, noise, 1);
  for (int threads : c.threads) {
    const std::vector<unsigned char> parallel = runWith(img, c, noise, threads);
    ASSERT_EQ(parallel.size(), serial.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < serial.size(); ++i) differ += parallel[i] != serial[i];
    EXPECT_EQ(differ, 0u) << threads << " threads";
  }
}

// 1500 a side is three tiles, 1000 two; the filtered case keeps to four tiles.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ParallelTileWalk,
    ::testing::Values(WalkCase{"nineTilesSeparate", 1500, 1500, false, Layout::Separate, 0.0f, 3, 0.0f, {3, 8}},
                      WalkCase{"nineTilesInPlaceGrain", 1500, 1500, false, Layout::InPlace, 0.0f, 3, 0.5f, {2, 8}},
                      WalkCase{"sixteenBitInPlace", 1000, 1500, true, Layout::InPlace, 0.0f, 5, 0.0f, {3, 8}},
                      WalkCase{"oneColumnInPlace", 300, 1500, false, Layout::InPlace, 0.0f, 3, 0.0f, {2, 8}},
                      WalkCase{"oneStripWide", 1500, 200, false, Layout::InPlace, 0.0f, 3, 0.0f, {8}},
                      WalkCase{"shiftedOverlap", 1000, 1000, true, Layout::ShiftedOverlap, 0.0f, 3, 0.0f, {3}},
                      WalkCase{"blockFilterInPlace", 800, 800, false, Layout::InPlace, 1.0f, 0, 0.0f, {8}}),
    zvtest::ParamName());

struct Progress {
  int cancelAt = 0;
  std::vector<int> done;
  static int fn(int d, int, void* user) {
    auto* p = static_cast<Progress*>(user);
    // The vector has no lock, so this relies on the walk making its reports one at a time.
    p->done.push_back(d);
    return p->cancelAt == int(p->done.size()) ? 0 : 1;
  }
};

TEST(ParallelTileWalkCancel, ReportsStopInOrderAtTheRefusedTile) {
  zv::ThreadCountScope scope(4);
  const RgbImage img = mirroredRgb(photo(), 1500, 1500);  // nine tiles
  HostJobBuffer buffer(img, false, Layout::Separate);
  PSJob job = buffer.job();
  Progress p;
  // The fifth of nine tiles is refused. Its report is still recorded, as 5 * 10000 / 9 cut down to
  // 5555, and no later one may follow even if other threads have tiles in hand.
  p.cancelAt = 5;
  job.progress = &Progress::fn;
  job.user = &p;
  const float noise[6] = {0.5f, 0.02f, 0.0f, 0.5f, 0.007f, 0.0f};
  // Size, layout and thread list are placeholders here: the helper reads only the settings, and
  // the job takes its size from the buffer.
  const WalkCase c{"cancel", 0, 0, false, Layout::Separate, 0.0f, 3, 0.0f, {}};
  EXPECT_EQ(denoise(job, noise, c, nullptr), 0);
  EXPECT_EQ(p.done, (std::vector<int>{1111, 2222, 3333, 4444, 5555}));
}

TEST(ParallelTileWalkForeignHandle, FailsAtTheFirstTileUnread) {
  zv::ThreadCountScope scope(4);
  zvtest::UnreadablePage page;
  ASSERT_TRUE(page.ok());
  Hu3Handle* const p = page.as<Hu3Handle>();
  const RgbImage img = mirroredRgb(photo(), 1000, 1000);  // four tiles
  HostJobBuffer buffer(img, false, Layout::Separate);
  PSJob job = buffer.job();
  Progress progress;
  job.progress = &Progress::fn;
  job.user = &progress;
  const float noise[6] = {0.5f, 0.02f, 0.0f, 0.5f, 0.007f, 0.0f};
  // Strength 1 makes the walk need the handle; at 0 the foreign pointer would not matter.
  const WalkCase c{"foreign", 0, 0, false, Layout::Separate, 1.0f, 0, 0.0f, {}};
  Hu3Handle* foreign = p;
  EXPECT_EQ(denoise(job, noise, c, &foreign), -2);
  EXPECT_EQ(foreign, p);
  // One report, for tile 1 of 4, shows that the walk gave up there and did not go on to the other
  // tiles.
  EXPECT_EQ(progress.done, std::vector<int>{2500});
}

}  // namespace
