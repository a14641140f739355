// Load and unload routines of the edge-smoothing engine library: the base's entry sequence
// with the first revision of the base settings.
#include "zvutils/base_revision.h"
#include "zvutils/library_entry.h"

namespace {

__attribute__((constructor)) void zviglemo30Load() { zv::libraryAttach(zv::kBaseRev1); }

__attribute__((destructor)) void zviglemo30Unload() { zv::libraryDetach(); }

}  // namespace
