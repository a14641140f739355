// Load and unload routines of the adjustment engine library: the base's entry sequence
// with the first revision of the base settings.
#include "zvutils/base_revision.h"
#include "zvutils/library_entry.h"

namespace {

__attribute__((constructor)) void zvibrivo40Load() { zv::libraryAttach(zv::kBaseRev1); }

__attribute__((destructor)) void zvibrivo40Unload() { zv::libraryDetach(); }

}  // namespace
