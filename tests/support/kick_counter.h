// Test support: counts the engine's progress kicks within one scope (a callback that
// never cancels); the progress state is reset when the scope ends.
#pragma once

#include "zvutils/progress.h"

namespace zvtest {

class KickCounter {
public:
  KickCounter() { progressInit(&KickCounter::count, &kicks_, 1000000, 1); }
  ~KickCounter() { progressReset(); }
  KickCounter(const KickCounter&) = delete;
  KickCounter& operator=(const KickCounter&) = delete;
  int kicks() const { return kicks_; }

private:
  static int count(int, int, void* user) {
    ++*static_cast<int*>(user);
    return 1;
  }
  int kicks_ = 0;
};

}  // namespace zvtest
