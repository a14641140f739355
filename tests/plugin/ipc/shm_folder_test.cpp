// The backing-file folder: the path rule, the boot stamp, the folder checks and
// the removal of what earlier boots left behind.
#include "plugin/ipc/shm_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "ipc_fixture.h"
#include "platform/win/system.h"
#include "tests/support/param_names.h"

namespace {

namespace fs = std::filesystem;
using zv::ipc::bootStampText;

struct StampCase {
  std::uint64_t boot;
  const char* text;
};
class BootStamp : public ::testing::TestWithParam<StampCase> {};
// The low byte comes first, but within a byte the high digit leads, so 0x1F gives 1F and then
// fourteen zeros. A plain hexadecimal print of the number would name a different folder.
TEST_P(BootStamp, LeastSignificantByteFirstHighNibbleFirst) {
  EXPECT_EQ(bootStampText(GetParam().boot), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Cases, BootStamp,
                         ::testing::Values(StampCase{0x0123456789ABCDEFull, "EFCDAB8967452301"},
                                           StampCase{0, "0000000000000000"},
                                           StampCase{0x1F, "1F00000000000000"},
                                           StampCase{0xFFFFFFFFFFFFFFFFull, "FFFFFFFFFFFFFFFF"}), zvtest::ParamName());

class ShmFolder : public IpcFixture {
protected:
  // Derives the folder name from the boot time of the running system. The function returns a
  // value, so it can use only EXPECT; a fatal ASSERT needs a void function.
  std::string stamp() {
    std::uint64_t boot = 0;
    EXPECT_TRUE(zvwin::bootTime(&boot));
    return bootStampText(boot);
  }
};

TEST_F(ShmFolder, PathFollowsTmpUserAndBootStamp) {
  EXPECT_EQ(zv::ipc::shmBaseFolder(), base());
  std::string why;
  EXPECT_EQ(zv::ipc::shmFilePath("__zelvoBrivo_rgb", true, &why), base() + "/" + stamp() + "/__zelvoBrivo_rgb");
  ::setenv("TMP", "", 1);
  // An empty TMP leads to /tmp, not to a path that starts at the root.
  EXPECT_EQ(zv::ipc::shmBaseFolder(), "/tmp/boost_interprocess_zvtest");
}

TEST_F(ShmFolder, FoldersAreCreatedPrivate) {
  std::string why;
  ASSERT_FALSE(zv::ipc::prepareShmFolder(&why).empty()) << why;
  // Both levels are checked, since a private boot folder below an open base could still be renamed
  // or replaced by others. lstat looks at the entry itself and would not follow a link.
  for (const std::string& p : {base(), base() + "/" + stamp()}) {
    struct stat st;
    ASSERT_EQ(::lstat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
}

// A folder with the right owner but too wide a mode is narrowed and used, not refused. The mode is
// set with chmod because the umask would cut the one given at creation.
TEST_F(ShmFolder, AnOpenBaseFolderOfOursIsNarrowed) {
  fs::create_directories(base());
  ::chmod(base().c_str(), 0777);
  std::string why;
  ASSERT_FALSE(zv::ipc::prepareShmFolder(&why).empty()) << why;
  struct stat st;
  ASSERT_EQ(::lstat(base().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Preparing the folder is also what cleans it: entries of the base go, whether folder, file or
// link, except the current boot folder with its contents and names that start with a dot.
TEST_F(ShmFolder, EarlierBootsAreRemovedDotNamesAndLinkTargetsKept) {
  fs::create_directories(base() + "/0000000000000000/inner");
  std::ofstream(base() + "/0000000000000000/inner/__zelvoBrivo_rgb") << "old";
  std::ofstream(base() + "/stray") << "x";
  std::ofstream(base() + "/.keep") << "x";
  fs::create_directories(dir_ + "/outside");
  std::ofstream(dir_ + "/outside/precious") << "keep me";
  fs::create_directory_symlink(dir_ + "/outside", base() + "/link");
  fs::create_directories(base() + "/" + stamp());
  std::ofstream(base() + "/" + stamp() + "/current") << "x";

  std::string why;
  ASSERT_FALSE(zv::ipc::prepareShmFolder(&why).empty()) << why;
  EXPECT_FALSE(fs::exists(base() + "/0000000000000000"));
  EXPECT_FALSE(fs::exists(base() + "/stray"));
  // is_symlink asks about the entry itself. The link has to go while its target stays, so the
  // removal must not walk through it; the check of the precious file below proves that.
  EXPECT_FALSE(fs::is_symlink(base() + "/link"));
  EXPECT_TRUE(fs::exists(base() + "/.keep"));
  EXPECT_TRUE(fs::exists(base() + "/" + stamp() + "/current"));
  EXPECT_TRUE(fs::exists(dir_ + "/outside/precious"));
}

TEST_F(ShmFolder, ABaseFolderThatIsALinkIsRefused) {
  fs::create_directories(dir_ + "/elsewhere");
  fs::create_directory_symlink(dir_ + "/elsewhere", base());
  std::string why;
  EXPECT_TRUE(zv::ipc::prepareShmFolder(&why).empty());
  EXPECT_NE(why.find("symbolic link"), std::string::npos);
  // The refusal has to come before anything is created, or the boot folder would appear in the
  // place the link points to.
  EXPECT_TRUE(fs::is_empty(dir_ + "/elsewhere"));
  EXPECT_TRUE(zv::ipc::shmFilePath("x", false, nullptr).empty());
}

// Here the base folder is in order, so the refusal can only come from the check of the second
// level.
TEST_F(ShmFolder, ABootFolderThatIsALinkIsRefused) {
  fs::create_directories(base());
  fs::create_directories(dir_ + "/elsewhere");
  fs::create_directory_symlink(dir_ + "/elsewhere", base() + "/" + stamp());
  std::string why;
  EXPECT_TRUE(zv::ipc::prepareShmFolder(&why).empty());
}

struct OwnerCase {
  const char* label;
  int kind;  // 0 own folder, 1 other uid, 2 file, 3 missing
  bool ok;
};
class OwnFolder : public IpcFixture, public ::testing::WithParamInterface<OwnerCase> {};
TEST_P(OwnFolder, OnlyARealFolderOfTheUserPasses) {
  std::string p = dir_ + "/f";
  // Asking for a uid one above our own makes our folder look like another user's, so this case
  // needs no root.
  uid_t uid = ::geteuid();
  switch (GetParam().kind) {
    case 0: fs::create_directory(p); break;
    case 1: fs::create_directory(p); uid = uid + 1; break;
    case 2: std::ofstream(p) << "x"; break;
    default: break;
  }
  EXPECT_EQ(zv::ipc::checkOwnFolder(p, uid) == nullptr, GetParam().ok);
}
INSTANTIATE_TEST_SUITE_P(Cases, OwnFolder,
                         ::testing::Values(OwnerCase{"own", 0, true}, OwnerCase{"otherUser", 1, false},
                                           OwnerCase{"file", 2, false}, OwnerCase{"missing", 3, false}),
                         zvtest::ParamName());

TEST_F(ShmFolder, ABaseFolderOfAnotherUserIsRefused) {
  fs::create_directories(base());
  // chown is tried only as root. Without root, or where chown fails, the test is skipped, since
  // the folder would still be our own and rightly accepted.
  if (::geteuid() != 0 || ::chown(base().c_str(), 65534, 65534) != 0)
    GTEST_SKIP() << "changing the owner needs root";
  std::string why;
  EXPECT_TRUE(zv::ipc::prepareShmFolder(&why).empty());
  EXPECT_NE(why.find("another user"), std::string::npos);
}

// Removing from a folder that does not exist counts as success and must not create the base on the
// way. Names with a slash give an empty path, so that no name can lead out of the folder; a null
// reason pointer is allowed there.
TEST_F(ShmFolder, RemovalCreatesNothing) {
  EXPECT_TRUE(zv::ipc::removeShmFile("__zelvoBrivo_rgb"));
  EXPECT_FALSE(fs::exists(base()));
  EXPECT_TRUE(zv::ipc::shmFilePath("../escape", true, nullptr).empty());
  EXPECT_TRUE(zv::ipc::shmFilePath("a/b", true, nullptr).empty());
}

}  // namespace
