// Load and unload routines of the noise-reduction engine library: the base's entry
// sequence with the second revision of the base settings.
#include "zvutils/base_revision.h"
#include "zvutils/library_entry.h"

namespace {

__attribute__((constructor)) void zvihushel41Load() { zv::libraryAttach(zv::kBaseRev2); }

__attribute__((destructor)) void zvihushel41Unload() { zv::libraryDetach(); }

}  // namespace
