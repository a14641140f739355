// CZVIPC: creation and layout of the files, opening from a second process with
// the lock between the two, guard bytes, stale names, wrong sizes, the recursive
// try-lock and what each side's destruction leaves.
#include "plugin/ipc/czvipc.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "ipc_fixture.h"
#include "platform/win/system.h"
#include "plugin/ipc/shm_folder.h"
#include "tests/support/param_names.h"

namespace {

namespace fs = std::filesystem;

class CZVIPCTest : public IpcFixture {
protected:
  // Tests look at, cut and replace the file under this path directly. The companion file is
  // reached by adding Info to the block's name.
  std::string file(const std::string& name) { return zv::ipc::shmFilePath(name, false, nullptr); }
  // file_size throws when the file is missing, so a size check also fails if the block was never
  // made.
  std::uintmax_t fileSize(const std::string& name) { return fs::file_size(file(name)); }
  // A trace file that was never written gives an empty string, so a search for an expected line
  // then fails as it should.
  std::string traceText() {
    std::ifstream in(dir_ + "/zvtrace.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

struct CreateCase {
  const char* label;
  std::uint64_t count;
};
class CreateBytes : public CZVIPCTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateBytes, FilesInfoAndGuardsOfANewBlock) {
  const std::uint64_t count = GetParam().count;
  CZVIPC<std::uint8_t> block("__zelvoBrivo_rgb", count);
  // The file holds the data followed by 16 guard bytes: a count of 1 gives 17 bytes. The separate
  // Info file has a fixed 24 bytes whatever the count.
  EXPECT_EQ(fileSize("__zelvoBrivo_rgb"), count + 16);
  EXPECT_EQ(fileSize("__zelvoBrivo_rgbInfo"), 24u);
  EXPECT_EQ(block.count(), count);
  const ShmInfo* info = block.info();
  EXPECT_EQ(info->count, count);
  EXPECT_EQ(info->state, 0);
  EXPECT_EQ(info->recursion, 0u);
  EXPECT_EQ(info->holder, kShmNoHolder);
  const std::uint8_t* d = block.data();
  for (std::uint64_t i = 0; i < count; ++i) ASSERT_EQ(d[i], 0) << i;
  // Reading beyond count is valid here because the view also covers the guards, which start right
  // after the last element and hold the value 8.
  for (std::uint64_t i = count; i < count + 16; ++i) EXPECT_EQ(d[i], 8) << i;
  EXPECT_TRUE(block.memVerify());
  struct stat st;
  ASSERT_EQ(::stat(file("__zelvoBrivo_rgb").c_str(), &st), 0);
  // The mask strips the file type and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The counts place the guards differently: at offset 1 for "one", and for "pages" at 3 * 4096 + 5
// = 12293, which is 5 bytes into a fourth page of 4096.
INSTANTIATE_TEST_SUITE_P(Counts, CreateBytes,
                         ::testing::Values(CreateCase{"one", 1}, CreateCase{"profile", 16},
                                           CreateCase{"pixels", 48 * 7 + 64}, CreateCase{"pages", 3 * 4096 + 5}),
                         zvtest::ParamName());

TEST_F(CZVIPCTest, TypedBlockHoldsCountElementsThenGuards) {
  CZVIPC<BrivoIpcParamBlock> block("__zelvoBrivo_param", 1);
  EXPECT_EQ(fileSize("__zelvoBrivo_param"), 448u + 16);
  block.data()->status = IPC_STATUS_PENDING;
  block.data()->iccSize = 1234;
  auto* raw = static_cast<std::uint8_t*>(block.rawData());
  // The raw bytes pin the layout that both processes must share: the pending status puts 255 into
  // byte 1, and iccSize lies at offset 440. Moving or resizing a member breaks programs built with
  // the earlier layout.
  EXPECT_EQ(raw[1], 255);
  std::int32_t icc;
  // Copying avoids reading an integer through a byte pointer, which would break the aliasing
  // rules.
  std::memcpy(&icc, raw + 440, 4);
  EXPECT_EQ(icc, 1234);
  // The parameter block takes 448 bytes, so index 448 is the first guard.
  EXPECT_EQ(raw[448], 8);
  EXPECT_TRUE(block.memVerify());
}

class GuardByte : public CZVIPCTest, public ::testing::WithParamInterface<int> {};
TEST_P(GuardByte, AnOverwrittenGuardIsDetectedByTheReader) {
  CZVIPC<std::uint8_t> creator("__zelvoHushel_rgb", 100);
  // A count of 0 means open an existing block and not create one; the real count then comes from
  // the Info file.
  CZVIPC<std::uint8_t> reader("__zelvoHushel_rgb", 0);
  EXPECT_TRUE(reader.memVerify());
  // Both objects view the same memory, so a write through the creator is seen by the reader at
  // once. Putting 8 back makes the check pass again: memVerify judges the present bytes and does
  // not remember an earlier failure.
  creator.data()[100 + GetParam()] = 9;
  EXPECT_FALSE(reader.memVerify());
  creator.data()[100 + GetParam()] = 8;
  EXPECT_TRUE(reader.memVerify());
}
// The first and last guards are both covered, at offsets 100 and 115 for the 100-byte block, so a
// check of only part of the 16 bytes would be caught.
INSTANTIATE_TEST_SUITE_P(Positions, GuardByte, ::testing::Values(0, 1, 7, 15), zvtest::ParamName());

TEST_F(CZVIPCTest, OpeningAMissingBlockFailsWithItsTraceLine) {
  ::setenv("ZVTRACE", "1", 1);
  try {
    CZVIPC<std::uint8_t> none("__zelvoBrivo_rgb", 0);
    FAIL() << "opened a block that does not exist";
  } catch (int code) {
    EXPECT_EQ(code, CZVIPC_SHM_OPEN_NOT_READY);
  }
  // Only the fixed start of the trace line is compared; the text after the dash is left open.
  EXPECT_NE(traceText().find("ZB-OpenSharedMem(), exception CZVIPC_SHM_OPEN_NOT_READY - "), std::string::npos);
}

TEST_F(CZVIPCTest, StaleNamesAreReplacedAndTheOldViewStaysWithItsHolder) {
  CZVIPC<std::uint8_t> old("__zelvoGlemo_rgb", 64);
  std::memset(old.data(), 0x55, 64);
  old.lock();
  // Creating under a name in use must make new files and not resize the old one, because the first
  // object still has its 64 bytes mapped. The new file is 32 + 16 = 48 bytes.
  CZVIPC<std::uint8_t> fresh("__zelvoGlemo_rgb", 32);
  EXPECT_EQ(fileSize("__zelvoGlemo_rgb"), 48u);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(fresh.data()[i], 0);
  EXPECT_TRUE(fresh.memVerify());
  EXPECT_EQ(fresh.info()->state, 0);  // the old lock belongs to the old block
  // Byte 63 lies beyond the 32 bytes of the new block, so finding 0x55 there shows that the old
  // view was neither cut nor cleared.
  EXPECT_EQ(old.data()[63], 0x55);
  // Opening by name now reaches the new block, while the old one can be reached only through the
  // object that holds it.
  CZVIPC<std::uint8_t> reader("__zelvoGlemo_rgb", 0);
  EXPECT_EQ(reader.count(), 32u);
}

TEST_F(CZVIPCTest, RecursiveTryLockNeedsAsManyUnlocks) {
  CZVIPC<std::uint8_t> a("__zelvoKoblet_param", 8);
  CZVIPC<std::uint8_t> b("__zelvoKoblet_param", 0);  // same block, other object
  const DWORD self = GetCurrentThreadId();
  for (std::uint32_t n = 1; n <= 3; ++n) {
    // lock is a single try that does not wait: 0 means taken, 1 means another thread has it. Each
    // success by the holding thread raises recursion by one.
    ASSERT_EQ(a.lock(), 0);
    EXPECT_EQ(a.info()->recursion, n);
    EXPECT_EQ(a.info()->holder, self);
    EXPECT_EQ(a.info()->state, 1);
  }
  // Ownership is the thread id kept in the shared Info, not the object, so b adds to the count
  // that a started: 3 becomes 4.
  EXPECT_EQ(b.lock(), 0);  // the same thread re-enters through the other view
  EXPECT_EQ(a.info()->recursion, 4u);
  // The starting value -5 is neither 0 nor 1, so a lock try that never ran cannot pass for a
  // result.
  int other = -5, otherUnlock = -5;
  std::thread([&] {
    other = b.lock();
    otherUnlock = b.unlock();
  }).join();
  EXPECT_EQ(other, 1);
  EXPECT_EQ(otherUnlock, CZVIPC_UNLOCK_FAILURE);
  EXPECT_EQ(a.info()->recursion, 4u);  // the stranger's unlock changed nothing
  // The loop starts at 3 because four locks are held: the count goes 4, 3, 2, 1, 0. All four are
  // undone through a, though one was taken through b.
  for (int n = 3; n >= 0; --n) {
    ASSERT_EQ(a.unlock(), 0);
    EXPECT_EQ(a.info()->recursion, static_cast<std::uint32_t>(n));
  }
  EXPECT_EQ(a.info()->state, 0);
  EXPECT_EQ(a.info()->holder, kShmNoHolder);
  EXPECT_EQ(a.unlock(), CZVIPC_UNLOCK_FAILURE);  // nothing held: no wrap-around
  EXPECT_EQ(a.info()->recursion, 0u);
  // The second thread must give the lock back itself, since an unlock from any other thread is
  // refused.
  std::thread([&] { other = b.lock(); b.unlock(); }).join();
  EXPECT_EQ(other, 0);
}

TEST_F(CZVIPCTest, OpenersDestructionLeavesTheCreatorsViewIntact) {
  CZVIPC<std::uint8_t> creator("__zelvoFinora_rgb", 10);
  {
    // The opener's destructor removes the names of both files although the creator is still alive.
    // The creator's mapping does not depend on the names, so its data, guards and lock go on
    // working.
    CZVIPC<std::uint8_t> opener("__zelvoFinora_rgb", 0);
    std::memset(opener.data(), 0x7E, 10);
  }
  EXPECT_FALSE(fs::exists(file("__zelvoFinora_rgb")));  // names removed
  EXPECT_FALSE(fs::exists(file("__zelvoFinora_rgbInfo")));
  EXPECT_EQ(creator.data()[9], 0x7E);
  EXPECT_TRUE(creator.memVerify());
  EXPECT_EQ(creator.lock(), 0);
  EXPECT_EQ(creator.unlock(), 0);
}

struct ShortCase {
  const char* label;
  const char* name;  // file to cut
  std::uintmax_t size;
};
class WrongSize : public CZVIPCTest, public ::testing::WithParamInterface<ShortCase> {};
TEST_P(WrongSize, ABlockSmallerThanItsInfoSaysIsNotOpened) {
  // The whole data file is 100 + 16 = 116 bytes. Cut to 110, it keeps all the data but only 10 of
  // the 16 guards; the Info file cut to 20 is short of its 24 bytes. Either must stop the opening.
  CZVIPC<std::uint8_t> creator("__zelvoPlenio_rgb", 100);
  fs::resize_file(file(GetParam().name), GetParam().size);
  // The inner catch checks the error code and throws again, so that the macro still sees the int
  // it expects.
  EXPECT_THROW(
      {
        try {
          CZVIPC<std::uint8_t> reader("__zelvoPlenio_rgb", 0);
        } catch (int code) {
          EXPECT_EQ(code, CZVIPC_SHM_OPEN_NOT_READY);
          throw;
        }
      },
      int);
}
INSTANTIATE_TEST_SUITE_P(Cases, WrongSize,
                         ::testing::Values(ShortCase{"dataMissesGuards", "__zelvoPlenio_rgb", 110},
                                           ShortCase{"infoShort", "__zelvoPlenio_rgbInfo", 20}),
                         zvtest::ParamName());

TEST_F(CZVIPCTest, OpeningWithALargerElementThanTheCreatorUsedIsRefused) {
  // The Info records 100 elements. Taken as 448-byte parameter blocks they would need 44800 bytes
  // plus guards, far more than the 116 there are, so a view of that type would run past the file.
  CZVIPC<std::uint8_t> creator("__zelvoBrivo_param", 100);  // 116 bytes
  EXPECT_THROW((CZVIPC<BrivoIpcParamBlock>("__zelvoBrivo_param", 0)), int);
}

TEST_F(CZVIPCTest, ImpossibleSizesFailAsMemoryAndLeaveNothing) {
  ::setenv("ZVTRACE", "1", 1);
  try {
    // 2^60 elements of 448 bytes overflow 64 bits, and the wrapped product is exactly 0. Without
    // an overflow check the request would look like a block of 16 guard bytes and succeed.
    CZVIPC<BrivoIpcParamBlock> huge("__zelvoBrivo_param", std::uint64_t(1) << 60);
    FAIL();
  } catch (int code) {
    EXPECT_EQ(code, CZVIPC_MEMALLOC_FAILURE);
  }
  // A failed creation must leave no name behind, or a later opener would find half a block.
  EXPECT_FALSE(fs::exists(file("__zelvoBrivo_param")));
  EXPECT_FALSE(fs::exists(file("__zelvoBrivo_paramInfo")));
  EXPECT_NE(traceText().find("ZB-createSharedMem(), exception - CZVIPC_MEMALLOC_FAILURE\n"), std::string::npos);
}

TEST_F(CZVIPCTest, AnUnsafeFolderFailsCreateAndOpen) {
  ::setenv("ZVTRACE", "1", 1);
  fs::create_directories(dir_ + "/elsewhere");
  // The exchange folder's own path becomes a link to another folder. This call throws if something
  // already exists at that path, so no block may be made earlier in the test.
  fs::create_directory_symlink(dir_ + "/elsewhere", base());
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(
      {
        try {
          CZVIPC<std::uint8_t> b("__zelvoBrivo_rgb", 10);
        } catch (int code) {
          EXPECT_EQ(code, CZVIPC_NEWALLOC_FAILURE);
          throw;
        }
      },
      int);
  EXPECT_THROW((CZVIPC<std::uint8_t>("__zelvoBrivo_rgb", 0)), int);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the exchange blocks cannot be made: the exchange folder is a symbolic link"), std::string::npos)
      << err;
  EXPECT_NE(err.find("the exchange blocks cannot be opened: "), std::string::npos) << err;
  // Refusing is not enough: nothing may have been written through the link before the refusal.
  EXPECT_TRUE(fs::is_empty(dir_ + "/elsewhere"));
  EXPECT_NE(traceText().find("ZB-createSharedMem(), CZVIPC_NEWALLOC_FAILURE - the exchange folder is a symbolic link"),
            std::string::npos);
}

// Reads one byte from a pipe (the other process's signal).
char waitFor(int fd) {
  char c = 0;
  // The read blocks until a byte arrives. End of pipe or an error gives 0, which matches none of
  // the letters used as signals.
  return ::read(fd, &c, 1) == 1 ? c : 0;
}

TEST_F(CZVIPCTest, TwoProcessesExchangeThroughTheBlocksUnderTheLock) {
  const int w = 6, h = 3, bpc = 2;
  const std::int32_t rowBytes = ipcRowBytes(w, bpc);
  // Six pixels of 3 channels at 2 bytes need 36 bytes; the row takes 48, which leaves 12 bytes of
  // padding that the program's side must not touch.
  ASSERT_EQ(rowBytes, 48);
  CZVIPC<BrivoIpcParamBlock> param("__zelvoBrivo_param", 1);
  CZVIPC<std::uint8_t> pixels("__zelvoBrivo_rgb", ipcPixelBlockCount(rowBytes, h));
  param.data()->showDialog = 0;
  param.data()->status = IPC_STATUS_PENDING;
  param.data()->width = w;
  param.data()->height = h;
  param.data()->rowBytes = rowBytes;
  param.data()->bytesPerChannel = bpc;
  // The rows start as 0xFF so that padding left alone can be told from bytes written later.
  std::memset(pixels.data(), 0xFF, std::size_t(rowBytes) * h);
  ASSERT_EQ(pixels.lock(), 0);  // held while the program starts

  // One pipe for each direction: the locks only try and never wait, so the two processes need
  // signals to agree on the order of their steps.
  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child reports through its exit code, with a different number for each failed step, because
  // a failed assertion recorded in its copy of the test would not reach the parent.
  if (pid == 0) {
    // The program's side: open, check, wait for the lock, answer, close.
    int rc = 0;
    try {
      CZVIPC<BrivoIpcParamBlock> p("__zelvoBrivo_param", 0);
      CZVIPC<std::uint8_t> px("__zelvoBrivo_rgb", 0);
      const BrivoIpcParamBlock& b = *p.data();
      // ipcCheckPixels returns null when the figures fit the block, so any other result counts as
      // a failure here.
      if (p.count() != 1 || !px.memVerify() ||
          ipcCheckPixels(b.width, b.height, b.rowBytes, b.bytesPerChannel, px.count()) != nullptr)
        rc = 10;
      // The lock belongs to the parent's thread. The forked child is a thread with another id, so
      // it must be refused even though its memory began as a copy of the parent's.
      if (rc == 0 && px.lock() != 1) rc = 11;  // the shim holds it
      if (rc == 0 && p.lock() != 0) rc = 12;
      char c = 'r';
      // The signal goes out even after a failed check, so that the parent's read returns and it
      // goes on to collect the exit code.
      if (::write(toParent[1], &c, 1) != 1) rc = 13;
      if (rc == 0 && waitFor(toChild[0]) != 'u') rc = 14;
      if (rc == 0 && px.lock() != 0) rc = 15;
      if (rc == 0) {
        // Only the 36 pixel bytes of each row are written, while rows start 48 bytes apart. The
        // value x + y lets the parent check a single byte for both its row and its column.
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w * 3 * bpc; ++x) px.data()[y * b.rowBytes + x] = static_cast<std::uint8_t>(x + y);
        p.data()->piParam[0] = 42;
        setIpcMessage(p.data()->message, "");
        // The status is set after the pixels and the message, so the answer is complete by the
        // time it says OK, and the locks are given back last.
        p.data()->status = IPC_STATUS_OK;
        if (!px.memVerify()) rc = 16;
        if (px.unlock() != 0 || p.unlock() != 0) rc = 17;
      }
    } catch (...) {
      // By this point p and px have been destroyed at the end of the try block, which removed the
      // names. _exit then leaves without running destructors for the objects copied from the
      // parent.
      rc = 20;
    }
    ::_exit(rc);
  }
  EXPECT_EQ(waitFor(toParent[0]), 'r');
  // The child took this lock before it sent 'r', so the parent's try is sure to come while it is
  // held.
  EXPECT_EQ(param.lock(), 1);  // the program holds the parameter block now
  // The unlock must come before the 'u' signal: the child tries the pixel lock once on receiving
  // it and would fail if the parent still held it.
  ASSERT_EQ(pixels.unlock(), 0);
  char go = 'u';
  ASSERT_EQ(::write(toChild[1], &go, 1), 1);
  int status = 0;
  // The results are read only after the child has ended, so its writes, its unlocks and the
  // removal of the names are all done.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);

  // The opener has gone and removed the names; the creator's view holds the answer.
  EXPECT_FALSE(fs::exists(file("__zelvoBrivo_rgb")));
  EXPECT_EQ(param.data()->status, IPC_STATUS_OK);
  EXPECT_EQ(param.data()->piParam[0], 42);
  // This is the last byte written: row 2, column 35, so 35 + 2 = 37.
  EXPECT_EQ(pixels.data()[2 * rowBytes + 35], 37);
  EXPECT_EQ(pixels.data()[rowBytes - 1], 0xFF);  // row padding untouched
  EXPECT_TRUE(pixels.memVerify());
  EXPECT_TRUE(param.memVerify());
  EXPECT_EQ(param.lock(), 0);  // released by the program
  EXPECT_EQ(param.unlock(), 0);
  EXPECT_THROW((CZVIPC<std::uint8_t>("__zelvoBrivo_rgb", 0)), int);
}

TEST_F(CZVIPCTest, DestroyingTheCreatorRemovesItsNames) {
  {
    CZVIPC<std::uint8_t> b("__zelvoHushell_srcIcc", 16);
    EXPECT_TRUE(fs::exists(file("__zelvoHushell_srcIcc")));
  }
  EXPECT_FALSE(fs::exists(file("__zelvoHushell_srcIcc")));
  EXPECT_FALSE(fs::exists(file("__zelvoHushell_srcIccInfo")));
  CZVIPC<std::uint8_t> again("__zelvoMatuk_mask", 8);
  // removeBlock works by name and takes the files away while the block is still open. The view
  // stays mapped, and its first guard, at index 8, can still be read.
  CZVIPCBase::removeBlock("__zelvoMatuk_mask");
  EXPECT_FALSE(fs::exists(file("__zelvoMatuk_mask")));
  EXPECT_EQ(again.data()[8], 8);
}

}  // namespace

namespace {

// A live block cut short, cut and grown again, or put aside for another file by a
// process of the same user: reading and writing it raise no signal (SIGBUS ended the
// host), and the block says it is no longer intact, so that its contents are refused.
struct LiveChangeCase {
  const char* label;
  // Changes work on the files by path, going past the block objects, as another process would.
  void (*change)(const std::string& dataFile, const std::string& infoFile);
  // The two answers are independent: intact concerns the files behind the view, guardsHold the
  // bytes at its end, and the cases show each failing without the other.
  bool intact;     // what the block says afterwards
  bool guardsHold;
};

void cutData(const std::string& data, const std::string&) { ASSERT_EQ(::truncate(data.c_str(), 0), 0); }
// The cut falls inside the first page, so the later pages have no file behind them; touching such
// a page of a plain file mapping raises SIGBUS.
void cutDataToHalf(const std::string& data, const std::string&) { ASSERT_EQ(::truncate(data.c_str(), 3000), 0); }
// The size is right again, so the block counts as intact, but the regrown bytes read as zero and
// not 8. Only the guard check reveals this change.
void cutAndRegrowData(const std::string& data, const std::string&) {
  const auto bytes = fs::file_size(data);
  ASSERT_EQ(::truncate(data.c_str(), 0), 0);
  ASSERT_EQ(::truncate(data.c_str(), off_t(bytes)), 0);
}
// The copy has the same size and contents but is a different file. The view still shows the old
// one, guards included, so comparing sizes or bytes would miss the exchange; intact must notice
// that the name leads elsewhere.
void replaceData(const std::string& data, const std::string&) {
  const auto bytes = fs::file_size(data);
  fs::copy_file(data, data + ".other");
  fs::resize_file(data + ".other", bytes);
  fs::rename(data + ".other", data);
}
void cutInfo(const std::string&, const std::string& info) { ASSERT_EQ(::truncate(info.c_str(), 0), 0); }
// Missing names must not count as damage, since the creator reads the answer after the opener has
// ended and removed them.
void removeNames(const std::string& data, const std::string& info) {
  fs::remove(data);  // as the program does when it ends
  fs::remove(info);
}
void leaveAlone(const std::string&, const std::string&) {}

class LiveBlockChange : public CZVIPCTest, public ::testing::WithParamInterface<LiveChangeCase> {};

TEST_P(LiveBlockChange, NoSignalAndTheBlockSaysSo) {
  const LiveChangeCase& c = GetParam();
  constexpr std::uint64_t kCount = 3 * 4096;
  CZVIPC<std::uint8_t> created("__zelvoBrivo_rgb", kCount);
  std::memset(created.data(), 0x5A, kCount);
  // The second view is opened before the change, because opening checks the sizes and would refuse
  // a block already cut.
  CZVIPC<std::uint8_t> opened("__zelvoBrivo_rgb", 0);
  c.change(file("__zelvoBrivo_rgb"), file("__zelvoBrivo_rgbInfo"));
  for (CZVIPCBase* block : {static_cast<CZVIPCBase*>(&created), static_cast<CZVIPCBase*>(&opened)}) {
    auto* bytes = static_cast<std::uint8_t*>(block->rawData());
    unsigned sum = 0;
    // The sum itself is not judged, since the bytes differ from case to case. What matters is that
    // reading and writing the three pages ends without a signal.
    for (std::uint64_t i = 0; i < kCount; ++i) sum += bytes[i];  // every page read
    // Only the kCount data bytes are written; the guards are left alone, so memVerify below
    // reports the effect of the change and not of this write.
    std::memset(bytes, 0x11, kCount);                            // and written
    EXPECT_GE(sum, 0u);
    EXPECT_EQ(block->lock(), 0);  // recursive: one thread holds it twice
    EXPECT_EQ(block->intact(), c.intact);
    EXPECT_EQ(block->memVerify(), c.guardsHold);
  }
  // Each view took the lock once on this thread, so two unlocks are needed. They must work even
  // where the Info file was cut.
  EXPECT_EQ(opened.unlock(), 0);
  EXPECT_EQ(created.unlock(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveBlockChange,
                         ::testing::Values(LiveChangeCase{"leftAlone", leaveAlone, true, true},
                                           LiveChangeCase{"namesRemoved", removeNames, true, true},
                                           LiveChangeCase{"dataCut", cutData, false, false},
                                           LiveChangeCase{"dataCutToAPart", cutDataToHalf, false, false},
                                           LiveChangeCase{"dataCutAndRegrown", cutAndRegrowData, true, false},
                                           LiveChangeCase{"dataReplaced", replaceData, false, true},
                                           LiveChangeCase{"infoCut", cutInfo, false, true}),
                         zvtest::ParamName());

}  // namespace
