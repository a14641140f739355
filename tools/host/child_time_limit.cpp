// The host's time limit on the programs its filters start.
#include "tools/host/child_time_limit.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zvhost {

namespace {

// The parent and state of a process from /proc; false when it is gone.
bool processStat(pid_t pid, pid_t* parent, char* state) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  // "pid (name) S ppid ...": the name may hold spaces and brackets, so read after the last ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return false;
  *state = text[close + 2];
  *parent = pid_t(std::strtol(text.c_str() + close + 4, nullptr, 10));
  return true;
}

bool isLivingChild(pid_t pid) {
  pid_t parent = 0;
  char state = 0;
  return processStat(pid, &parent, &state) && parent == ::getpid() && state != 'Z' && state != 'X';
}

}  // namespace

std::vector<pid_t> childProcesses() {
  std::vector<pid_t> children;
  DIR* proc = ::opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || !end || *end != '\0') continue;
    if (isLivingChild(pid_t(pid))) children.push_back(pid_t(pid));
  }
  ::closedir(proc);
  return children;
}

ChildTimeLimit::ChildTimeLimit(std::chrono::milliseconds limit, std::chrono::milliseconds grace) : grace_(grace) {
  if (limit.count() <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  watcher_ = std::thread([this, deadline] { watch(deadline); });
}

ChildTimeLimit::~ChildTimeLimit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void ChildTimeLimit::watch(std::chrono::steady_clock::time_point deadline) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_until(lock, deadline, [this] { return stop_; })) return;
  }
  expired_ = true;
  // The filter reaps its program; only signals go from here, and only to processes
  // that are still children of ours.
  std::vector<pid_t> children = childProcesses();
  for (pid_t pid : children) ::kill(pid, SIGTERM);
  const auto forceAt = std::chrono::steady_clock::now() + grace_;
  while (std::chrono::steady_clock::now() < forceAt) {
    bool anyLeft = false;
    for (pid_t pid : children) anyLeft = anyLeft || isLivingChild(pid);
    if (!anyLeft) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A stopped program does not act on the request: it is forced.
  for (pid_t pid : children)
    if (isLivingChild(pid)) ::kill(pid, SIGKILL);
}

}  // namespace zvhost
