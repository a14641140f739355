// Seven-frame 2x drivers: argument checks, the common read / run / write course of the
// three-plane drivers, and the luma driver's own course (luma core, sharpening, chroma by
// means).
#include "drivers/sr2x_sequence_drivers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "frameio/frame_readers.h"
#include "frameio/frame_writers.h"
#include "imgbuf/enh_edge.h"
#include "imgbuf/img_buf_blocks.h"
#include "kernels/list_blend.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_copy.h"
#include "sr/core_p3.h"
#include "sr/seven_frame_2x.h"
#include "sr/tile_core.h"
#include "zvutils/export_settings.h"
#include "zvutils/ipp_status.h"

namespace drivers {
namespace {

using Image = ImgBufP3<unsigned char>;
using Luma = ImgBuf<unsigned char, 1>;
constexpr int kMargin = kSequenceBlockMargin;

bool allFrames(const unsigned char* const* frames) {
  return frames != nullptr && std::all_of(frames, frames + kSequenceFrames, [](const unsigned char* f) { return f; });
}

// Packed RGB frames and their double-size output: every row step must fit an int.
bool rgbFramesUsable(const unsigned char* const* frames, int width, int height, const unsigned char* output) {
  return allFrames(frames) && output != nullptr && width >= 1 && height >= 1 && width <= INT_MAX / 6 &&
         height <= INT_MAX / 2;
}

// The frames that will be read have rows of 4 x width bytes within their steps; the
// output's rows hold 2 x width pixels; the block starts inside the frame.
bool argbArgumentsUsable(const ArgbSequence& f, const ArgbBlockTarget& t, bool neighboursRequired,
                         SequenceBlock* block) {
  if (f.count != kSequenceFrames || f.frames == nullptr || f.steps == nullptr || t.output == nullptr) return false;
  if (f.width < 1 || f.height < 1 || f.width > INT_MAX / 8 || f.height > INT_MAX / 2) return false;
  if (t.outputStep < 8LL * f.width) return false;
  for (int i = 0; i < kSequenceFrames; ++i) {
    if (f.frames[i] == nullptr) {
      if (neighboursRequired || i == kSequenceCentre) return false;
    } else if (f.steps[i] < 4LL * f.width) {
      return false;
    }
  }
  return sequenceBlock(f.width, f.height, t.x, t.y, t.width, t.height, block);
}

// Four values a phase, each a finite number.
bool phaseValuesFinite(const float* values) {
  return std::all_of(values, values + 4, [](float v) { return std::isfinite(v); });
}

// Spatial and temporal entries kept per sample: each at least 1, together at most 12.
bool listPairUsable(const int* lists) { return lists[0] >= 1 && lists[1] >= 1 && lists[0] <= 12 - lists[1]; }

// The cores would refuse these settings only after the centre had been copied into the
// phases, and the write-back would then answer 1 over an unfiltered frame: refused here.
bool sevenFrameSettingsUsable(const SevenFrameSettings& s) {
  if (!s.sigma || !s.ownWeight) return false;
  return s.listSize >= 1 && s.listSize <= CandidateList::kCapacity && phaseValuesFinite(s.sigma) &&
         phaseValuesFinite(s.ownWeight);
}

bool coreP3SettingsUsable(const CoreP3Settings& s, bool blurred) {
  if (!s.sigma || !s.ownWeight || !s.chromaWeight || !s.listSizes || !s.balance) return false;
  if (blurred && (!s.spatialSigma || !s.temporalSigma)) return false;
  if (!std::isfinite(s.amount) || !listPairUsable(s.listSizes)) return false;
  for (const float* values : {s.sigma, s.ownWeight, s.chromaWeight, s.balance})
    if (!phaseValuesFinite(values)) return false;
  return !blurred || (phaseValuesFinite(s.spatialSigma) && phaseValuesFinite(s.temporalSigma));
}

bool lumaCoreSettingsUsable(const LumaCoreSettings& s) {
  if (!s.sigma || !s.ownWeight || !s.keep || !s.balance) return false;
  // An amount far beyond sharpening drives the luma to black and white.
  return std::fabs(s.amount) <= zv::kGainLimit && listPairUsable(s.keep) && phaseValuesFinite(s.sigma) &&
         phaseValuesFinite(s.ownWeight) && phaseValuesFinite(s.balance);
}

// The three-plane drivers' course: seven frame images of `size` filled by read(i, image,
// work), the algorithm into the phases, then write(a, b, c, d, work).
template <class Read, class Run, class Write>
int runThreePlaneCourse(ImgSize size, Read read, Run run, Write write) {
  Image frames[kSequenceFrames];
  Image work(size.width, size.height);
  for (int i = 0; i < kSequenceFrames; ++i) {
    frames[i].alloc(size);
    read(i, frames[i], work);
  }
  Image a(size.width, size.height), b(size.width, size.height), c(size.width, size.height),
      d(size.width, size.height);
  run(frames, a, b, c, d);
  write(a, b, c, d, work);
  return 1;
}

IppiSize roiOf(const ImgSize& s) { return {s.width, s.height}; }

template <class T>
T* at(T* plane, int step, int x, int y) {
  return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(plane) + std::ptrdiff_t(y) * step) + x;
}
template <class T>
const T* at(const T* plane, int step, int x, int y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(plane) + std::ptrdiff_t(y) * step) + x;
}

// The doubled luma sharpened by the edge enhancer, through float of 0..1 and back with
// rounding to nearest and saturation, then split into the phases again.
void sharpenPhases(Luma* const phases[4], const LumaSharpening& g) {
  const ImgSize half = phases[0]->size;
  Luma merged;
  merged.alloc(2 * half.width, 2 * half.height);
  mergePolyphase(*phases[0], *phases[1], *phases[2], *phases[3], merged);
  ImgBuf<float, 1> in, out;
  merged.convertTo(in);
  zv::checkIpp(ippiMulC_32f_C1IR(0.003921569f, in.data, in.step, roiOf(in.size)));
  {
    EnhEdge enhancer(1.25f, 1.25f, 0.0001f, 1.0, 1.0);
    enhancer.gain = g.edgeGain;
    enhancer.offset = g.baseGain;
    enhancer.enhanceLuma(in, out);
  }
  zv::checkIpp(ippiMulC_32f_C1IR(255.0f, out.data, out.step, roiOf(out.size)));
  out.convertTo(merged);
  splitPolyphase(merged, *phases[0], *phases[1], *phases[2], *phases[3]);
}

}  // namespace

bool sequenceBlock(int frameWidth, int frameHeight, int x, int y, int bw, int bh, SequenceBlock* block) {
  if (x < 0 || y < 0 || x >= frameWidth || y >= frameHeight || bw < 1 || bh < 1) return false;
  SequenceBlock b;
  b.x = x;
  b.y = y;
  b.width = bw > frameWidth - x ? frameWidth - x : bw;
  b.height = bh > frameHeight - y ? frameHeight - y : bh;
  if (b.width > INT_MAX - 2 * kMargin - 1 || b.height > INT_MAX - 2 * kMargin - 1) return false;
  // Only the height is made even (whole row pairs); the width is the block and its margins.
  b.readWidth = b.width + 2 * kMargin;
  b.readHeight = (b.height + 2 * kMargin + 1) & ~1;
  *block = b;
  return true;
}

LumaSharpening lumaSharpening(float amount) {
  LumaSharpening g{};
  g.coreAmount = amount > 1.0001f ? (amount - 1.0f) * 0.5f + 1.0f : amount;
  g.sharpens = double(g.coreAmount) > 1.05;
  g.edgeGain = g.sharpens ? 3.0f * g.coreAmount : 0.0f;
  g.baseGain = g.sharpens ? g.coreAmount : 1.0f;
  return g;
}

void phaseChromaMeans(const Image& centre, int px, int py, Image& a, Image& b, Image& c, Image& d) {
  const int step = centre.step;
  for (int k = 1; k < 3; ++k) {
    const unsigned char* own = at(centre.plane[k], step, px, py);
    zv::checkIpp(ippiCopy_8u_C1R(own, step, a.plane[k], a.step, roiOf(a.size)));
    zv::checkIpp(ippiAdd_8u_C1RSfs(own, step, own + 1, step, b.plane[k], b.step, roiOf(b.size), 1));
    zv::checkIpp(ippiAdd_8u_C1RSfs(own, step, own + step, step, c.plane[k], c.step, roiOf(c.size), 1));
    zv::checkIpp(ippiAdd_8u_C1RSfs(b.plane[k], b.step, c.plane[k], c.step, d.plane[k], d.step, roiOf(d.size), 1));
  }
}

int sr2xFramesRGB(const unsigned char* const* frames, int centre, int width, int height, unsigned char* output,
                  const SevenFrameSettings& s) {
  if (centre != kSequenceCentre || !rgbFramesUsable(frames, width, height, output)) return 0;
  if (!sevenFrameSettingsUsable(s)) return 0;
  return runThreePlaneCourse(
      ImgSize(width, height),
      [&](int i, Image& image, Image& work) { rgbRowsToYCbCr(frames[i], 3 * width, width, height, image, work); },
      [&](Image* f, Image& a, Image& b, Image& c, Image& d) {
        sr_2X_7YFrameYCbCr(f, kSequenceCentre, a, b, c, d, s.sigma, s.ownWeight, s.listSize, s.showWeights);
      },
      [&](Image& a, Image& b, Image& c, Image& d, Image& work) {
        writePolyphaseRGB(a, b, c, d, output, 6 * width, 2 * width, 2 * height, s.showWeights == 0, work);
      });
}

int sr2xBlurFramesRGB(const unsigned char* const* frames, int centre, int width, int height, unsigned char* output,
                      const CoreP3Settings& s) {
  if (centre != kSequenceCentre || !rgbFramesUsable(frames, width, height, output)) return 0;
  if (!coreP3SettingsUsable(s, true)) return 0;
  return runThreePlaneCourse(
      ImgSize(width, height),
      [&](int i, Image& image, Image& work) { rgbRowsToYCbCr(frames[i], 3 * width, width, height, image, work); },
      [&](Image* f, Image& a, Image& b, Image& c, Image& d) {
        upscale2xCoreP3Blur(f, kSequenceCentre, a, b, c, d, s.sigma, s.amount, s.ownWeight, s.chromaWeight,
                            s.listSizes, s.balance, s.spatialSigma, s.temporalSigma, s.showWeights);
      },
      [&](Image& a, Image& b, Image& c, Image& d, Image& work) {
        writePolyphaseRGB(a, b, c, d, output, 6 * width, 2 * width, 2 * height, s.showWeights == 0, work);
      });
}

int sr2xFramesARGBBlock(const ArgbSequence& f, const ArgbBlockTarget& t, const CoreP3Settings& s) {
  SequenceBlock g;
  if (!argbArgumentsUsable(f, t, true, &g) || !coreP3SettingsUsable(s, false)) return 0;
  return runThreePlaneCourse(
      ImgSize(g.readWidth, g.readHeight),
      [&](int i, Image& image, Image& work) {
        argbBlockToYCbCr(f.frames[i], f.steps[i], f.width, f.height, g.x - kMargin, g.y - kMargin, image, work);
      },
      [&](Image* frames, Image& a, Image& b, Image& c, Image& d) {
        upscale2xCoreP3(frames, kSequenceCentre, a, b, c, d, s.sigma, s.amount, s.ownWeight, s.chromaWeight,
                        s.listSizes, s.balance, s.showWeights);
      },
      [&](Image& a, Image& b, Image& c, Image& d, Image& work) {
        writePolyphaseARGBBlock(a, b, c, d, kMargin, kMargin, t.output, t.outputStep, 2 * f.width, 2 * f.height, g.x,
                                g.y, g.width, g.height, s.showWeights == 0, work);
      });
}

int sr2xLumaFramesARGBBlock(const ArgbSequence& f, const ArgbBlockTarget& t, const LumaCoreSettings& s) {
  SequenceBlock g;
  if (!argbArgumentsUsable(f, t, false, &g)) return 0;
  if (!lumaCoreSettingsUsable(s)) return 0;
  const int W = g.readWidth, H = g.readHeight, bx = g.x - kMargin, by = g.y - kMargin;
  Image centre(W, H), work(W, H);
  argbBlockToYCbCr(f.frames[kSequenceCentre], f.steps[kSequenceCentre], f.width, f.height, bx, by, centre, work);
  Luma luma[kSequenceFrames];
  bool missing[kSequenceFrames] = {};
  for (int i = 0; i < kSequenceFrames; ++i) {
    luma[i].alloc(W, H);
    missing[i] = argbBlockToY(f.frames[i], f.steps[i], f.width, f.height, bx, by, luma[i]) == 0;
  }
  // A missing neighbour: no temporal candidates, and its image holds the centre's luma so
  // that nothing unread reaches the core's sharpening.
  if (std::any_of(missing, missing + kSequenceFrames, [](bool m) { return m; })) {
    std::fill(s.balance, s.balance + 4, 0.0f);
    for (int i = 0; i < kSequenceFrames; ++i)
      if (missing[i]) luma[kSequenceCentre].copyTo(luma[i]);
  }
  // The core writes the phases' interior; they start as the centre block.
  Luma phase[4];
  Luma* const phases[4] = {&phase[0], &phase[1], &phase[2], &phase[3]};
  for (Luma* p : phases) luma[kSequenceCentre].copyTo(*p);
  const LumaSharpening sharpening = lumaSharpening(s.amount);
  upscale2xCore(luma, kSequenceCentre, phase[0], phase[1], phase[2], phase[3], s.sigma, sharpening.coreAmount,
                s.ownWeight, s.keep, s.balance, s.showWeights);
  if (sharpening.sharpens) sharpenPhases(phases, sharpening);

  Image out[4];
  for (int p = 0; p < 4; ++p) {
    out[p].alloc(g.width, g.height);
    zv::checkIpp(ippiCopy_8u_C1R(at(phase[p].data, phase[p].step, kMargin, kMargin), phase[p].step, out[p].plane[0], out[p].step,
                                 roiOf(out[p].size)));
  }
  phaseChromaMeans(centre, kMargin, kMargin, out[0], out[1], out[2], out[3]);
  work.resize(g.width, g.height);  // the writer's size: no allocation once it writes
  writePolyphaseARGBBlock(out[0], out[1], out[2], out[3], 0, 0, t.output, t.outputStep, 2 * f.width, 2 * f.height, g.x,
                          g.y, g.width, g.height, s.showWeights == 0, work);
  return 1;
}

}  // namespace drivers
