// The host's time limit on its children: nothing happens before it runs out; then every
// child is asked to end, and one that does not act on it (stopped) is forced.
#include "tools/host/child_time_limit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/param_names.h"

namespace {

// A child that sleeps until it is ended; stopped at once when asked, and then deaf to the
// request from its start (blocked before the fork), so that it ends by force whether the
// limit finds it before or after it stopped.
pid_t sleepingChild(bool stopped) {
  sigset_t term, before;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  if (stopped) ::sigprocmask(SIG_BLOCK, &term, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(120);  // never left behind, whatever the outcome
    if (stopped) ::raise(SIGSTOP);
    for (;;) ::pause();
  }
  if (stopped) {
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    // Until it has stopped, or has already been ended (a limit past its deadline may end
    // it first): the end is left to be reaped by whoever asks for it.
    siginfo_t info{};
    ::waitid(P_PID, id_t(pid), &info, WSTOPPED | WEXITED | WNOWAIT);
  }
  return pid;
}

// The signal that ended the child, 0 when it still runs after a generous wait.
int endingSignal(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    ::usleep(5000);
  }
  return 0;
}

TEST(ChildTimeLimit, ListsTheLivingChildren) {
  const pid_t child = sleepingChild(false);
  const std::vector<pid_t> children = zvhost::childProcesses();
  EXPECT_NE(std::find(children.begin(), children.end(), child), children.end());
  ::kill(child, SIGKILL);
  EXPECT_EQ(endingSignal(child), SIGKILL);
  const std::vector<pid_t> after = zvhost::childProcesses();
  EXPECT_EQ(std::find(after.begin(), after.end(), child), after.end());
}

TEST(ChildTimeLimit, ARunWithinTheLimitIsLeftAlone) {
  const pid_t child = sleepingChild(false);
  {
    zvhost::ChildTimeLimit limit(std::chrono::seconds(60));
    ::usleep(20000);
    EXPECT_FALSE(limit.expired());
  }
  zvhost::ChildTimeLimit none(std::chrono::milliseconds(0));
  EXPECT_EQ(::kill(child, 0), 0) << "still running";
  ::kill(child, SIGKILL);
  EXPECT_EQ(endingSignal(child), SIGKILL);
  EXPECT_FALSE(none.expired());
}

struct ExpiryCase {
  const char* label;
  bool stopped;
  int signal;  // that ends it
};

class ChildTimeLimitExpiry : public ::testing::TestWithParam<ExpiryCase> {};

TEST_P(ChildTimeLimitExpiry, EndsTheChild) {
  const ExpiryCase& c = GetParam();
  const pid_t child = sleepingChild(c.stopped);
  bool expired = false;
  {
    zvhost::ChildTimeLimit limit(std::chrono::milliseconds(50), std::chrono::milliseconds(200));
    EXPECT_EQ(endingSignal(child), c.signal);
    expired = limit.expired();
  }
  EXPECT_TRUE(expired);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildTimeLimitExpiry,
                         ::testing::Values(ExpiryCase{"running", false, SIGTERM}, ExpiryCase{"stopped", true, SIGKILL}),
                         zvtest::ParamName());

// Whether a process that is not ours to wait for has ended (gone, or a zombie of its parent).
bool hasEnded(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return true;
    const char state = text[text.rfind(')') + 2];
    if (state == 'Z' || state == 'X') return true;
    ::usleep(5000);
  }
  return false;
}

// A child that starts a helper of its own and sleeps (stopped when asked); the helper's
// number comes back through *helper. The helper ignores the polite request, as a busy one may.
pid_t childWithHelper(bool stopped, pid_t* helper) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::signal(SIGTERM, SIG_IGN);
      for (;;) ::pause();
    }
    if (::write(pipeEnds[1], &grandchild, sizeof grandchild) != ssize_t(sizeof grandchild)) ::_exit(1);
    if (stopped) ::raise(SIGSTOP);
    for (;;) ::pause();
  }
  if (::read(pipeEnds[0], helper, sizeof *helper) != ssize_t(sizeof *helper)) *helper = -1;
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  if (stopped) {
    siginfo_t info{};
    ::waitid(P_PID, id_t(pid), &info, WSTOPPED | WEXITED | WNOWAIT);  // its end is left to reap
  }
  return pid;
}

// The program's helpers end with it: they were left running after the program was ended.
TEST_P(ChildTimeLimitExpiry, EndsWhatTheChildStarted) {
  const ExpiryCase& c = GetParam();
  pid_t helper = -1;
  const pid_t child = childWithHelper(c.stopped, &helper);
  ASSERT_GT(child, 0);
  ASSERT_GT(helper, 0);
  {
    zvhost::ChildTimeLimit limit(std::chrono::milliseconds(50), std::chrono::milliseconds(200));
    EXPECT_EQ(endingSignal(child), c.signal);
    EXPECT_TRUE(hasEnded(helper)) << "the helper still runs";
  }
  ::kill(helper, SIGKILL);  // whatever the outcome, nothing is left behind
}

}  // namespace

// Every program of the run is ended, whenever it starts and whoever started it: one
// started before the deadline, one started after it (the limit looked once, at the
// deadline, and a program the module started later ran to its end), a helper left behind
// by its parent before the deadline (given to the system's first process, it was out of
// sight), one started after it, and a stopped program started after the deadline. A run
// that ends within the limit leaves none of its programs running either: a helper that
// left the session (setsid) when its program ended at once, one double-forked, one left
// by a plain fork, a program still running (each ran on after the host had ended); so
// does a helper detached by a program that ended on its own after the deadline.
enum class Start { BeforeDeadline, AfterDeadline };
enum class Shape { Program, Stopped, OrphanedHelper, DetachedHelper, DoubleForkedHelper, LateDetachedHelper };
enum class RunEnds { PastTheDeadline, WithinTheLimit };

struct EveryProgramCase {
  const char* label;
  Start start;
  Shape shape;
  RunEnds runEnds = RunEnds::PastTheDeadline;
};

// A program that hands its work to a helper and ends: the helper ignores the polite request
// and is left behind by its parent (orphaned), or leaves the session and process group as
// daemons detach (setsid), and (doubleFork) is started by a child that ends at once too. The
// program ends after `exitAfter` (deaf to the request until then) and is reaped here, as the
// filter reaps it; the helper's number is returned. Both are deaf to the request from their
// start, so that a limit already past still finds the helper started.
pid_t helperLeftBehind(bool leavesSession, bool doubleFork, std::chrono::milliseconds exitAfter) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  sigset_t term, before;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &term, &before);
  const pid_t program = ::fork();
  if (program == 0) {
    ::close(pipeEnds[0]);
    if (::fork() == 0) {
      if (leavesSession) ::setsid();
      if (doubleFork && ::fork() != 0) ::_exit(0);
      ::alarm(120);  // never left behind, whatever the outcome
      ::signal(SIGTERM, SIG_IGN);
      const pid_t self = ::getpid();  // told by the helper: its parent may be gone already
      if (::write(pipeEnds[1], &self, sizeof self) != ssize_t(sizeof self)) ::_exit(1);
      ::close(pipeEnds[1]);
      for (;;) ::pause();
    }
    ::usleep(useconds_t(exitAfter.count() * 1000));
    ::_exit(0);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(pipeEnds[1]);
  pid_t helper = -1;
  if (::read(pipeEnds[0], &helper, sizeof helper) != ssize_t(sizeof helper)) helper = -1;
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(program, &status, 0);
  return helper;
}

class ChildTimeLimitEveryProgram : public ::testing::TestWithParam<EveryProgramCase> {};

TEST_P(ChildTimeLimitEveryProgram, IsEndedAndTheRunCountsAsCut) {
  const EveryProgramCase& c = GetParam();
  const bool withinTheLimit = c.runEnds == RunEnds::WithinTheLimit;
  // A generous grace: a program that ignores the request is forced only after it (a
  // parent found by the limit has that long to start its helper).
  auto limit = std::make_unique<zvhost::ChildTimeLimit>(withinTheLimit ? std::chrono::milliseconds(60000)
                                                                      : std::chrono::milliseconds(50),
                                                        std::chrono::milliseconds(2000));
  auto start = [&c] {
    switch (c.shape) {
      case Shape::OrphanedHelper: return helperLeftBehind(false, false, std::chrono::milliseconds(0));
      case Shape::DetachedHelper: return helperLeftBehind(true, false, std::chrono::milliseconds(0));
      case Shape::DoubleForkedHelper: return helperLeftBehind(true, true, std::chrono::milliseconds(0));
      case Shape::LateDetachedHelper: return helperLeftBehind(true, false, std::chrono::milliseconds(300));
      default: return sleepingChild(c.shape == Shape::Stopped);
    }
  };
  pid_t pid = c.start == Start::BeforeDeadline ? start() : 0;
  if (c.start == Start::AfterDeadline) {
    for (int i = 0; i < 2000 && !limit->expired(); ++i) ::usleep(5000);
    ASSERT_TRUE(limit->expired());
    ::usleep(50000);  // well after the deadline's own round
    pid = start();
  }
  ASSERT_GT(pid, 0);
  bool cut = false;
  if (withinTheLimit) {
    EXPECT_FALSE(limit->expired());
    limit.reset();  // the run ends
  } else {
    cut = limit->endedAProgram();
  }
  if (c.shape == Shape::Program || c.shape == Shape::Stopped) {
    EXPECT_EQ(endingSignal(pid), c.shape == Shape::Stopped ? SIGKILL : SIGTERM);
  } else {
    EXPECT_TRUE(hasEnded(pid)) << "the helper still runs";
    ::kill(pid, SIGKILL);  // whatever the outcome, nothing is left behind
  }
  if (limit) cut = limit->endedAProgram();
  EXPECT_EQ(cut, !withinTheLimit) << "a run that ended within the limit is not cut";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChildTimeLimitEveryProgram,
    ::testing::Values(EveryProgramCase{"programBeforeTheDeadline", Start::BeforeDeadline, Shape::Program},
                      EveryProgramCase{"programAfterTheDeadline", Start::AfterDeadline, Shape::Program},
                      EveryProgramCase{"stoppedAfterTheDeadline", Start::AfterDeadline, Shape::Stopped},
                      EveryProgramCase{"orphanedHelperBeforeTheDeadline", Start::BeforeDeadline, Shape::OrphanedHelper},
                      EveryProgramCase{"orphanedHelperAfterTheDeadline", Start::AfterDeadline, Shape::OrphanedHelper},
                      EveryProgramCase{"detachedHelperOfALateExit", Start::BeforeDeadline, Shape::LateDetachedHelper},
                      EveryProgramCase{"detachedHelperWithinTheLimit", Start::BeforeDeadline, Shape::DetachedHelper,
                                       RunEnds::WithinTheLimit},
                      EveryProgramCase{"doubleForkedHelperWithinTheLimit", Start::BeforeDeadline,
                                       Shape::DoubleForkedHelper, RunEnds::WithinTheLimit},
                      EveryProgramCase{"orphanedHelperWithinTheLimit", Start::BeforeDeadline, Shape::OrphanedHelper,
                                       RunEnds::WithinTheLimit},
                      EveryProgramCase{"programWithinTheLimit", Start::BeforeDeadline, Shape::Program,
                                       RunEnds::WithinTheLimit}),
    zvtest::ParamName());

// A limit that ran out with nothing to end did not cut the run.
TEST(ChildTimeLimit, ExpiredWithNothingToEndCutsNothing) {
  zvhost::ChildTimeLimit limit(std::chrono::milliseconds(20), std::chrono::milliseconds(200));
  for (int i = 0; i < 2000 && !limit.expired(); ++i) ::usleep(5000);
  EXPECT_TRUE(limit.expired());
  EXPECT_FALSE(limit.endedAProgram());
}
