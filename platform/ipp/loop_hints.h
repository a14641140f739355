// Loop hints that only some compilers know. ZV_IVDEP stands before a loop whose
// iterations do not depend on one another (its rows read and written do not overlap), so
// that GCC vectorises it without a run-time alias check; clang has no such pragma and
// would warn about GCC's, so it gets nothing there.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define ZV_IVDEP _Pragma("GCC ivdep")
#else
#define ZV_IVDEP
#endif
