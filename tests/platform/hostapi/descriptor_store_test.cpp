// Host-side descriptors: items keep their order and types through a handle, the
// read procedures refuse a type mismatch and report a missing first key at close.
#include "platform/hostapi/descriptor_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/hostapi/host_handles.h"
#include "tests/support/param_names.h"

namespace {

using zvhost::floatItem;
using zvhost::intItem;

// Drives descriptors through the procedure tables that zvhost hands out, and then through handles
// and files. Writing runs open, put, close, and the handle exists only after the close; reading
// runs open, getKey, a get for the item just reached, then close, whose status tells whether the
// requested key was met. Each test disposes of the handles it gets.
TEST(DescriptorStore, WriteThenReadKeepsOrderTypesAndValues) {
  WriteDescriptorProcs* w = zvhost::descriptorWriteProcs();
  PIWriteDescriptor token = w->openWriteDescriptorProc();
  ASSERT_NE(token, nullptr);
  double a = 0.25, c = -3.5;
  w->putFloatProc(token, zvFourCC("aaaa"), &a);
  w->putIntegerProc(token, zvFourCC("bbbb"), -7);
  w->putFloatProc(token, zvFourCC("cccc"), &c);
  w->putIntegerProc(token, zvFourCC("bbbb"), 9);  // replaces in place
  PIDescriptorHandle h = nullptr;
  ASSERT_EQ(w->closeWriteDescriptorProc(token, &h), noErr);
  auto items = zvhost::descriptorItems(h);
  // Four puts under three different keys leave three items: the second "bbbb" turned -7 into 9 at
  // index 1 and added nothing at the end.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].key, zvFourCC("aaaa"));
  EXPECT_EQ(items[1].type, typeInteger);
  EXPECT_EQ(items[1].intValue, 9);
  // Exact comparison works because -3.5 has an exact binary form.
  EXPECT_EQ(items[2].floatValue, -3.5);
  zvhost::disposeHandle(h);
}

struct ReadCase {
  const char* label;
  // Zero also ends the key list, so a case with 0 asks for no key at all.
  DescriptorKeyID firstKey;
  OSErr closeResult;
};

class DescriptorRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DescriptorRead, TypesAreCheckedAndMissingFirstKeyReportedAtClose) {
  Handle h = zvhost::makeDescriptor({floatItem(zvFourCC("ffff"), 1.5), intItem(zvFourCC("iiii"), 42)});
  ReadDescriptorProcs* r = zvhost::descriptorReadProcs();
  // The trailing 0 ends the list. With "zzzz" the list names a key the descriptor lacks, and only
  // the close reports it; the reads in between go on as usual.
  DescriptorKeyID keys[] = {GetParam().firstKey, 0};
  PIReadDescriptor token = r->openReadDescriptorProc(h, keys);
  DescriptorKeyID key;
  DescriptorTypeID type;
  int32 flags;
  ASSERT_TRUE(r->getKeyProc(token, &key, &type, &flags));
  int32 i = 0;
  double d = 0;
  // The refused read must not use up the item: the float read after it still gets 1.5 from the
  // same key.
  EXPECT_EQ(r->getIntegerProc(token, &i), errAEWrongDataType);
  EXPECT_EQ(r->getFloatProc(token, &d), noErr);
  EXPECT_EQ(d, 1.5);
  ASSERT_TRUE(r->getKeyProc(token, &key, &type, &flags));
  EXPECT_EQ(type, typeInteger);
  EXPECT_EQ(r->getIntegerProc(token, &i), noErr);
  EXPECT_EQ(i, 42);
  // Only getKeyProc moves on, so the item already read as an integer can be read again.
  EXPECT_EQ(r->getFloatProc(token, &d), noErr);  // an integer widens to a float
  EXPECT_EQ(d, 42.0);
  EXPECT_FALSE(r->getKeyProc(token, &key, &type, &flags));
  EXPECT_EQ(r->closeReadDescriptorProc(token), GetParam().closeResult);
  zvhost::disposeHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptorRead,
                         ::testing::Values(ReadCase{"present", zvFourCC("iiii"), noErr},
                                           ReadCase{"missing", zvFourCC("zzzz"), errAEParamMissed},
                                           ReadCase{"none", 0, noErr}),
                         zvtest::ParamName());

TEST(HostHandles, LockCountsAndSizes) {
  HandleProcs* p = zvhost::memoryHandleProcs();
  Handle h = p->newProc(12);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(p->getSizeProc(h), 12);
  Ptr ptr = p->lockProc(h, true);
  ASSERT_NE(ptr, nullptr);
  // Index 11 is the last of the 12 bytes, so fresh memory is expected to be cleared up to its end.
  EXPECT_EQ(ptr[11], 0);
  EXPECT_EQ(zvhost::handleLockCount(h), 1);
  p->unlockProc(h);
  // One unlock more than there were locks must leave the count at 0, not take it to -1.
  p->unlockProc(h);
  EXPECT_EQ(zvhost::handleLockCount(h), 0);
  p->disposeProc(h);
  EXPECT_EQ(p->newProc(-1), nullptr);
}

}  // namespace

namespace {

TEST(DescriptorFile, SavedDescriptorsComeBackAndBadFilesAreRefused) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/zvdescXXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string path = dir + "/action.desc";
  Handle h = zvhost::makeDescriptor({floatItem(zvFourCC("klq_"), 0.5), intItem(zvFourCC("kmod"), 1)});
  ASSERT_TRUE(zvhost::writeDescriptorFile(h, path.c_str()));
  Handle back = zvhost::readDescriptorFile(path.c_str());
  ASSERT_NE(back, nullptr);
  auto items = zvhost::descriptorItems(back);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].floatValue, 0.5);
  EXPECT_EQ(items[1].intValue, 1);
  // Append mode keeps the saved items intact, so the one extra byte is the sole reason for the
  // refusal.
  FILE* f = fopen(path.c_str(), "ab");
  fputc('x', f);  // no longer whole items
  fclose(f);
  EXPECT_EQ(zvhost::readDescriptorFile(path.c_str()), nullptr);
  EXPECT_EQ(zvhost::readDescriptorFile((dir + "/missing").c_str()), nullptr);
  zvhost::disposeHandle(h);
  zvhost::disposeHandle(back);
  // rmdir removes only an empty directory, so the file has to go first.
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

}  // namespace
