// FinoraEngine, the detail engine object: zvFinoraCreate decomposes an image once into
// six signed 16-bit planes (three detail layers, a base and two chroma planes, each with a
// 48-pixel replicated border) and keeps them here; zvFinoraProc renders any rectangle of
// the image from them, at any decimation, as often as the user changes a setting.
// The record layouts are those the detail program passes across the library boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "zvenhlib/detail/finora_records.h"
#include "zvutils/host_buffer.h"
#include "zvutils/host_formats.h"

template <class T>
class GIMG;

// The settings of one rendering (zvFinoraProc's arguments after its clamps).
struct FinoraRenderSettings {
  float details[3];       // amount of the small, medium and large detail layers
  float boosts[3];        // boost (curve exponent) of the three layers
  float brightness, contrast;
  float protectShadow, protectHighlight;
  float colorToTone[3];   // cyan-red, magenta-green, yellow-blue weights
  float saturation, saturationBoost, hue;
  float deblurRadius;     // 0.5 .. 2
  int deblurIterations;   // 0 .. 20
};

// The settings of one decomposition (zvFinoraCreate's arguments).
struct FinoraScaleSettings {
  float lambda[3];   // smoothing strength of the small, medium and large scale
  float alpha[3];    // gradient exponent of each scale (truncated to an integer)
  int blockSize;     // tile size of the colour split and of the smoothing passes
  float overlap[3];  // tile overlap fraction of each scale's passes
};

struct FinoraEngine {
  static constexpr int kPlaneCount = 6;
  static constexpr int kBorder = 48;          // replicated band round the image in every plane
  static constexpr int kExtraRows = 100;      // plane rows beyond the image height
  static constexpr int kProgressTotal = 100000;

  std::int32_t planeCount;
  HostBuffer* buffers[kPlaneCount];           // owners of the plane buffers
  std::int32_t width, height;                 // source image size
  std::int32_t planeStep;                     // bytes: 2 * width + 200 rounded up to 16
  std::int16_t* planes[kPlaneCount];          // row 0, column 0 of each bordered plane
  HostAllocFn alloc;
  HostFreeFn free;
  ProgressFn progress;
  void* allocUser;
  void* progressUser;
  float gainScale[3];                         // gains of the three detail curves
  float kneeThreshold[3];                     // knees of the three detail curves
  std::int32_t cancelled;                     // the callback asked to stop (atomic additions)
  std::int32_t progressTotal;
  std::int32_t progressDone;                  // changed with atomic additions only

  FinoraEngine() noexcept;
  // Releases the planes; a damaged guard is recorded (zv::takeEngineError), never thrown.
  ~FinoraEngine();
  FinoraEngine(const FinoraEngine&) = delete;
  FinoraEngine& operator=(const FinoraEngine&) = delete;

  void setCallbacks(const EngineCallbacks& callbacks) noexcept;
  // Releases any planes, then creates six buffers of planeStep x (h + 100) bytes through
  // the callbacks (else the heap). Throws ERR_HOST_BUFFER (100) when memory is missing
  // or the size does not fit; the buffers made so far are released first.
  void createPlanes(int w, int h);
  // Gives every buffer back; throws ERR_GUARD_BYTE (104) afterwards when a guard byte
  // behind a plane was overwritten.
  void releasePlanes();

  // Plane k at pixel (x, y) of the image (the border lies at negative coordinates).
  std::int16_t* planeAt(int k, int x, int y) const noexcept {
    return reinterpret_cast<std::int16_t*>(reinterpret_cast<char*>(planes[k]) +
                                           std::ptrdiff_t(kBorder + y) * planeStep) + kBorder + x;
  }
  int borderedWidth() const noexcept { return width + 2 * kBorder; }
  int borderedHeight() const noexcept { return height + 2 * kBorder; }

  // Reports progress of zvFinoraCreate; false when the callback asked to stop.
  bool report(int done) const;

  // The work of zvFinoraCreate after the planes exist: 1 done, 0 cancelled, -1 the colour
  // split produced no tile (also for pixel types other than 1 and 3), -2 its tiling (or
  // a smoothing pass's) could not be set up. Integer exceptions propagate, also those
  // thrown inside the parallel scale sections (100, 102, 104, 120).
  int decompose(const EngineCallbacks& callbacks, const PSImage& image, const FinoraScaleSettings& s);
  // The work of zvFinoraProc: renders the rectangle (clipped to the image) into the
  // destination rows. 1 done, -1 no tile, -2 the tiling could not be set up.
  int recombine(const PSImage& destination, const ProcRect& rect, const FinoraRenderSettings& s);

private:
  // Colour split of the source into planes 0 (Y), 4 (C1) and 5 (C2); same results as decompose.
  int splitColours(const PSImage& image, int blockSize);
  // Smooths the luminance at the three scales into planes 1, 2, 3 (three OpenMP sections);
  // false when a smoothing pass could not be set up. Exceptions of the sections are
  // carried out of the parallel region and rethrown.
  bool smoothScales(const FinoraScaleSettings& s);
  // One tile of the rendering: tiles 0..5 hold the small, medium and large detail, the
  // base and the two chroma planes; afterwards tiles 0..2 hold R, G, B.
  void renderTile(GIMG<float>* const* tiles, bool deblur, const FinoraRenderSettings& s) const;
  // Reports progress of zvFinoraProc (out of 10000); the callback's answer is ignored.
  void reportRender(int done) const;
};

static_assert(std::is_standard_layout_v<FinoraEngine>);
static_assert(sizeof(FinoraEngine) == 200);
static_assert(offsetof(FinoraEngine, buffers) == 8 && offsetof(FinoraEngine, width) == 56 &&
              offsetof(FinoraEngine, planeStep) == 64 && offsetof(FinoraEngine, planes) == 72 &&
              offsetof(FinoraEngine, alloc) == 120 && offsetof(FinoraEngine, free) == 128 &&
              offsetof(FinoraEngine, progress) == 136 && offsetof(FinoraEngine, allocUser) == 144 &&
              offsetof(FinoraEngine, progressUser) == 152 && offsetof(FinoraEngine, gainScale) == 160 &&
              offsetof(FinoraEngine, kneeThreshold) == 172 && offsetof(FinoraEngine, cancelled) == 184 &&
              offsetof(FinoraEngine, progressTotal) == 188 && offsetof(FinoraEngine, progressDone) == 192);
