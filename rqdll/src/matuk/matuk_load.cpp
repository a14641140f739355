// Load and unload routines of the masking engine library: the base's entry sequence with
// the second revision of the base settings and the sparse solver's out-of-core
// environment; guarded images as the library's default, so that every image the library
// makes for itself carries a checked guard row; the video library's image-buffer rules.
// Unload puts back the environment values that load found.
#include "rqdll/src/matuk/matuk_settings.h"
#include "zvutils/library_entry.h"
#include "zvutils/pardiso_ooc_env.h"

namespace {

__attribute__((constructor)) void zvimatuk20Load() {
  zv::attachMatukSettings([]() noexcept { pardisoOocEnvInit(); });
}

__attribute__((destructor)) void zvimatuk20Unload() {
  pardisoOocEnvRestore();
  zv::libraryDetach();
}

}  // namespace
