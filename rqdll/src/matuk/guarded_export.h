// The exports of the per-frame drivers answer 0 for anything thrown below them
// (MemoryException when a work image cannot be had): nothing crosses the C interface.
#pragma once

namespace zvexport {

template <class Body>
int guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

}  // namespace zvexport
