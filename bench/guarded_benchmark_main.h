// The main of every benchmark program: Google Benchmark's own main run through the
// guard every program's main uses, so that a failing benchmark (no memory for its
// image, an engine's exception) ends with a message and status 2, not an abort.
#pragma once

#include <benchmark/benchmark.h>

#include "zvutils/guarded_main.h"

namespace zvbench {

inline int runBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zvbench

#define ZV_BENCHMARK_MAIN()                                                                     \
  int main(int argc, char** argv) {                                                             \
    return zv::runGuardedMain(argv[0], [&] { return zvbench::runBenchmarks(argc, argv); });     \
  }
