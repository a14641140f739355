// Result codes of the frame engine: what a frame computation, a source read or a handle
// call reports besides 0. Codes 2053, 2054 and 2056 are not used.
#pragma once

inline constexpr int REZ_NO_FRAME = 2048;            // the source has no picture for this time (not an error)
inline constexpr int REZ_SOURCE_REFUSED = 2049;      // the source callback answered 517
inline constexpr int REZ_ALLOC_FAILED = 2050;         // a handle call ran out of memory (output untouched)
inline constexpr int REZ_NOT_IMPLEMENTED = 2051;     // a base-class computeFrame or computeTimes was reached
inline constexpr int REZ_NO_SOURCE_FN = 2052;        // a source frame without a callback
inline constexpr int REZ_OUT_OF_RANGE = 2055;        // plane index, median level or list size out of range
inline constexpr int REZ_INVALID_HANDLE = 2057;      // wrong kind of handle for the call, or no engine
inline constexpr int REZ_SOURCE_FAILED = 2058;       // the source callback answered any other non-zero value
inline constexpr int REZ_BAD_FORMAT = 2059;          // the source callback answered 0 with a format other than 1 or 2
inline constexpr int REZ_2X_DEPEND_COUNT = 2060;     // a 2x frame's time rule does not ask for 7 sources
inline constexpr int REZ_BAD_CHROMA_MODE = 2061;     // chromaMode is not 0, 1 or 2
inline constexpr int REZ_DI_DEPEND_COUNT = 2062;     // a deinterlaced frame's time rule does not ask for 5 sources

// The source callback's own answers that the source frames translate into the codes above.
inline constexpr int REZ_CALLBACK_NO_FRAME = 9901;
inline constexpr int REZ_CALLBACK_REFUSED = 517;
