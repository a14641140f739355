// The detail engine: throughput of its three plane tilers on a 24-megapixel image (a
// 16-bit host image into three planes, one plane into another, six planes into a 16-bit
// host image; tiles passed back unchanged) in megabytes of samples read per second; the
// weighted-least-squares smoothing of one 384 x 384 tile (30 iterations); the guided 2x
// upsampler onto a 12-megapixel plane; zvFinoraCreate on a 12-megapixel 8-bit image at 1
// and 8 threads (megapixels per second and the speed-up over one thread); zvFinoraProc
// on that image's decomposition: a 1000 x 750 preview at decimation 2 and the full-size
// rendering with and without 20 deblur iterations, at 1 and 8 threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <vector>

#include "bench/bench_photo.h"
#include "rqdll/src/finora/zvifinora20.h"
#include "bench/guarded_benchmark_main.h"
#include "zvenhlib/detail/guided_upsample.h"
#include "zvenhlib/detail/scale_pyramid.h"
#include "zvenhlib/detail/wls_solver.h"
#include "zvutils/plane_tiling.h"

namespace {

// Times each stage of the detail engine by itself and then through its public create and render
// calls. The tiler, smoothing and upsampling benchmarks take their pixels from one 6000 x 4000
// image, directly or through a luminance crop, while creation and rendering use a 4000 x 3000
// 8-bit image. Test images and the engine used for rendering are function-local statics, built on
// first use and kept until exit, so their cost stays outside the timed loops. Benchmarks that
// depend on the OpenMP thread count set it before their loop, and it stays in force afterwards.
constexpr int kWidth = 6000, kHeight = 4000;

// Samples are interleaved, three per pixel, so a row is 18,000 values and pixel (x, y) starts at
// index (y * 6000 + x) * 3.
const std::vector<std::uint16_t>& bigPhoto16() {
  static const std::vector<std::uint16_t> pixels = zvbench::mirroredPhoto<std::uint16_t>(kWidth, kHeight);
  return pixels;
}

struct Planes {
  // Row pitch in bytes: 12,064, or 6,032 samples, of which the last 32 are padding. It must stay
  // declared above samples, because members are initialised in declaration order and the
  // constructor sizes the vector from it.
  int step = kWidth * 2 + 64;
  std::vector<short> samples;
  explicit Planes(int count) : samples(std::size_t(step / 2) * kHeight * count, 1000) {}
  // Halves the byte pitch because the pointer counts in shorts; plane k starts 24,128,000 * k
  // samples in, and k must be below the constructor's count.
  short* plane(int k) { return samples.data() + std::size_t(step / 2) * kHeight * k; }
};

// Tiler 0: host -> 3 planes; 1: 1 plane -> 1 plane; 2: 6 planes -> host.
void BM_PlaneTilers(benchmark::State& state) {
  const int kind = int(state.range(0));
  omp_set_num_threads(int(state.range(1)));
  const std::vector<std::uint16_t>& host = bigPhoto16();
  std::vector<std::uint16_t> out(host.size());
  Planes in(6), outPlanes(3);
  const int hostRowBytes = kWidth * 6;
  std::int64_t bytes = 0;
  // Each pass builds and initialises a new tiler, so set-up is timed along with the copying. The
  // buffers are allocated once, above the loop.
  for (auto _ : state) {
    if (kind == 0) {
      BlockProcC3Pn t;
      t.rampShape = 0.01f;
      short* outs[3] = {outPlanes.plane(0), outPlanes.plane(1), outPlanes.plane(2)};
      t.init(PS_RGB16, host.data(), hostRowBytes, 3, outs, outPlanes.step, kWidth, kHeight, 384, 384,
             8.0f / 384, nullptr, nullptr, nullptr);
      while (t.getBlock()) t.setBlock();
      bytes += std::int64_t(host.size()) * 2;
    } else if (kind == 1) {
      BlockProcPmPn t;
      t.rampShape = 0.01f;
      const short* ins[1] = {in.plane(0)};
      short* outs[1] = {outPlanes.plane(0)};
      t.init(1, ins, in.step, 1, outs, outPlanes.step, kWidth, kHeight, 384, 384, 0.17f, nullptr, nullptr, nullptr);
      // This tiler hands out separate tiles, source first and destination second, so the
      // pass-through needs an explicit copy before setBlock. A null return ends the image.
      while (GIMG<float>** tiles = t.getBlock()) {
        for (int y = 0; y < t.tileH; ++y) std::copy_n(tiles[0]->row(y), t.tileW, tiles[1]->row(y));
        t.setBlock();
      }
      bytes += std::int64_t(kWidth) * kHeight * 2;
    } else {
      BlockProcPnC3 t;
      t.rampShape = 0.01f;
      const short* ins[6] = {in.plane(0), in.plane(1), in.plane(2), in.plane(3), in.plane(4), in.plane(5)};
      t.init(6, ins, in.step, PS_RGB16, out.data(), hostRowBytes, kWidth, kHeight, 348, 348, 0.1f, nullptr, nullptr,
             nullptr);
      while (t.getBlock()) t.setBlock();
      // Only samples read are counted: 288,000,000 bytes a pass here, against 144,000,000 for
      // tiler 0 and 48,000,000 for tiler 1. The 64-bit total is needed because eight such passes
      // already exceed an int.
      bytes += std::int64_t(kWidth) * kHeight * 2 * 6;
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlaneTilers)
    ->ArgNames({"tiler", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Luminance of the mirrored photograph as a 16-bit plane (0..32767).
std::unique_ptr<PlaneU16> lumaPlane(int w, int h) {
  // Takes the top-left w x h corner, not a scaled copy. Rows are still stepped by kWidth, so w may
  // not exceed 6000 nor h 4000.
  const std::vector<std::uint16_t>& host = bigPhoto16();
  auto p = std::make_unique<PlaneU16>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint16_t* px = host.data() + (std::size_t(y) * kWidth + x) * 3;
      // Caps the weighted sum before narrowing: a grey pixel of 40000 becomes 32767. Fractions are
      // dropped.
      p->row(y)[x] = std::uint16_t(std::min(32767.0, 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]));
    }
  return p;
}

void BM_WlsSmoothTile(benchmark::State& state) {
  constexpr int kTile = 384;
  const auto luma = lumaPlane(kTile, kTile);
  GIMG<float> input(kTile, kTile), output(kTile, kTile), guide(kTile, kTile);
  WlsSolver solver;
  for (auto _ : state) {
    // Refilled on every pass so that the output starts from the image and not from the last
    // result. The refill is inside the measured time.
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x)
        input.row(y)[x] = output.row(y)[x] = guide.row(y)[x] = luma->row(y)[x] / 32768.0f;
    solver.smoothTile(input, output, guide, float(0.6 / 3.5), 1.2f, true, 30);
  }
  state.SetItemsProcessed(state.iterations() * kTile * kTile);
}
BENCHMARK(BM_WlsSmoothTile)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GuidedUpsample2x(benchmark::State& state) {
  omp_set_num_threads(int(state.range(0)));
  constexpr int kFineW = 4000, kFineH = 3000;
  const auto guide = lumaPlane(kFineW, kFineH);
  PlaneU16 coarse(kFineW / 2, kFineH / 2), fine(kFineW, kFineH);
  // The coarse input is the guide itself reduced to 2000 x 1500, prepared once before timing.
  ScalePyramid::reduce(*guide, coarse);
  PlaneU16* c[1] = {&coarse};
  PlaneU16* f[1] = {&fine};
  PlaneU16* g[1] = {guide.get()};
  for (auto _ : state) guidedUpsample2x(c, f, 1, g, 1, ScalePyramid::kRangeSigma);
  state.counters["MP/s"] = benchmark::Counter(double(kFineW) * kFineH / 1e6 * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GuidedUpsample2x)->ArgNames({"threads"})->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FinoraCreate(benchmark::State& state) {
  constexpr int kW = 4000, kH = 3000;
  static const std::vector<std::uint8_t> photo = zvbench::mirroredPhoto<std::uint8_t>(kW, kH);
  // Survives between runs so that the 8-thread run can divide by the 1-thread time. This relies on
  // Arg(1) running first; if only 8 threads are selected it stays 0 and no speedup is reported.
  static double oneThread = 0.0;
  const int threads = int(state.range(0));
  omp_set_num_threads(threads);
  const PSImage image{PS_RGB8, 0, const_cast<std::uint8_t*>(photo.data()), kW * 3, kW, kH, 0};
  const float lambda[3] = {0.1f, 0.6f, 3.2f}, alpha[3] = {1.2f, 1.2f, 1.2f}, overlap[3] = {0.1f, 0.17f, 0.3f};
  double seconds = 0.0;
  for (auto _ : state) {
    int status = 0;
    // A separate clock covers creation alone. The benchmark's own time also includes zvFinoraFree,
    // so the two figures differ slightly.
    const double t0 = omp_get_wtime();
    FinoraEngine* engine = zvFinoraCreate(nullptr, &image, 0, lambda, alpha, 384, overlap, &status);
    seconds += omp_get_wtime() - t0;
    if (!engine || status != 1) {
      state.SkipWithError(("zvFinoraCreate status " + std::to_string(status)).c_str());
      break;
    }
    zvFinoraFree(engine);
  }
  // The lower bound of 1 avoids dividing by zero iterations. With 8 s on one thread and 2 s on
  // eight, the speed-up is 4.
  const double perRun = seconds / double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["MP/s"] = double(kW) * kH / 1e6 / perRun;
  if (threads == 1) oneThread = perRun;
  if (oneThread > 0.0) state.counters["speedup"] = oneThread / perRun;
}
BENCHMARK(BM_FinoraCreate)->ArgNames({"threads"})->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One decomposition of the 12-megapixel photograph for the rendering benchmarks.
struct SharedEngine {
  static constexpr int kW = 4000, kH = 3000;
  FinoraEngine* engine = nullptr;
  SharedEngine() {
    // Being static and finished before the constructor returns, the pixels are destroyed after the
    // shared engine, so the image it was given outlives it.
    static const std::vector<std::uint8_t> photo = zvbench::mirroredPhoto<std::uint8_t>(kW, kH);
    const PSImage image{PS_RGB8, 0, const_cast<std::uint8_t*>(photo.data()), kW * 3, kW, kH, 0};
    const float lambda[3] = {0.1f, 0.6f, 3.2f}, alpha[3] = {1.2f, 1.2f, 1.2f}, overlap[3] = {0.1f, 0.17f, 0.3f};
    int status = 0;
    engine = zvFinoraCreate(nullptr, &image, 0, lambda, alpha, 384, overlap, &status);
  }
  ~SharedEngine() { zvFinoraFree(engine); }
  // The first caller pays for the decomposition, at the thread count then set; later callers get
  // the same pointer, which is null if creation failed.
  static FinoraEngine* get() {
    static SharedEngine shared;
    return shared.engine;
  }
};

// A typical setting: small details and their boost raised, a little contrast and colour.
int renderBoosted(FinoraEngine* engine, std::vector<std::uint8_t>& out, const ProcRect& rect, int iterations) {
  // Rows are packed without padding, so out must hold width * height * 3 bytes, with the size
  // taken in rendered pixels.
  const PSImage dst{PS_RGB8, 0, out.data(), rect.width * 3, rect.width, rect.height, 0};
  const float details[3] = {0.6f, 0.2f, 0.0f}, boosts[3] = {0.4f, 0.0f, 0.0f}, tone[3] = {0.0f, 0.0f, 0.0f};
  return zvFinoraProc(engine, nullptr, &dst, &rect, details, boosts, 0.0f, 0.2f, 0.0f, 0.1f, tone, 0.2f, 0.0f, 0.0f,
                      1.0f, iterations);
}

void renderLoop(benchmark::State& state, const ProcRect& rect, int iterations) {
  omp_set_num_threads(int(state.range(0)));
  // Fetched before the loop, so a first-time decomposition is not counted as rendering.
  FinoraEngine* engine = SharedEngine::get();
  if (!engine) {
    state.SkipWithError("zvFinoraCreate failed");
    return;
  }
  std::vector<std::uint8_t> out(std::size_t(rect.width) * rect.height * 3);
  for (auto _ : state) {
    const int rc = renderBoosted(engine, out, rect, iterations);
    if (rc != 1) {
      state.SkipWithError(("zvFinoraProc " + std::to_string(rc)).c_str());
      break;
    }
  }
  // The rate counts rendered pixels: a preview pass adds 0.75 megapixels, not the 3 that its
  // region covers in the image.
  state.counters["MP/s"] = benchmark::Counter(double(rect.width) * rect.height / 1e6 * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

// The view's region of 2000 x 1500 image pixels shown at 50 %: 1000 x 750 rendered pixels.
void BM_FinoraPreview(benchmark::State& state) { renderLoop(state, ProcRect{500, 400, 1000, 750, 2}, 0); }
BENCHMARK(BM_FinoraPreview)->ArgNames({"threads"})->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FinoraRender(benchmark::State& state) {
  renderLoop(state, ProcRect{0, 0, SharedEngine::kW, SharedEngine::kH, 1}, int(state.range(1)));
}
// Four runs, one for each pairing of thread count and deblur setting, with a single iteration
// each.
BENCHMARK(BM_FinoraRender)
    ->ArgNames({"threads", "deblur"})
    ->ArgsProduct({{1, 8}, {0, 20}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_MAIN()
