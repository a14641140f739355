// The adjustment export of the adjustment engine (declared in zvibrivo40.h): an optional
// pre-pass (JPEG-artefact and noise reduction) into a host-format buffer, the adjustment
// stages on large overlapping tiles, and a blend that gives back a share of what the
// pre-pass removed. The tile workers and blend bodies are declared here so that tests can reach them.
#pragma once

#include <memory>

#include "rqdll/src/brivo/brivo_prepass.h"
#include "rqdll/src/brivo/zvibrivo40.h"
#include "zvenhlib/adjust/stage_parameters.h"
#include "zvenhlib/hu3/multi_scale_denoiser.h"
#include "zvutils/host_formats.h"
#include "zvutils/img.h"

namespace zv::brivo {

// Results of the export.
inline constexpr int kDone = 1;
inline constexpr int kCancelled = 0;
inline constexpr int kSetupFailed = -1;
inline constexpr int kTileFailed = -2;
inline constexpr int kInvalidJob = -3;

// Progress totals and shares of the two passes.
inline constexpr int kTotalPlain = 10000;          // adjustment pass only
inline constexpr int kTotalPrepass = 20000;        // grid-based noise reduction
inline constexpr int kTotalPrepassHushel = 40000;  // block-matching noise reduction
inline constexpr int kPrepassShare = 10000;
inline constexpr int kPrepassShareHushel = 30000;
inline constexpr int kStagesShare = 10000;

// Tiling of the two passes.
inline constexpr int kPrepassBlock = 1024;
inline constexpr float kPrepassOverlap = 0.015625f;
inline constexpr int kStagesBlock = 2048;
inline constexpr float kStagesOverlap = 0.4f;

// Decisions (strict comparisons, the JPEG step's in double precision).
inline bool prepassRuns(float noiseStrength, float jpegStrength) {
  return jpegStrength > 0.01f || noiseStrength > 0.01f;
}
inline bool jpegStepRuns(float jpegStrength, int decimation) {
  return double(jpegStrength) > 0.02 && decimation == 1;
}
inline bool noiseStepRuns(float noiseStrength) { return noiseStrength > 0.001f; }

// Row bytes of the pre-pass buffer: (bytes per sample x width x 3 / 4) x 4 + 4.
long long prepassRowBytes(int type, int width);

// JPEG step on a whole tile: an 8-bit copy filtered by the shift-averaged JPEG round
// trip at the quality for the strength, and back.
void jpegTileStep(IMG3<float>& tile, float jpegStrength);

// Pre-pass on one tile (its full size), in place: JPEG step, then noise step. The
// pipeline is created and configured in *holder by the first tile that needs it.
bool prepassBlock(IMG3<float>* tile, int decimation, float noiseStrength, const float* noiseEstimate,
                  float jpegStrength, int useHushel, std::unique_ptr<Hu3Pipeline>* holder);

// The adjustment stages on one tile, in place.
bool stagesBlock(IMG3<float>* tile, int decimation, int mode, const StageArguments& args);

// dst += restore x (src - pre) for `count` samples, clamped to 0..255 / 0..32768 and
// truncated.
void restoreBlend8(const unsigned char* src, const unsigned char* pre, unsigned char* dst, int count,
                   float restore);
void restoreBlend16(const unsigned short* src, const unsigned short* pre, unsigned short* dst,
                    int count, float restore);

// The part of the job's image a view run renders into the job's destination (rows of
// width pixels), and where it keeps its pre-pass between runs (null: nowhere).
struct RunView {
  int x = 0, y = 0, width = 0, height = 0;
  BrivoPrepass* prepass = nullptr;
};

// The whole run; engine codes are thrown (the export turns them into results). With a
// view the job's source is the whole image and its destination the view's rows: only the
// stage tiles that reach the view are processed, only the pre-pass tiles under those, and
// only the view is written; its pixels are those of the whole run. A view's pre-pass is
// taken from view->prepass when that holds it for the same inputs and source pixels
// (and the run then reports progress as one without a pre-pass), else made there.
int brivoRgb4Run(const PSJob* job, int mode, const StageArguments& args, float noiseStrength,
                 const float* noiseEstimate, float restore, float jpegStrength, int useHushel,
                 const RunView* view = nullptr);

// The span of a walk's tiles (block, overlap along an axis of length pixels) that reach
// [begin, end): where the first such tile starts and the last ends (within the axis).
struct AxisSpan {
  int begin, end;
};
AxisSpan tilesReaching(int length, int block, float overlap, AxisSpan span);

}  // namespace zv::brivo
