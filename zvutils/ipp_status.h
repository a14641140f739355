// The engines' one check of a primitive's status. A failed primitive leaves its output
// untouched or half written, so it must not pass as success: an error becomes the
// engine's error code, thrown as the engines throw, and the export answers its failure.
// Warnings (positive statuses) mean the call completed and pass.
#pragma once

#include "platform/ipp/ippdefs.h"
#include "zvutils/engine_errors.h"

namespace zv {

// Throws ERR_SCRATCH_ALLOC when the primitive could not allocate its work memory and
// ERR_PRIMITIVE for any other error.
inline void checkIpp(IppStatus status) {
  if (status >= ippStsNoErr) return;
  throw status == ippStsMemAllocErr ? ERR_SCRATCH_ALLOC : ERR_PRIMITIVE;
}

}  // namespace zv
