// The noise of a clip's frames per plane and band of brightness (see clip_noise.h).
#include "zvenhlib/noise_measure/clip_noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "zvenhlib/noise_measure/block_noise.h"
#include "zvutils/img.h"
#include "zvutils/threading/parallel.h"

namespace zv::noise {
namespace {

// The planes hold 8-bit levels times 128 (luma 0..32640); the level the blocks are banded by
// holds the band position times 4096.
constexpr double kUnit = 128.0;
constexpr int kBandUnits = 4096;
constexpr double kSpreadScale = 32767.0;
// A band is measured on at least this many blocks of a frame: fewer are the odd block of a
// star or a light, texture rather than noise.
constexpr int kFewestBlocks = 4;
// The blocks a band's noise is read from may still hold texture: their cells' horizontal and
// vertical details then read above the diagonal one, which noise alone gives the same. On
// the quietest blocks of clean photographs and clips texture leaves 0.06-0.25 as much in the
// diagonal detail as in each of the others (ratios of 2 to 4 between the readings); taking
// the upper end of that out reads bands of texture alone as noise-free, and noise with a
// little texture close to its level.
constexpr double kTextureDiagonalShare = 0.25;
// The quietest blocks of a band read flattened by coding where the same blocks of the frame
// before read this much higher, diagonally and across (noise alone and the blocks of clean
// photographs panned two pixels a frame read within 5 % or lower there, the coded leaves
// swinging in the wind of a test clip within 9 %), and the band's chroma reads as coded (see
// clip_noise.h).
constexpr double kFlattened = 1.1;
// Noise new in each frame changes the quiet blocks from the frame before by its own level
// (over the square root of two, as read); texture that only moved, or aliasing that moves with
// it, changes them by far less. A band reads no more noise than this many times its change:
// the margin leaves coded noise, whose flattened blocks change by the noise the frame before
// kept, as it read (the coded star fields and pans of the temporal defaults' sweep read the
// same), and holds clean pans under the trial's floor.
constexpr double kChangeMargin = 1.5;
// A frame cuts to another picture where more than this share of the spread of its blocks'
// mean luma about their mean, or of the frame before's, is no brightening or darkening of
// the other's (a fade leaves none, a pan of a few pixels a frame or a subject moving little,
// a cut most of it); flat frames are set beside a spread of a few levels.
constexpr double kCutShare = 0.5;
constexpr double kLeastSpread = 4.0;

// Noise of one band from its readings, texture taken out.
double noiseOf(const BandNoise& b) {
  if (b.blocks < kFewestBlocks || b.diagonal < 0.0f) return -1.0;
  const double d = double(b.diagonal) / kUnit, a = double(b.across) / kUnit;
  return std::sqrt(std::max(0.0, (d * d - kTextureDiagonalShare * a * a) / (1.0 - kTextureDiagonalShare)));
}

// The luma noise of a band read with the frame before, where its chroma reads `chroma`
// (the larger of Cb and Cr). Coded noise reads as texture does, higher across than
// diagonally, and the quietest blocks of a coded frame are those the coding flattened, whose
// noise reads low. The same blocks of the frame before tell them apart: those of a quiet part
// of the picture read as quiet there (a texture too, even moving), those the coding flattened
// read higher, with the noise that frame kept in them; what they read across there is the
// noise the coding left (Gaussian noise of 10 on a dark sky, coded by MPEG-2 at quantiser 4:
// 1.5 diagonally and 3.2 across, 2.2 and 4.2 in the frame before, where 5.1 is left in the
// frame; of 15: 4.3 and 5.8, 4.9 and 6.9, 7.5 left).
double codedLumaNoise(const BandNoise& b, double alone, double chroma) {
  if (alone < 0.0 || b.earlierDiagonal < kFlattened * b.diagonal || b.earlierAcross < kFlattened * b.across) return alone;
  if (chroma >= kCodedChromaShare * double(b.earlierAcross) / kUnit) return alone;
  return std::max(alone, double(b.earlierAcross) / kUnit);
}

}  // namespace

// A frame's planes: luma, Cb and Cr in 8-bit levels times kUnit.
struct NoiseMeter::Planes {
  int top;
  GIMG<short> luma, cb, cr;
  std::vector<double> blockLuma;  // the mean luma of each 16 x 16 block, in rows
  Planes(int width, int height, int t) : top(t), luma(width, height), cb(width, height), cr(width, height) {}
  bool sameShape(const RgbSamples& f) const { return f.top == top && f.width == luma.roiWidth && f.height == luma.roiHeight; }
};

namespace {

using Planes = NoiseMeter::Planes;

// v rounded half away from zero, as lround rounds, without its call per sample.
inline short rounded(double v) { return short(v + std::copysign(0.5, v)); }

void planesOf(const RgbSamples& f, Planes& out, GIMG<short>& level, GIMG<short>& spread, GIMG<unsigned char>& clipped) {
  const std::uint16_t top = std::uint16_t(f.top);
  const double toLevels = 255.0 / top;
  zv::parallelFor(0, f.height, [&](int y) {
    short* const l = out.luma.row(y);
    short* const b = out.cb.row(y);
    short* const r = out.cr.row(y);
    short* const v = level.row(y);
    short* const s = spread.row(y);
    unsigned char* const c = clipped.row(y);
    const std::uint16_t* p = f.row(y);
    for (int x = 0; x < f.width; ++x, p += 3) {
      const double red = p[0] * toLevels, green = p[1] * toLevels, blue = p[2] * toLevels;
      const double lum = 0.299 * red + 0.587 * green + 0.114 * blue;
      l[x] = rounded(lum * kUnit);
      b[x] = rounded((blue - lum) * (kUnit / 1.772));
      r[x] = rounded((red - lum) * (kUnit / 1.402));
      v[x] = rounded(noiseBandPosition(lum) * kBandUnits);
      // The farthest channel from mid-range: the brightest above it or the darkest below it.
      const std::uint16_t most = std::max({p[0], p[1], p[2]}), least = std::min({p[0], p[1], p[2]});
      s[x] = rounded(std::min(std::max(most * toLevels / 127.5 - 1.0, 1.0 - least * toLevels / 127.5), 1.0) * kSpreadScale);
      c[x] = least == 0 || most >= top ? 1 : 0;
    }
  });
}

// The mean luma of each whole 16 x 16 block of the plane, in 8-bit levels.
std::vector<double> blockLumaOf(const GIMG<short>& luma) {
  const int across = luma.roiWidth / 16, down = luma.roiHeight / 16;
  std::vector<double> means(std::size_t(across) * std::size_t(down));
  zv::parallelFor(0, down, [&](int j) {
    for (int i = 0; i < across; ++i) {
      double sum = 0.0;
      for (int y = 16 * j; y < 16 * j + 16; ++y) {
        const short* r = luma.row(y) + 16 * i;
        for (int x = 0; x < 16; ++x) sum += r[x];
      }
      means[std::size_t(j) * std::size_t(across) + std::size_t(i)] = sum / (256.0 * kUnit);
    }
  });
  return means;
}

// How much of `to` no brightening or darkening of `from` explains: the RMS residual of the
// least-squares fit to = a from + b over to's own spread about its mean (at least kLeastSpread).
double unexplained(const std::vector<double>& from, const std::vector<double>& to) {
  const double n = double(to.size());
  double mf = 0.0, mt = 0.0;
  for (std::size_t i = 0; i < to.size(); ++i) {
    mf += from[i];
    mt += to[i];
  }
  mf /= n;
  mt /= n;
  double sff = 0.0, sft = 0.0, stt = 0.0;
  for (std::size_t i = 0; i < to.size(); ++i) {
    sff += (from[i] - mf) * (from[i] - mf);
    sft += (from[i] - mf) * (to[i] - mt);
    stt += (to[i] - mt) * (to[i] - mt);
  }
  const double residual = sff > 0.0 ? std::max(0.0, stt - sft * sft / sff) : stt;
  return std::sqrt(residual / n) / std::max(std::sqrt(stt / n), kLeastSpread);
}

// One frame's noise per plane and band (-1 where not measured), read with `earlier` (the
// planes of the frame before, or null) and its planes left in `planes`. Each pixel's spread
// is that of its farthest channel from mid-range, and a pixel with a channel at 0 or at the
// top is marked clipped: noise cut off there reads low.
FrameNoise frameNoise(const RgbSamples& f, const Planes* earlier, Planes& planes) {
  GIMG<short> level(f.width, f.height), spread(f.width, f.height);
  GIMG<unsigned char> clipped(f.width, f.height);
  planesOf(f, planes, level, spread, clipped);
  // A band of too few blocks is read with its neighbour, or with the three beside it, or with
  // the whole frame: the shadows of a bright frame are often a few blocks in each band.
  FrameNoise out;
  const GIMG<short>* measured[3] = {&planes.luma, &planes.cb, &planes.cr};
  // Only the luma is read in the frame before (the coded noise it tells apart is the luma's).
  const GIMG<short>* before[3] = {earlier ? &earlier->luma : nullptr, nullptr, nullptr};
  std::vector<BandSplit> splits;
  for (const int merged : {1, 2, 4, 8}) splits.push_back({merged * kBandUnits, kNoiseBands / merged});
  std::array<std::vector<std::vector<BandNoise>>, 3> widths;
  for (std::size_t p = 0; p < 3; ++p)
    widths[p] = blockNoiseByBands(*measured[p], level, splits, spread, &clipped, {}, before[p]);
  for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) {
    // The narrowest merge of bands that reads, per plane.
    std::array<const BandNoise*, 3> read{};
    for (std::size_t p = 0; p < 3; ++p) {
      double& noise = out.alone[p][j];
      noise = -1.0;
      for (std::size_t w = 0; w < widths[p].size() && noise < 0.0; ++w) {
        read[p] = &widths[p][w][j >> w];
        noise = noiseOf(*read[p]);
      }
      out.sigma[p][j] = noise;
    }
    out.sigma[0][j] = codedLumaNoise(*read[0], out.alone[0][j], std::max(out.alone[1][j], out.alone[2][j]));
    if (out.sigma[0][j] > 0.0 && read[0]->changeAcross >= 0.0f)
      out.sigma[0][j] = std::min(out.sigma[0][j], kChangeMargin * double(read[0]->changeAcross) / kUnit);
    out.blocks[j] = widths[0][0][j].blocks;
  }
  return out;
}

}  // namespace

double ClipNoise::largest() const {
  double most = 0.0;
  for (const auto& plane : sigma)
    for (const double s : plane) most = std::max(most, s);
  return most;
}

NoiseMeter::NoiseMeter() = default;
NoiseMeter::~NoiseMeter() = default;

FrameNoise NoiseMeter::measure(const RgbSamples& frame) {
  const Planes* earlier = last_ && last_->sameShape(frame) ? last_.get() : nullptr;
  auto planes = std::make_unique<Planes>(frame.width, frame.height, frame.top);
  FrameNoise noise = frameNoise(frame, earlier, *planes);
  planes->blockLuma = blockLumaOf(planes->luma);
  if (earlier != nullptr && !planes->blockLuma.empty())
    noise.cut = std::max(unexplained(earlier->blockLuma, planes->blockLuma), unexplained(planes->blockLuma, earlier->blockLuma)) >
                kCutShare;
  last_ = std::move(planes);
  return noise;
}

ClipNoise measureClipNoise(const std::vector<RgbSamples>& frames) {
  NoiseMeter meter;
  std::vector<FrameNoise> each;
  for (const RgbSamples& f : frames) each.push_back(meter.measure(f));
  std::vector<const BandSigmas*> read;
  for (const FrameNoise& e : each) read.push_back(&e.sigma);
  return combinedNoise(read);
}

ClipNoise combinedNoise(const std::vector<const BandSigmas*>& each) {
  ClipNoise noise;
  for (std::size_t p = 0; p < 3; ++p) {
    std::array<double, kNoiseBands> median;
    median.fill(-1.0);
    for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) {
      std::vector<double> read;
      for (const BandSigmas* e : each)
        if ((*e)[p][j] >= 0.0) read.push_back((*e)[p][j]);
      if (read.empty()) continue;
      std::nth_element(read.begin(), read.begin() + std::ptrdiff_t(read.size() / 2), read.end());
      median[j] = read[read.size() / 2];
    }
    // A band of too few blocks to measure (the stars on a sky, a few highlights) carries noise
    // all the same: that of the bands either side, the variance taken as linear in between as
    // a sensor's is in the light, the nearest band's beyond the last one measured.
    for (int j = 0; j < kNoiseBands; ++j) {
      int below = j, above = j;
      while (below >= 0 && median[std::size_t(below)] < 0.0) --below;
      while (above < kNoiseBands && median[std::size_t(above)] < 0.0) ++above;
      double& sigma = noise.sigma[p][std::size_t(j)];
      if (below == j) {
        sigma = median[std::size_t(j)];
      } else if (below >= 0 && above < kNoiseBands) {
        const double lo = median[std::size_t(below)], hi = median[std::size_t(above)];
        const double t = double(j - below) / double(above - below);
        sigma = std::sqrt((1.0 - t) * lo * lo + t * hi * hi);
      } else if (below >= 0 || above < kNoiseBands) {
        sigma = median[std::size_t(below >= 0 ? below : above)];
      }
    }
  }
  return noise;
}

}  // namespace zv::noise
