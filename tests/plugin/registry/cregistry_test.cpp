// CRegistry / CRegEntry over the file registry: cache kept or emptied on reopen,
// every type read as text, case-insensitive names, write-through rules.
#include "plugin/registry/cregistry.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Gives each test its own registry file in a fresh temporary directory, so values seeded by one
// test can't reach another. The path travels through a process-wide environment variable, so two
// of these tests can't run side by side in one process.
class CRegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zvcregXXXXXX";
    dir_ = mkdtemp(tmpl);
    ::setenv("ZV_REGISTRY_FILE", (dir_ + "/registry.txt").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZV_REGISTRY_FILE");
    std::filesystem::remove_all(dir_);
  }
  // Writes a value through the plain registry calls, without going through CRegistry. Repeated
  // calls with the same key add to it or replace the value. A failed assertion here only leaves
  // this helper; the calling test runs on.
  void seed(HKEY root, const char* key, const char* name, DWORD type, const std::string& bytes) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, key, 0, KEY_ALL_ACCESS, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, name, type, reinterpret_cast<const BYTE*>(bytes.data()),
                            static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  std::string stored(HKEY root, const char* key, const char* name, DWORD* type = nullptr) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(root, key, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return "<nokey>";
    std::vector<BYTE> data(8192);
    // Goes in as the buffer's capacity and comes back as the length of the value.
    DWORD bytes = static_cast<DWORD>(data.size());
    LONG rc = RegQueryValueEx(k, name, type, data.data(), &bytes);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return "<none>";
    return std::string(data.begin(), data.begin() + bytes);
  }
  std::string dir_;
};

constexpr const char* kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zvbrivo4_x64.exe";

// One stored value and the text expected for it. The name stored and the name asked for are
// separate so that a case can differ in letter case or miss altogether.
struct ReadCase {
  const char* label;
  const char* name;
  DWORD type;
  std::string bytes;
  const char* lookup;  // name asked for
  std::string expect;  // AsString
};

class CRegistryRead : public CRegistryTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(CRegistryRead, OpenCachesValuesAndReadsThemAsText) {
  const ReadCase& c = GetParam();
  seed(HKEY_LOCAL_MACHINE, kAppPaths, c.name, c.type, c.bytes);
  CRegistry reg(0);
  ASSERT_TRUE(reg.Open(kAppPaths, HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE, false));
  EXPECT_EQ(std::string(reg.GetEntry(c.lookup).AsString()), c.expect);
}

// Strings with zero bytes carry an explicit length, as the plain constructor would stop at the
// first zero. The DWORD bytes are little-endian and read as unsigned: 00 00 00 80 is 0x80000000,
// so 2147483648 and not a negative number. A text of 2047 characters plus terminator still fits,
// while 3000 binary bytes are dropped whole rather than cut. Skipped, ignored and missing values
// all read as the empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CRegistryRead,
    ::testing::Values(
        ReadCase{"text", "Path", REG_SZ, std::string("/opt/zelvo/\0", 12), "Path", "/opt/zelvo/"},
        ReadCase{"nameCase", "Path", REG_SZ, std::string("/x\0", 3), "pATH", "/x"},
        ReadCase{"textWithoutTerminator", "Path", REG_SZ, "abc", "Path", "abc"},
        ReadCase{"dwordTopBit", "N", REG_DWORD, std::string("\xff\xff\xff\xff", 4), "N", "4294967295"},
        ReadCase{"dwordHalf", "N", REG_DWORD, std::string("\x00\x00\x00\x80", 4), "N", "2147483648"},
        ReadCase{"dwordSmall", "N", REG_DWORD, std::string("\x2a\x00\x00\x00", 4), "N", "42"},
        ReadCase{"binary", "B", REG_BINARY, "raw", "B", "raw"},
        ReadCase{"binaryTooBigIsSkipped", "B", REG_BINARY, std::string(3000, 'x'), "B", ""},
        ReadCase{"longTextFitsBuffer", "T", REG_SZ, std::string(2047, 't') + '\0', "T", std::string(2047, 't')},
        ReadCase{"multiFirstText", "M", REG_MULTI_SZ, std::string("a\0b\0\0", 5), "M", "a"},
        ReadCase{"expandIgnored", "E", REG_EXPAND_SZ, std::string("%HOME%\0", 7), "E", ""},
        ReadCase{"missingValue", "Path", REG_SZ, std::string("x\0", 2), "Other", ""},
        ReadCase{"defaultValue", "", REG_SZ, std::string("/opt/brivo/\0", 12), "", "/opt/brivo/"}),
    zvtest::ParamName());

TEST_F(CRegistryTest, LongValueNamesAreSkippedByTheCache) {
  std::string longName(300, 'n');
  seed(HKEY_LOCAL_MACHINE, "K", longName.c_str(), REG_SZ, std::string("v\0", 2));
  seed(HKEY_LOCAL_MACHINE, "K", "short", REG_SZ, std::string("w\0", 2));
  CRegistry reg;
  ASSERT_TRUE(reg.Open("K", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE));
  // Counted before any lookup, because GetEntry adds an entry for a name it doesn't find.
  EXPECT_EQ(reg.entryCount(), 1u);
  EXPECT_STREQ(reg.GetEntry("short").AsString(), "w");
}

TEST_F(CRegistryTest, MultiStringLayoutAndBoundedCopy) {
  seed(HKEY_LOCAL_MACHINE, "K", "M", REG_MULTI_SZ, std::string("a\0bc\0\0", 6));
  CRegistry reg;
  ASSERT_TRUE(reg.Open("K", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE));
  CRegEntry& e = reg.GetEntry("m");
  EXPECT_EQ(e.type(), REG_MULTI_SZ);
  char buf[16];
  // The filler makes bytes that were never written show up in the comparison.
  std::memset(buf, '#', sizeof buf);
  // The count includes all terminators: 2 for "a", 3 for "bc" and 1 for the end of the list.
  ASSERT_EQ(e.GetMultiString(buf, sizeof buf), 6u);
  EXPECT_EQ(std::string(buf, 6), std::string("a\0bc\0\0", 6));
  // Too small for the second text: only the first one and the final terminator.
  std::memset(buf, '#', sizeof buf);
  // "a" takes 2 bytes and the final terminator 1; adding "bc" would need 6, more than the 4
  // allowed, so it is left out whole.
  ASSERT_EQ(e.GetMultiString(buf, 4), 3u);
  EXPECT_EQ(std::string(buf, 3), std::string("a\0\0", 3));
  // Other types give the empty text.
  EXPECT_EQ(reg.GetEntry("nothing").GetMultiString(buf, sizeof buf), 1u);
  EXPECT_EQ(buf[0], '\0');
}

TEST_F(CRegistryTest, SameSubkeyUnderAnotherRootKeepsTheCacheOtherSubkeyEmptiesIt) {
  seed(HKEY_LOCAL_MACHINE, "Soft\\A", "one", REG_SZ, std::string("1\0", 2));
  seed(HKEY_LOCAL_MACHINE, "Soft\\A", "two", REG_SZ, std::string("2\0", 2));
  seed(HKEY_LOCAL_MACHINE, "Soft\\B", "three", REG_SZ, std::string("3\0", 2));
  CRegistry reg;
  ASSERT_TRUE(reg.Open("Soft\\A", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE));
  EXPECT_EQ(reg.entryCount(), 2u);
  // The same subkey (other case) under a root where it does not exist: the open
  // fails but the cache stays and only the root changes.
  EXPECT_FALSE(reg.Open("soft\\a", HKEY_CURRENT_USER, KEY_QUERY_VALUE));
  EXPECT_EQ(reg.entryCount(), 2u);
  EXPECT_EQ(reg.root(), HKEY_CURRENT_USER);
  // Comes from the cache alone, since the subkey doesn't exist under the current root.
  EXPECT_STREQ(reg.GetEntry("two").AsString(), "2");
  ASSERT_TRUE(reg.Open("Soft\\B", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE));
  EXPECT_EQ(reg.entryCount(), 1u);
  // Asked after the count, since this lookup itself adds an empty entry for "one".
  EXPECT_STREQ(reg.GetEntry("one").AsString(), "");
}

// No key is open here: entries can be made and looked up in memory alone, and a new one has type 0
// until it is set.
TEST_F(CRegistryTest, NamesDifferingInCaseFindTheSameEntry) {
  CRegistry reg;
  CRegEntry& a = reg.GetEntry("InstallPath");
  CRegEntry& b = reg.GetEntry("INSTALLPATH");
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(reg.entryCount(), 1u);
  EXPECT_EQ(a.type(), 0u);
}

TEST_F(CRegistryTest, RefreshWritesNothingBack) {
  // A text stored without terminator would come back with one if the refresh
  // wrote its assignments through.
  seed(HKEY_LOCAL_MACHINE, "K", "raw", REG_SZ, "abc");
  CRegistry reg;
  // Write access matters here: without it nothing could be written through, and the test would
  // pass whatever the refresh did.
  ASSERT_TRUE(reg.Open("K", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE | KEY_SET_VALUE));
  EXPECT_STREQ(reg.GetEntry("raw").AsString(), "abc");
  EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "K", "raw"), "abc");
  // An entry loaded from the key counts as stored, though it was never assigned by the caller.
  EXPECT_TRUE(reg.GetEntry("raw").stored());
}

struct WriteCase {
  const char* label;
  DWORD flags;
  REGSAM access;
  bool written;
};

class CRegistryWrite : public CRegistryTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CRegistryWrite, AssignmentsWriteThroughWhenTheKeyAllowsIt) {
  const WriteCase& c = GetParam();
  seed(HKEY_LOCAL_MACHINE, "K", "x", REG_SZ, std::string("0\0", 2));
  CRegistry reg(c.flags);
  ASSERT_TRUE(reg.Open("K", HKEY_LOCAL_MACHINE, c.access));
  reg.GetEntry("s").SetString("hello");
  reg.GetEntry("d").SetDWORD(0xFFFFFFFFu);
  // The zero in the middle shows that the given length counts and not a terminator.
  const BYTE bin[3] = {1, 0, 2};
  reg.GetEntry("b").SetBinary(bin, 3);
  reg.GetEntry("m").SetMultiString("a\0b\0\0", 5, false);
  // Expected even for the query-only case, so stored() doesn't tell whether a value reached the
  // file; the checks below read the file for that.
  for (const char* n : {"s", "d", "b", "m"}) EXPECT_TRUE(reg.GetEntry(n).stored()) << n;
  EXPECT_STREQ(reg.GetEntry("d").AsString(), "4294967295");
  if (c.written) {
    DWORD type = 0;
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "K", "s", &type), std::string("hello\0", 6));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "K", "d", &type), std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "K", "b"), std::string("\x01\x00\x02", 3));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "K", "m", &type), std::string("a\0b\0\0", 5));
    EXPECT_EQ(type, REG_MULTI_SZ);
  } else {
    for (const char* n : {"s", "d", "b", "m"}) EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "K", n), "<none>") << n;
  }
  if (c.flags & CRegistry::kOpenOnDemand) {
    EXPECT_EQ(reg.key(), nullptr);  // closed after each operation
  }
}

// "queryOnly" and "onDemand" pass the same access and differ only in the flag: with kOpenOnDemand,
// assignments are written although KEY_SET_VALUE wasn't asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, CRegistryWrite,
    ::testing::Values(WriteCase{"queryOnly", 0, KEY_QUERY_VALUE, false},
                      WriteCase{"setValue", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, true},
                      WriteCase{"onDemand", CRegistry::kOpenOnDemand, KEY_QUERY_VALUE, true}),
    zvtest::ParamName());

TEST_F(CRegistryTest, MissingKeyFailsUnlessCreated) {
  // The plain object has to go first, as the creating one leaves the key behind and a plain open
  // would then succeed.
  CRegistry plain;
  EXPECT_FALSE(plain.Open("Nope\\Key", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE));
  EXPECT_EQ(plain.key(), nullptr);
  CRegistry creating(CRegistry::kCreate);
  EXPECT_TRUE(creating.Open("Nope\\Key", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE | KEY_SET_VALUE));
  creating.GetEntry("v").SetString("made");
  EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "Nope\\Key", "v"), std::string("made\0", 5));
}

TEST_F(CRegistryTest, RefreshBeforeReadSeesOutsideChanges) {
  seed(HKEY_LOCAL_MACHINE, "K", "v", REG_SZ, std::string("old\0", 4));
  CRegistry cached(0), fresh(CRegistry::kRefreshBeforeRead);
  ASSERT_TRUE(cached.Open("K", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE));
  ASSERT_TRUE(fresh.Open("K", HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE));
  // Changes the value behind both objects after each has loaded "old", so only the one that
  // refreshes before reading can return "new".
  seed(HKEY_LOCAL_MACHINE, "K", "v", REG_SZ, std::string("new\0", 4));
  EXPECT_STREQ(cached.GetEntry("v").AsString(), "old");
  EXPECT_STREQ(fresh.GetEntry("v").AsString(), "new");
}

// Works on entries without an open key, so the cut happens in memory. One place of kTextChars is
// kept for the terminator, for texts and for binary data read as text alike.
TEST_F(CRegistryTest, TextsAreCutToTheBuffer) {
  CRegistry reg;
  std::string big(5000, 'q');
  CRegEntry& e = reg.GetEntry("t");
  e.SetString(big.c_str());
  EXPECT_EQ(std::strlen(e.AsString()), CRegEntry::kTextChars - 1);
  std::vector<BYTE> bytes(4000, 'b');
  e.SetBinary(bytes.data(), 4000);
  EXPECT_EQ(std::strlen(e.AsString()), CRegEntry::kTextChars - 1);
  CRegEntry& empty = reg.GetEntry("e");
  // The pointer is valid, so the zero length alone makes the call do nothing, and the entry keeps
  // the type 0 it was created with.
  empty.SetBinary(bytes.data(), 0);  // nothing for length 0
  EXPECT_EQ(empty.type(), 0u);
  EXPECT_FALSE(empty.stored());
}

}  // namespace
