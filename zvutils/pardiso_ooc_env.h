// The environment through which the sparse direct solver is told to work out of core:
// at load the masking library saves MKL_PARDISO_OOC_PATH, MKL_PARDISO_OOC_MAX_CORE_SIZE
// and MKL_PARDISO_OOC_KEEP_FILE and, unless the user chose a path, points the solver at
// the temp folder with an in-core limit of 1500 (MB) and no kept work files; at unload
// it puts back every value it found.
#pragma once

// 1. Saves the three variables (unset or empty: nothing saved). A saved path wins: nothing
// is set. Otherwise, when the temp folder (platform/win, with a trailing "/") is an
// existing folder, sets the path to it, the core size to "1500" and keep-file to "0".
int pardisoOocEnvInit() noexcept;
// 1. Sets back each variable that had a value at init; the others keep what init set.
int pardisoOocEnvRestore() noexcept;
// 1 once an out-of-core path is in force (found set, or set by init), else 0.
int pardisoOocEnvActive() noexcept;
