// readImage in a forked child bounded in processor time and (but under AddressSanitizer,
// which reserves terabytes) in address space: what it answered and its peak memory, for the
// readers' tables of hostile files.
#pragma once

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "imageio/host_image.h"

namespace zvtest {

// What readImage answered in a child: whether it read the image, its error text or its
// size, what it read besides the pixels, and the child's peak resident memory; `ended`
// false when the child was killed.
struct ChildRead {
  bool ended = false, read = false;
  std::string text;
  std::size_t textBytes = 0, profileBytes = 0;
  long peakKb = 0;
};

// `limitVariable`, when given, is set to `limit` in the child.
inline ChildRead readInChild(const std::string& path, const char* limitVariable = nullptr,
                             const char* limit = nullptr) {
  constexpr rlim_t kChildCpuSeconds = 20;
  ChildRead answer;
  int fds[2];
  if (::pipe(fds) != 0) return answer;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const rlimit cpu{kChildCpuSeconds, kChildCpuSeconds};
    ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit space{rlim_t(3) << 30, rlim_t(3) << 30};
    ::setrlimit(RLIMIT_AS, &space);
#endif
    if (limitVariable && limit) ::setenv(limitVariable, limit, 1);
    zvhost::HostImage image;
    std::string error;
    const bool read = zvhost::readImage(path, &image, &error);
    std::size_t textBytes = 0;
    for (const auto& t : image.metadata.png.texts) textBytes += t.text.size();
    for (const auto& t : image.metadata.tiff.texts) textBytes += t.second.size();
    for (const auto& b : image.metadata.tiff.blocks) textBytes += b.second.size();
    const std::string text = (read ? std::to_string(image.width) + " x " + std::to_string(image.height) : error);
    const std::string sizes = std::to_string(textBytes) + " " + std::to_string(image.icc.size()) + "\n";
    const char mark = read ? 'R' : 'E';
    if (::write(fds[1], &mark, 1) != 1 || ::write(fds[1], sizes.data(), sizes.size()) < 0 ||
        ::write(fds[1], text.data(), text.size()) < 0)
      ::_exit(3);
    ::_exit(0);
  }
  ::close(fds[1]);
  char buffer[4096];
  std::string got;
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const std::size_t line = got.find('\n');
  answer.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0 && line != std::string::npos;
  answer.read = answer.ended && got[0] == 'R';
  if (answer.ended) {
    answer.textBytes = std::stoul(got.substr(1, line - 1));
    answer.profileBytes = std::stoul(got.substr(got.find(' ') + 1));
    answer.text = got.substr(line + 1);
  } else {
    answer.text = "killed by signal " + std::to_string(WTERMSIG(status));
  }
  answer.peakKb = usage.ru_maxrss;
  return answer;
}

}  // namespace zvtest
