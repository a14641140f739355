// Opening a file that outside input names, for reading: only a regular file is opened,
// and without blocking, so that a FIFO, a device or a folder is refused at once instead
// of waiting for a writer that never comes or reading for ever.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zvwin {

// The file's open descriptor (the caller closes it) with its status in *st, or -1 with the
// reason in *why and errno set (EINVAL for a file that is not a regular one).
inline int openRegularFile(const char* path, struct stat* st, std::string* why) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    *why = "not a regular file";
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace zvwin
