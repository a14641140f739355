// Child programs: started in their folder, seen alive while they run, reaped when
// they end (never alive forever as zombies), ended on request.
#include "platform/win/process.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// Launches small shell scripts as child programs and checks what they saw, how their end is
// reported and what a failed start returns. The fixture gives each test its own temporary folder,
// which holds the script and the output it writes. A child runs alongside the test, so a test
// waits for its end before reading an output file or exit code, or ends it with terminateProcess.
class ProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zvprocXXXXXX";
    // mkdtemp fills in the X characters of tmpl. The canonical form has no symbolic links, so it
    // can be compared with what pwd prints in the child.
    dir_ = fs::canonical(mkdtemp(tmpl)).string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string script(const char* name, const std::string& body) {
    std::string p = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement. That matters because Linux refuses
    // to execute a file that is still open for writing.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p;
  }
  // Bounded so a zombie fails the test.
  bool endsWithin(pid_t pid, int polls) { return zvtest::waitForChildEnd(pid, polls * 5); }
  std::string dir_;
};

struct ExitCase {
  const char* label;
  const char* body;
  int code;
};
class ProcessExit : public ProcessTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ProcessExit, AnEndedChildIsReapedAndReportsItsCode) {
  fs::create_directory(dir_ + "/work");
  std::string prog = script("prog", GetParam().body);
  pid_t pid = 0;
  std::string error;
  ASSERT_TRUE(zvwin::launchProcess(prog, dir_ + "/work", &pid, &error)) << error;
  // 4000 polls become a limit of 20000 in waitForChildEnd.
  ASSERT_TRUE(endsWithin(pid, 4000));
  EXPECT_FALSE(zvwin::isProcessAlive(pid));  // stays gone
  // The system hands out an exit status only once, so the code must still be known after the child
  // has been reaped.
  EXPECT_EQ(zvwin::processExitCode(pid), GetParam().code);
  zvwin::terminateProcess(pid);  // nothing left to end
}

// $# is the number of arguments, so the "args" case ends with 0 only if the program was started
// with none.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessExit,
                         ::testing::Values(ExitCase{"ok", "exit 0", 0}, ExitCase{"error", "exit 2", 2},
                                           ExitCase{"args", "exit $#", 0}),
                         zvtest::ParamName());

TEST_F(ProcessTest, RunsInItsFolder) {
  fs::create_directory(dir_ + "/work");
  // The relative name puts where.txt in the work folder only if the child really runs there.
  std::string prog = script("prog", "pwd > where.txt");
  pid_t pid = 0;
  ASSERT_TRUE(zvwin::launchProcess(prog, dir_ + "/work", &pid, nullptr));
  ASSERT_TRUE(endsWithin(pid, 4000));
  std::string where;
  std::getline(std::ifstream(dir_ + "/work/where.txt"), where);
  EXPECT_EQ(where, dir_ + "/work");
}

// A host's open files, sockets and pipes are its own: the child starts with the
// standard descriptors only, even where the host left one inheritable.
TEST_F(ProcessTest, OnlyTheStandardDescriptorsAreInherited) {
  const int file = ::open((dir_ + "/held.txt").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(file, 0);
  constexpr int kHeld = 47;
  ASSERT_EQ(::dup2(file, kHeld), kHeld);  // dup2 leaves close-on-exec off
  ::close(file);
  // Proves the descriptor is open here; otherwise "closed" from the child would show nothing. The
  // 47 in this path and in the script must match kHeld.
  ASSERT_TRUE(fs::exists("/proc/self/fd/47"));
  // $$ is the process id of the script's own shell, so the test looks at the launched program's
  // descriptors.
  std::string prog = script("prog", "if [ -e /proc/$$/fd/47 ]; then echo open; else echo closed; fi > fd47.txt");
  pid_t pid = 0;
  ASSERT_TRUE(zvwin::launchProcess(prog, dir_, &pid, nullptr));
  ::close(kHeld);
  ASSERT_TRUE(endsWithin(pid, 4000));
  std::string state;
  std::getline(std::ifstream(dir_ + "/fd47.txt"), state);
  EXPECT_EQ(state, "closed");
}

// An image program's idle OpenMP workers sleep unless the caller chose a policy or a
// spin count; a command opening a document gets the environment as it is.
struct WaitPolicyCase {
  const char* name;
  const char* preset;  // "NAME=value" set in the caller, or nullptr
  bool command;
  const char* seen;    // the child's OMP_WAIT_POLICY and GOMP_SPINCOUNT
};
class ProcessWaitPolicy : public ProcessTest, public ::testing::WithParamInterface<WaitPolicyCase> {};

TEST_P(ProcessWaitPolicy, ChildSeesTheExpectedPolicy) {
  const WaitPolicyCase& c = GetParam();
  ::unsetenv("OMP_WAIT_POLICY");
  ::unsetenv("GOMP_SPINCOUNT");
  // Both variables were cleared first, so the environment of the test run cannot decide the
  // result.
  if (c.preset) {
    const std::string kv = c.preset;
    // Splits at the first equals sign: "GOMP_SPINCOUNT=5000" gives the name GOMP_SPINCOUNT and the
    // value 5000.
    const auto eq = kv.find('=');
    ::setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
  }
  const std::string out = dir_ + "/env.txt";
  // ${NAME-unset} prints "unset" only for a variable that does not exist; an empty one would print
  // nothing. The output path is absolute because launchCommand is given no folder.
  std::string prog = script("prog", "echo \"${OMP_WAIT_POLICY-unset} ${GOMP_SPINCOUNT-unset}\" > '" + out + "'");
  pid_t pid = 0;
  std::string error;
  ASSERT_TRUE(c.command ? zvwin::launchCommand({prog}, &pid, &error) : zvwin::launchProcess(prog, dir_, &pid, &error))
      << error;
  ASSERT_TRUE(endsWithin(pid, 4000));
  std::string seen;
  std::getline(std::ifstream(out), seen);
  EXPECT_EQ(seen, c.seen);
}

// Either variable alone keeps the passive default away: with only the spin count set, the child
// sees "unset 5000".
INSTANTIATE_TEST_SUITE_P(Cases, ProcessWaitPolicy,
                         ::testing::Values(WaitPolicyCase{"unset", nullptr, false, "passive unset"},
                                           WaitPolicyCase{"policyChosen", "OMP_WAIT_POLICY=active", false,
                                                          "active unset"},
                                           WaitPolicyCase{"spinCountChosen", "GOMP_SPINCOUNT=5000", false,
                                                          "unset 5000"},
                                           WaitPolicyCase{"command", nullptr, true, "unset unset"}),
                         zvtest::ParamName());

// Entries the caller adds reach the program, in place of the caller's own of that name;
// the rest of the caller's environment stays.
TEST_F(ProcessTest, AddedEntriesReplaceTheCallersOfTheSameName) {
  ::setenv("ZV_PROCESS_TEST_A", "caller", 1);
  ::setenv("ZV_PROCESS_TEST_AB", "kept", 1);
  const std::string out = dir_ + "/env.txt";
  // The grep counts entries, since a duplicate would not show in the echoed value. Its trailing
  // equals sign keeps ZV_PROCESS_TEST_AB out of the count.
  std::string prog = script("prog", "echo \"$ZV_PROCESS_TEST_A $ZV_PROCESS_TEST_AB ${ZV_PROCESS_TEST_C-unset}\" > '" +
                                        out + "'; env | grep -c '^ZV_PROCESS_TEST_A=' >> '" + out + "'");
  pid_t pid = 0;
  std::string error;
  ASSERT_TRUE(zvwin::launchProcess(prog, dir_, &pid, &error, {"ZV_PROCESS_TEST_A=added", "ZV_PROCESS_TEST_C=new"}))
      << error;
  ASSERT_TRUE(endsWithin(pid, 4000));
  ::unsetenv("ZV_PROCESS_TEST_A");
  ::unsetenv("ZV_PROCESS_TEST_AB");
  std::ifstream in(out);
  std::string seen, count;
  std::getline(in, seen);
  std::getline(in, count);
  EXPECT_EQ(seen, "added kept new");
  EXPECT_EQ(count, "1") << "one entry of the name";
}

TEST_F(ProcessTest, MissingProgramIsReported) {
  pid_t pid = 0;
  std::string error;
  EXPECT_FALSE(zvwin::launchProcess(dir_ + "/nothing", dir_, &pid, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ProcessTest, CommandIsFoundThroughPathAndGetsItsArguments) {
  // printf repeats its format for each argument, so the bars show the boundaries: splitting "a b"
  // would give "a|b|/c/d|".
  script("zvecho", "printf '%s|' \"$@\" > \"$ZVECHO_OUT\"");
  const std::string out = dir_ + "/args.txt";
  const char* oldPath = ::getenv("PATH");
  // Copied because the setenv below may invalidate the pointer from getenv.
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (dir_ + ":" + savedPath).c_str(), 1);
  ::setenv("ZVECHO_OUT", out.c_str(), 1);
  pid_t pid = 0;
  std::string error;
  // The result is kept and asserted only after the environment is restored, because a failing
  // ASSERT leaves the test at once.
  const bool started = zvwin::launchCommand({"zvecho", "a b", "/c/d"}, &pid, &error);
  ::setenv("PATH", savedPath.c_str(), 1);
  ::unsetenv("ZVECHO_OUT");
  ASSERT_TRUE(started) << error;
  ASSERT_TRUE(endsWithin(pid, 4000));
  EXPECT_EQ(zvwin::processExitCode(pid), 0);
  std::string args;
  std::getline(std::ifstream(out), args);
  EXPECT_EQ(args, "a b|/c/d|");
}

TEST_F(ProcessTest, MissingCommandIsReported) {
  std::string error;
  EXPECT_FALSE(zvwin::launchCommand({"zv-no-such-command-anywhere"}, nullptr, &error));
  EXPECT_FALSE(error.empty());
  // An empty argument list names no program and must fail too. The error text is not checked
  // again, as it still holds the earlier message.
  EXPECT_FALSE(zvwin::launchCommand({}, nullptr, &error));
}

struct EndCase {
  const char* label;
  const char* body;
  int grace;
};
class ProcessEnd : public ProcessTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProcessEnd, TerminateEndsAndReapsARunningChild) {
  std::string prog = script("prog", GetParam().body);
  pid_t pid = 0;
  ASSERT_TRUE(zvwin::launchProcess(prog, dir_, &pid, nullptr));
  // Shows the child was running, so that its absence below is the work of terminateProcess.
  EXPECT_TRUE(zvwin::isProcessAlive(pid));
  zvwin::terminateProcess(pid, GetParam().grace);
  EXPECT_FALSE(zvwin::isProcessAlive(pid));
  EXPECT_EQ(zvwin::processExitCode(pid), -1);  // ended by a signal
}

// With exec, sleep takes over the shell's process id and receives the signal itself. The second
// script ignores TERM, so it ends only by a signal it cannot trap, after a short grace of 50.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessEnd,
                         ::testing::Values(EndCase{"polite", "exec sleep 1000", 2000},
                                           EndCase{"ignoresTerm", "trap '' TERM\nwhile :; do sleep 0.05; done", 50}),
                         zvtest::ParamName());

}  // namespace
