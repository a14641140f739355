// The matting solver's one-pass entry on composites of two photographs (astronaut over
// chelsea, a synthetic soft alpha; testkit/matting_composite.h) tiled to 256, 1024
// and 4096 kilopixels, with the direct and the conjugate gradient solver. Counters: the
// unknowns (band pixels), the seconds of the Laplacian, the assembly and the solve, and the
// mean absolute alpha error over the pixels to compute (0..255).
//
//   zvbench_matting --write-composites=FOLDER   writes the composites (raw planes, tri-map
//                                               and true alpha) for bench/peers/matting_peers.py
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_composites.h"
#include "bench/guarded_benchmark_main.h"
#include "testkit/matting_composite.h"
#include "zvenhlib/matting/matting_solver.h"

namespace {

// The 256 x 256 composite repeated over a square of `kilopixels` x 1024 pixels.
const zvtest::MattingComposite& tiledComposite(int kilopixels) {
  static std::vector<std::pair<int, zvtest::MattingComposite>> made;
  for (auto& [k, c] : made)
    if (k == kilopixels) return c;
  const int side = int(std::lround(std::sqrt(kilopixels * 1024.0)));
  zvtest::MattingComposite c = zvtest::tileMattingComposite(zvbench::compositeTile(), side, side);
  made.emplace_back(kilopixels, std::move(c));
  return made.back().second;
}

void runMatting(benchmark::State& state, bool direct) {
  const zvtest::MattingComposite& c = tiledComposite(int(state.range(0)));
  const auto planes = c.planes();
  std::vector<unsigned char> alpha;
  double laplacian = 0, assembly = 0, solve = 0;
  std::int64_t unknowns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    alpha = c.trimap;
    state.ResumeTiming();
    MattingSolver solver;
    solver.useDirect = direct ? 1 : 0;
    solver.solve(planes.data(), c.width, c.width, c.height, alpha.data(), c.width);
    laplacian = solver.laplacianSeconds;
    assembly = solver.assemblySeconds;
    solve = solver.solveSeconds;
    unknowns = solver.unknownCount;
  }
  state.counters["unknowns"] = double(unknowns);
  state.counters["laplacian_s"] = laplacian;
  state.counters["assembly_s"] = assembly;
  state.counters["solve_s"] = solve;
  state.counters["mae"] = c.unknownMae(alpha);
}

void BM_MattingDirect(benchmark::State& state) { runMatting(state, true); }
void BM_MattingCG(benchmark::State& state) { runMatting(state, false); }

BENCHMARK(BM_MattingDirect)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MattingCG)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

int writeComposites(const std::string& folder) {
  for (int k : {256, 1024, 4096})
    if (!zvbench::writeComposite(folder, k, tiledComposite(k))) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain(argv[0], [&] {
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], "--write-composites=", 19) == 0) return writeComposites(argv[i] + 19);
    return zvbench::runBenchmarks(argc, argv);
  });
}
