// The host's time limit on its children: nothing happens before it runs out; then every
// child is asked to end, and one that does not act on it (stopped) is forced.
#include "tools/host/child_time_limit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "tests/support/param_names.h"

namespace {

// A child that sleeps until it is ended; stopped at once when asked.
pid_t sleepingChild(bool stopped) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (stopped) ::raise(SIGSTOP);
    for (;;) ::pause();
  }
  if (stopped) {
    int status = 0;
    ::waitpid(pid, &status, WUNTRACED);  // until it has stopped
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

}  // namespace
