// The integers the engines throw when a stage fails, one name per value.
// Stages throw these plain ints by value (`throw ERR_IMAGE_ALLOC;` throws an int, so
// `catch (int)` sees it); only the C exports turn them into results (code - 1000, or
// -1000 for anything else), so nothing crosses a library boundary.
#pragma once

#include <initializer_list>

using EngineErrorCode = int;

inline constexpr int ERR_BAND_ALLOC = 1;          // a wavelet band, grid or group buffer could not be had
inline constexpr int ERR_BAND_ODD_SIZE = 2;       // a wavelet band of odd width or height was asked for
inline constexpr int ERR_WAVELET_LEVELS = 5;      // wavelet level count outside 0..7
inline constexpr int ERR_HOST_BUFFER = 100;       // a host-side buffer (or a core image object) could not be had
inline constexpr int ERR_IMAGE_ALLOC = 102;       // image rows from neither the aligned allocator nor the heap
inline constexpr int ERR_GUARD_WORD = 103;        // a guard word or guard row behind a buffer was overwritten
inline constexpr int ERR_GUARD_BYTE = 104;        // the guard byte behind a host or grid buffer was overwritten
inline constexpr int ERR_PRIMITIVE = 105;         // an image or signal primitive refused its arguments
inline constexpr int ERR_FFT_PLAN = 106;          // an FFT plan could not be created
inline constexpr int ERR_FFT_ALLOC = 107;         // an FFT buffer could not be allocated
inline constexpr int ERR_SCRATCH_ALLOC = 108;     // a scratch, mask or kernel buffer could not be allocated
inline constexpr int ERR_NLM_BLOCK = 111;         // the per-thread buffers of the NL-means block loop
inline constexpr int ERR_IMAGE_TOO_WIDE = 112;    // guarded image allocation failed, width above 5000
inline constexpr int ERR_IMAGE_TOO_TALL = 113;    // guarded image allocation failed, height above 5000
inline constexpr int ERR_RECOMPRESS_BUFFER = 114; // a re-compression buffer could not be had
inline constexpr int ERR_WAVELET_PLAN = 115;      // the wavelet stage could not be set up
inline constexpr int ERR_WAVELET_RUN = 116;       // the wavelet shrinkage failed
inline constexpr int ERR_SOLVER_ALLOC = 120;      // a sparse solver buffer could not be had
inline constexpr int ERR_PARDISO_ANALYSIS = 121;  // direct solver: analysis phase failed
inline constexpr int ERR_PARDISO_FACTOR = 122;    // direct solver: factorisation failed
inline constexpr int ERR_SOLVE = 123;             // direct or iterative solve failed
inline constexpr int ERR_PARDISO_MEMORY = 125;    // direct solver ran out of memory
inline constexpr int ERR_MATTING_ALLOC = 130;     // a work array of the matting solver could not be had
inline constexpr int ERR_HUSHEL4_CORE = 400;      // the noise-reduction core failed
inline constexpr int ERR_REJPEG = 401;            // the in-memory JPEG round trip failed
inline constexpr int ERR_TRACE_BUFFER = 404;      // a row buffer of an image dump could not be had

// Other names under which later stages refer to the same values.
inline constexpr int ERR_WAVELET_BAND_ALLOC = ERR_BAND_ALLOC;
inline constexpr int ERR_WAVELET_ODD_SIZE = ERR_BAND_ODD_SIZE;
inline constexpr int ERR_IMAGE_WIDTH = ERR_IMAGE_TOO_WIDE;
inline constexpr int ERR_IMAGE_HEIGHT = ERR_IMAGE_TOO_TALL;

// Failures of the second-revision stages that are thrown as a type (exported as -1000).
namespace ZvBase {
enum class ZVRC : int {
  PlaneCount = 4,   // no plane, or one plane more than a stage holds
  TilerSetup = 7,   // a tiler refused its set-up
};
}  // namespace ZvBase

namespace zv {

// Result of an export that converts engine failures.
inline constexpr int kExportOtherFailure = -1000;
inline constexpr int exportResultFor(int code) { return code - 1000; }

// An export's answer for memory that ran out (an image, a band or a group buffer, a
// thread's work buffers, an FFT or re-compression buffer, a work array, the direct
// solver's factor), as code - 1000.
inline constexpr bool outOfMemoryResult(int result) {
  for (const int code : {ERR_BAND_ALLOC, ERR_HOST_BUFFER, ERR_IMAGE_ALLOC, ERR_FFT_ALLOC, ERR_SCRATCH_ALLOC,
                         ERR_NLM_BLOCK, ERR_IMAGE_TOO_WIDE, ERR_IMAGE_TOO_TALL, ERR_RECOMPRESS_BUFFER,
                         ERR_SOLVER_ALLOC, ERR_PARDISO_MEMORY, ERR_MATTING_ALLOC})
    if (result == exportResultFor(code)) return true;
  return false;
}

// Failures that cannot be thrown where they are found (a destructor, a check while
// another exception unwinds) are recorded here; an export may collect them. The slot
// is library-local: each engine library links its own copy of the base.
void recordEngineError(int code) noexcept;
int takeEngineError() noexcept;  // the first code recorded since the last take, else 0

}  // namespace zv
