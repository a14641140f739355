// Waiting for a child started through the process layer, bounded so that a child
// that never ends (or a zombie that is never reaped) fails the test instead of
// hanging it. A caller's time-out bounds the child's work: the child is ended once it has
// used that much processor time on each thread it may use, or once a wall time several
// times the time-out has passed (what only a child that waits for ever reaches, however
// loaded the machine is).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/process.h"
#include "tests/support/processor_time.h"

namespace zvtest {

// A loaded machine stretches a child's wall time a few times over, never its work.
inline constexpr int kChildLoadAllowance = 4;

// When a child has run past its time-out: in processor time, or in a wall time only a hang
// reaches.
class ChildBound {
public:
  ChildBound(pid_t pid, int timeoutMs)
      : pid_(pid), cpuSeconds_(timeoutMs / 1000.0 * callThreads()),
        hangDeadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs) * kChildLoadAllowance) {}
  bool passed() {
    if (std::chrono::steady_clock::now() > hangDeadline_) return true;
    // The processor time is read now and then: the file is cheap, but not free.
    if (++polls_ % 20 != 0) return false;
    return childCpuSeconds(pid_) > cpuSeconds_;
  }

private:
  pid_t pid_;
  double cpuSeconds_;
  std::chrono::steady_clock::time_point hangDeadline_;
  int polls_ = 0;
};

// True once the child has ended, false when it still runs past its time-out.
inline bool waitForChildEnd(pid_t pid, int timeoutMs) {
  ChildBound bound(pid, timeoutMs);
  while (zvwin::isProcessAlive(pid)) {
    if (bound.passed()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Runs argv to its end: its exit code, -1 when killed or not started, -2 on time-out.
inline int runCommand(const std::vector<std::string>& argv, int timeoutMs = 20000) {
  pid_t pid = 0;
  if (!zvwin::launchCommand(argv, &pid, nullptr)) return -1;
  if (!waitForChildEnd(pid, timeoutMs)) {
    zvwin::terminateProcess(pid, 100);
    return -2;
  }
  return zvwin::processExitCode(pid);
}

// What a program answered: its exit status (-1 when killed or not started, -2 on
// time-out), what it wrote to standard output and error, its peak resident memory and the
// processor time it used (user and system, with its children's that it waited for).
struct ProgramAnswer {
  int exitCode = -1;
  std::string out, err;
  long peakRssKb = 0;
  double cpuSeconds = 0;
};
using CapturedRun = ProgramAnswer;

// How a child is run: its environment extended by `extraEnv` ("NAME=VALUE"), its address
// space limited to addressSpaceBytes when above 0 (RLIMIT_AS: what a program must do within a
// memory budget), and started in `folder` itself when inFolder.
struct ChildSetting {
  std::vector<std::string> extraEnv;
  long long addressSpaceBytes = 0;
  bool inFolder = false;
};

// Runs argv to its end (killed past its time-out) with standard output and error captured
// through files in `folder`, which are removed afterwards.
inline ProgramAnswer runChild(const std::vector<std::string>& argv, const std::string& folder, int timeoutMs,
                              const ChildSetting& setting) {
  ProgramAnswer run;
  const std::string outPath = folder + "/.child.out", errPath = folder + "/.child.err";
  // Everything the child needs is made before fork: it only opens, redirects and execs.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envText(setting.extraEnv);
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (setting.inFolder && chdir(folder.c_str()) != 0) _exit(126);
    if (setting.addressSpaceBytes > 0) {
      const rlimit limit{rlim_t(setting.addressSpaceBytes), rlim_t(setting.addressSpaceBytes)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  ChildBound bound(pid, timeoutMs);
  int status = 0;
  rusage usage{};
  bool ended = false;
  while (true) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      ended = true;
      break;
    }
    if (done < 0) break;
    if (bound.passed()) {
      kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      run.exitCode = -2;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ended) {
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakRssKb = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  }
  // What the child wrote, kept whatever became of it; the files go in every case.
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return run;
}

// Runs argv with its output captured in `folder`, the environment extended by extraEnv, and
// the address space limited when addressSpaceBytes > 0.
inline CapturedRun runCapturing(const std::vector<std::string>& argv, const std::string& folder, int timeoutMs = 60000,
                                const std::vector<std::string>& extraEnv = {}, long long addressSpaceBytes = 0) {
  return runChild(argv, folder, timeoutMs, ChildSetting{extraEnv, addressSpaceBytes, false});
}

// Runs argv in `folder` to its end.
inline ProgramAnswer runProgram(const std::vector<std::string>& argv, const std::string& folder,
                                int timeoutMs = 60000) {
  return runChild(argv, folder, timeoutMs, ChildSetting{{}, 0, true});
}

}  // namespace zvtest
