// Test support: one page of memory that faults on any access, to hand to functions that
// must answer a foreign pointer without reading or writing through it.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace zvtest {

class UnreadablePage {
public:
  UnreadablePage() : size_(std::size_t(sysconf(_SC_PAGESIZE))) {
    p_ = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  ~UnreadablePage() {
    if (p_ != MAP_FAILED) munmap(p_, size_);
  }
  UnreadablePage(const UnreadablePage&) = delete;
  UnreadablePage& operator=(const UnreadablePage&) = delete;

  bool ok() const { return p_ != MAP_FAILED; }
  // The page's address as a pointer to T.
  template <class T>
  T* as() const {
    return static_cast<T*>(p_);
  }

private:
  std::size_t size_;
  void* p_;
};

}  // namespace zvtest
