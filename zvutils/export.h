// Marks a function as part of an engine library's C interface. The base is built with
// hidden visibility; only functions marked here are visible from the engine libraries.
// The public headers of the engines are read by C compilers too: there the exports have
// C linkage anyway, `noexcept` means nothing, and an enumeration takes no fixed base type.
#pragma once

#ifdef __cplusplus
#define ZV_EXPORT extern "C" __attribute__((visibility("default")))
#define ZV_ENUM_BASE(type) : type
#else
#define ZV_EXPORT extern __attribute__((visibility("default")))
#define ZV_ENUM_BASE(type)
#define noexcept
#endif
