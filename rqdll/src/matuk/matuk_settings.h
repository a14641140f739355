// The settings the masking engine library's code runs under: the second revision of the
// base settings, guarded images as the default (every image the code makes for itself
// carries a checked guard row) and the video library's image-buffer rules. The library
// installs them as it loads; a program that links the same code itself (zvvideo) installs
// them first, so that its engines and drivers give the library's bytes.
#pragma once

#include "imgbuf/imgbuf_revision.h"
#include "zvutils/base_revision.h"
#include "zvutils/library_entry.h"

namespace zv {

// libraryAttach with the library's revision and `prepareEnvironment`, then its image rules.
inline void attachMatukSettings(void (*prepareEnvironment)() noexcept = nullptr) noexcept {
  libraryAttach(kBaseRev2, prepareEnvironment);
  setImgAllocDefault(ImgAlloc::Guarded);
  setImgBufRevision(kImgBufVideo);
}

}  // namespace zv
