/* The records that cross an engine library's boundary from the engine base: the host
   image and job, the progress record of the second-revision engines, the pair of colour
   profiles of a display conversion, and the host's callbacks. Plain C, so that a C
   program can call the engines; the layouts are the 64-bit ones the hosts pass. */
#pragma once

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#include "zvutils/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pixel-type codes of host buffers (a 32-bit signed integer on the boundary). */
enum PSPixelType ZV_ENUM_BASE(int32_t) {
  PS_RGB8 = 1,    /* R, G, B, 8 bits each */
  PS_RGB16 = 3,   /* R, G, B, 16 bits each, 0..32768 */
  PS_ARGB8 = 5,   /* four 8-bit channels, the first one extra, colour in 1..3 */
  PS_ARGB16 = 6,  /* four 16-bit channels, the first one extra, colour in 1..3 */
  PS_GRAY8 = 7,   /* one 8-bit channel */
  PS_GRAY16 = 8,  /* one 16-bit channel, 0..32768 */
};

/* Progress: 0 asks the engine to stop. */
typedef int (*ProgressFn)(int done, int total, void* user);
/* Host allocation; may return null (the engine then uses its own heap). */
typedef void* (*HostAllocFn)(size_t bytes, void* user);
typedef void (*HostFreeFn)(void* block, void* user);

/* Host image descriptor (32 bytes). */
typedef struct PSImage {
  int32_t type;
  int32_t pad0;
  void* data;
  int32_t rowBytes;
  int32_t width;
  int32_t height;
  int32_t pad1;
} PSImage;
static_assert(sizeof(PSImage) == 32, "host image layout");
static_assert(offsetof(PSImage, data) == 8 && offsetof(PSImage, rowBytes) == 16 &&
                  offsetof(PSImage, width) == 20 && offsetof(PSImage, height) == 24,
              "host image layout");

/* Job record of the first-revision engine exports (80 bytes; buffers owned by the caller). */
typedef struct PSJob {
  int32_t type;
  int32_t pad0;
  void* src;
  int32_t srcRowBytes;
  int32_t pad1;
  void* dst;
  int32_t dstRowBytes;
  int32_t width;
  int32_t height;
  int32_t decimation;
  HostAllocFn alloc;
  HostFreeFn free;
  ProgressFn progress;
  void* user;
} PSJob;
static_assert(sizeof(PSJob) == 80, "job layout");
static_assert(offsetof(PSJob, src) == 8 && offsetof(PSJob, srcRowBytes) == 16 &&
                  offsetof(PSJob, dst) == 24 && offsetof(PSJob, dstRowBytes) == 32 &&
                  offsetof(PSJob, width) == 36 && offsetof(PSJob, height) == 40 &&
                  offsetof(PSJob, decimation) == 44 && offsetof(PSJob, alloc) == 48 &&
                  offsetof(PSJob, free) == 56 && offsetof(PSJob, progress) == 64 &&
                  offsetof(PSJob, user) == 72,
              "job layout");

/* Progress record of the second-revision engines: the caller fills callback and user and
   keeps the record for the call; the engine writes the integers. Before a long stage the
   engine stores in stageEnd the share of total that the stage adds to current (a share,
   not an end position); current climbs to at most total. A null callback or a null user
   pointer means no reports. 32 bytes. */
typedef struct ProgressInfo {
  int32_t stageEnd;
  int32_t total;
  ProgressFn callback;
  void* user;
  int32_t current;
} ProgressInfo;
static_assert(sizeof(ProgressInfo) == 32, "progress record layout");
static_assert(offsetof(ProgressInfo, stageEnd) == 0 && offsetof(ProgressInfo, total) == 4 &&
                  offsetof(ProgressInfo, callback) == 8 && offsetof(ProgressInfo, user) == 16 &&
                  offsetof(ProgressInfo, current) == 24,
              "progress record layout");

/* The two profiles of a colour-managed display conversion (32 bytes). A side whose
   pointer is null or whose size is 0 or less stands for sRGB; both pointers null means no
   colour management. */
typedef struct IccProfilePair {
  const void* srcProfile; /* the image's colour space */
  int32_t srcSize;
  int32_t pad0;
  const void* dstProfile; /* the display's colour space */
  int32_t dstSize;
  int32_t pad1;
} IccProfilePair;
static_assert(sizeof(IccProfilePair) == 32, "profile pair layout");
static_assert(offsetof(IccProfilePair, srcSize) == 8 && offsetof(IccProfilePair, dstProfile) == 16 &&
                  offsetof(IccProfilePair, dstSize) == 24,
              "profile pair layout");

#ifdef __cplusplus
}  /* extern "C" */
#endif
