// Load and unload routines of the masking engine library: the base's entry sequence with
// the second revision of the base settings, and guarded images as the library's default,
// so that every image the library makes for itself carries a checked guard row.
#include "zvutils/base_revision.h"
#include "zvutils/library_entry.h"

namespace {

__attribute__((constructor)) void zvimatuk20Load() {
  zv::libraryAttach(zv::kBaseRev2);
  zv::setImgAllocDefault(zv::ImgAlloc::Guarded);
}

__attribute__((destructor)) void zvimatuk20Unload() { zv::libraryDetach(); }

}  // namespace
