// Child programs through posix_spawn / waitpid / kill.
#include "platform/win/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/wait_policy.h"

extern char** environ;

namespace zvwin {

namespace {

struct ChildState {
  bool reaped = false;
  int exitCode = -1;
};

std::mutex gMutex;
std::map<pid_t, ChildState> gChildren;  // every child we started

void noteExit(ChildState& state, int status) {
  state.reaped = true;
  state.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reaps the child when it has ended; true when it is (now) gone. Caller holds gMutex.
bool reapIfEnded(pid_t pid, ChildState& state) {
  if (state.reaped) return true;
  int status = 0;
  pid_t r = ::waitpid(pid, &status, WNOHANG);
  if (r == pid) {
    noteExit(state, status);
    return true;
  }
  if (r < 0 && errno == ECHILD) {
    state.reaped = true;  // reaped elsewhere
    return true;
  }
  return false;
}

// The caller's environment for an image program, plus OMP_WAIT_POLICY=passive unless the
// caller chose a wait policy or spin count (wait_policy.h): the program's idle OpenMP workers then sleep
// instead of spinning, which on a busy machine (the host and its other work) made a
// preview several times slower. A bounded spin was measured against it on the adjustment
// export (24 megapixels, 8 of 15 cores, every stage on): GOMP_SPINCOUNT=100000 was about
// 15 % faster on a quiet machine (614 to 627 against 715 to 779 ms) but 1.5 times slower
// beside eight busy processes (1230 to 1283 against 818 to 850 ms, one thread 4096 to
// 4192 ms) and 2.5 times slower when other work on the machine came on top (2301 against
// 920 ms); spin counts of 1000 and 10000 lost under load as well. Sleeping workers keep 8
// threads well ahead of 1 on a loaded machine, so they stay. The entries of `extra` come
// first and replace the caller's of the same name. The strings live in `storage` and
// `extra`.
std::vector<char*> programEnvironment(std::string& storage, const std::vector<std::string>& extra) {
  std::vector<char*> env;
  bool chosen = false;
  for (const std::string& entry : extra) env.push_back(const_cast<char*>(entry.c_str()));
  auto replaced = [&extra](const char* entry) {
    for (const std::string& e : extra) {
      const std::size_t eq = e.find('=');
      if (eq != std::string::npos && std::strncmp(entry, e.c_str(), eq + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; e && *e; ++e) {
    if (replaced(*e)) continue;
    env.push_back(*e);
    chosen = chosen || zvChoosesWait(*e);
  }
  if (!chosen) {
    storage = ZV_WAIT_POLICY_VARIABLE "=" ZV_PASSIVE_WAIT_POLICY;
    env.push_back(storage.data());
  }
  env.push_back(nullptr);
  return env;
}

// Spawns argv (null-terminated) with envp in folder (empty: the current one) and records the child.
bool spawnChild(const char* file, char* const argv[], char* const envp[], const std::string& folder,
                bool searchPath, pid_t* pid, std::string* error) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The child inherits no handles but the standard ones: a host's open files,
  // sockets and pipes stay the host's.
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t child = 0;
  int rc = searchPath ? ::posix_spawnp(&child, file, &actions, nullptr, argv, envp)
                      : ::posix_spawn(&child, file, &actions, nullptr, argv, envp);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (error) *error = std::strerror(rc);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gChildren[child] = ChildState{};
  }
  if (pid) *pid = child;
  return true;
}

}  // namespace

bool launchProcess(const std::string& program, const std::string& folder, pid_t* pid, std::string* error,
                   const std::vector<std::string>& extraEnvironment) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  std::string storage;
  const std::vector<char*> env = programEnvironment(storage, extraEnvironment);
  return spawnChild(program.c_str(), argv, env.data(), folder, false, pid, error);
}

bool launchCommand(const std::vector<std::string>& argv, pid_t* pid, std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no command";
    return false;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return spawnChild(argv[0].c_str(), args.data(), environ, std::string(), true, pid, error);
}

bool isProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gChildren.find(pid);
    if (it != gChildren.end()) return !reapIfEnded(pid, it->second);
  }
  // Not one of ours: ask the system.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

void terminateProcess(pid_t pid, int graceMs) {
  if (pid <= 0) return;
  std::unique_lock<std::mutex> lock(gMutex);
  auto it = gChildren.find(pid);
  if (it == gChildren.end() || reapIfEnded(pid, it->second)) return;  // only our own, still unreaped
  ::kill(pid, SIGTERM);
  for (int waited = 0; waited < graceMs; waited += 5) {
    if (reapIfEnded(pid, it->second)) return;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lock.lock();
  }
  if (reapIfEnded(pid, it->second)) return;
  ::kill(pid, SIGKILL);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid) noteExit(it->second, status);
  else it->second.reaped = true;
}

int processExitCode(pid_t pid) {
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = gChildren.find(pid);
  return it != gChildren.end() && it->second.reaped ? it->second.exitCode : -1;
}

}  // namespace zvwin
