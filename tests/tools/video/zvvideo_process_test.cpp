// The zvvideo program as a process: the wait its OpenMP workers are given (passive unless
// the caller chose one), started directly or through its loader, the name and arguments it
// keeps while it runs, and a run ended by a signal, which leaves no partial file and
// OUTPUT as it was; and the program's one copy of the video library (no engine library
// beside it).
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "testkit/library_symbols.h"
#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kChelsea = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";

// The value of the last "NAME = 'VALUE'" line the OpenMP runtime displayed, or "".
std::string lastDisplayed(const std::string& err, const std::string& name) {
  const std::string key = "  " + name + " = '";
  const std::size_t at = err.rfind(key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size(), to = err.find('\'', from);
  return to == std::string::npos ? std::string() : err.substr(from, to - from);
}

// The dynamic loader the program names (its interpreter), or "" when it names none.
std::string programLoader() {
  std::string loader;
  zvtest::detail::forEachOutputLine("readelf -l '" + std::string(ZVVIDEO) + "'", [&](const char* line) {
    const std::string text(line);
    const std::string key = "program interpreter: ";
    const std::size_t at = text.find(key);
    if (at != std::string::npos) loader = text.substr(at + key.size(), text.find(']', at) - at - key.size());
  });
  return loader;
}

// The program's command line, started directly or through its loader (as portable bundles
// start programs).
std::vector<std::string> startedAs(bool throughLoader, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (throughLoader) argv.push_back(programLoader());
  argv.push_back(ZVVIDEO);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The test's own environment chooses no wait, while it lasts.
class NoWaitChosen {
 public:
  NoWaitChosen() {
    env_.set("OMP_WAIT_POLICY", std::nullopt);
    env_.set("GOMP_SPINCOUNT", std::nullopt);
  }

 private:
  zvtest::ScopedEnv env_;
};

struct WaitRow {
  std::string name;
  std::vector<std::string> env;  // what the caller chose
  bool throughLoader;
  std::string policy, spinCount;  // what the runtime of the run works with
};

class ZvvideoWait : public ::testing::TestWithParam<WaitRow> {};

// The runtime displays its settings once, as it loads: the run is not started again.
TEST_P(ZvvideoWait, WorkersSleepUnlessTheCallerChose) {
  const WaitRow& row = GetParam();
  const NoWaitChosen unset;
  zvtest::TempFolder folder("zvvideo");
  std::vector<std::string> env = row.env;
  env.push_back("OMP_DISPLAY_ENV=verbose");
  const auto run = zvtest::runCapturing(
      startedAs(row.throughLoader, {"convert", "-q", "--frames", "2", "pan:" + kChelsea, folder.path + "/out.y4m"}),
      folder.path, 60000, env);
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ(row.policy, lastDisplayed(run.err, "OMP_WAIT_POLICY")) << run.err;
  EXPECT_EQ(row.spinCount, lastDisplayed(run.err, "GOMP_SPINCOUNT")) << run.err;
  const std::string begin = "OPENMP DISPLAY ENVIRONMENT BEGIN";
  EXPECT_EQ(run.err.find(begin), run.err.rfind(begin)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Callers, ZvvideoWait,
    ::testing::Values(WaitRow{"nothing_chosen", {}, false, "PASSIVE", "0"},
                      WaitRow{"active_chosen", {"OMP_WAIT_POLICY=active"}, false, "ACTIVE", "30000000000"},
                      WaitRow{"spin_count_chosen", {"GOMP_SPINCOUNT=5000"}, false, "PASSIVE", "5000"},
                      WaitRow{"nothing_chosen_through_the_loader", {}, true, "PASSIVE", "0"},
                      WaitRow{"active_chosen_through_the_loader", {"OMP_WAIT_POLICY=active"}, true, "ACTIVE", "30000000000"}),
    zvtest::ParamName());

std::string procFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct StartRow {
  std::string name;
  bool throughLoader;
};

class ZvvideoStarted : public ::testing::TestWithParam<StartRow> {};

// While it works the process is as it was started: its name (what `ps -C` and `pgrep -x`
// look for) and its whole command line.
TEST_P(ZvvideoStarted, KeepsItsNameAndArguments) {
  const StartRow& row = GetParam();
  const NoWaitChosen unset;
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/out.y4m", part = out + ".part";
  const std::vector<std::string> argv = startedAs(row.throughLoader, {"di", "-q", "--frames", "20000", "pan:" + kChelsea + ":0,0", out});
  pid_t pid = 0;
  ASSERT_TRUE(zvwin::launchCommand(argv, &pid, nullptr));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(part) && zvwin::isProcessAlive(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const bool running = std::filesystem::exists(part) && zvwin::isProcessAlive(pid);
  const std::string comm = procFile(pid, "comm"), cmdline = procFile(pid, "cmdline");
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(zvtest::waitForChildEnd(pid, 60000));
  ASSERT_TRUE(running) << "the run did not start writing";
  // The kernel names a process after the file it executed, up to 15 characters.
  const std::string executed = row.throughLoader ? programLoader() : std::string(ZVVIDEO);
  EXPECT_EQ(std::filesystem::path(executed).filename().string().substr(0, 15) + "\n", comm);
  std::string expected;
  for (const std::string& a : argv) expected += a + '\0';
  EXPECT_EQ(expected, cmdline);
}

INSTANTIATE_TEST_SUITE_P(Starts, ZvvideoStarted,
                         ::testing::Values(StartRow{"directly", false}, StartRow{"through_the_loader", true}),
                         zvtest::ParamName());

struct SignalRow {
  std::string name;
  int signal;
};

class ZvvideoInterrupted : public ::testing::TestWithParam<SignalRow> {};

// A long run over an earlier OUTPUT, signalled once its partial file holds frames.
TEST_P(ZvvideoInterrupted, RemovesThePartialFileAndKeepsTheEarlierOutput) {
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/out.y4m", part = out + ".part";
  const std::string earlier = "an earlier output\n";
  std::ofstream(out, std::ios::binary) << earlier;
  pid_t pid = 0;
  ASSERT_TRUE(zvwin::launchCommand({ZVVIDEO, "di", "-q", "--frames", "20000", "pan:" + kChelsea + ":0,0", out}, &pid, nullptr));
  // A few frames written (the file exists, and is past its header).
  const auto writing = [&part] {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(part, ec);
    return !ec && size >= 1000000;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!writing() && zvwin::isProcessAlive(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const bool wrote = writing();
  ASSERT_EQ(0, ::kill(pid, GetParam().signal));
  ASSERT_TRUE(zvtest::waitForChildEnd(pid, 60000));
  ASSERT_TRUE(wrote) << "the run wrote no frames before it was signalled";
  EXPECT_EQ(-1, zvwin::processExitCode(pid)) << "the run ends as the signal ends it";
  EXPECT_FALSE(std::filesystem::exists(part));
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ(earlier, std::string(std::istreambuf_iterator<char>(in), {}));
}

INSTANTIATE_TEST_SUITE_P(Signals, ZvvideoInterrupted,
                         ::testing::Values(SignalRow{"ctrl_c", SIGINT}, SignalRow{"terminate", SIGTERM},
                                           SignalRow{"hang_up", SIGHUP}),
                         zvtest::ParamName());

// The engines' handle interface and the drivers are the program's own: it loads no engine
// library at start, whose copy of the same code would run under settings of its own.
TEST(ZvvideoLinking, OneCopyOfTheVideoLibrary) {
  std::vector<std::string> needed;
  zvtest::detail::forEachOutputLine("readelf -d '" + std::string(ZVVIDEO) + "'", [&](const char* line) {
    if (std::string(line).find("(NEEDED)") != std::string::npos) needed.emplace_back(line);
  });
  ASSERT_FALSE(needed.empty()) << "readelf listed nothing";
  for (const std::string& n : needed) EXPECT_EQ(std::string::npos, n.find("libzvi")) << n;
  bool ownHandles = false;
  zvtest::detail::forEachOutputLine("nm --defined-only '" + std::string(ZVVIDEO) + "'", [&](const char* line) {
    ownHandles = ownHandles || std::string(line).find(" zvRezDIInit") != std::string::npos;
  });
  EXPECT_TRUE(ownHandles);
}

}  // namespace
