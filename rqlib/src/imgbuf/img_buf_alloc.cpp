// Row allocation of the image records: the image allocator with every count checked
// before it reaches the allocator's int arguments.
#include <climits>

#include "img_buf.h"
#include "platform/ipp/ipp_memory.h"

namespace imgbuf_detail {

void* allocRows(long long rowBytes, long long rows, int* step) {
  *step = 0;
  if (rowBytes <= 0 || rows <= 0 || rowBytes > INT_MAX || rows > INT_MAX) return nullptr;
  int pitch = 0;
  Ipp8u* p = ippiMalloc_8u_C1(static_cast<int>(rowBytes), static_cast<int>(rows), &pitch);
  if (p == nullptr || pitch < rowBytes) {
    ippiFree(p);
    return nullptr;
  }
  *step = pitch;
  return p;
}

void freeRows(void* p) noexcept { ippiFree(p); }

}  // namespace imgbuf_detail
