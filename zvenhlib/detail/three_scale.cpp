// The common smoothing pass, the cross median and the three scale routines, run by
// FinoraEngine::smoothScales as three OpenMP sections.
#include "zvenhlib/detail/three_scale.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_median.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvenhlib/detail/wls_solver.h"
#include "zvutils/threading/ordered_walk.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/plane_tiling.h"
#include "zvutils/ipp_status.h"

namespace zv::detail {

namespace {

using zv::OrderedWalkEnd;
using zv::OrderedWalkStarts;
using zv::orderedParallelWalk;

constexpr int kSmallIterations = 30, kMediumIterations = 30;
constexpr int kLargeCoarseIterations = 35, kLargeFineIterations = 15;
constexpr float kSmallRampShape = 0.02f, kRampShape = 0.01f;

std::atomic_ref<std::int32_t> counter(std::int32_t& v) { return std::atomic_ref<std::int32_t>(v); }

// The level as the signed 16-bit plane the tilers read (its samples are 0..32767).
const short* asPlane(const PlaneU16& p) { return reinterpret_cast<const short*>(p.data); }
short* asPlane(PlaneU16& p) { return reinterpret_cast<short*>(p.data); }

void copyTile(const GIMG<float>& from, GIMG<float>& to) {
  zv::checkIpp(ippiCopy_32f_C1R(from.data, from.step, to.data, to.step, from.roiSize()));
}

bool cancelled(FinoraEngine& e) { return counter(e.cancelled).load() != 0; }

}  // namespace

void limitTo32767(PlaneU16& level) {
  zv::checkIpp(ippiThreshold_GT_16u_C1IR(level.data, level.step, level.roiSize(), 32767));
}

void crossMedian(const PlaneU16& a, PlaneU16& b) {
  const int w = a.roiWidth, h = a.roiHeight;
  if (w > 2 && h > 2)
    zv::checkIpp(ippiFilterMedianCross_16s_C1R(reinterpret_cast<const short*>(a.row(1)) + 1, a.step,
                                               reinterpret_cast<short*>(b.row(1)) + 1, b.step, {w - 2, h - 2}, ippMskSize3x3));
  PlaneU16 source(w, h, a.data, a.step);
  source.copyBorderTo(b, 1, 1);
}

namespace {

// The threads a pass may use: all of them on its own, its team's share inside the scale
// sections (the sections run at once, so each takes about a third).
int passThreads() {
  const int all = omp_get_max_threads();
  if (!omp_in_parallel()) return all;
  const int team = std::max(1, omp_get_num_threads());
  return std::max(1, (all + team - 1) / team);
}

// What one worker of a pass keeps from tile to tile: its solver and guide image.
struct PassWorker {
  WlsSolver solver;
  GIMG<float> guide;
  PassWorker(int w, int h) : guide(w, h) {}
};

}  // namespace

bool smoothingPass(FinoraEngine& e, PlaneU16* const* inputs, int inputCount, PlaneU16& level,
                   const SmoothingPass& p, int budget) {
  const int w = level.roiWidth, h = level.roiHeight;
  // Thread 0 of the sections (the caller's thread) is the one that reports.
  const bool reports = omp_get_thread_num() == 0;
  BlockProcPmPn tiler;
  tiler.rampShape = p.rampShape;
  PlaneU16 result(w, h);
  // The tiler reads its inputs with one row step: a second input of another step is read
  // from a copy beside the first.
  std::unique_ptr<PlaneU16> second;
  const PlaneU16* secondInput = inputCount > 1 ? inputs[1] : nullptr;
  if (secondInput && secondInput->step != inputs[0]->step) {
    second = std::make_unique<PlaneU16>(w, h);
    zv::checkIpp(ippiCopy_16u_C1R(secondInput->data, secondInput->step, second->data, second->step, {w, h}));
    if (second->step != inputs[0]->step) return false;
    secondInput = second.get();
  }
  const short* in[2] = {asPlane(*inputs[0]), secondInput ? asPlane(*secondInput) : nullptr};
  short* out[1] = {asPlane(result)};
  // The inputs share one row step (levels of one pyramid have the same size and step).
  if (!tiler.init(inputCount, in, inputs[0]->step, 1, out, result.step, w, h, p.blockSize, p.blockSize, p.overlap,
                  e.alloc, e.free, e.allocUser))
    return false;
  const int step = p.step >= 0 ? p.step : budget / (tiler.tilesX * tiler.tilesY);

  // Tiles are solved on several threads at once (each worker with its own solver) and
  // written back in walk order, so the level is the one a serial walk gives.
  const std::vector<TileOrigin> origins = tiler.origins();
  const int tiles = int(origins.size());
  const int threads = std::min(passThreads(), tiles);
  const int slotCount = 2 * threads;
  std::vector<std::unique_ptr<TilePlanes>> slots(static_cast<std::size_t>(slotCount));
  for (auto& t : slots) t = std::make_unique<TilePlanes>(inputCount + 1, tiler.tileW, tiler.tileH);
  std::vector<std::unique_ptr<PassWorker>> workers(static_cast<std::size_t>(threads));
  for (auto& t : workers) t = std::make_unique<PassWorker>(tiler.tileW, tiler.tileH);

  const OrderedWalkEnd end = orderedParallelWalk(
      tiles, slotCount, threads,
      [&](int) {
        if (cancelled(e)) return false;
        const int done = counter(e.progressDone).fetch_add(step + 1) + step + 1;
        if (reports && !e.report(done)) counter(e.cancelled).fetch_add(1);
        return true;
      },
      [&](int i, int k) {
        const TileOrigin o = origins[std::size_t(i)];
        return tiler.readTile(o.x, o.y, slots[std::size_t(k)]->planes);
      },
      [&](int, int k, int t) {
        if (cancelled(e)) return false;
        GIMG<float>* const* tile = slots[std::size_t(k)]->planes;
        PassWorker& worker = *workers[std::size_t(t)];
        GIMG<float>& rhs = *tile[inputCount - 1];
        GIMG<float>& output = *tile[inputCount];
        copyTile(*tile[0], output);
        copyTile(rhs, worker.guide);
        worker.solver.smoothTile(rhs, output, worker.guide, p.lambda, p.alpha, true, p.iterations);
        return true;
      },
      [&](int, int k) { return tiler.setNextBlock(slots[std::size_t(k)]->planes); },
      [](int) { return 0; },  // the result is a plane of its own: no read waits for a write
      OrderedWalkStarts::CallingThread);
  tiler.release();
  if (cancelled(e)) return true;
  if (end != OrderedWalkEnd::Done) return false;
  zv::checkIpp(ippiThreshold_LT_16s_C1IR(asPlane(result), result.step, {w, h}, 0));
  zv::checkIpp(ippiCopy_16u_C1R(result.data, result.step, level.data, level.step, {w, h}));
  return true;
}

bool smoothSmallScale(FinoraEngine& e, PlaneU16& y, PlaneU16& out, const FinoraScaleSettings& s, int budget) {
  if (cancelled(e)) return true;
  ScalePyramid pyramid;
  pyramid.build(y, out, 1);
  PlaneU16& a1 = *pyramid.luminanceLevels[1];
  PlaneU16& b1 = *pyramid.resultLevels[1];
  zv::checkIpp(ippiCopy_16u_C1R(a1.data, a1.step, b1.data, b1.step, a1.roiSize()));
  limitTo32767(b1);
  PlaneU16* inputs[1] = {&b1};
  const SmoothingPass pass{levelOneLambda(s.lambda[0]), s.alpha[0], kSmallIterations, s.blockSize, s.overlap[0],
                           kSmallRampShape, -1};
  if (!smoothingPass(e, inputs, 1, b1, pass, budget)) return false;
  if (!cancelled(e)) pyramid.upsample(1);
  return true;
}

bool smoothMediumScale(FinoraEngine& e, PlaneU16& y, PlaneU16& out, const FinoraScaleSettings& s, int budget) {
  if (cancelled(e)) return true;
  ScalePyramid pyramid;
  pyramid.build(y, out, 1);
  PlaneU16& a1 = *pyramid.luminanceLevels[1];
  PlaneU16& b1 = *pyramid.resultLevels[1];
  limitTo32767(a1);
  crossMedian(a1, b1);
  PlaneU16* inputs[1] = {&b1};
  const SmoothingPass pass{levelOneLambda(s.lambda[1]), s.alpha[1], kMediumIterations, s.blockSize, s.overlap[1],
                           kRampShape, -1};
  if (!smoothingPass(e, inputs, 1, b1, pass, budget)) return false;
  if (!cancelled(e)) pyramid.upsample(1);
  return true;
}

bool smoothLargeScale(FinoraEngine& e, PlaneU16& y, PlaneU16& out, const FinoraScaleSettings& s, int budget) {
  if (cancelled(e)) return true;
  ScalePyramid pyramid;
  pyramid.build(y, out, 2);
  PlaneU16& a1 = *pyramid.luminanceLevels[1];
  PlaneU16& a2 = *pyramid.luminanceLevels[2];
  PlaneU16& b1 = *pyramid.resultLevels[1];
  PlaneU16& b2 = *pyramid.resultLevels[2];
  limitTo32767(a2);
  crossMedian(a2, b2);

  // Progress steps of the two passes: a quarter and three quarters of the budget, over
  // each pass's own tiles.
  auto tilesOf = [&](const PlaneU16& level) {
    TileWalk walk;
    walk.plan(level.roiWidth, level.roiHeight, s.blockSize, s.blockSize, s.overlap[2]);
    return walk.tilesX * walk.tilesY;
  };
  PlaneU16* coarse[1] = {&b2};
  const SmoothingPass first{levelTwoLambda(s.lambda[2]), s.alpha[2], kLargeCoarseIterations, s.blockSize,
                            s.overlap[2], kRampShape, budget / tilesOf(b2) / 4};
  if (!smoothingPass(e, coarse, 1, b2, first, budget)) return false;
  if (cancelled(e)) return true;
  pyramid.upsample(2);
  limitTo32767(b1);

  PlaneU16* both[2] = {&b1, &a1};
  const SmoothingPass second{levelOneLambda(s.lambda[2]), s.alpha[2], kLargeFineIterations, s.blockSize,
                             s.overlap[2], kRampShape, 3 * budget / tilesOf(b1) / 4};
  if (!smoothingPass(e, both, 2, b1, second, budget)) return false;
  if (!cancelled(e)) pyramid.upsample(1);
  return true;
}

}  // namespace zv::detail

bool FinoraEngine::smoothScales(const FinoraScaleSettings& s) {
  const int budget = (kProgressTotal - progressDone - 20) / 3;
  auto plane = [&](int k) {
    return PlaneU16(borderedWidth(), borderedHeight(), reinterpret_cast<unsigned short*>(planes[k]), planeStep);
  };
  PlaneU16 y = plane(0), small = plane(1), medium = plane(2), large = plane(3);
  std::atomic<bool> ok{true};
  zv::ExceptionCarrier carrier;
  auto scale = [&](int k) {
    bool (*const routine[3])(FinoraEngine&, PlaneU16&, PlaneU16&, const FinoraScaleSettings&, int) = {
        zv::detail::smoothSmallScale, zv::detail::smoothMediumScale, zv::detail::smoothLargeScale};
    PlaneU16* const out[3] = {&small, &medium, &large};
    if (!routine[k](*this, y, *out[k], s, budget)) ok = false;
  };
  // Three sections on up to three threads, each writing its own plane (all read the
  // luminance). The sections are dealt out by thread number, so the calling thread (0)
  // always runs the small scale and its progress calls see the others' work too.
  // Each section spreads its tiles over its share of the threads: one level of nesting.
  // Fewer threads than sections (a small image): the sections run one after another.
  const int sectionThreads = std::min(3, omp_get_max_threads());
  const int previousLevels = omp_get_max_active_levels();
  omp_set_max_active_levels(std::max(previousLevels, 2));
#pragma omp parallel num_threads(sectionThreads)
  {
    const int thread = omp_get_thread_num(), threads = omp_get_num_threads();
    for (int k = thread; k < 3; k += threads) carrier.run([&] { scale(k); });
  }
  omp_set_max_active_levels(previousLevels);
  carrier.rethrow();
  return ok;
}
