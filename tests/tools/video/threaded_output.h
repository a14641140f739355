// Test support for the zvvideo tests: the bytes of the .y4m file a run writes with a given
// number of OpenMP threads, so that a test can hold the frames worked on side by side to
// the frames of one thread.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace zvvideo_test {

// zvvideo with `args` (MODE and options, INPUT last) writing folder/t<threads>.y4m under
// OMP_NUM_THREADS=threads; the file's bytes (a failed run fails the test).
inline std::string outputWithThreads(const std::vector<std::string>& args, const std::string& folder,
                                     const std::string& threads) {
  const std::string out = folder + "/t" + threads + ".y4m";
  std::vector<std::string> argv{ZVVIDEO};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(out);
  const zvtest::CapturedRun run = zvtest::runCapturing(argv, folder, 120000, {"OMP_NUM_THREADS=" + threads});
  EXPECT_EQ(0, run.exitCode) << run.err;
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zvvideo_test
