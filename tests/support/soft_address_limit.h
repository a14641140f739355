// Test support: the process's soft address-space limit (RLIMIT_AS) set for a scope and put
// back after, for tests that read what the limit leaves without running a child. The limit
// is set only where the hard limit allows it (set() says whether it was).
#pragma once

#include <sys/resource.h>

namespace zvtest {

class SoftAddressLimit {
public:
  explicit SoftAddressLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_AS, &previous_) != 0) return;
    if (previous_.rlim_max != RLIM_INFINITY && (bytes == RLIM_INFINITY || bytes > previous_.rlim_max)) return;
    const rlimit limit{bytes, previous_.rlim_max};
    set_ = setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~SoftAddressLimit() {
    if (set_) setrlimit(RLIMIT_AS, &previous_);
  }
  SoftAddressLimit(const SoftAddressLimit&) = delete;
  SoftAddressLimit& operator=(const SoftAddressLimit&) = delete;

  bool set() const { return set_; }

private:
  rlimit previous_{};
  bool set_ = false;
};

}  // namespace zvtest
