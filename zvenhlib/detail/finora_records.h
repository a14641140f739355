// The records the detail program passes across the detail engine library's boundary, and
// the engine object it gets back as a handle (plain C).
#pragma once

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#include "zvutils/host_records.h"

#ifdef __cplusplus
extern "C" {
#endif

// Callbacks of one call; copied into the engine at entry.
typedef struct EngineCallbacks {
  HostAllocFn alloc;     // plane buffers; may be null
  HostFreeFn free;       // releases what alloc gave; may be null
  void* allocUser;
  ProgressFn progress;   // (done, total, user); may be null
  void* progressUser;
} EngineCallbacks;
static_assert(sizeof(EngineCallbacks) == 40, "callbacks layout");
static_assert(offsetof(EngineCallbacks, free) == 8 && offsetof(EngineCallbacks, allocUser) == 16 &&
                  offsetof(EngineCallbacks, progress) == 24 && offsetof(EngineCallbacks, progressUser) == 32,
              "callbacks layout");

// A rectangle in decimated pixels: it covers the full-size pixels from
// (x * decimation, y * decimation) over (width * decimation) x (height * decimation).
typedef struct ProcRect {
  int32_t x, y, width, height, decimation;
} ProcRect;
static_assert(sizeof(ProcRect) == 20, "rectangle layout");

// The tiles zvFinoraProc renders a rectangle in, from its first pixel: nominal tiles of
// FINORA_RENDER_TILE pixels overlapping by FINORA_RENDER_OVERLAP of a tile, planned and
// walked by the engine base's tiler. The deblur works on each tile as a whole, so at
// decimation 1 a rectangle's pixels are the whole image's where its tiles lie where the
// whole image's do.
#define FINORA_RENDER_TILE 348
#define FINORA_RENDER_OVERLAP 0.1f

// The engine object (zvenhlib/detail/finora_engine.h); a C caller holds it as a handle.
typedef struct FinoraEngine FinoraEngine;

#ifdef __cplusplus
}  // extern "C"
#endif
