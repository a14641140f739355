// System facts: documents folder, temporary path and user name follow their
// environment fallbacks; boot time and thread ids come from the system; the address space
// is the process's limit and what it maps.
#include "platform/win/system.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/soft_address_limit.h"
#include "tests/support/temp_folder.h"

namespace {

struct DocsCase {
  const char* label;
  // The four flags build the folder tree and the expectation: with writeUserDirs set but makeDocs
  // clear, the configuration names a folder that does not exist, and the answer must fall back to
  // the home folder.
  bool writeUserDirs;       // user-dirs.dirs names $HOME/Docs
  bool makeDocs;            // the folder exists
  bool homeExists;
  const char* expectSuffix; // relative to the temp dir; null = empty result
};

class DocumentsFolder : public ::testing::TestWithParam<DocsCase> {};

TEST_P(DocumentsFolder, FollowsXdgThenHome) {
  const DocsCase& c = GetParam();
  zvtest::TempFolder t("zvsys");
  zvtest::ScopedEnv env;
  std::string home = t.path + "/home";
  // Creating .config also creates home itself, so the file written below has a folder to go into.
  // In the noHome case neither exists, and HOME names a folder that is not there.
  if (c.homeExists) std::filesystem::create_directories(home + "/.config");
  env.set("HOME", home);
  // Both variables are cleared so that settings of the desktop running the test cannot decide the
  // result; HOME is the source the case controls.
  env.set("XDG_CONFIG_HOME", std::nullopt);
  env.set("XDG_DOCUMENTS_DIR", std::nullopt);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // documentsFolder reads it. $HOME is written literally: the expected /home/Docs holds if the
  // reader skips the comment line and expands the variable itself.
  if (c.writeUserDirs) std::ofstream(home + "/.config/user-dirs.dirs") << "# x\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  if (c.makeDocs) std::filesystem::create_directories(home + "/Docs");
  std::string got = zvwin::documentsFolder();
  // A null suffix is kept apart from a real one because t.path plus an empty suffix would still
  // name the temporary folder, while noHome expects an empty string.
  if (c.expectSuffix) EXPECT_EQ(got, t.path + c.expectSuffix);
  else EXPECT_EQ(got, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentsFolder,
                         ::testing::Values(DocsCase{"xdg", true, true, true, "/home/Docs"},
                                           DocsCase{"xdgMissingFolder", true, false, true, "/home"},
                                           DocsCase{"noXdg", false, false, true, "/home"},
                                           DocsCase{"noHome", false, false, false, nullptr}),
                         zvtest::ParamName());

// Shared by two suites: TempPath reads a alone, so its rows leave b as nullopt, while UserName
// uses both values.
struct EnvCase {
  const char* label;
  std::optional<std::string> a;  // TMP / USERNAME
  std::optional<std::string> b;  // - / USER
  std::string expect;
};

class TempPath : public ::testing::TestWithParam<EnvCase> {};
TEST_P(TempPath, UsesTmpUnlessEmpty) {
  zvtest::ScopedEnv env;
  // An empty TMP must act like an unset one: both give /tmp. The value /x/y comes back exactly as
  // set, with no slash added.
  env.set("TMP", GetParam().a);
  EXPECT_EQ(zvwin::tempPath(), GetParam().expect);
}
INSTANTIATE_TEST_SUITE_P(Cases, TempPath,
                         ::testing::Values(EnvCase{"set", std::string("/x/y"), std::nullopt, "/x/y"},
                                           EnvCase{"empty", std::string(""), std::nullopt, "/tmp"},
                                           EnvCase{"unset", std::nullopt, std::nullopt, "/tmp"}),
                         zvtest::ParamName());

class UserName : public ::testing::TestWithParam<EnvCase> {};
TEST_P(UserName, UsernameThenUser) {
  zvtest::ScopedEnv env;
  env.set("USERNAME", GetParam().a);
  // USER is set to bob in each row, so the emptyUsername row shows that an empty USERNAME is
  // passed over and not returned as an empty name.
  env.set("USER", GetParam().b);
  EXPECT_EQ(zvwin::userName(), GetParam().expect);
}
INSTANTIATE_TEST_SUITE_P(Cases, UserName,
                         ::testing::Values(EnvCase{"username", std::string("ann"), std::string("bob"), "ann"},
                                           EnvCase{"emptyUsername", std::string(""), std::string("bob"), "bob"},
                                           EnvCase{"onlyUser", std::nullopt, std::string("bob"), "bob"}),
                         zvtest::ParamName());

TEST(UserNameFallback, AccountNameWhenNoVariable) {
  zvtest::ScopedEnv env;
  env.set("USERNAME", std::nullopt);
  env.set("USER", std::nullopt);
  // The account name differs from machine to machine, so the test can only ask that something is
  // found once both variables are gone.
  EXPECT_FALSE(zvwin::userName().empty());
}

struct FullPathCase {
  const char* label;
  const char* path;
  const char* expect;  // "" = empty result; a leading "." stands for the current folder
};
class FullPathName : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(FullPathName, IsFormedWithoutTouchingTheDisk) {
  const FullPathCase& c = GetParam();
  std::string expect = c.expect;
  // Only the first character is replaced: in a current folder /a/b, "./Plugins" becomes "/a/b" +
  // "/Plugins". The emptiness test must come first, since the empty case has no character to look
  // at.
  if (!expect.empty() && expect[0] == '.') expect = std::filesystem::current_path().string() + expect.substr(1);
  EXPECT_EQ(zvwin::fullPathName(c.path), expect);
}

// The paths are folded as text: "zv/../Plugins" loses zv whether or not such a folder exists,
// repeated slashes become one, and a slash at the end stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullPathName,
    ::testing::Values(FullPathCase{"absolute", "/no/such/folder/Plugins", "/no/such/folder/Plugins"},
                      FullPathCase{"dotsFolded", "/opt/zv/./x/../Plugins", "/opt/zv/Plugins"},
                      FullPathCase{"slashesJoined", "/opt//zv///Plugins", "/opt/zv/Plugins"},
                      FullPathCase{"trailingSlashKept", "/opt/zv/", "/opt/zv/"},
                      FullPathCase{"relative", "zv/../Plugins", "./Plugins"},
                      FullPathCase{"empty", "", ""}),
    zvtest::ParamName());

TEST(BootTime, IsStableAndInThePast) {
  std::uint64_t a = 0, b = 0;
  ASSERT_TRUE(zvwin::bootTime(&a));
  ASSERT_TRUE(zvwin::bootTime(&b));
  // Exact equality means that a boot time worked out afresh on each call must not drift by even
  // one second. The last check compares it with time(), so the unit is seconds since the epoch.
  EXPECT_EQ(a, b);
  EXPECT_GT(a, 0u);
  EXPECT_LE(a, static_cast<std::uint64_t>(::time(nullptr)));
}

TEST(ThreadId, DiffersBetweenThreadsAndMatchesTheProcessOnMain) {
  DWORD mainId = GetCurrentThreadId();
  // On Linux the first thread's id equals the process id, so this holds as long as the test body
  // runs on the main thread.
  EXPECT_EQ(mainId, static_cast<DWORD>(::getpid()));
  DWORD other = 0;
  // The join comes before other is read, so the write in the thread has finished by then. The main
  // thread is still alive, so its id cannot have been given to the new thread.
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, mainId);
}

TEST(SystemInfo, FiguresAreSane) {
  zvwin::SystemInfo info = zvwin::systemInfo();
  EXPECT_GE(info.numberOfProcessors, 1u);
  EXPECT_GE(info.pageSize, 4096u);
  EXPECT_LT(info.minimumApplicationAddress, info.maximumApplicationAddress);
  int major = 0, minor = 0;
  zvwin::osVersion(&major, &minor);
  EXPECT_GE(major, 3);
}

// Under a limit: the limit as set, what the process maps (its statm figure), and what is
// left between them; without one, the whole 47-bit user space.
TEST(AddressSpace, TheLimitAndWhatTheProcessMaps) {
  const double slack = 64.0 * 1048576.0;  // what the process may map between two readings
  const zvwin::AddressSpace before = zvwin::addressSpace();
  ASSERT_GT(before.mapped, 0u);
  // The limit lies 2^39 bytes (512 GiB) above what is mapped now: ample room for the test to go on
  // mapping memory, yet well under the 2^47 bytes expected without a limit.
  const rlim_t limit = rlim_t(before.mapped) + (rlim_t(1) << 39);
  {
    const zvtest::SoftAddressLimit scope(limit);
    ASSERT_TRUE(scope.set());
    const zvwin::AddressSpace space = zvwin::addressSpace();
    EXPECT_TRUE(space.limited);
    EXPECT_EQ(space.limit, std::uint64_t(limit));
    EXPECT_NEAR(double(space.mapped), double(before.mapped), slack);
    // Limit, mapped and left come from one reading, so this is exact, unlike the comparison with
    // the earlier reading, which needs the slack.
    EXPECT_EQ(space.left(), space.limit - space.mapped);
  }
  // The inner block has ended, and with it the first limit object, before the unlimited case sets
  // its own. A process may not raise its soft limit above the hard one, hence the skip.
  const zvtest::SoftAddressLimit none(RLIM_INFINITY);
  if (!none.set()) GTEST_SKIP() << "the hard limit holds: no unlimited case";
  const zvwin::AddressSpace space = zvwin::addressSpace();
  EXPECT_FALSE(space.limited);
  EXPECT_EQ(space.limit, std::uint64_t(1) << 47);
}

}  // namespace
