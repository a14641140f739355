// The host's time limit on the programs its filters start.
#include "tools/host/child_time_limit.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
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

// A program the limit has found: its start time (which tells it from a later process given
// the same number), the parent it had when found, and when it was asked to end.
struct Tracked {
  unsigned long long startTime = 0;
  pid_t firstParent = 0;
  bool asked = false;
  std::chrono::steady_clock::time_point askedAt{};
};
using Tree = std::map<pid_t, Tracked>;
// Processes that were ours before the run, by their start times: not the run's to end.
using Before = std::map<pid_t, unsigned long long>;

bool wasThereBefore(const Before& before, pid_t pid, const ProcessStat& st) {
  const auto it = before.find(pid);
  return it != before.end() && it->second == st.startTime;
}

// The children of every thread of the process, as the system lists them; false when it
// does not (a kernel without those lists).
bool childrenOf(pid_t pid, std::vector<pid_t>* children) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return false;
  bool listed = false;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/children");
    if (!in) continue;
    listed = true;
    for (long child = 0; in >> child;) children->push_back(pid_t(child));
  }
  ::closedir(dir);
  return listed;
}

// Adds to *tree our children and everything they started, but for what was there before the
// run and what that started (a process that is gone or was ended keeps its place, so that
// one orphaned on the way is still forced). The system's lists of children are walked from
// this process down; without them every process is read.
void addDescendants(Tree* tree, const Before& before) {
  std::vector<pid_t> parents{::getpid()}, children;
  if (childrenOf(::getpid(), &children)) {
    while (!parents.empty()) {
      const pid_t parent = parents.back();
      parents.pop_back();
      children.clear();
      childrenOf(parent, &children);
      for (const pid_t child : children) {
        ProcessStat st;
        if (!processStat(child, &st) || !isLiving(st) || wasThereBefore(before, child, st)) continue;
        const auto known = tree->find(child);
        if (known == tree->end() || known->second.startTime != st.startTime)
          (*tree)[child] = Tracked{st.startTime, st.parent};
        parents.push_back(child);
      }
    }
    return;
  }
  const std::map<pid_t, ProcessStat> all = livingProcesses();
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, st] : all) {
      if (tree->count(pid) || wasThereBefore(before, pid, st)) continue;
      const auto parent = tree->find(st.parent);
      if (st.parent == ::getpid() || (parent != tree->end() && all.count(st.parent) &&
                                      all.at(st.parent).startTime == parent->second.startTime)) {
        (*tree)[pid] = Tracked{st.startTime, st.parent};
        grew = true;
      }
    }
  }
}

// One round over the tree: a living program not yet asked is asked to end (a stopped one
// is forced at once: it would not act on the request), one asked longer than the grace ago
// is forced, and a helper we adopted that has ended is reaped (its first parent, which would
// have, is gone). True when any of the tree still lives; *ended, when given, is set before
// the first signal goes (the filter may take the ending program for a crash at once).
bool endRound(Tree* tree, std::chrono::milliseconds grace, bool forceAll, std::atomic<bool>* ended) {
  const auto now = std::chrono::steady_clock::now();
  bool any = false;
  for (auto& [pid, t] : *tree) {
    ProcessStat st;
    if (!processStat(pid, &st) || st.startTime != t.startTime) continue;
    if (!isLiving(st)) {
      if (st.state == 'Z' && st.parent == ::getpid() && t.firstParent != ::getpid()) ::waitpid(pid, nullptr, WNOHANG);
      continue;
    }
    any = true;
    const bool stopped = st.state == 'T' || st.state == 't';
    if (forceAll || stopped || (t.asked && now - t.askedAt >= grace)) {
      if (ended) *ended = true;
      ::kill(pid, SIGKILL);
    } else if (!t.asked) {
      if (ended) *ended = true;
      ::kill(pid, SIGTERM);
      t.asked = true;
      t.askedAt = now;
    }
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
  // What is ours already is not the run's: it is left alone when the run ends in time.
  Tree before;
  addDescendants(&before, {});
  for (const auto& [pid, t] : before) before_[pid] = t.startTime;
  // Programs orphaned during the run come to us, not to the system's first process.
  int was = 0;
  if (::prctl(PR_GET_CHILD_SUBREAPER, &was) == 0 && was == 0 && ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0)
    madeSubreaper_ = true;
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
  if (madeSubreaper_) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

bool ChildTimeLimit::pause(std::chrono::milliseconds period) {
  std::unique_lock<std::mutex> lock(mutex_);
  return wake_.wait_for(lock, period, [this] { return stop_; });
}

namespace {

constexpr auto kRound = std::chrono::milliseconds(10);

// Ends what is left of the tree once the module has returned: asked, forced after the
// grace. Done once a fresh look finds none of it living (a program may start a helper as it
// ends), or a grace after all was forced.
void endTheRest(Tree* tree, const Before& before, std::chrono::milliseconds grace, std::atomic<bool>* ended) {
  const auto forceAt = std::chrono::steady_clock::now() + grace;
  for (bool lookedAgain = false;;) {
    addDescendants(tree, before);
    const auto now = std::chrono::steady_clock::now();
    const bool living = endRound(tree, grace, now >= forceAt, ended);
    if (!living && lookedAgain) return;
    lookedAgain = !living;
    if (now >= forceAt + grace) return;
    if (living) std::this_thread::sleep_for(kRound);
  }
}

}  // namespace

void ChildTimeLimit::watch(std::chrono::steady_clock::time_point deadline) {
  Tree tree;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_until(lock, deadline, [this] { return stop_; })) {
      lock.unlock();
      // The run ended within the limit; what its programs left running (a helper that left
      // the session, one whose parent ended) is ended with it, without counting as a cut.
      endTheRest(&tree, before_, grace_, nullptr);
      return;
    }
  }
  expired_ = true;
  // The filter reaps its program; only signals go from here, to our children and to what
  // they started (a program's helpers would outlive it otherwise), each checked to be the
  // process that was found. The watch goes on until the module has returned: a program it
  // starts after the deadline is ended as it appears. Then what is left of the tree is
  // ended within the grace and forced after it.
  do {
    addDescendants(&tree, {});
    endRound(&tree, grace_, false, &ended_);
  } while (!pause(kRound));
  endTheRest(&tree, {}, grace_, &ended_);
}

}  // namespace zvhost
