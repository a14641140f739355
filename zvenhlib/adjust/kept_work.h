// Work state that a stage keeps from one plane to the next (grids with their arrays), so
// that the tiles of a run, all of one size, set it up once instead of allocating and
// faulting it in again for every tile. A copy of a stage starts without any.
#pragma once

#include <memory>

namespace zv::adjust {

template <class T>
class KeptWork {
public:
  KeptWork() = default;
  KeptWork(const KeptWork&) {}
  KeptWork& operator=(const KeptWork&) { return *this; }

  // Made on first use.
  T& get() {
    if (!work_) work_ = std::make_unique<T>();
    return *work_;
  }

private:
  std::unique_ptr<T> work_;
};

}  // namespace zv::adjust
