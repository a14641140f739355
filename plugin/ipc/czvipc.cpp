// Exchange blocks as file-backed mappings in the folder of shm_folder.h, with a
// recursive try-lock of our own on the 24-byte Info block.
#include "plugin/ipc/czvipc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/file_mapping.hpp>
#include <boost/interprocess/mapped_region.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/win/system.h"
#include "plugin/ipc/mapping_guard.h"
#include "plugin/ipc/shm_folder.h"
#include "plugin/trace/zvtrace.h"

namespace bip = boost::interprocess;

namespace {

// Closes a descriptor when leaving scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::atomic_ref<std::int32_t> stateOf(ShmInfo* info) { return std::atomic_ref<std::int32_t>(info->state); }
std::atomic_ref<std::uint32_t> holderOf(ShmInfo* info) { return std::atomic_ref<std::uint32_t>(info->holder); }
std::atomic_ref<std::uint32_t> recursionOf(ShmInfo* info) {
  return std::atomic_ref<std::uint32_t>(info->recursion);
}

[[noreturn]] void failCreate(const std::string& text) {
  TraceText("ZB-createSharedMem(), CZVIPC_NEWALLOC_FAILURE", text.c_str());
  throw CZVIPC_NEWALLOC_FAILURE;
}

// An exchange folder refused as unsafe (a link, another user's, a file in its place)
// is said on standard error too: the box the user sees names no reason.
void reportRefusedFolder(const char* side, const std::string& why) {
  std::fprintf(stderr, "the exchange blocks cannot be %s: %s\n", side, why.c_str());
  std::fflush(stderr);
}

[[noreturn]] void failOpen(const std::string& text) {
  TraceText("ZB-OpenSharedMem(), exception CZVIPC_SHM_OPEN_NOT_READY", text.c_str());
  throw CZVIPC_SHM_OPEN_NOT_READY;
}

// What keeps the folder of path from taking a file of that many bytes (error: ENOSPC,
// EFBIG or ENOMEM).
std::string noRoomText(int error, const std::string& path, std::uint64_t bytes) {
  const std::string folder = "the exchange folder " + path.substr(0, path.rfind('/'));
  const std::string need = std::to_string(bytes) + " bytes";
  if (error == ENOSPC) return folder + " is full (" + need + " needed)";
  if (error == EFBIG) return folder + " cannot take a file of " + need + " (" + std::strerror(error) + ")";
  return "no memory for " + need + " in " + folder;
}

// Reserves the file's bytes now, so that a full disk shows here and not as a
// fault when the mapping is written later. A folder that cannot take the block is
// named on standard error: the box the user sees names no reason.
void sizeFile(int fd, std::uint64_t bytes, const std::string& path) {
  int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
  if (rc == 0) return;
  if (rc == ENOSPC || rc == ENOMEM || rc == EFBIG) {
    reportRefusedFolder("made", noRoomText(rc, path, bytes));
    TraceText("ZB-createSharedMem(), exception", "CZVIPC_MEMALLOC_FAILURE");
    throw CZVIPC_MEMALLOC_FAILURE;
  }
  throw bip::interprocess_exception(bip::error_info(rc));
}

int handleOf(const bip::file_mapping& file) { return file.get_mapping_handle().handle; }

// The file's device and inode, its size and whether it is a regular file of ours.
struct FileState {
  unsigned long long device = 0, inode = 0;
  std::uint64_t size = 0;
  bool regularAndOurs = false;
};
bool fileStateOf(const struct stat& st, FileState* state) {
  *state = FileState{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), S_ISREG(st.st_mode) && st.st_uid == ::geteuid()};
  return true;
}
bool stateOfDescriptor(int fd, FileState* state) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && fileStateOf(st, state);
}
// False when the name is gone (the program removes the names as it ends: that is no fault).
bool stateOfPath(const std::string& path, FileState* state) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && fileStateOf(st, state);
}

}  // namespace

CZVIPCBase::CZVIPCBase(const char* name, std::uint64_t count, std::size_t elementSize)
    : m_name(name ? name : ""), m_infoName(m_name + "Info"), m_count(count), m_elementSize(elementSize) {
  if (count != 0) createSharedMem();
  else OpenSharedMem();
}

CZVIPCBase::~CZVIPCBase() {
  releaseMappings();
  zv::ipc::removeShmFile(m_name);
  zv::ipc::removeShmFile(m_infoName);
}

void CZVIPCBase::releaseMappings() noexcept {
  m_data = nullptr;
  m_info = nullptr;
  m_dataGuard.reset();
  m_infoGuard.reset();
  m_dataRegion.reset();
  m_infoRegion.reset();
  m_dataObject.reset();
  m_infoObject.reset();
}

void CZVIPCBase::removeBlock(const std::string& name) {
  zv::ipc::removeShmFile(name);
  zv::ipc::removeShmFile(name + "Info");
}

std::size_t CZVIPCBase::mappedBytes() const { return m_dataRegion ? m_dataRegion->get_size() : 0; }

void CZVIPCBase::mapBoth() {
  FileState info, data;
  if (!stateOfDescriptor(handleOf(*m_infoObject), &info) || !stateOfDescriptor(handleOf(*m_dataObject), &data))
    throw bip::interprocess_exception(bip::error_info(errno));
  m_infoFile = FileIdentity{info.device, info.inode};
  m_dataFile = FileIdentity{data.device, data.inode};
  m_infoRegion = std::make_unique<bip::mapped_region>(*m_infoObject, bip::read_write);
  m_dataRegion = std::make_unique<bip::mapped_region>(*m_dataObject, bip::read_write);
  m_infoGuard = std::make_unique<zv::ipc::MappingGuard>(m_infoRegion->get_address(), m_infoRegion->get_size());
  m_dataGuard = std::make_unique<zv::ipc::MappingGuard>(m_dataRegion->get_address(), m_dataRegion->get_size());
}

bool CZVIPCBase::intact() const {
  if (!m_data || !m_info || m_infoGuard->cut() || m_dataGuard->cut()) return false;
  // The mapped files still hold what was mapped (a cut that no access met yet).
  FileState info, data;
  if (!stateOfDescriptor(handleOf(*m_infoObject), &info) || !stateOfDescriptor(handleOf(*m_dataObject), &data) ||
      info.size < m_infoRegion->get_size() || data.size < m_dataRegion->get_size())
    return false;
  // A name may be gone (removed by the program as it ended), but not name another file:
  // a program opening it then would work on that one.
  auto nameKept = [](const std::string& path, const FileIdentity& mapped) {
    FileState there;
    return !stateOfPath(path, &there) || (there.device == mapped.device && there.inode == mapped.inode);
  };
  return nameKept(m_infoPath, m_infoFile) && nameKept(m_dataPath, m_dataFile);
}

void CZVIPCBase::createSharedMem() {
  std::string why;
  std::string infoPath = zv::ipc::shmFilePath(m_infoName, true, &why);
  std::string dataPath = infoPath.empty() ? std::string() : zv::ipc::shmFilePath(m_name, false, &why);
  if (infoPath.empty() || dataPath.empty()) {
    reportRefusedFolder("made", why);
    failCreate(why);
  }

  // Stale blocks of an earlier run go first; a program still mapping them keeps
  // its view.
  for (const std::string* p : {&infoPath, &dataPath})
    if (::unlink(p->c_str()) != 0 && errno != ENOENT) failCreate(std::strerror(errno));

  bool created = false;
  try {
    Fd info, data;
    info.fd = ::open(infoPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (info.fd < 0) failCreate(std::strerror(errno));
    created = true;
    data.fd = ::open(dataPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (data.fd < 0) failCreate(std::strerror(errno));

    if (m_elementSize == 0 ||
        m_count > (std::numeric_limits<std::uint64_t>::max() - kShmGuardBytes) / m_elementSize ||
        m_count * m_elementSize + kShmGuardBytes > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
      TraceText("ZB-createSharedMem(), exception", "CZVIPC_MEMALLOC_FAILURE");
      throw CZVIPC_MEMALLOC_FAILURE;
    }
    const std::uint64_t dataBytes = m_count * m_elementSize + kShmGuardBytes;
    sizeFile(info.fd, sizeof(ShmInfo), infoPath);
    sizeFile(data.fd, dataBytes, dataPath);

    m_infoPath = infoPath;
    m_dataPath = dataPath;
    m_infoObject = std::make_unique<bip::file_mapping>(infoPath.c_str(), bip::read_write);
    m_dataObject = std::make_unique<bip::file_mapping>(dataPath.c_str(), bip::read_write);
    mapBoth();
    // The names must still be the files made here, at the size they were made with.
    FileState madeInfo, madeData;
    if (!stateOfDescriptor(info.fd, &madeInfo) || !stateOfDescriptor(data.fd, &madeData) ||
        madeInfo.device != m_infoFile.device || madeInfo.inode != m_infoFile.inode ||
        madeData.device != m_dataFile.device || madeData.inode != m_dataFile.inode ||
        m_dataRegion->get_size() != dataBytes || m_infoRegion->get_size() < sizeof(ShmInfo))
      failCreate("the block was replaced while it was made");
    m_data = m_dataRegion->get_address();
    if (!m_data) {
      TraceText("ZB-createSharedMem(), exception", "new shmData failed");
      throw CZVIPC_NEWALLOC_FAILURE;
    }
    std::memset(static_cast<std::uint8_t*>(m_data) + m_count * m_elementSize, kShmGuardValue, kShmGuardBytes);
    m_info = static_cast<ShmInfo*>(m_infoRegion->get_address());
    m_info->count = 0;
    stateOf(m_info).store(0, std::memory_order_relaxed);
    recursionOf(m_info).store(0, std::memory_order_relaxed);
    holderOf(m_info).store(kShmNoHolder, std::memory_order_relaxed);
    std::atomic_ref<std::uint64_t>(m_info->count).store(m_count, std::memory_order_release);
  } catch (...) {
    // Leave no half-made block behind.
    releaseMappings();
    if (created) {
      ::unlink(infoPath.c_str());
      ::unlink(dataPath.c_str());
    }
    throw;
  }
}

void CZVIPCBase::OpenSharedMem() {
  if (m_data) return;
  std::string why;
  std::string infoPath = zv::ipc::shmFilePath(m_infoName, true, &why);
  std::string dataPath = infoPath.empty() ? std::string() : zv::ipc::shmFilePath(m_name, false, &why);
  if (infoPath.empty() || dataPath.empty()) {
    reportRefusedFolder("opened", why);
    failOpen(why);
  }
  try {
    m_infoObject = std::make_unique<bip::file_mapping>(infoPath.c_str(), bip::read_write);
    m_dataObject = std::make_unique<bip::file_mapping>(dataPath.c_str(), bip::read_write);
  } catch (const bip::interprocess_exception& e) {
    releaseMappings();
    failOpen(e.what());
  } catch (...) {
    releaseMappings();
    TraceText("ZB-OpenSharedMem(), exception", "CZVIPC_SHM_OPEN_NOT_READY");
    throw CZVIPC_SHM_OPEN_NOT_READY;
  }
  m_infoPath = infoPath;
  m_dataPath = dataPath;
  // Only regular files of ours are mapped (a device or another user's file is no block).
  FileState info, data;
  if (!stateOfDescriptor(handleOf(*m_infoObject), &info) || !stateOfDescriptor(handleOf(*m_dataObject), &data) ||
      !info.regularAndOurs || !data.regularAndOurs) {
    releaseMappings();
    failOpen("the block is not a regular file of this user");
  }
  try {
    mapBoth();
  } catch (...) {
    releaseMappings();
    throw;
  }
  // The sizes come from another process: check them against the mapping.
  if (m_infoRegion->get_size() < sizeof(ShmInfo)) {
    releaseMappings();
    failOpen("the Info block is too small");
  }
  m_info = static_cast<ShmInfo*>(m_infoRegion->get_address());
  m_count = std::atomic_ref<std::uint64_t>(m_info->count).load(std::memory_order_acquire);
  const std::uint64_t have = m_dataRegion->get_size();
  if (m_elementSize == 0 || have < kShmGuardBytes || m_count > (have - kShmGuardBytes) / m_elementSize) {
    releaseMappings();
    failOpen("the block is smaller than its Info block says");
  }
  m_data = m_dataRegion->get_address();
}

int CZVIPCBase::lock() {
  if (!m_info) return CZVIPC_NO_INFO;
  const std::uint32_t self = GetCurrentThreadId();
  if (holderOf(m_info).load(std::memory_order_relaxed) == self) {
    std::uint32_t rec = recursionOf(m_info).load(std::memory_order_relaxed);
    if (rec == 0xFFFFFFFFu) throw bip::lock_exception();
    recursionOf(m_info).store(rec + 1, std::memory_order_relaxed);
    return 0;
  }
  std::int32_t expected = 0;
  if (stateOf(m_info).compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
    holderOf(m_info).store(self, std::memory_order_relaxed);
    recursionOf(m_info).store(1, std::memory_order_relaxed);
    return 0;
  }
  return 1;
}

int CZVIPCBase::unlock() {
  if (!m_info) return CZVIPC_NO_INFO;
  const std::uint32_t self = GetCurrentThreadId();
  std::uint32_t rec = recursionOf(m_info).load(std::memory_order_relaxed);
  if (holderOf(m_info).load(std::memory_order_relaxed) != self || rec == 0) return CZVIPC_UNLOCK_FAILURE;
  recursionOf(m_info).store(rec - 1, std::memory_order_relaxed);
  if (rec - 1 == 0) {
    holderOf(m_info).store(kShmNoHolder, std::memory_order_relaxed);
    std::int32_t expected = 1;
    if (!stateOf(m_info).compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed))
      return CZVIPC_UNLOCK_FAILURE;
  }
  return 0;
}

bool CZVIPCBase::memVerify() const {
  if (!m_data) return false;
  const auto* guard = static_cast<const std::uint8_t*>(m_data) + m_count * m_elementSize;
  for (std::size_t i = 0; i < kShmGuardBytes; ++i)
    if (guard[i] != kShmGuardValue) return false;
  return true;
}
