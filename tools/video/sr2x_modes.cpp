// zvvideo's seven-frame 2x modes (see sr2x_modes.h): frames into the drivers' caller
// layouts, one driver call per frame (or per block), results back into frames.
#include "tools/video/sr2x_modes.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "drivers/sr2x_sequence_drivers.h"
#include "tools/video/argb_pixels.h"

namespace zvvideo {
namespace {

using Bytes = std::vector<unsigned char>;

// Doubles a frame from the seven frames centred on it. Each of the seven is turned into bytes,
// packed RGB for the drivers of whole frames and ARGB for those of blocks, and the named settings
// are spread into the arrays the drivers read. A whole-frame driver is then called once, a block
// driver once for each tile of the frame, and the bytes become a frame of twice the width and
// height. The setting names looked up for a driver must be in the defaults listed for it, so the
// two change together.
Bytes packedRgb(const RgbFrame& f) { return Bytes(f.samples.begin(), f.samples.end()); }

Bytes argbBytes(const RgbFrame& f) {
  Bytes b(std::size_t(4) * f.width * f.height);
  toArgb<unsigned char>(f, b.data(), 4LL * f.width);
  return b;
}

// The copy has no bound of its own: rgb must hold no more than width x height x 3 bytes.
RgbFrame fromPacked(const Bytes& rgb, int width, int height) {
  RgbFrame f(width, height, 8);
  std::copy(rgb.begin(), rgb.end(), f.samples.begin());
  return f;
}

// The driver calls are given these arrays themselves, so the struct has to outlive the call.
struct PhaseValues {
  float sigma[4], own[4], chroma[4], balance[4], spatialSigma[4], temporalSigma[4];
  int lists[2];
};

// The two drivers of whole frames (packed RGB); the other two take ARGB blocks.
bool wholeFrames(Sr2xDriver driver) { return driver == Sr2xDriver::SevenFrame || driver == Sr2xDriver::Blur; }

void fill4(float (&v)[4], double value) { std::fill(v, v + 4, float(value)); }

PhaseValues phaseValues(const std::vector<NamedValue>& s, Sr2xDriver driver) {
  PhaseValues p{};
  fill4(p.sigma, settingValue(s, "sigma"));
  fill4(p.own, settingValue(s, "ownWeight"));
  if (driver == Sr2xDriver::SevenFrame) {
    // Only the first entry differs: with the defaults sigma becomes 0, 6, 6, 6. The return comes
    // here because this driver's defaults have no balance, chroma or list entries.
    p.sigma[0] = float(settingValue(s, "sigmaA"));
    return p;
  }
  fill4(p.balance, settingValue(s, "balance"));
  if (driver == Sr2xDriver::Luma) {
    p.lists[0] = int(settingValue(s, "spatialKeep"));
    p.lists[1] = int(settingValue(s, "temporalKeep"));
    return p;
  }
  fill4(p.chroma, settingValue(s, "chromaWeight"));
  p.lists[0] = int(settingValue(s, "spatialList"));
  p.lists[1] = int(settingValue(s, "temporalList"));
  // For the ARGB driver both arrays stay zero, and its call passes null in their place.
  if (driver == Sr2xDriver::Blur) {
    fill4(p.spatialSigma, settingValue(s, "spatialSigma"));
    fill4(p.temporalSigma, settingValue(s, "temporalSigma"));
  }
  return p;
}

// One frame doubled from its window (the frames in a caller layout, index 3 the centre).
RgbFrame doubled(Sr2xDriver driver, const std::vector<const Bytes*>& window, int width, int height,
                 const std::vector<NamedValue>& s) {
  // A local copy, so nothing a driver writes into the arrays reaches the next frame.
  PhaseValues p = phaseValues(s, driver);
  const std::string mode = sr2xModeName(driver);
  const int showWeights = int(settingValue(s, "showWeights"));
  const float amount = driver == Sr2xDriver::SevenFrame ? 1.0f : float(settingValue(s, "amount"));
  const unsigned char* frames[drivers::kSequenceFrames];
  for (int i = 0; i < drivers::kSequenceFrames; ++i) frames[i] = window[i]->data();
  if (wholeFrames(driver)) {
    // Four output pixels of 3 bytes for each input pixel: a 4 x 2 frame needs 96 bytes.
    Bytes out(std::size_t(12) * width * height);
    const int done =
        driver == Sr2xDriver::SevenFrame
            ? drivers::sr2xFramesRGB(frames, 3, width, height, out.data(),
                                     {p.sigma, p.own, int(settingValue(s, "listSize")), showWeights})
            : drivers::sr2xBlurFramesRGB(frames, 3, width, height, out.data(),
                                         {p.sigma, amount, p.own, p.chroma, p.lists, p.balance, p.spatialSigma,
                                          p.temporalSigma, showWeights});
    if (done != 1) throw std::runtime_error("the " + mode + " driver refused a frame");
    return fromPacked(out, 2 * width, 2 * height);
  }
  const int steps[drivers::kSequenceFrames] = {4 * width, 4 * width, 4 * width, 4 * width,
                                               4 * width, 4 * width, 4 * width};
  const drivers::ArgbSequence seq{frames, steps, width, height, drivers::kSequenceFrames};
  const int bw = int(settingValue(s, "blockWidth")), bh = int(settingValue(s, "blockHeight"));
  Bytes out(std::size_t(16) * width * height);
  const drivers::CoreP3Settings core{p.sigma, amount, p.own, p.chroma, p.lists, p.balance, nullptr, nullptr,
                                     showWeights};
  // The steps must be at least 1 or the loops never end. The block size is passed whole at the
  // edges too: at width 300 and blocks of 128, the third block starts at 256 and still names 128
  // columns.
  for (int y = 0; y < height; y += bh)
    for (int x = 0; x < width; x += bw) {
      const drivers::ArgbBlockTarget block{x, y, bw, bh, out.data(), 8 * width};
      // Filled anew for each block, so a balance zeroed in one does not carry into the next.
      float balance[4];
      std::copy(p.balance, p.balance + 4, balance);  // the luma driver may zero the caller's copy
      const int done = driver == Sr2xDriver::Argb
                           ? drivers::sr2xFramesARGBBlock(seq, block, core)
                           : drivers::sr2xLumaFramesARGBBlock(
                                 seq, block, {p.sigma, amount, p.own, p.lists, balance, showWeights});
      if (done != 1) throw std::runtime_error("the " + mode + " driver refused a block");
    }
  return fromArgb(out.data(), 2 * width, 2 * height, 8);
}

}  // namespace

std::vector<NamedValue> sr2xDefaults(Sr2xDriver driver) {
  if (driver == Sr2xDriver::SevenFrame)
    return {{"sigmaA", 0.0, 0.0, 255.0},
            {"sigma", 6.0, 0.0, 255.0},
            {"ownWeight", 0.2, 0.0, 10.0},
            {"listSize", 4.0, 1.0, 8.0},
            {"showWeights", 0.0, 0.0, 1.0}};
  std::vector<NamedValue> t = {{"sigma", 6.0, 0.0, 255.0},   {"amount", 1.0, 0.0, 10.0},
                               {"ownWeight", 0.5, 0.0, 10.0}, {"balance", 0.5, 0.0, 1.0}};
  if (driver == Sr2xDriver::Luma) {
    // Index 2 is ownWeight, so the order of the list above matters here.
    t[2].value = 0.2;
    t.insert(t.end(), {{"spatialKeep", 2.0, 1.0, 11.0}, {"temporalKeep", 4.0, 1.0, 11.0}});
  } else {
    t.insert(t.end(), {{"chromaWeight", 0.5, 0.0, 4.0},
                       {"spatialList", 3.0, 1.0, 11.0},
                       {"temporalList", 3.0, 1.0, 11.0}});
  }
  // The blur driver takes whole frames and so gets no block size.
  if (driver == Sr2xDriver::Blur) {
    t.insert(t.end(), {{"spatialSigma", 1.2, 0.0, 10.0}, {"temporalSigma", 1.2, 0.0, 10.0}});
  } else {
    t.insert(t.end(), {{"blockWidth", 128.0, 1.0, 4096.0}, {"blockHeight", 128.0, 1.0, 4096.0}});
  }
  t.push_back({"showWeights", 0.0, 0.0, 1.0});
  return t;
}

// Positions past either end repeat the end frame: k = 1 of 5 frames gives 0, 0, 0, 1, 2, 3, 4. The
// count must be at least 1, as clamp needs its upper bound no lower than 0.
std::vector<int> sevenFrameWindow(int k, int count) {
  std::vector<int> w;
  for (int i = -3; i <= 3; ++i) w.push_back(std::clamp(k + i, 0, count - 1));
  return w;
}

// Asks for k - 3 to k + 3 without clamping, so the lookup must answer for indices beyond the
// clip's ends.
RgbFrame sr2xFrame(Sr2xDriver driver, const FrameAt& frames, int k, const std::vector<NamedValue>& settings) {
  const std::string mode = sr2xModeName(driver);
  const bool whole = wholeFrames(driver);
  std::vector<Bytes> layout;
  for (int i = -3; i <= 3; ++i) {
    const RgbFrame& f = frames(k + i);
    // Checked before the conversion, because packing narrows each sample to a byte: 300 would
    // become 44.
    if (f.depth != 8) throw std::invalid_argument("the " + mode + " mode takes 8-bit frames (--depth 8)");
    layout.push_back(whole ? packedRgb(f) : argbBytes(f));
  }
  // The pointers are taken only once the layout is full, since a growing vector moves its
  // elements.
  std::vector<const Bytes*> window;
  for (const Bytes& b : layout) window.push_back(&b);
  return doubled(driver, window, frames(k).width, frames(k).height, settings);
}

std::vector<RgbFrame> sr2xFrames(Sr2xDriver driver, const std::vector<RgbFrame>& frames,
                                 const std::vector<NamedValue>& settings) {
  std::vector<RgbFrame> out;
  if (frames.empty()) return out;
  const FrameAt at = framesOf(frames);
  for (int k = 0; k < int(frames.size()); ++k) out.push_back(sr2xFrame(driver, at, k, settings));
  return out;
}

}  // namespace zvvideo
