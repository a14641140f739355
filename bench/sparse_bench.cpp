// The sparse solver drivers on band systems (the 5x5-neighbour Laplacian of a 32-pixel
// strip, the shape of a matting band) of 65536, 262144 and 1048576 unknowns: the direct
// factorisation and the Jacobi-preconditioned conjugate gradient (two runs of at most 500
// steps, tolerances 1e-3 then 1e-5, as the matting solver runs it). Counters: the
// process's peak resident memory and the relative residual.
//
//   zvbench_sparse --write-mtx=FOLDER   writes the systems as Matrix Market files (for
//                                       bench/peers/sparse_peers.py) and exits
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/guarded_benchmark_main.h"
#include "testkit/sparse_systems.h"
#include "zvenhlib/sparse/cg_drivers.h"
#include "zvenhlib/sparse/direct_drivers.h"

namespace {

constexpr int kStrip = 32;

const zvtest::Upper& bandSystem(int n) {
  static std::vector<std::pair<int, zvtest::Upper>> made;
  for (auto& [size, a] : made)
    if (size == n) return a;
  made.emplace_back(n, zvtest::gridLaplacian(kStrip, n / kStrip, 2, 0.01));
  return made.back().second;
}

std::vector<double> rightHandSide(int n) {
  std::vector<double> b(n);
  for (int i = 0; i < n; ++i) b[i] = std::sin(0.001 * i) + 0.5;
  return b;
}

double peakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

double relativeResidual(const zvtest::Upper& a, const std::vector<double>& x, const std::vector<double>& b) {
  const std::vector<double> ax = zvtest::denseProduct(a, x);
  return zvtest::relativeError(ax, b);
}

void BM_SolvePardiso(benchmark::State& state) {
  const int n = int(state.range(0));
  const zvtest::Upper& a = bandSystem(n);
  const std::vector<double> b = rightHandSide(n);
  std::vector<float> values(a.values.begin(), a.values.end()), rhs(n), work(n);
  std::vector<int> rowStart = a.rowStart, columns = a.columns;
  for (auto _ : state) {
    state.PauseTiming();
    rhs.assign(b.begin(), b.end());
    state.ResumeTiming();
    if (solvePardiso(n, values.data(), rowStart.data(), columns.data(), rhs.data(), work.data(), 1, 2) != 0)
      state.SkipWithError("out of memory");
  }
  state.counters["peakMB"] = peakResidentMegabytes();
  state.counters["residual"] = relativeResidual(a, std::vector<double>(rhs.begin(), rhs.end()), b);
}

void BM_SolveCG(benchmark::State& state) {
  const int n = int(state.range(0));
  const zvtest::Upper& a = bandSystem(n);
  const std::vector<double> b = rightHandSide(n);
  std::vector<double> x(n), tmp(4 * std::size_t(n));
  const int limit = std::min(n, 500);
  for (auto _ : state) {
    std::fill(x.begin(), x.end(), 0.0);
    if (solveCG(n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), x.data(), tmp.data(), limit, 1e-3) < 0 ||
        solveCG(n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), x.data(), tmp.data(), limit, 1e-5) < 0) {
      state.SkipWithError("the solver refused its set-up");
      break;
    }
  }
  state.counters["peakMB"] = peakResidentMegabytes();
  state.counters["residual"] = relativeResidual(a, x, b);
}

BENCHMARK(BM_SolvePardiso)->Arg(65536)->Arg(262144)->Arg(1048576)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SolveCG)->Arg(65536)->Arg(262144)->Arg(1048576)->Unit(benchmark::kMillisecond)->UseRealTime();

// The systems as Matrix Market files: the full symmetric matrix's upper triangle
// ("symmetric" lists one triangle) and the right-hand side as a dense array.
int writeMatrixMarket(const std::string& folder) {
  for (int n : {65536, 262144, 1048576}) {
    const zvtest::Upper& a = bandSystem(n);
    const std::string base = folder + "/band_" + std::to_string(n);
    std::FILE* f = std::fopen((base + ".mtx").c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%%%%MatrixMarket matrix coordinate real symmetric\n%d %d %d\n", n, n, a.rowStart[n] - 1);
    // Upper triangle by rows = lower triangle with row and column swapped.
    for (int i = 0; i < n; ++i)
      for (int k = a.rowStart[i] - 1; k < a.rowStart[i + 1] - 1; ++k)
        std::fprintf(f, "%d %d %.17g\n", a.columns[k], i + 1, a.values[k]);
    std::fclose(f);
    std::FILE* g = std::fopen((base + "_b.mtx").c_str(), "w");
    if (!g) return 1;
    std::fprintf(g, "%%%%MatrixMarket matrix array real general\n%d 1\n", n);
    for (double v : rightHandSide(n)) std::fprintf(g, "%.17g\n", v);
    std::fclose(g);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain(argv[0], [&] {
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], "--write-mtx=", 12) == 0) return writeMatrixMarket(argv[i] + 12);
    return zvbench::runBenchmarks(argc, argv);
  });
}
