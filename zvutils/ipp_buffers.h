// Owners of the primitive layer's allocations: what an ippsMalloc_* returned goes back
// through ippsFree, what an ippiMalloc_* returned through ippiFree.
#pragma once

#include <memory>

#include "platform/ipp/ipp_memory.h"

namespace zv {

struct IppsFreeDeleter {
  void operator()(void* p) const noexcept { ippsFree(p); }
};
struct IppiFreeDeleter {
  void operator()(void* p) const noexcept { ippiFree(p); }
};
template <class T>
using IppsBuffer = std::unique_ptr<T[], IppsFreeDeleter>;

}  // namespace zv
