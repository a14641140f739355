// The handle interface of the earlier noise reduction: a caller-held handle keeps a
// configured MultiScaleDenoiser between calls for as long as mode and noise estimate stay
// the same; hu3ProcBlock denoises one RGB tile through it and hu3ProcessJob walks a host
// job tile by tile. Live handles are kept in a process-wide registry, so a pointer that
// is not one of them is answered without being read.
#pragma once

#include <cstdint>
#include <memory>

#include "zvenhlib/hu3/hu3_revision.h"
#include "zvenhlib/hu3/multi_scale_denoiser.h"
#include "zvutils/host_formats.h"
#include "zvutils/img.h"

inline constexpr std::uint32_t kHu3Magic = 0x3300;

struct Hu3Handle {
  std::uint32_t magic = kHu3Magic;  // the record's mark; whether it is live is the registry's answer
  std::int32_t mode = 0;
  bool hasPipeline = false;  // a handle built without it holds no pipeline
  float noise[6] = {};       // the estimate the pipeline was configured with
  std::unique_ptr<MultiScaleDenoiser> pipeline;
};

// Results of the handle functions.
inline constexpr int kHu3Done = 1;
inline constexpr int kHu3ForeignHandle = -3;

// Settings of one tile, in the order of the export's arguments 3 to 13, with the ranges
// a job accepts (hu3SettingsUsable): wide enough for every caller, narrow enough that
// every grid radius, iteration count and table row derived from them is a sound integer.
struct Hu3BlockSettings {
  float strength = 0.0f;     // 0..8 block-filter strength; <= 0.0001: no pipeline
  float lumaSmooth = 0.0f;   // 0..4 luma bilateral grid
  float detail = 0.0f;       // 0..4 exclusion radius, spectral weighting, wavelet gain
  float deblur = 0.0f;       // 0..4 Lucy-Richardson amount
  int chromaMedian = 0;      // median size code of C1 and C2; <= 0: none
  float lumaBias = 0.0f;     // 0..4 regularisation of the luma attenuation ratio
  float chromaSmooth = 0.0f; // 0..4 colour-difference bilateral grids
  float keepFirst = 0.0f;    // 0..1 wavelet detail kept in C1
  float keepSecond = 0.0f;   // 0..1 ... in C2
  float grain = 0.0f;        // 0..4 film grain on the luma; <= 0.01: none
  float shrinkFloor = 0.0f;  // 0..1 smallest shrink factor of the block filter
};

// Every float setting finite and in its range above.
bool hu3SettingsUsable(const Hu3BlockSettings& s);

// The (altTable, extraPass) pair of a handle mode: 0 -> (true, false), 1 -> (false, false),
// 2 -> (true, true), any other -> (false, true).
void hu3ModeFlags(int mode, bool* altTable, bool* extraPass);

// True when p is a live handle of this library.
bool hu3IsLiveHandle(const Hu3Handle* p);

// Frees a live handle with its pipeline: 1, also for null; -3 for a pointer that is not a
// live handle (nothing is read or freed).
int hu3FreeHandle(Hu3Handle* handle) noexcept;

// Makes *handle usable for mode and noise: 1 when it holds a handle with a pipeline
// afterwards (an equal one kept: mode, flag and all six values within 1e-6); -3 for a
// pointer that is not a live handle (left untouched) or when withPipeline is false (the
// record without pipeline is left in *handle). A handle that does not match is freed and
// rebuilt. Nothing is stored when building throws (FFT plans: 106 / 107).
int hu3GetHandle(int mode, const float noise[6], bool withPipeline, Hu3Handle** handle,
                 const Hu3Revision& revision = kHu3RevisionAdjust);

// dst[k] = src[k], k = 0..5.
void hu3CopyValues(const float src[6], float dst[6]);

// Denoises one tile of R, G, B planes (0..1) in place: colour twist, chroma median,
// pipeline (strength above 0.0001), grain seeded with grainSeed, twist back. 1, or the
// revision's bad-handle result when the handle cannot be used (the planes are then in
// the Y, C1, C2 form). A tile smaller than the pipeline's window passes the pipeline
// unchanged. Engine codes of the stages are thrown.
int hu3ProcBlock(GIMG<float>* const planes[3], const float noise[6], const Hu3BlockSettings& s,
                 Hu3Handle** handle, int mode, unsigned grainSeed,
                 const Hu3Revision& revision = kHu3RevisionAdjust);

// Grain seed of the tile at (x, y): reproducible from run to run.
unsigned hu3GrainSeed(int x, int y);

// Denoises a host job (types 1 and 3) tile by tile in tiles of 512 with overlap
// 0.08203125, source and destination possibly one buffer: 1 done; 0 cancelled by the
// progress callback (reported before each tile; tiles already written stay written);
// -1 no job, a setting hu3SettingsUsable refuses, no (or a non-finite) noise estimate for a
// strength above 0.0001, or the tiling could not be set up (buffers psRowsUsable refuses
// included) or gave no tile, all answered before any progress call; the revision's bad-handle result (-2 in the adjustment engine)
// when a tile failed. A null handle slot keeps the pipeline for this call only. Engine codes
// are thrown; the handle stays the caller's in every case.
int hu3ProcessJob(const PSJob* job, const float noise[6], const Hu3BlockSettings& s,
                  Hu3Handle** handle, const Hu3Revision& revision = kHu3RevisionAdjust);
