// Makes a test's folder read-only the way an installation's folders are to its users:
// without write permission for an ordinary user, and for root (whom permissions do not
// stop) through a read-only bind mount in a mount namespace of this test process's
// calling thread alone. False with the reason when neither can be done.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace zvtest {

inline bool makeFolderReadOnly(const std::string& path, std::string* why) {
  if (::chmod(path.c_str(), 0555) != 0) {
    *why = "chmod: " + std::string(std::strerror(errno));
    return false;
  }
  if (::access(path.c_str(), W_OK) != 0) return true;
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    *why = "a read-only bind mount for root: " + std::string(std::strerror(errno));
    return false;
  }
  return ::access(path.c_str(), W_OK) != 0;
}

// The folder made read-only for the object's life, writable again afterwards so that
// it can be removed.
class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(std::string path) : m_path(std::move(path)) { m_made = makeFolderReadOnly(m_path, &why); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  ~ReadOnlyFolder() {
    ::umount2(m_path.c_str(), MNT_DETACH);  // fails harmlessly when nothing was mounted
    ::chmod(m_path.c_str(), 0755);
  }
  bool made() const { return m_made; }
  std::string why;

private:
  std::string m_path;
  bool m_made = false;
};

}  // namespace zvtest
