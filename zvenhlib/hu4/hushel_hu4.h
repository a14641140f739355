// The noise-reduction pipeline of one host image, in place: the image into three padded,
// noise-normalised 16-bit planes (Y, U, V), an optional chroma median, the layered 3-D DCT
// noise reduction, an optional Lucy-Richardson deblur of the luma, optional luma grain, and
// back into the host rows. Progress: 2 at the start, +1000 after the forward transform, the
// 3-D DCT stage's 97000 units, then total after the deblur pass or the inverse transform.
#pragma once

#include "zvenhlib/hu4/hu4_noise_estimate.h"
#include "zvenhlib/hu4/hu4_plane_layout.h"
#include "zvutils/host_formats.h"
#include "zvutils/progress.h"

struct Hu4Settings {
  float lumaSmooth = 0.0f;    // bilateral smoothing of the finished luma
  float deblur = 0.0f;        // deblur amount: the pass runs above 0.01; also the group filters' gain mix
  int medianMode = 0;         // chroma median: 0 none, else the frame it leaves
  float chromaAmount = 0.0f;  // strength of the chroma stage
  float grain = 0.0f;         // luma grain deviation, of full scale (runs above 1e-5)
  int qualityMode = 0;        // 0 normal block matching, else denser at the finest levels
};

// Grain amplitude in plane units: int(grain 32767 + 0.499), at most 32767.
int hu4GrainAmplitude(float grain);

// Runs the pipeline on a checked image (types 1 and 3, usable rows) with progress->total
// 100000: 1 finished, 0 cancelled or the deblur tiler refused (the host rows then keep their
// values, except 16-bit samples of 32768 that became 32767; a cancel at the last report comes
// after the rows are written). Throws the stages' ints and ZvBase::ZVRC values; 400 when the
// 3-D DCT stage fails otherwise. Only the calling thread reports progress.
int runHushelHu4(ProgressInfo& progress, PSImage& image, const Hu4NoiseEstimate& noise, const Hu4Settings& s);
