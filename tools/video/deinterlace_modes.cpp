// zvvideo's deinterlacing modes (see deinterlace_modes.h).
#include "tools/video/deinterlace_modes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "drivers/deinterlace_drivers.h"
#include "tools/video/argb_pixels.h"

namespace zvvideo {
namespace {

std::vector<NamedValue> common() { return {{"weights", 0.0, 0.0, 1.0}, {"interlace", 0.0, 0.0, 1.0}}; }

float setting(const std::vector<NamedValue>& s, const char* name) { return float(settingValue(s, name)); }

DeinterlaceSettings coreSettings(const std::vector<NamedValue>& s, bool threePlanes) {
  DeinterlaceSettings d;
  d.sigma = setting(s, "sigma");
  d.ownWeight = setting(s, "ownWeight");
  d.listSize = int(settingValue(s, "listSize"));
  d.balance = setting(s, "balance");
  d.weightMap = settingValue(s, "weights") != 0.0;
  if (threePlanes) {
    d.chromaWeight = setting(s, "chromaWeight");
    d.dirErrorSigma = setting(s, "dirErrorSigma");
    d.motionErrorSigma = setting(s, "motionErrorSigma");
  }
  return d;
}

std::vector<unsigned char> bytesOf(const RgbFrame& f) { return std::vector<unsigned char>(f.samples.begin(), f.samples.end()); }

RgbFrame frameOf(const std::vector<unsigned char>& bytes, int width, int height) {
  RgbFrame f(width, height, 8);
  std::copy(bytes.begin(), bytes.end(), f.samples.begin());
  return f;
}

// One field time through an RGB driver: frames[2] is rewritten.
RgbFrame rgbFieldTime(const std::string& mode, const RgbFrame* window[5], const drivers::FieldOrder& order,
                      const std::vector<NamedValue>& s) {
  const int w = window[2]->width, h = window[2]->height;
  std::vector<std::vector<unsigned char>> bytes;
  for (int i = 0; i < 5; ++i) bytes.push_back(bytesOf(*window[i]));
  unsigned char* const frames[5] = {bytes[0].data(), bytes[1].data(), bytes[2].data(), bytes[3].data(),
                                    bytes[4].data()};
  int done = 0;
  if (mode == "di") {
    const drivers::NineFieldSettings n{settingValue(s, "weights") != 0.0 ? 1 : 0, setting(s, "missingSigma"),
                                       setting(s, "currentSigma"), int(settingValue(s, "listSize"))};
    done = drivers::deinterlaceFramesRGB(frames, w, h, order, n);
  } else {
    done = drivers::deinterlaceCoreFramesRGB(frames, w, h, order, coreSettings(s, true));
  }
  if (done != 1) throw std::runtime_error("the deinterlacing driver refused a frame");
  return frameOf(bytes[2], w, h);
}

// One field time through the block driver, block by block into a fresh output frame.
RgbFrame argbFieldTime(const RgbFrame* window[5], const drivers::FieldOrder& order, const std::vector<NamedValue>& s) {
  const int w = window[2]->width, h = window[2]->height, step = 4 * w;
  std::vector<std::vector<unsigned char>> argb(5, std::vector<unsigned char>(std::size_t(step) * h));
  for (int i = 0; i < 5; ++i) toArgb<unsigned char>(*window[i], argb[i].data(), step);
  std::vector<unsigned char> output(std::size_t(step) * h, 0);
  const unsigned char* frames[5] = {argb[0].data(), argb[1].data(), argb[2].data(), argb[3].data(), argb[4].data()};
  const int steps[5] = {step, step, step, step, step};
  const drivers::ArgbFrames f{frames, steps, output.data(), step, w, h};
  const int block = int(settingValue(s, "block")) & ~1;  // even: every block starts on an even row
  const DeinterlaceSettings d = coreSettings(s, false);
  for (int y = 0; y < h; y += block)
    for (int x = 0; x < w; x += block)
      if (drivers::deinterlaceFramesARGBBlock(f, x, y, block, block, order, d) != 1)
        throw std::runtime_error("the deinterlacing driver refused a block");
  return fromArgb(output.data(), w, h, 8);
}

}  // namespace

bool isDeinterlaceMode(const std::string& mode) { return mode == "di" || mode == "di-core" || mode == "di-argb"; }

std::vector<NamedValue> deinterlaceDefaults(const std::string& mode) {
  std::vector<NamedValue> table;
  if (mode == "di")
    // missingSigma 5: the missing lines' own weight is small (0.05), so a wide blend lets
    // candidates of the wrong motion through; 20 fell 4.9 dB below the line average on fast
    // motion (the Megamind crop of bench/peers/deinterlace_peers.py), 5 is above it on every
    // clip and pan there (3 and 10 each fall short on one).
    table = {{"missingSigma", 5.0, 0.0, 255.0}, {"currentSigma", 0.5, 0.0, 255.0}, {"listSize", 4.0, 1.0, 8.0}};
  else if (mode == "di-core")
    // Error smoothing 2: unsmoothed rank errors (0) let noisy candidates win, 0.1-1.8 dB
    // lower on the clips and pans of bench/peers/deinterlace_peers.py (only the Megamind
    // crop 0.4 dB higher); beyond 2 the 9-tap Gaussian is nearly flat and gains < 0.02 dB.
    table = {{"sigma", 4.0, 0.0, 255.0},          {"ownWeight", 0.2, 0.0, 10.0},     {"chromaWeight", 0.5, 0.0, 4.0},
             {"listSize", 2.0, 1.0, 6.0},         {"balance", 0.65, 0.0, 1.0},       {"dirErrorSigma", 2.0, 0.0, 10.0},
             {"motionErrorSigma", 2.0, 0.0, 10.0}};
  else if (mode == "di-argb")
    table = {{"sigma", 4.0, 0.0, 255.0},  {"ownWeight", 0.2, 0.0, 10.0}, {"listSize", 2.0, 1.0, 6.0},
             {"balance", 0.65, 0.0, 1.0}, {"block", 128.0, 2.0, 4096.0}};
  else
    throw std::invalid_argument("no deinterlacing mode " + mode);
  for (const NamedValue& v : common()) table.push_back(v);
  return table;
}

RgbFrame deinterlaceFieldTime(const std::string& mode, const FrameAt& frames, int k, int q,
                              const std::vector<NamedValue>& settings, bool topFieldFirst) {
  if (q != 0 && q != 1) throw std::invalid_argument("a frame has field times 0 and 1");
  const RgbFrame* window[5];
  for (int i = 0; i < 5; ++i) window[i] = &frames(k + i - 2);
  for (const RgbFrame* f : window)
    if (f->depth != 8) throw std::invalid_argument("the deinterlacing drivers take 8-bit frames");
  // The earlier field first, the even one when the top field leads.
  const drivers::FieldOrder order{(q == 0) == topFieldFirst ? 1 : 0, topFieldFirst ? 1 : 0};
  return mode == "di-argb" ? argbFieldTime(window, order, settings) : rgbFieldTime(mode, window, order, settings);
}

std::string deinterlaceSettingsHelp() {
  std::string text;
  for (const char* mode : {"di", "di-core", "di-argb"}) text += settingsHelpLine(mode, deinterlaceDefaults(mode));
  return text;
}

double psnrOfMeanError(const std::vector<double>& psnrs) {
  if (psnrs.empty()) return 0.0;
  double error = 0.0;
  for (double p : psnrs) error += std::isinf(p) ? 0.0 : 255.0 * 255.0 * std::pow(10.0, -p / 10.0);
  error /= double(psnrs.size());
  return error > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / error) : std::numeric_limits<double>::infinity();
}

}  // namespace zvvideo
