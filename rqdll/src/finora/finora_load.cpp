// Load and unload routines of the detail engine library: the base's entry sequence with
// the first revision of the base settings.
#include "zvutils/base_revision.h"
#include "zvutils/library_entry.h"

namespace {

__attribute__((constructor)) void zvifinora20Load() { zv::libraryAttach(zv::kBaseRev1); }

__attribute__((destructor)) void zvifinora20Unload() { zv::libraryDetach(); }

}  // namespace
