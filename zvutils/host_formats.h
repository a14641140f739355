// The conversions between host buffers and float images, over the records that cross an
// engine library's boundary (zvutils/host_records.h).
// Float convention: a host sample v becomes (v + 0.49) * s with s = 1/256 (8-bit) or
// 1/32768 (16-bit); the way back multiplies by 256 or 32768, rounds to nearest (ties to
// even), saturates, and clamps 16-bit colour samples to the host's 32768, so an unchanged
// float returns exactly v. Every routine works on an image's region (data, roiWidth x
// roiHeight). The float-to-host writers scale the caller's float data in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zvutils/export.h"
#include "zvutils/host_records.h"
#include "zvutils/plane_converter_exports.h"
#include "zvutils/img.h"

// Largest 16-bit host sample; every 16-bit write clamps to it.
inline constexpr int kHost16Max = 32768;
inline constexpr float kHostScale8 = 1.0f / 256.0f;
inline constexpr float kHostScale16 = 1.0f / 32768.0f;
// What the readers add to every host sample before scaling (see the float convention above).
inline constexpr float kHostReadOffset = 0.49f;

// ---- small functions (none allocates) -------------------------------------------------

// data + y * rowBytes + x * pixel step (3, 6, 4, 8, 1, 2 for codes 1, 3, 5, 6, 7, 8);
// null for any other code.
unsigned char* psPixelPtr(int type, void* data, int rowBytes, int x, int y);
const unsigned char* psPixelPtr(int type, const void* data, int rowBytes, int x, int y);
int psChannels(int type);        // 3 for 1, 3, 5, 6; 1 for 7, 8; else 0
int psBytesPerSample(int type);  // 2 for 3, 6, 8; 1 for every other value
int psBytesPerPixel(int type);   // 3, 6, 4, 8 for 1, 3, 5, 6; else 0 (grey codes included)
int psPixelStep(int type);       // bytes of one pixel: 3, 6, 4, 8, 1, 2 for 1, 3, 5, 6, 7, 8; else 0

// Rows of `rowLength` bytes of samples of `sampleBytes` bytes can be walked from `data` with
// `rowBytes`: data set, a stride that is positive and at least a row, and for 16-bit
// samples an even address and an even stride (the engines load 16-bit samples as such).
bool hostRowsFit(const void* data, long long rowBytes, long long rowLength, int sampleBytes);
// The same for a host buffer of pixel-type `type` (codes 1, 3, 5, 6, 7, 8) and `width`
// pixels; false for any other code and a non-positive width. Every export and tiler
// checks its host buffers with it before it touches them or calls back.
bool psRowsUsable(int type, const void* data, int rowBytes, int width);
// A job of RGB host pixels (types 1 and 3, the ones the tilers walk) of positive size
// whose source and destination rows psRowsUsable accepts; false for no job.
bool psRgbJobUsable(const PSJob* job);
inline int alignTo16(int n) { return n % 16 == 0 ? n : n / 16 * 16 + 16; }
inline int alignTo2(int n) { return n % 2 == 0 ? n : n + 1; }

// ---- host to float (1 on success; 0, touching nothing, for an unhandled type) ----------
// Temporaries that cannot be had throw ERR_IMAGE_ALLOC (102).

// Tile-sized block at (x, y), clipped at the image's right and bottom edges, the missing
// columns and rows replicated from the last valid ones. Types 1 and 3.
int psReadBlockC3(int type, const void* data, int rowBytes, int imageWidth, int imageHeight, int x,
                  int y, IMG3<float>& tile);
int psReadBlockP3(int type, const void* data, int rowBytes, int imageWidth, int imageHeight, int x,
                  int y, GIMG<float>* const planes[3]);
// As psReadBlockP3 for types 1, 3, 5, 6, scaled without the 0.49 offset.
int psReadBlockPlanes(int type, const void* data, int rowBytes, int imageWidth, int imageHeight,
                      int x, int y, GIMG<float>* const planes[3]);
// Grey block (types 7, 8), scaled without the 0.49 offset.
int psReadBlockC1(int type, const void* data, int rowBytes, int imageWidth, int imageHeight, int x,
                  int y, GIMG<float>& plane);
// Three planes of the first plane's size from the buffer at data (types 1, 3, 5, 6).
int psToPlanes(int type, const void* data, int rowBytes, GIMG<float>* const planes[3]);
// Makes each plane a width x height image (keeps one of that size, replaces others) and
// fills it from pixel (x, y). Returns 3 (0 for an unhandled type).
int psRegionToPlanes(int type, const void* data, int rowBytes, int imageWidth, int imageHeight,
                     int x, int y, int width, int height, std::unique_ptr<GIMG<float>> planes[3]);
// Interleaved float image of its own size from pixel (x, y), no clipping (types 1, 3, 5, 6).
int psToC3(int type, const void* data, int rowBytes, int x, int y, IMG3<float>& dst);
// One plane of its own size from a grey buffer (types 7, 8).
int psC1ToPlane(int type, const void* data, int rowBytes, GIMG<float>& dst);

// ---- float to host (1; 0 for an unhandled type). The float source is left scaled. ----

int c3ToPs(IMG3<float>& src, int type, void* data, int rowBytes);                   // 1, 3, 5, 6
int planesToPs(float* const planes[3], const int steps[3], IppiSize size, int type, void* data,
               int rowBytes);                                                       // 1, 3, 5, 6
int p3ToPs(GIMG<float>* const planes[3], int type, void* data, int rowBytes);       // 1, 3, 5, 6
int planeToPsC1(GIMG<float>& src, int type, void* data, int rowBytes);              // 7, 8

// Creates min(count, 8) float RGB images of width x height at once and deletes them;
// false when an image object cannot be created; failed pixel allocation throws 102.
bool probeImageAlloc(int width, int height, int count);

// ---- the same routines under the names the first revision and the masking engine use ---------

inline int psToImgC3(int type, const void* data, int rowBytes, int x, int y, IMG3<float>* img) {
  return psToC3(type, data, rowBytes, x, y, *img);
}
inline int psGreyToPlane(int type, const void* data, int rowBytes, GIMG<float>* plane) {
  return psC1ToPlane(type, data, rowBytes, *plane);
}
inline int psFromImgC3(IMG3<float>* img, int type, void* data, int rowBytes) {
  return c3ToPs(*img, type, data, rowBytes);
}
inline int psFromPlanes(float* const planes[3], const int steps[3], IppiSize size, int type,
                        void* data, int rowBytes) {
  return planesToPs(planes, steps, size, type, data, rowBytes);
}
inline int psFromPlaneImages(GIMG<float>* const planes[3], int type, void* data, int rowBytes) {
  return p3ToPs(planes, type, data, rowBytes);
}
inline int psFromImgP3(GIMG<float>* const planes[3], int type, void* data, int rowBytes) {
  return p3ToPs(planes, type, data, rowBytes);
}
inline int psFromPlaneGrey(GIMG<float>* plane, int type, void* data, int rowBytes) {
  return planeToPsC1(*plane, type, data, rowBytes);
}
inline int psReadBlockC3(int type, const void* data, int rowBytes, int imageWidth, int imageHeight,
                         int x, int y, IMG3<float>* tile) {
  return psReadBlockC3(type, data, rowBytes, imageWidth, imageHeight, x, y, *tile);
}
inline int psReadBlockC1(int type, const void* data, int rowBytes, int imageWidth, int imageHeight,
                         int x, int y, GIMG<float>* plane) {
  return psReadBlockC1(type, data, rowBytes, imageWidth, imageHeight, x, y, *plane);
}
inline int psReadTileP3(int type, const void* data, int rowBytes, int imageWidth, int imageHeight, int x,
                        int y, GIMG<float>* const planes[3]) {
  return psReadBlockPlanes(type, data, rowBytes, imageWidth, imageHeight, x, y, planes);
}
inline bool probeImageMemory(int width, int height, int count) {
  return probeImageAlloc(width, height, count);
}

// The exported plane converters: zvutils/plane_converter_exports.h.
