// Benchmarks that time a peer library beside us: our rows are named ".../zv...", the
// peer's the same with "/cv" in place of "/zv" (and "@Label" after it for another of the
// peer's calls beside the same row of ours); after the usual console output a table
// gives ours / peer for every pair that ran in this process.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef ZV_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#endif

namespace zvbench {

// Console output as usual, plus the CPU time of every run kept for the ratio table
// (CPU time: the machine may be shared, and wall time then counts the others' work).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    bool header = false;
    for (const auto& [name, peer] : times_) {
      const auto slash = name.find("/cv");
      if (slash == std::string::npos) continue;
      // "X/cv@Label" is the peer's other call for the row "X/zv".
      const auto at = name.find('@', slash);
      std::string ours = name.substr(0, at);
      ours.replace(slash, 3, "/zv");
      const auto it = times_.find(ours);
      if (it == times_.end()) continue;
      if (!header) {
        std::printf("\n%-44s %12s\n", "benchmark", "ours/OpenCV");
        header = true;
      }
      const std::string label = at == std::string::npos ? ours : ours + " (" + name.substr(at + 1) + ")";
      std::printf("%-44s %12.2f\n", label.c_str(), it->second / peer);
    }
  }

 private:
  std::map<std::string, double> times_;
};

// Google Benchmark's main with the ratio table; the peer runs on one thread, as our
// primitives do.
inline int runWithPeerRatios(int argc, char** argv) {
#ifdef ZV_BENCH_WITH_OPENCV
  cv::setNumThreads(1);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zvbench
