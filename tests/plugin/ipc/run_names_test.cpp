// Block names of one run: the product's names with the run's tag, the tag handed
// through the environment, and which blocks count as left behind by an ended run.
#include "plugin/ipc/run_names.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "ipc_fixture.h"
#include "plugin/ipc/czvipc.h"
#include "plugin/ipc/shm_folder.h"
#include "tests/support/param_names.h"
#include "tests/support/run_tag_text.h"

namespace {

namespace fs = std::filesystem;
using zv::Product;

class RunNames : public IpcFixture {
protected:
  void TearDown() override {
    ::unsetenv(zv::ipc::kRunTagVariable);
    IpcFixture::TearDown();
  }
  // The names in the exchange folder.
  std::set<std::string> files() const {
    std::set<std::string> names;
    std::string why;
    const std::string folder = zv::ipc::prepareShmFolder(&why);
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  // A process id that has certainly ended: a child, reaped.
  static pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
  }
};

TEST_F(RunNames, AreTheProductsNamesWithTheTag) {
  const zv::ipc::RunBlockNames n = zv::ipc::runBlockNames(Product::Hushel, "41-7");
  EXPECT_EQ(n.param, "__zelvoHushel_param.41-7");
  EXPECT_EQ(n.pixels, "__zelvoHushel_rgb.41-7");
  EXPECT_EQ(n.profile, "__zelvoHushell_srcIcc.41-7");
  const zv::ipc::RunBlockNames plain = zv::ipc::runBlockNames(Product::Matuk, "");
  EXPECT_EQ(plain.param, "__zelvoMatuk_param");
  EXPECT_EQ(plain.pixels, "__zelvoMatuk_mask");
  EXPECT_EQ(plain.profile, "__zelvoMatuk_argb");
}

TEST_F(RunNames, EveryNewTagIsThisProcesssAndDiffers) {
  const std::string a = zv::ipc::newRunTag(), b = zv::ipc::newRunTag();
  EXPECT_NE(a, b);
  EXPECT_TRUE(zv::ipc::isRunTag(a)) << a;
  EXPECT_EQ(a.substr(0, a.find('-')), std::to_string(::getpid()));
}

struct TagCase {
  const char* label;
  const char* value;  // null: no entry; "{parent}" stands for this process's parent
  bool accepted;      // as a tag
  const char* tag;
  const char* said;   // by a program given the entry (empty: it names the run's blocks)
};

constexpr const char* kNoRun = "does not name a filter run";

class RunTagEnvironment : public RunNames, public ::testing::WithParamInterface<TagCase> {};

TEST_P(RunTagEnvironment, IsTakenOnlyWhenItIsATag) {
  const TagCase& c = GetParam();
  if (c.value) ::setenv(zv::ipc::kRunTagVariable, zvtest::withParentProcess(c.value).c_str(), 1);
  else ::unsetenv(zv::ipc::kRunTagVariable);
  std::string tag = "left";
  EXPECT_EQ(zv::ipc::runTagFromEnvironment(&tag), c.accepted);
  EXPECT_EQ(tag, zvtest::withParentProcess(c.tag));
}

// A program serving a run opens the tagged names, or says in one line why it cannot.
TEST_P(RunTagEnvironment, NamesTheRunsBlocksOrSaysWhyNot) {
  const TagCase& c = GetParam();
  if (c.value) ::setenv(zv::ipc::kRunTagVariable, zvtest::withParentProcess(c.value).c_str(), 1);
  else ::unsetenv(zv::ipc::kRunTagVariable);
  zv::ipc::RunBlockNames names;
  ::testing::internal::CaptureStderr();
  const bool named = zv::ipc::runBlockNamesFromEnvironment(Product::Hushel, "zvhushel", &names);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(named, std::string(c.said).empty());
  if (named) {
    EXPECT_EQ(names.param, zv::ipc::runBlockNames(Product::Hushel, zvtest::withParentProcess(c.tag)).param);
  }
  EXPECT_EQ(said, std::string(c.said).empty() ? "" : "zvhushel: ZV_EXCHANGE_RUN " + std::string(c.said) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RunTagEnvironment,
                         ::testing::Values(TagCase{"none", nullptr, true, "", ""},
                                           TagCase{"tag", "{parent}-4", true, "{parent}-4", ""},
                                           // A stray or forged tag: a live run, not of this program's host.
                                           TagCase{"anotherProcessesRun", "1-4", true, "1-4",
                                                   "names a run of another process, not of the one that started "
                                                   "this program"},
                                           TagCase{"empty", "", false, "", kNoRun},
                                           TagCase{"noCount", "123-", false, "", kNoRun},
                                           TagCase{"path", "../x-1", false, "", kNoRun},
                                           TagCase{"slash", "1-2/3", false, "", kNoRun},
                                           TagCase{"tooLong", "123456789012-1", false, "", kNoRun}),
                         zvtest::ParamName());

// Blocks of a live run (this process, or its parent) stay; those of an ended run go with
// their Info companions; the product's plain names and other products' blocks stay.
TEST_F(RunNames, OnlyBlocksOfEndedRunsAreRemoved) {
  const std::string ended = std::to_string(endedProcess()) + "-1";
  const std::string live = std::to_string(::getpid()) + "-9", parent = std::to_string(::getppid()) + "-2";
  {
    std::vector<std::unique_ptr<CZVIPC<std::uint8_t>>> blocks;
    for (const std::string& tag : {ended, live, parent}) {
      const zv::ipc::RunBlockNames n = zv::ipc::runBlockNames(Product::Brivo, tag);
      for (const std::string& name : {n.param, n.pixels, n.profile})
        blocks.push_back(std::make_unique<CZVIPC<std::uint8_t>>(name.c_str(), 8));
    }
    blocks.push_back(std::make_unique<CZVIPC<std::uint8_t>>("__zelvoBrivo_param", 8));
    blocks.push_back(std::make_unique<CZVIPC<std::uint8_t>>(("__zelvoGlemo_rgb." + ended).c_str(), 8));
    zv::ipc::removeEndedRunBlocks(Product::Brivo);
    const std::set<std::string> left = files();
    for (const char* base : {"__zelvoBrivo_param.", "__zelvoBrivo_rgb.", "__zelvoBrivo_srcIcc."}) {
      EXPECT_FALSE(left.count(base + ended)) << base << ended;
      EXPECT_FALSE(left.count(base + ended + "Info")) << base << ended;
      EXPECT_TRUE(left.count(base + live)) << base << live;
      EXPECT_TRUE(left.count(base + live + "Info")) << base << live;
      EXPECT_TRUE(left.count(base + parent)) << base << parent;
    }
    EXPECT_TRUE(left.count("__zelvoBrivo_param"));
    EXPECT_TRUE(left.count("__zelvoGlemo_rgb." + ended)) << "another product's";
    // A live run's block still opens.
    CZVIPC<std::uint8_t> again(("__zelvoBrivo_rgb." + live).c_str(), 0);
    EXPECT_EQ(again.count(), 8u);
  }
  EXPECT_TRUE(files().empty());
}

}  // namespace
