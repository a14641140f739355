// Waiting for a child started through the process layer, bounded so that a child
// that never ends (or a zombie that is never reaped) fails the test instead of
// hanging it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/process.h"

namespace zvtest {

// True once the child has ended, false when it still runs after timeoutMs.
inline bool waitForChildEnd(pid_t pid, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (zvwin::isProcessAlive(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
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
// time-out), what it wrote, and its peak resident memory.
struct ProgramAnswer {
  int exitCode = -1;
  std::string out, err;
  long peakRssKb = 0;
};

// Runs argv in folder (standard output and error kept in files there) to its end.
inline ProgramAnswer runProgram(const std::vector<std::string>& argv, const std::string& folder,
                                int timeoutMs = 60000) {
  ProgramAnswer answer;
  const std::string outPath = folder + "/.stdout", errPath = folder + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return answer;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      answer.exitCode = -2;
      return answer;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  answer.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  answer.peakRssKb = usage.ru_maxrss;
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  answer.out = slurp(outPath);
  answer.err = slurp(errPath);
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return answer;
}

}  // namespace zvtest
