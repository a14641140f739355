// Tile pipelines of the JPEG-artefact engine. Each stage runs only when its setting asks
// for it; the comparisons are the exports' documented thresholds.
#include "rqdll/src/koblet/jpeg_artefact_tiles.h"

#include <algorithm>
#include <cmath>

#include "imgbuf/enh_edge.h"
#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_randgauss.h"
#include "zvenhlib/dtcwt/wavelet_shrink.h"
#include "zvenhlib/jpeg/decoded_quantiser.h"
#include "zvenhlib/jpeg/rejpeg_average.h"
#include "zvutils/ipp_status.h"

namespace zv::koblet {

namespace {

constexpr float kStrengthOn = 0.01f;
constexpr float kGainOn = 1.009f;
constexpr float kGrainOn = 0.009f;
constexpr float kGrainSigma = 0.02f;
constexpr int kSubsampling422 = 1;
constexpr int kShiftStep = 1;
constexpr int kWaveletLevels = 5;
constexpr float kWaveletFloor = 0.2f;
// The shrinkage only ever removes noise: no chroma gain above this (the transform's own
// maxima reach 2 at the finest level, which a chroma threshold of 0, as with luma noise
// alone, gives every coefficient), chroma taken by the share of noise each level holds
// where the photograph is smooth (a 4:4:4 or good JPEG keeps the photograph's own fine
// colour, which the slider's thresholds would take where the luma is flat), and a mirrored
// margin around the tile (see mirrorPaddedSize).
constexpr float kColourNoiseGainMax = 1.0f;
// The chroma threshold scale that takes the whole noise share ("Color Noise" at its top).
constexpr float kWholeNoiseShare = 0.1f;
constexpr int kMirrorMargin = 32;
constexpr float kChromaLimit = 0.99999f;
constexpr int kEdgeMargin = 3;  // the enhancer's filters do not reach this far in
constexpr int kJpegBlock = 8;
// One step of a JPEG's 8-bit Cb and Cr in C1 and C2 (C1 = 0.7742 Cb, C2 = 0.7458 Cr, on
// samples of 0..1, 256 to a level as the tiler reads them).
constexpr double kChromaUnit[2] = {0.3871 / 0.5 / 256.0, 0.3729 / 0.5 / 256.0};
// A coding whose chroma steps at a level's frequencies are at most this many levels (rms
// over the positions whose kept coefficients show them: 8 to 18 at q80 to q95 from the
// wavelets' second level on) leaves colour noise that shows in its
// kept coefficients, where the quiet windows read it; its emptied quiet windows there are
// the photograph's own smooth colour. The finest level keeps the dead-zone reading: even
// a q95 coding's step there (10) empties a photograph's own grain, which then reads as
// the coding's, and taking that share lowers the measure (a baboon shrunk to 512 x 512 at
// q95: -4.4 % with it, +1.4 % without).
constexpr double kFineStep = 20.0;
constexpr int kFirstFineCodingLevel = 1;

void clampPlane(GIMG<float>& p, float low, float high) {
  zv::checkIpp(ippiThreshold_LTValGTVal_32f_C1IR(p.data, p.step, p.roiSize(), low, low, high, high));
}

void addGrain(GIMG<float>& y, float grain, unsigned seed) {
  zv::checkIpp(ippiAddRandGauss_Direct_32f_C1IR(y.data, y.step, y.roiSize(), 0.0f, kGrainSigma * grain, &seed));
}

// Wavelet shrinkage of Y, C1, C2 (5 levels, floors 0.2), no chroma gain above
// kColourNoiseGainMax, chroma taken by the noise share of its subbands over the tile
// (pictureWidth x pictureHeight inside the planes' mirrored margin of kMirrorMargin);
// `asDecoded`: no re-compression ran, the chroma is the JPEG's as decoded, and `steps`
// (one per chroma plane) mark the levels where its coding is fine, the finest included. A tile the transform
// cannot take (init refuses it, run then answers 4) goes on without shrinkage.
void shrinkPlanes(GIMG<float>* const planes[3], bool asDecoded, const zv::jpeg::DecodedQuantiser* steps,
                  int pictureWidth, int pictureHeight, float lumaShrink, float lumaScale, float guideShrink,
                  float chroma1Shrink, float chroma2Shrink, float chromaScale) {
  WaveletShrink shrink;
  shrink.init(planes[0]->width, planes[0]->height, kWaveletLevels);
  shrink.lumaFloor = shrink.chromaFloor = kWaveletFloor;
  for (float& m : shrink.chromaMax) m = std::min(m, kColourNoiseGainMax);
  shrink.chromaByNoiseShare = true;
  shrink.chromaShrinkForWholeShare = kWholeNoiseShare;
  shrink.chromaAsDecoded = asDecoded;
  if (asDecoded)
    for (int c = 0; c < 2; ++c) {
      const double finest = steps[c].meanSquareStep[0];
      shrink.chromaFinestKept[c] = finest >= 0.0 && finest <= kFineStep * kFineStep * kChromaUnit[c] * kChromaUnit[c];
      for (int L = kFirstFineCodingLevel; L < kWaveletLevels; ++L) {
        const double s2 = steps[c].meanSquareStep[std::min(L, zv::jpeg::kQuantiserBands - 1)];
        shrink.chromaFineCoding[c][L] = s2 >= 0.0 && s2 <= kFineStep * kFineStep * kChromaUnit[c] * kChromaUnit[c];
      }
    }
  shrink.pictureX = shrink.pictureY = kMirrorMargin;
  shrink.pictureWidth = pictureWidth;
  shrink.pictureHeight = pictureHeight;
  shrink.run(*planes[0], lumaShrink, lumaScale, *planes[1], *planes[2], guideShrink, chroma1Shrink, chroma2Shrink,
             chromaScale, 0);
}

// Sample i of a row or column of n samples, mirrored at both ends with the edge repeated
// (as often as a short plane needs).
int mirrored(int i, int n) {
  const int period = 2 * n;
  i %= period;
  if (i < 0) i += period;
  return i < n ? i : period - 1 - i;
}

// A plane's size inside a margin of at least kMirrorMargin samples on each side, a
// multiple of the transform's block.
int mirrorPaddedSize(int n) {
  const int block = 2 << kWaveletLevels;
  return (n + 2 * kMirrorMargin + block - 1) / block * block;
}

// The plane inside that margin mirrored from it, so that the periodic transform meets a
// smooth continuation at the plane's edges instead of the opposite edge.
void fillMirrorPadded(const GIMG<float>& plane, GIMG<float>& out) {
  for (int y = 0; y < out.height; ++y) {
    const float* from = plane.row(mirrored(y - kMirrorMargin, plane.height));
    float* to = out.row(y);
    for (int x = 0; x < out.width; ++x) to[x] = from[mirrored(x - kMirrorMargin, plane.width)];
  }
}

void copyCentre(const GIMG<float>& padded, GIMG<float>& plane) {
  for (int y = 0; y < plane.height; ++y)
    std::copy_n(padded.row(y + kMirrorMargin) + kMirrorMargin, plane.width, plane.row(y));
}

void reCompress(GIMG<float>* const planes[3], float strength, int subsampling, int colourFlag) {
  const ReJpegParams params{subsampling, kShiftStep, reJpegQuality(strength), colourFlag};
  reJpegAverage(params, *planes[0], *planes[1], *planes[2]);  // the count does not change the tile
}

}  // namespace

unsigned char reJpegQuality(float strength) {
  const double s = strength >= 0.0f ? std::min(double(strength), 1.0) : 0.0;  // NaN as 0
  return static_cast<unsigned char>(int((1.0 - s) * 90.0 + 10.0 + 0.49));
}

float radiusScaledGain(float gain, float radius) {
  if (!(radius > 0.0f)) return 1.0f;
  return (gain - 1.0f) / radius + 1.0f;
}

unsigned grainSeed(int x, int y) {
  // Two odd multipliers and a final mix, so that neighbouring tiles' seeds share no bits.
  std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

void edgeEnhancementStep(GIMG<float>* const ycc[3], float gain1, float gain2, float sigma, float corrSigma1,
                         float corrSigma2, float corrThreshold, float chromaBlurX, float chromaBlurY) {
  EnhEdge e(1.5f, 1.5f, 0.01f, 1.0, 1.0);
  e.offset = gain1;
  e.eps = 0.01f;
  e.sigmaX = e.sigmaY = sigma;
  e.gain = gain2;
  e.corrSigmaX = corrSigma1;
  e.corrSigmaY = corrSigma2;
  e.corrThreshold = corrThreshold;
  e.chromaSigmaX = chromaBlurX;
  e.chromaSigmaY = chromaBlurY;
  e.chromaShiftX = e.chromaShiftY = 0;

  const int w = ycc[0]->roiWidth, h = ycc[0]->roiHeight;
  EnhEdge::Plane copies[3];
  for (int k = 0; k < 3; ++k) {
    copies[k].alloc(w, h);
    zv::checkIpp(ippiCopy_32f_C1R(ycc[k]->data, ycc[k]->step, copies[k].data, copies[k].step, {w, h}));
  }
  e.process(copies[0], copies[1], copies[2]);
  const IppiSize inner{w - 2 * kEdgeMargin, h - 2 * kEdgeMargin};
  if (inner.width <= 0 || inner.height <= 0) return;
  for (int k = 0; k < 3; ++k)
    zv::checkIpp(ippiCopy_32f_C1R(copies[k].row(kEdgeMargin) + kEdgeMargin, copies[k].step, ycc[k]->row(kEdgeMargin) + kEdgeMargin,
                                  ycc[k]->step, inner));
}

bool processTileRGB3(GIMG<float>* const planes[3], float strength, float g1, float radius, float g2, float grain,
                     unsigned seed) {
  if (strength >= kStrengthOn) reCompress(planes, strength, kSubsampling422, 0);
  const bool edges = g1 >= kGainOn || g2 >= kGainOn;
  const bool grains = grain >= kGrainOn;
  if (!edges && !grains) return true;
  p3RGBToYCC(planes, false);
  if (edges) {
    const float corr = 1.25f * radius;
    edgeEnhancementStep(planes, g1, g2, radius, corr, corr, 0.05f, 0.0f, 0.0f);
  }
  if (grains) addGrain(*planes[0], grain, seed);
  for (int k = 0; k < 3; ++k) clampPlane(*planes[k], 0.0f, 1.0f);
  p3YCCToRGB(planes, false);
  return true;
}

bool processTileEnhJpeg(GIMG<float>* const planes[3], float strength, int subsampling, float lumaShrink,
                        float lumaScale, float edgeGain1, float radius, float edgeGain2, float guideShrink,
                        float chroma1Shrink, float chroma2Shrink, float chromaScale, float chromaRadius,
                        float chromaThreshold, float saturation, float grain, unsigned seed, TileOrigin origin) {
  const bool reCompressed = strength >= kStrengthOn;
  if (reCompressed) reCompress(planes, strength, subsampling, 1);
  p3RGBToYCC(planes, true);
  if (lumaShrink > 1e-6f || guideShrink > 1e-7f) {
    const int w = mirrorPaddedSize(planes[0]->width), h = mirrorPaddedSize(planes[0]->height);
    GIMG<float> y(w, h), c1(w, h), c2(w, h);
    GIMG<float>* padded[3] = {&y, &c1, &c2};
    for (int k = 0; k < 3; ++k) fillMirrorPadded(*planes[k], *padded[k]);
    // The decoded chroma's steps on the JPEG's block grid, which starts at the image's
    // first pixel.
    zv::jpeg::DecodedQuantiser steps[2];
    if (!reCompressed && (chroma1Shrink > 0.0f || chroma2Shrink > 0.0f))
      for (int c = 0; c < 2; ++c)
        steps[c] = zv::jpeg::decodedQuantiser(*planes[c + 1], (kJpegBlock - origin.x % kJpegBlock) % kJpegBlock,
                                              (kJpegBlock - origin.y % kJpegBlock) % kJpegBlock, kChromaUnit[c]);
    shrinkPlanes(padded, !reCompressed, steps, planes[0]->width, planes[0]->height, lumaShrink, lumaScale, guideShrink,
                 chroma1Shrink, chroma2Shrink, chromaScale);
    for (int k = 0; k < 3; ++k) copyCentre(*padded[k], *planes[k]);
  }
  if (edgeGain1 >= kGainOn || edgeGain2 >= kGainOn)
    edgeEnhancementStep(planes, edgeGain1, edgeGain2, radius, chromaRadius, chromaRadius, chromaThreshold,
                        chromaRadius, chromaRadius);
  if (saturation > 1.01f || saturation < 0.99f)
    for (int k = 1; k < 3; ++k) zv::checkIpp(ippiMulC_32f_C1IR(saturation, planes[k]->data, planes[k]->step, planes[k]->roiSize()));
  if (grain >= kGrainOn) addGrain(*planes[0], grain, seed);
  clampPlane(*planes[0], 0.0f, 1.0f);
  clampPlane(*planes[1], -kChromaLimit, kChromaLimit);
  clampPlane(*planes[2], -kChromaLimit, kChromaLimit);
  p3YCCToRGB(planes, true);
  return true;
}

}  // namespace zv::koblet
