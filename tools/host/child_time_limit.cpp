// The host's time limit on the programs its filters start.
#include "tools/host/child_time_limit.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace zvhost {

namespace {

// What /proc says of a process: its parent, state and start time (which tells a process from
// a later one given the same number); false when it is gone.
struct ProcessStat {
  pid_t parent = 0;
  char state = 0;
  unsigned long long startTime = 0;
};
bool processStat(pid_t pid, ProcessStat* st) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  // "pid (name) S ppid ...": the name may hold spaces and brackets, so read after the last ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return false;
  st->state = text[close + 2];
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Fields from the state on: state is the 3rd, the parent the 4th, the start time the 22nd.
  for (int k = 3; k <= 22 && fields >> field; ++k) {
    if (k == 4) st->parent = pid_t(std::strtol(field.c_str(), nullptr, 10));
    if (k == 22) st->startTime = std::strtoull(field.c_str(), nullptr, 10);
  }
  return true;
}

bool isLiving(const ProcessStat& st) { return st.state != 'Z' && st.state != 'X'; }

// Every living process with its stat.
std::map<pid_t, ProcessStat> livingProcesses() {
  std::map<pid_t, ProcessStat> all;
  DIR* proc = ::opendir("/proc");
  if (!proc) return all;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    ProcessStat st;
    if (pid > 0 && end && *end == '\0' && processStat(pid_t(pid), &st) && isLiving(st)) all[pid_t(pid)] = st;
  }
  ::closedir(proc);
  return all;
}

// The programs to end: our children and everything they started, each with its start time,
// added to *tree (a process that is gone or was ended keeps its place, so that one orphaned
// on the way is still forced).
void addDescendants(std::map<pid_t, unsigned long long>* tree) {
  const std::map<pid_t, ProcessStat> all = livingProcesses();
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, st] : all) {
      if (tree->count(pid)) continue;
      const auto parent = tree->find(st.parent);
      if (st.parent == ::getpid() || (parent != tree->end() && all.count(st.parent) &&
                                      all.at(st.parent).startTime == parent->second)) {
        (*tree)[pid] = st.startTime;
        grew = true;
      }
    }
  }
}

// Signals the processes of the tree that still live as themselves; true when any did.
bool signalLiving(const std::map<pid_t, unsigned long long>& tree, int signal) {
  bool any = false;
  for (const auto& [pid, startTime] : tree) {
    ProcessStat st;
    if (!processStat(pid, &st) || !isLiving(st) || st.startTime != startTime) continue;
    any = true;
    if (signal != 0) ::kill(pid, signal);
  }
  return any;
}

}  // namespace

std::vector<pid_t> childProcesses() {
  std::vector<pid_t> children;
  for (const auto& [pid, st] : livingProcesses())
    if (st.parent == ::getpid()) children.push_back(pid);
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
  // The filter reaps its program; only signals go from here, to our children and to what
  // they started (a program's helpers would outlive it otherwise), each checked to be the
  // process that was found.
  std::map<pid_t, unsigned long long> tree;
  addDescendants(&tree);
  signalLiving(tree, SIGTERM);
  const auto forceAt = std::chrono::steady_clock::now() + grace_;
  while (std::chrono::steady_clock::now() < forceAt) {
    if (!signalLiving(tree, 0)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    addDescendants(&tree);  // started while ending
  }
  // A stopped program does not act on the request: it is forced.
  signalLiving(tree, SIGKILL);
}

}  // namespace zvhost
