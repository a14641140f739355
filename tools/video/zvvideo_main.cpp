// zvvideo: the video engine's driver on files and test sequences. Mode `convert` runs
// every frame through a source frame and the four-channel output of the frame engine;
// `single2x` and `sharpen` run the per-frame drivers, `tempfilt` the temporal filter,
// `filter`, `filter-argb` and `filter16` the candidate filter's frame-sequence drivers,
// `di`, `di-core` and `di-argb` the deinterlacing drivers (a pan is scored against its
// truth); modes `rez2x`, `rezdi` and `rezdi2x` through a handle
// of the 2x, deinterlacing and deinterlacing-then-2x engines of the masking engine library;
// `sr2x`, `sr2x-blur`, `sr2x-argb` and `sr2x-luma` double every frame from the seven frames
// around it through the sequence drivers.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/host/host_image.h"
#include "tools/video/candidate_filter_mode.h"
#include "tools/video/deinterlace_modes.h"
#include "tools/video/frame_driver_modes.h"
#include "tools/video/rez_modes.h"
#include "tools/video/sr2x_modes.h"
#include "tools/video/temporal_filter_mode.h"
#include "tools/video/video_convert.h"
#include "tools/video/video_decoder.h"
#include "tools/video/video_options.h"
#include "tools/video/video_sequences.h"
#include "tools/video/y4m_file.h"
#include "zvutils/guarded_main.h"

namespace {

using zvvideo::RgbFrame;

constexpr int kPanFrames = 10;

const char kUsage[] =
    "usage: zvvideo MODE [--frames N] [--depth 8|16] [--size WxH] [--grain G] [--noise S]\n"
    "               [--set NAME=VALUE]... INPUT OUTPUT\n"
    "  MODE    convert: every frame through a source frame and the four-channel output\n"
    "          single2x: every frame doubled in place by the single-frame 2x driver (a pan is\n"
    "          decimated co-sited first; PSNR line against co-sited Lanczos-3)\n"
    "          sharpen: every frame through the RGB sharpener (a pan is blurred by a Gaussian\n"
    "          of sigma 1 first; PSNR line against the blurred input)\n"
    "          tempfilt: every frame filtered in time with n frames each side (ends repeated;\n"
    "          a pan with --noise is scored against its clean frames beside the noisy input)\n"
    "          filter, filter-argb, filter16: every frame through the candidate filter's drivers\n"
    "          with n frames each side (ends repeated): whole 8-bit frames, 8-bit ARGB blocks,\n"
    "          16-bit frames (passed through); a pan with --noise: luma PSNR beside the noisy input\n"
    "          di, di-core, di-argb: every field time deinterlaced from the five frames around it\n"
    "          (nine-field routine, three-plane core, luma core on blocks of ARGB frames); a pan\n"
    "          (or --set interlace=1) is interlaced first; PSNR line against the line average\n"
    "          rez2x: every frame doubled by the 2x engine (a pan: its co-sited half; prints\n"
    "          the luma PSNR against the pan beside co-sited Lanczos); --set takes the\n"
    "          engine's 2x settings\n"
    "          rezdi: two progressive frames per frame, one per field time, by the\n"
    "          deinterlacing engine (a pan: interlaced top field first, its frames being\n"
    "          field times; scored beside the line average); --set takes fieldOrder,\n"
    "          diListSize, diSigma, diOwnWeight, diTemporalBalance\n"
    "          rezdi2x: deinterlaced and doubled, one frame per field time (a pan: its\n"
    "          co-sited half interlaced; beside the line average then Lanczos); --set takes\n"
    "          both engines' settings\n"
    "          sr2x, sr2x-blur: every 8-bit frame doubled from the seven frames around it\n"
    "          (ends repeated); sr2x-argb, sr2x-luma: the same cut into blocks (blockWidth x\n"
    "          blockHeight); a pan is decimated co-sited first (PSNR line against co-sited\n"
    "          Lanczos-3)\n"
    "  INPUT   a video file, a .y4m file, or pan:PHOTO[:DX,DY] (a pan over a photograph, DX, DY\n"
    "          pixels a frame, default 1,1)\n"
    "  OUTPUT  a .y4m file (4:4:4) or a PNG name pattern such as out%04d.png\n"
    "  --frames N   frames read (default: all; a pan: 10)   --depth 8|16   sample depth\n"
    "  --size WxH   output size (resampled)   --grain G   grain (8-bit levels)\n"
    "  --noise S    Gaussian noise of S levels added to the input\n"
    "  --set NAME=VALUE   single2x: sigmaA sigma ownWeight amount sharpenSigma edgeGain clampTwice\n"
    "                     sharpen: amount epsilon sigma edgeGain chromaBlur guideSigma guideWeight\n"
    "                     tempfilt: n sigma strength keep\n"
    "                     filter*: n sigma amount ownWeight chroma keepSpatial keepTemporal balance\n"
    "                     errSigma showWeights block\n"
    "                     di: missingSigma (20) currentSigma (0.5) listSize (4)\n"
    "                     di-core: sigma (4) ownWeight (0.2) chromaWeight (0.5) listSize (2)\n"
    "                       balance (0.65) dirErrorSigma (0) motionErrorSigma (0)\n"
    "                     di-argb: sigma (4) ownWeight (0.2) listSize (2) balance (0.65) block (128)\n"
    "                     di*: weights (0; 1 leaves Y Cb Cr with the weight display) interlace (0)\n";

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool readInput(const zvvideo::VideoOptions& o, std::vector<RgbFrame>* frames, std::string* error) {
  zvvideo::PanInput pan;
  if (zvvideo::parsePanInput(o.input, &pan, error)) {
    zvhost::HostImage photo;
    if (!zvhost::readImage(pan.photo, &photo, error)) return false;
    try {
      *frames = zvvideo::panSequence(photo, o.frames > 0 ? o.frames : kPanFrames, pan.dx, pan.dy, o.depth);
    } catch (const std::invalid_argument& e) {
      *error = e.what();
      return false;
    }
    return true;
  }
  if (!error->empty()) return false;
  if (endsWith(o.input, ".y4m")) return zvvideo::readY4m(o.input, o.depth, o.frames, frames, error);
  return zvvideo::decodeVideo(o.input, o.depth, o.frames, frames, error);
}

bool writeOutput(const std::string& output, const std::vector<RgbFrame>& frames, std::string* error) {
  if (endsWith(output, ".y4m")) return zvvideo::writeY4m(output, frames, error);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    std::string path;
    if (!zvvideo::framePath(output, static_cast<int>(k), &path)) {
      *error = "an output is a .y4m file or a PNG pattern with one %d: " + output;
      return false;
    }
    const RgbFrame& f = frames[k];
    zvhost::HostImage image;
    image.allocate(f.width, f.height, f.depth == 8 ? 1 : 2);
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        for (int c = 0; c < 3; ++c) image.setSample(x, y, c, f.at(x, y, c));
      }
    }
    if (!zvhost::writeImage(path, image, error)) return false;
  }
  return true;
}

// single2x / sharpen / tempfilt / filter*: a pan's frames (before any --noise) are the
// truth; the mode works on their decimated, blurred or noisy copies and prints how close
// it comes beside the baseline (the candidate filter modes on luma).
void runDriverMode(const zvvideo::VideoOptions& o, const std::vector<zvvideo::NamedValue>& settings,
                   const std::vector<RgbFrame>& truth, const std::vector<RgbFrame>& input,
                   std::vector<RgbFrame>* output) {
  zvvideo::PanInput pan;
  std::string ignored;
  const bool scored = zvvideo::parsePanInput(o.input, &pan, &ignored);
  std::vector<RgbFrame> source = input, baseline;
  std::string baselineName = "noisy-input";
  if (scored && (o.mode == "single2x" || zvvideo::isSr2xMode(o.mode))) {
    for (RgbFrame& f : source) f = zvvideo::coSitedHalf(f);
    for (const RgbFrame& f : source) baseline.push_back(zvvideo::lanczos2x(f));
    baselineName = "co-sited-lanczos3";
  } else if (scored && o.mode == "sharpen") {
    for (RgbFrame& f : source) f = zvvideo::gaussianBlur(f, 1.0);
    baseline = source;
    baselineName = "blurred-input";
  } else {
    baseline = source;
  }
  if (o.mode == "single2x") *output = zvvideo::single2xFrames(source, settings);
  else if (o.mode == "sharpen") *output = zvvideo::sharpenFrames(source, settings);
  else if (zvvideo::isCandidateFilterMode(o.mode)) *output = zvvideo::candidateFilterFrames(o.mode, source, settings);
  else if (zvvideo::isSr2xMode(o.mode)) *output = zvvideo::sr2xFrames(o.mode, source, settings);
  else *output = zvvideo::temporalFilterFrames(source, settings);
  if (!scored) return;
  const auto psnr = zvvideo::isCandidateFilterMode(o.mode) ? &zvvideo::lumaPsnr : &zvvideo::rgbPsnr;
  double ours = 0.0, base = 0.0;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    ours += psnr((*output)[k], truth[k], 12) / double(truth.size());
    base += psnr(baseline[k], truth[k], 12) / double(truth.size());
  }
  std::printf("%s\n", zvvideo::psnrLine(ours, baselineName, base).c_str());
}

// di / di-core / di-argb: a pan (or a progressive input with interlace=1) is interlaced
// first, its frames the truth of the field times; the PSNR line gives the luma PSNR of the
// mean squared error over the field times beside that of the line average.
void runDeinterlaceMode(const zvvideo::VideoOptions& o, const std::vector<zvvideo::NamedValue>& settings,
                        const std::vector<RgbFrame>& truth, const std::vector<RgbFrame>& input,
                        std::vector<RgbFrame>* output) {
  const bool scored = !truth.empty() || zvvideo::settingValue(settings, "interlace") != 0.0;
  const std::vector<RgbFrame> interlaced = scored ? zvvideo::interlace(input) : input;
  *output = zvvideo::deinterlaceFrames(o.mode, interlaced, settings);
  if (!scored || output->empty()) return;
  const std::vector<RgbFrame>& progressive = truth.empty() ? input : truth;
  std::vector<double> ours, base;
  for (std::size_t t = 0; t < output->size(); ++t) {
    ours.push_back(zvvideo::lumaPsnr((*output)[t], progressive[t]));
    base.push_back(zvvideo::lumaPsnr(zvvideo::lineAverage(interlaced[t / 2], int(t % 2)), progressive[t]));
  }
  std::printf("%s\n",
              zvvideo::psnrLine(zvvideo::psnrOfMeanError(ours), "line-average", zvvideo::psnrOfMeanError(base)).c_str());
}

int run(const std::vector<std::string>& args) {
  zvvideo::VideoOptions o;
  std::string error;
  if (!zvvideo::parseVideoOptions(args, &o, &error)) {
    return zv::refuseCommandLine("zvvideo", error.c_str());
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    std::printf("  settings of the sr2x modes with their defaults:\n%s", zvvideo::sr2xSettingsHelp().c_str());
    return 0;
  }
  const bool engineMode = zvvideo::isRezMode(o.mode);
  std::vector<zvvideo::NamedValue> settings;
  if (o.mode == "single2x") {
    settings = zvvideo::single2xDefaults();
  } else if (o.mode == "sharpen") {
    settings = zvvideo::sharpenDefaults();
  } else if (o.mode == "tempfilt") {
    settings = zvvideo::tempfiltDefaults();
  } else if (zvvideo::isCandidateFilterMode(o.mode)) {
    settings = zvvideo::candidateFilterDefaults();
  } else if (zvvideo::isSr2xMode(o.mode)) {
    settings = zvvideo::sr2xDefaults(o.mode);
  } else if (zvvideo::isDeinterlaceMode(o.mode)) {
    if (o.depth != 8) {
      std::fprintf(stderr, "zvvideo: mode %s takes 8-bit frames\n", o.mode.c_str());
      return 2;
    }
    settings = zvvideo::deinterlaceDefaults(o.mode);
  } else if (o.mode != "convert" && !engineMode) {
    return zv::refuseCommandLine("zvvideo", ("unknown mode " + o.mode).c_str());
  }
  if (!engineMode && !zvvideo::applySettings(o.settings, settings, &error)) {
    std::fprintf(stderr, "zvvideo: mode %s: %s\n", o.mode.c_str(), error.c_str());
    return 2;
  }
  if (engineMode && !zvvideo::checkRezSettings(o, &error)) {
    std::fprintf(stderr, "zvvideo: %s\n", error.c_str());
    return 2;
  }
  std::string firstFrame;
  if (!endsWith(o.output, ".y4m") && !zvvideo::framePath(o.output, 0, &firstFrame))
    return zv::refuseCommandLine("zvvideo", ("OUTPUT is a .y4m file or a PNG pattern with one %d: " + o.output).c_str());
  std::vector<RgbFrame> input;
  if (!readInput(o, &input, &error)) {
    std::fprintf(stderr, "zvvideo: cannot read %s: %s\n", o.input.c_str(), error.c_str());
    return zv::kExitBadInput;
  }
  if (input.empty()) {
    std::fprintf(stderr, "zvvideo: %s holds no frames\n", o.input.c_str());
    return zv::kExitBadInput;
  }
  // A pan keeps its clean frames as the truth its result is scored against.
  zvvideo::PanInput pan;
  std::string ignored;
  std::vector<RgbFrame> truth;
  if (zvvideo::parsePanInput(o.input, &pan, &ignored)) truth = input;
  if (o.noise > 0.0) {
    for (std::size_t k = 0; k < input.size(); ++k) zvvideo::addGaussianNoise(input[k], o.noise * (o.depth == 8 ? 1 : 128), unsigned(k + 1));
  }
  std::vector<RgbFrame> output;
  if (engineMode) {
    // A pan is its own truth: the engine undoes what the mode made of it (decimated,
    // interlaced top field first, or both), scored beside the mode's baseline.
    const bool isPan = !truth.empty();
    const std::vector<RgbFrame> source = isPan ? zvvideo::rezPanInput(o.mode, input) : input;
    if (!zvvideo::runRezMode(o, source, isPan, &output, &error)) {
      std::fprintf(stderr, "zvvideo: %s\n", error.c_str());
      return 1;
    }
    if (isPan && o.width == 0 && o.height == 0) {
      std::string baselineName;
      const std::vector<RgbFrame> baseline = zvvideo::rezBaseline(o.mode, source, &baselineName);
      const std::size_t n = std::min(output.size(), truth.size());
      double ours = 0, base = 0;
      for (std::size_t k = 0; k < n; ++k) {
        ours += zvvideo::lumaPsnr(output[k], truth[k]) / double(n);
        base += zvvideo::lumaPsnr(baseline[k], truth[k]) / double(n);
      }
      std::printf("%s\n", zvvideo::psnrLine(ours, baselineName, base).c_str());
    }
  } else if (o.mode == "convert") {
    if (!zvvideo::convertFrames(input, zvvideo::ConvertSettings{o.width, o.height, o.grain}, &output, &error)) {
      std::fprintf(stderr, "zvvideo: %s\n", error.c_str());
      return 1;
    }
  } else if (zvvideo::isDeinterlaceMode(o.mode)) {
    runDeinterlaceMode(o, settings, truth, input, &output);
  } else {
    runDriverMode(o, settings, truth, input, &output);
  }
  if (!writeOutput(o.output, output, &error)) {
    std::fprintf(stderr, "zvvideo: cannot write %s: %s\n", o.output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvvideo", [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
