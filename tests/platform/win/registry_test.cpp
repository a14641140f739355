// The file-backed registry: value types survive the text file byte for byte,
// names and key paths ignore case, rights and capacities are enforced; where the file
// is when the variable is relative or not set.
#include "platform/win/registry.h"
#include "tests/support/param_names.h"
#include "tests/support/processor_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/wait.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/param_names.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zvregXXXXXX";
    dir_ = mkdtemp(tmpl);
    ::setenv("ZV_REGISTRY_FILE", (dir_ + "/sub/registry.txt").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZV_REGISTRY_FILE");
    std::filesystem::remove_all(dir_);
  }
  HKEY create(const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, REG_OPTION_NON_VOLATILE, access, &k, nullptr),
              ERROR_SUCCESS);
    return k;
  }
  std::string dir_;
};

struct TypedValue {
  const char* label;
  DWORD type;
  std::vector<BYTE> bytes;
};

class RegistryValueRoundTrip : public RegistryTest, public ::testing::WithParamInterface<TypedValue> {};

TEST_P(RegistryValueRoundTrip, StoredBytesComeBackUnchangedAfterReopening) {
  const TypedValue& v = GetParam();
  HKEY k = create("SOFTWARE\\Zelvo\\Test");
  ASSERT_EQ(RegSetValueEx(k, "Value", v.type, v.bytes.data(), static_cast<DWORD>(v.bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(k);

  HKEY r = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\zelvo\\TEST", 0, KEY_QUERY_VALUE, &r), ERROR_SUCCESS);
  DWORD type = 0;
  std::vector<BYTE> data(4096);
  DWORD bytes = static_cast<DWORD>(data.size());
  ASSERT_EQ(RegQueryValueEx(r, "VALUE", &type, data.data(), &bytes), ERROR_SUCCESS);
  data.resize(bytes);
  EXPECT_EQ(type, v.type);
  EXPECT_EQ(data, v.bytes);
  RegCloseKey(r);
}

std::vector<BYTE> B(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueRoundTrip,
    ::testing::Values(TypedValue{"sz", REG_SZ, B(std::string("/opt/zelvo/\0", 12))},
                      TypedValue{"szQuotesAndBackslashes", REG_SZ, B(std::string("a\"b\\c\n\x01;[x]=\0", 14))},
                      TypedValue{"szWithoutTerminator", REG_SZ, B("abc")},
                      TypedValue{"expand", REG_EXPAND_SZ, B(std::string("%HOME%\0", 7))},
                      TypedValue{"dword", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
                      TypedValue{"binary", REG_BINARY, {0x00, 0x01, 0x80, 0xff, 0x0a}},
                      TypedValue{"multi", REG_MULTI_SZ, B(std::string("a\0b\0\0", 5))},
                      TypedValue{"emptyBinary", REG_BINARY, {}},
                      TypedValue{"oddType", 11, {1, 2, 3, 4, 5, 6, 7, 8}}),
    zvtest::ParamName());

TEST_F(RegistryTest, MissingKeyFailsToOpenAndCreateMakesParents) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, KEY_QUERY_VALUE, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(k, nullptr);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "A\\B\\C", 0, KEY_QUERY_VALUE, &k, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(k);
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "a\\b\\c", 0, KEY_QUERY_VALUE, &k, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(k);
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A\\B", 0, KEY_QUERY_VALUE, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  // Roots are separate trees.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A\\B", 0, KEY_QUERY_VALUE, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, RightsAreEnforcedPerHandle) {
  HKEY k = create("K");
  RegCloseKey(k);
  HKEY q = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_QUERY_VALUE, &q), ERROR_SUCCESS);
  BYTE one[4] = {1, 0, 0, 0};
  EXPECT_EQ(RegSetValueEx(q, "v", REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
  RegCloseKey(q);
  HKEY s = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_SET_VALUE, &s), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(s, "v", REG_DWORD, one, 4), ERROR_SUCCESS);
  DWORD count = 0;
  EXPECT_EQ(RegQueryInfoKey(s, &count), ERROR_ACCESS_DENIED);
  RegCloseKey(s);
}

TEST_F(RegistryTest, EnumerationReportsValuesThatDoNotFitTheBuffers) {
  HKEY k = create("K");
  std::string longName(300, 'n');
  std::vector<BYTE> big(3000, 'x');
  BYTE small[2] = {'o', 'k'};
  ASSERT_EQ(RegSetValueEx(k, longName.c_str(), REG_BINARY, small, 2), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "big", REG_BINARY, big.data(), 3000), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "Small", REG_BINARY, small, 2), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "SMALL", REG_BINARY, small, 1), ERROR_SUCCESS);  // same value
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKey(k, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 3u);
  struct Expect {
    LONG rc;
    std::string name;
    DWORD bytes;
  } expected[] = {{ERROR_MORE_DATA, "", 0}, {ERROR_MORE_DATA, "", 0}, {ERROR_SUCCESS, "Small", 1}};
  for (DWORD i = 0; i < 3; ++i) {
    char name[260];
    DWORD nameChars = sizeof name, type = 0;
    BYTE data[2048];
    DWORD bytes = sizeof data;
    LONG rc = RegEnumValue(k, i, name, &nameChars, &type, data, &bytes);
    EXPECT_EQ(rc, expected[i].rc) << i;
    if (rc == ERROR_SUCCESS) {
      EXPECT_EQ(std::string(name), expected[i].name);
      EXPECT_EQ(nameChars, expected[i].name.size());
      EXPECT_EQ(bytes, expected[i].bytes);
    }
  }
  char name[260];
  DWORD nameChars = sizeof name;
  EXPECT_EQ(RegEnumValue(k, 3, name, &nameChars, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegDeleteValue(k, "small"), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryInfoKey(k, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 2u);
  RegCloseKey(k);
}

TEST_F(RegistryTest, DefaultValueHasTheEmptyName) {
  HKEY k = create("SOFTWARE\\Zelvo Labs\\Zelvo Brivo 4\\InstallPath");
  const char path[] = "/opt/zelvo/brivo4/";
  ASSERT_EQ(RegSetValueEx(k, nullptr, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path), ERROR_SUCCESS);
  char buf[64];
  DWORD bytes = sizeof buf, type = 0;
  ASSERT_EQ(RegQueryValueEx(k, "", &type, reinterpret_cast<BYTE*>(buf), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_STREQ(buf, path);
  RegCloseKey(k);
}

// The file is outside input: sections naming only a root, or nothing, read without harm,
// and a value may be set on a root itself.
TEST_F(RegistryTest, SectionsOfARootAloneAndValuesOnARootAreKept) {
  std::filesystem::create_directories(dir_ + "/sub");
  std::ofstream(dir_ + "/sub/registry.txt") << "[HKEY_LOCAL_MACHINE]\n\"a\"=dword:00000001\n[]\n\"b\"=dword:00000002\n"
                                               "[\\x]\n[HKEY_LOCAL_MACHINE\\K]\n\"c\"=dword:00000003\n";
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKey(k, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 1u);
  RegCloseKey(k);
  const DWORD seven = 7;
  EXPECT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "onRoot", REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4),
            ERROR_SUCCESS);
  DWORD value = 0, bytes = 4, type = 0;
  EXPECT_EQ(RegQueryValueEx(HKEY_LOCAL_MACHINE, "onRoot", &type, reinterpret_cast<BYTE*>(&value), &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(RegQueryValueEx(HKEY_LOCAL_MACHINE, "a", &type, reinterpret_cast<BYTE*>(&value), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
}

// ---- the file as outside input ------------------------------------------------------

struct RefusedFileCase {
  const char* label;
  void (*make)(const std::string& path);  // puts something at the registry's place
  const char* reason;                     // what the refusal says
};

class RefusedRegistryFile : public RegistryTest, public ::testing::WithParamInterface<RefusedFileCase> {};

// Something that is not a plain file of bounded size is read as an empty store at once
// (a device or a FIFO took gigabytes or blocked) and is never written over.
TEST_P(RefusedRegistryFile, ReadsAsEmptyAndIsNotReplaced) {
  const std::string path = dir_ + "/sub/registry.txt";
  std::filesystem::create_directories(dir_ + "/sub");
  GetParam().make(path);
  const auto before = std::filesystem::symlink_status(path).type();
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_QUERY_VALUE, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_ALL_ACCESS, &k, nullptr), ERROR_CANTWRITE);
  EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
  // Said with the file and the reason: a refused file looked like one without the key.
  EXPECT_EQ(zvwin::registryFileRefusal(), "the registry file " + path + " is not used: " + GetParam().reason);
}

TEST_F(RegistryTest, AFileInUseIsNotRefused) {
  HKEY k = create("K");
  RegCloseKey(k);
  EXPECT_EQ(zvwin::registryFileRefusal(), "");
  ::setenv("ZV_REGISTRY_FILE", (dir_ + "/none/registry.txt").c_str(), 1);
  EXPECT_EQ(zvwin::registryFileRefusal(), "") << "no file yet is an empty store";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRegistryFile,
    ::testing::Values(
        RefusedFileCase{"endlessDevice", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
                        "it is not a regular file"},
        RefusedFileCase{"fifoWithoutWriter", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                        "it is not a regular file"},
        RefusedFileCase{"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                        "it is not a regular file"},
        RefusedFileCase{"largerThanTheLimit",
                        [](const std::string& p) {
                          std::ofstream(p) << "[HKEY_LOCAL_MACHINE\\K]\n";
                          std::filesystem::resize_file(p, (std::uintmax_t(64) << 20) + 1);  // sparse
                        },
                        "it is larger than 64 MB"},
        RefusedFileCase{"lineLongerThanAnyValue",
                        [](const std::string& p) {
                          std::ofstream(p) << "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=hex(3):" << std::string(5u << 20, '0')
                                           << "\n";
                        },
                        "its line 2 is longer than 4259900 bytes"}),
    zvtest::ParamName());

// Many values in one key and deeply nested keys read in time linear in the file (these
// took minutes), and the file is read once while it stays unchanged. The bound, in
// processor time, is far above what the store takes: it only tells quadratic work.
TEST_F(RegistryTest, LargeFilesReadInLinearTime) {
  std::filesystem::create_directories(dir_ + "/sub");
  const int values = 200000, depth = 3000;
  {
    std::ofstream out(dir_ + "/sub/registry.txt");
    out << "[HKEY_LOCAL_MACHINE\\Many]\n";
    for (int i = 0; i < values; ++i) out << "\"value" << i << "\"=sz:\"some text of the value " << i << "\"\n";
    std::string nested = "HKEY_LOCAL_MACHINE\\Deep";
    for (int i = 0; i < depth; ++i) {
      nested += "\\k";
      out << '[' << nested << "]\n";
    }
  }
  // Processor time, which load on the machine does not stretch: a read that walks the file
  // once per value or per level would take minutes of it.
  const double cpuStart = zvtest::processCpuSeconds();
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "many", 0, KEY_QUERY_VALUE, &k), ERROR_SUCCESS);
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKey(k, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, DWORD(values));
  for (int i = 0; i < values; i += values / 100) {
    char buf[64];
    DWORD bytes = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(k, ("VALUE" + std::to_string(i)).c_str(), nullptr, reinterpret_cast<BYTE*>(buf), &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(buf, bytes), "some text of the value " + std::to_string(i));
  }
  RegCloseKey(k);
  std::string deepest = "Deep";
  for (int i = 0; i < depth; ++i) deepest += "\\K";
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, deepest.c_str(), 0, KEY_QUERY_VALUE, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_LT(zvtest::processCpuSeconds() - cpuStart, 30.0);
}

// Another process's change is seen by the next call, however soon it comes.
TEST_F(RegistryTest, AChangedFileIsReadAgain) {
  std::filesystem::create_directories(dir_ + "/sub");
  const std::string path = dir_ + "/sub/registry.txt";
  for (const char* digit : {"1", "2", "3"}) {
    std::ofstream(path) << "[HKEY_LOCAL_MACHINE\\K]\n\"v\"=dword:0000000" << digit << "\n";
    DWORD value = 0, bytes = 4;
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_QUERY_VALUE, &k), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueEx(k, "v", nullptr, reinterpret_cast<BYTE*>(&value), &bytes), ERROR_SUCCESS);
    EXPECT_EQ(value, DWORD(std::stoul(digit)));
    RegCloseKey(k);
  }
}

// ---- where the file is ---------------------------------------------------------------

// The programs the shims start run in their own folder: a relative name is anchored
// to the folder the program started in, for it and everything it starts.
TEST_F(RegistryTest, ARelativeVariableIsMadeAbsolute) {
  ::setenv("ZV_REGISTRY_FILE", "sub/../reg.txt", 1);
  EXPECT_TRUE(zvwin::anchorRegistryFileVariable());
  EXPECT_EQ(std::string(::getenv("ZV_REGISTRY_FILE")), (std::filesystem::current_path() / "reg.txt").string());
  EXPECT_EQ(zvwin::registryFilePath(), (std::filesystem::current_path() / "reg.txt").string());
  EXPECT_FALSE(zvwin::anchorRegistryFileVariable());  // already absolute
  ::unsetenv("ZV_REGISTRY_FILE");
  EXPECT_FALSE(zvwin::anchorRegistryFileVariable());
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct BesideCase {
  const char* label;
  const char* programFolder;  // below the test folder
  bool registryBeside;        // registry.txt next to that folder
  const char* written;        // where the entry lands, below the test folder
};

class RegistryBesideBin : public RegistryTest, public ::testing::WithParamInterface<BesideCase> {};

// A program of the build tree (or an installation) run without the variable finds the
// registry.txt beside its bin folder; elsewhere the user's own is used.
TEST_P(RegistryBesideBin, ProgramsWithoutTheVariableFindTheirRegistry) {
  const BesideCase& c = GetParam();
  const std::filesystem::path folder = std::filesystem::path(dir_) / c.programFolder;
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(ZVREGISTER, folder / "zvregister");
  if (c.registryBeside) std::ofstream(folder.parent_path() / "registry.txt");
  const std::string cmd = "env -u ZV_REGISTRY_FILE -u XDG_CONFIG_HOME HOME=" + dir_ + "/home " +
                          (folder / "zvregister").string() + " /opt/zv zvprog";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  EXPECT_NE(slurp(dir_ + "/" + c.written).find("zvprog.exe"), std::string::npos) << c.written;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryBesideBin,
    ::testing::Values(BesideCase{"binWithRegistry", "build/bin", true, "build/registry.txt"},
                      BesideCase{"binWithoutRegistry", "build/bin", false, "home/.config/ZelvoLabs/registry.txt"},
                      BesideCase{"otherFolder", "build/tools", true, "home/.config/ZelvoLabs/registry.txt"}),
    zvtest::ParamName());

}  // namespace
