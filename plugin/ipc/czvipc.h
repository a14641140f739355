// CZVIPC: one named shared-memory block of the exchange with its "Info"
// companion. A count other than 0 creates the block (replacing a stale one of
// the same name); 0 opens an existing one. Failures are thrown as the integer
// codes of ipc_layout.h; sizing and mapping failures other than lack of memory
// arrive as the interprocess library's exceptions. Both the creator and the
// opener remove the names when destroyed; a mapping the other side still holds
// stays valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "plugin/ipc/ipc_layout.h"

namespace boost::interprocess {
class file_mapping;
class mapped_region;
}  // namespace boost::interprocess

namespace zv::ipc {
class MappingGuard;
}  // namespace zv::ipc

class CZVIPCBase {
public:
  CZVIPCBase(const char* name, std::uint64_t count, std::size_t elementSize);
  virtual ~CZVIPCBase();
  CZVIPCBase(const CZVIPCBase&) = delete;
  CZVIPCBase& operator=(const CZVIPCBase&) = delete;

  // One try of the recursive lock: 0 taken, 1 held by another, -1001 no Info.
  int lock();
  // 0 released, -1001 no Info, -1002 when the caller does not hold the lock
  // (nothing is changed then).
  int unlock();
  // The 16 guard bytes behind the data are all 8.
  bool memVerify() const;
  // The block is still the one mapped, whole: no access met a file cut short under it,
  // the files at its names are the ones mapped and hold the bytes that were mapped.
  // Another process of the same user can cut or replace a live block; what was read from
  // one that is not intact is not to be used.
  bool intact() const;

  std::uint64_t count() const { return m_count; }
  std::size_t elementSize() const { return m_elementSize; }
  const std::string& name() const { return m_name; }
  const std::string& infoName() const { return m_infoName; }
  void* rawData() const { return m_data; }
  // Bytes of the data mapping (the whole backing file).
  std::size_t mappedBytes() const;
  ShmInfo* info() const { return m_info; }

  // Removes a block's data and Info names without an object.
  static void removeBlock(const std::string& name);

private:
  void createSharedMem();
  void OpenSharedMem();
  void releaseMappings() noexcept;
  // Maps both files (already opened as m_infoObject and m_dataObject) whole and guards
  // the mappings; throws as the library does.
  void mapBoth();
  // What the file behind each mapping was as it was mapped.
  struct FileIdentity {
    unsigned long long device = 0, inode = 0;
  };

  std::string m_name;
  std::string m_infoName;
  std::uint64_t m_count;
  std::size_t m_elementSize;
  void* m_data = nullptr;
  ShmInfo* m_info = nullptr;
  std::unique_ptr<boost::interprocess::file_mapping> m_infoObject;
  std::unique_ptr<boost::interprocess::file_mapping> m_dataObject;
  std::unique_ptr<boost::interprocess::mapped_region> m_infoRegion;
  std::unique_ptr<boost::interprocess::mapped_region> m_dataRegion;
  std::unique_ptr<zv::ipc::MappingGuard> m_infoGuard;
  std::unique_ptr<zv::ipc::MappingGuard> m_dataGuard;
  std::string m_infoPath, m_dataPath;
  FileIdentity m_infoFile, m_dataFile;
};

// A block of elements T: the product's parameter block, or bytes.
template <class T>
class CZVIPC : public CZVIPCBase {
public:
  CZVIPC(const char* name, std::uint64_t count) : CZVIPCBase(name, count, sizeof(T)) {}
  T* data() const { return static_cast<T*>(rawData()); }
};
