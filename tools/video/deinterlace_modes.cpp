// zvvideo's deinterlacing modes (see deinterlace_modes.h).
#include "tools/video/deinterlace_modes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "drivers/deinterlace_drivers.h"
#include "tools/video/argb_pixels.h"
#include "tools/video/task_stream.h"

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
    // The core's stripes go to the threads out of field times (the clip's last ones).
    d.runItems = &shareOut;
  }
  return d;
}

// One field time through an RGB driver, which rewrites frames[2] alone: the centre is
// copied, the other four are read where they are.
RgbFrame rgbFieldTime(DeinterlaceDriver driver, const unsigned char* const sources[5], int w, int h,
                      const drivers::FieldOrder& order, const std::vector<NamedValue>& s) {
  const std::size_t bytes = std::size_t(3) * w * h;
  std::vector<unsigned char> centre(sources[2], sources[2] + bytes);
  unsigned char* frames[5];
  for (int i = 0; i < 5; ++i) frames[i] = const_cast<unsigned char*>(sources[i]);
  frames[2] = centre.data();
  int done = 0;
  if (driver == DeinterlaceDriver::NineField) {
    const drivers::NineFieldSettings n{settingValue(s, "weights") != 0.0 ? 1 : 0, setting(s, "missingSigma"),
                                       setting(s, "currentSigma"), int(settingValue(s, "listSize"))};
    done = drivers::deinterlaceFramesRGB(frames, w, h, order, n);
  } else {
    done = drivers::deinterlaceCoreFramesRGB(frames, w, h, order, coreSettings(s, true));
  }
  if (done != 1) throw std::runtime_error("the deinterlacing driver refused a frame");
  RgbFrame f(w, h, 8);
  std::copy(centre.begin(), centre.end(), f.samples.begin());
  return f;
}

// One field time through the block driver, block by block into a fresh output frame.
RgbFrame argbFieldTime(const unsigned char* const sources[5], int w, int h, const drivers::FieldOrder& order,
                       const std::vector<NamedValue>& s) {
  const int step = 4 * w;
  std::vector<unsigned char> output(std::size_t(step) * h, 0);
  const unsigned char* frames[5] = {sources[0], sources[1], sources[2], sources[3], sources[4]};
  const int steps[5] = {step, step, step, step, step};
  const drivers::ArgbFrames f{frames, steps, output.data(), step, w, h};
  const int block = int(settingValue(s, "block")) & ~1;  // even: every block starts on an even row
  const DeinterlaceSettings c = coreSettings(s, false);
  // A block writes only its own pixels of the output: any order, any thread, the same frame.
  const int columns = (w + block - 1) / block, rows = (h + block - 1) / block;
  shareOut(columns * rows, [&](int i) {
    if (drivers::deinterlaceFramesARGBBlock(f, i % columns * block, i / columns * block, block, block, order, c) != 1)
      throw std::runtime_error("the deinterlacing driver refused a block");
  });
  return fromArgb(output.data(), w, h, 8);
}

RgbFrame fieldTimeOf(DeinterlaceDriver driver, const unsigned char* const frames[5], int width, int height, int q,
                     const std::vector<NamedValue>& settings, bool topFieldFirst) {
  if (q != 0 && q != 1) throw std::invalid_argument("a frame has field times 0 and 1");
  // The earlier field first, the even one when the top field leads.
  const drivers::FieldOrder order{(q == 0) == topFieldFirst ? 1 : 0, topFieldFirst ? 1 : 0};
  return driver == DeinterlaceDriver::ArgbBlocks ? argbFieldTime(frames, width, height, order, settings)
                                                 : rgbFieldTime(driver, frames, width, height, order, settings);
}

}  // namespace

std::vector<NamedValue> deinterlaceDefaults(DeinterlaceDriver driver) {
  std::vector<NamedValue> table;
  if (driver == DeinterlaceDriver::NineField)
    // missingSigma 5: the missing lines' own weight is small (0.05), so a wide blend lets
    // candidates of the wrong motion through; 20 fell 4.9 dB below the line average on fast
    // motion (the Megamind crop of bench/peers/deinterlace_peers.py), 5 is above it on every
    // clip and pan there (3 and 10 each fall short on one).
    table = {{"missingSigma", 5.0, 0.0, 255.0}, {"currentSigma", 0.5, 0.0, 255.0}, {"listSize", 4.0, 1.0, 8.0}};
  else if (driver == DeinterlaceDriver::Core)
    // Error smoothing 2: unsmoothed rank errors (0) let noisy candidates win, 0.1-1.8 dB
    // lower on the clips and pans of bench/peers/deinterlace_peers.py (only the Megamind
    // crop 0.4 dB higher); beyond 2 the 9-tap Gaussian is nearly flat and gains < 0.02 dB.
    // Candidate sigma 8: on whole frames of ffmpeg-interlaced files
    // (bench/peers/deinterlace_whole_frames.py) 0.16 dB above 4 on average and higher on the
    // clip closest to the line average; 6 and 10 lie between, 14 falls back.
    table = {{"sigma", 8.0, 0.0, 255.0},          {"ownWeight", 0.2, 0.0, 10.0},     {"chromaWeight", 0.5, 0.0, 4.0},
             {"listSize", 2.0, 1.0, 6.0},         {"balance", 0.65, 0.0, 1.0},       {"dirErrorSigma", 2.0, 0.0, 10.0},
             {"motionErrorSigma", 2.0, 0.0, 10.0}};
  else
    // Candidate sigma 6: on whole frames (bench/peers/deinterlace_whole_frames.py) 0.32 dB
    // above 4 on average; 8 and beyond gain more on the pans but lose 0.3-0.9 dB on the
    // Megamind clip, its input closest to the line average.
    table = {{"sigma", 6.0, 0.0, 255.0},  {"ownWeight", 0.2, 0.0, 10.0}, {"listSize", 2.0, 1.0, 6.0},
             {"balance", 0.65, 0.0, 1.0}, {"block", 128.0, 2.0, 4096.0}};
  for (const NamedValue& v : common()) table.push_back(v);
  return table;
}

std::vector<unsigned char> deinterlaceDriverFrame(DeinterlaceDriver driver, const RgbFrame& f) {
  if (f.depth != 8) throw std::invalid_argument("the deinterlacing drivers take 8-bit frames");
  const bool argb = driver == DeinterlaceDriver::ArgbBlocks;
  const int step = (argb ? 4 : 3) * f.width;
  std::vector<unsigned char> bytes(std::size_t(step) * f.height);
  if (argb) toArgb<unsigned char>(f, bytes.data(), step);
  else std::copy(f.samples.begin(), f.samples.end(), bytes.begin());
  return bytes;
}

RgbFrame deinterlaceFieldTime(DeinterlaceDriver driver, const TaskFrames& frames, int k, int q,
                              const std::vector<NamedValue>& settings, bool topFieldFirst) {
  if (q != 0 && q != 1) throw std::invalid_argument("a frame has field times 0 and 1");
  const RgbFrame& centre = frames.at(k).frame;
  const auto sameSize = [&centre](const StreamFrame& f) {
    if (f.frame.width != centre.width || f.frame.height != centre.height)
      throw std::invalid_argument("the deinterlacing drivers take frames of one size");
  };
  const unsigned char* five[5];
  std::vector<std::vector<unsigned char>> mirrored;
  mirrored.reserve(5);
  for (int i = 0; i < 5; ++i) {
    const int j = k + i - 2;
    if (const StreamFrame* f = frames.find(j)) {
      sameSize(*f);
      five[i] = f->prepared.data();
      continue;
    }
    // Past a clip end each field of a missing frame is the clip's field reflected about the
    // end field time (time -s before the first, last + s after the last): the drivers see
    // the motion of the frames there are. A repeated frame gives the first and last field
    // times the same neighbouring field on both sides, and they weave it in.
    const StreamFrame* rows[2];
    for (int r = 0; r < 2; ++r) {
      const int fieldTime = 2 * j + ((r == 0) == topFieldFirst ? 0 : 1);
      const int mirror = fieldTime < 0 ? -fieldTime : 2 * (2 * frames.end() - 1) - fieldTime;
      rows[r] = mirror >= 0 ? frames.find(mirror / 2) : nullptr;
      if (rows[r] == nullptr) rows[r] = &frames.at(j);  // a clip too short for the mirror
      sameSize(*rows[r]);
    }
    const std::size_t bytes = rows[0]->prepared.size();
    const std::size_t step = bytes / std::size_t(centre.height);
    std::vector<unsigned char>& made = mirrored.emplace_back(bytes);
    for (int y = 0; y < centre.height; ++y)
      std::copy_n(rows[y % 2]->prepared.data() + std::size_t(y) * step, step, made.data() + std::size_t(y) * step);
    five[i] = made.data();
  }
  return fieldTimeOf(driver, five, centre.width, centre.height, q, settings, topFieldFirst);
}

double psnrOfMeanError(const std::vector<double>& psnrs) {
  if (psnrs.empty()) return 0.0;
  double error = 0.0;
  for (double p : psnrs) error += std::isinf(p) ? 0.0 : 255.0 * 255.0 * std::pow(10.0, -p / 10.0);
  error /= double(psnrs.size());
  return error > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / error) : std::numeric_limits<double>::infinity();
}

}  // namespace zvvideo
