// zvvideo: the video engine's driver on files and test sequences. Mode `convert` runs
// every frame through a source frame and the four-channel output of the frame engine;
// `single2x` and `sharpen` run the per-frame drivers, `tempfilt` the temporal filter,
// `filter`, `filter-argb` and `filter16` the candidate filter's frame-sequence drivers,
// `di`, `di-core` and `di-argb` the deinterlacing drivers (a pan is scored against its
// truth); modes `rez2x`, `rezdi` and `rezdi2x` through a handle
// of the 2x, deinterlacing and deinterlacing-then-2x engines of the masking engine library;
// `sr2x`, `sr2x-blur`, `sr2x-argb` and `sr2x-luma` double every frame from the seven frames
// around it through the sequence drivers. Frames stream from INPUT through a window of the
// frames the mode needs to OUTPUT, so memory does not grow with the clip.
// What a run does for each mode is its row of the table of modes (video_modes.h).
#include <malloc.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/passive_wait.h"
#include "rqdll/src/matuk/matuk_settings.h"
#include "tools/video/candidate_filter_mode.h"
#include "tools/video/clip_noise.h"
#include "tools/video/deinterlace_modes.h"
#include "tools/video/filter_plan.h"
#include "tools/video/frame_pipeline.h"
#include "tools/video/frame_stream.h"
#include "tools/video/frame_window.h"
#include "tools/video/frame_writers.h"
#include "tools/video/interrupt_cleanup.h"
#include "tools/video/prepared_reader.h"
#include "tools/video/psnr_scorer.h"
#include "tools/video/rez_modes.h"
#include "tools/video/run_progress.h"
#include "tools/video/shot_plans.h"
#include "tools/video/sr2x_modes.h"
#include "tools/video/task_stream.h"
#include "tools/video/video_convert.h"
#include "tools/video/video_input.h"
#include "tools/video/video_modes.h"
#include "tools/video/video_options.h"
#include "tools/video/video_sequences.h"
#include "zvutils/guarded_main.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/call_threads.h"

namespace {

using zvvideo::RgbFrame;

constexpr int kPanFrames = 10;
constexpr int kReadAhead = 4;  // frames decoded ahead of the window
constexpr int kReleaseEvery = 32;  // frames of a stream between giving freed pages back
constexpr int kBadInput = 2;      // a bad command line, a missing, unreadable or damaged input
constexpr int kRunFailed = 1;     // an engine or driver that fails, an output that cannot be written

const char kUsage[] =
    "usage: zvvideo MODE [--frames N] [--depth 8|16] [--size WxH] [--grain G] [--noise S]\n"
    "               [--field-order top|bottom] [-q] [--set NAME=VALUE]... INPUT OUTPUT\n";

// After the modes.
const char kUsageAfterModes[] =
    "          Output grid of the 2x modes (single2x, sr2x*, rez2x, rezdi2x): co-sited, input\n"
    "          pixel i on output pixel 2i; video downscaled with centred pixels sits half an\n"
    "          output pixel off that grid\n"
    "  INPUT   a video file, a .y4m file, or pan:PHOTO[:DX,DY] (a pan over a photograph, DX, DY\n"
    "          pixels a frame, default 1,1)\n"
    "  OUTPUT  a .y4m file (4:4:4; the input's frame rate, doubled where each field time\n"
    "          becomes a frame, pixel aspect and interlacing) or a PNG name pattern such as\n"
    "          out%04d.png; its folder must exist\n"
    "  --frames N   frames read (default: all; a pan: 10)   --depth 8|16   sample depth\n"
    "  --size WxH   output size (resampled; convert, rez2x, rezdi, rezdi2x)\n"
    "  --grain G    grain (8-bit levels; convert, rez2x, rezdi2x)\n"
    "  --noise S    Gaussian noise of S levels added to the input\n"
    "  --field-order top|bottom   which field of a frame comes first in time, for the\n"
    "               deinterlacing modes (di*, rezdi, rezdi2x); default: what the file declares\n"
    "               (a .y4m file's I tag; the first frame's own, else the stream's label, tt and\n"
    "               tb top first), else top field first\n"
    "  -q           no field order, progress or totals on standard error, and none of the\n"
    "               decoding libraries' own lines\n"
    "  --set NAME=VALUE   single2x: sigmaA sigma ownWeight amount sharpenSigma edgeGain clampTwice\n"
    "                     sharpen: amount epsilon sigma edgeGain chromaBlur guideSigma guideWeight\n"
    "                     tempfilt, filter, filter-argb: sigma, when not given, measured shot by\n"
    "                       shot (a shot begins at a cut, a fade or a change of the noise) on its\n"
    "                       first frames and tried on one of them; a shot whose noise is under\n"
    "                       2.5 levels or gains nothing on trial is left as it is\n"
    "                     tempfilt: n sigma strength keep\n"
    "                     filter*: n sigma amount ownWeight chroma keepSpatial keepTemporal balance\n"
    "                     errSigma showWeights block\n"
    "                     di: missingSigma currentSigma listSize\n"
    "                     di-core: sigma ownWeight chromaWeight listSize balance dirErrorSigma\n"
    "                       motionErrorSigma\n"
    "                     di-argb: sigma ownWeight listSize balance block\n"
    "                     di*: weights (1 leaves Y Cb Cr with the weight display) interlace (1: the\n"
    "                       input is progressive and is interlaced first)\n"
    "  Exit status: 0 done; 2 a bad command line, frames a mode does not take, or an input\n"
    "  missing, unreadable, cut short, ending early (a container that cannot be read to the\n"
    "  file's end too) or changing its frame size (every frame before is written, the change\n"
    "  named); 1 an engine or an output that fails. Damaged data inside a video file\n"
    "  (recordings joined end to end, lost packets) is decoded on as the decoder conceals it:\n"
    "  every frame it gives is written, those from damaged data and those predicted from them\n"
    "  are named and those it cannot decode at all counted. A transport stream cut inside\n"
    "  another stream's packet, its video whole, answers 0.\n"
    "  Progress (frames done of the total, frames a second) shows when standard error is a\n"
    "  terminal; a last line gives the totals.\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGlibcMalloc = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kGlibcMalloc = false;
#else
constexpr bool kGlibcMalloc = true;
#endif
#else
constexpr bool kGlibcMalloc = true;
#endif

// Gives the pages of freed blocks in every arena of the C library's allocator back to the
// system (not under a sanitizer, whose allocator stands in for it).
void releaseFreedMemory() {
  if constexpr (kGlibcMalloc) malloc_trim(0);
}

const char* fieldOrderName(bool topFieldFirst) { return topFieldFirst ? "top field first" : "bottom field first"; }

// An option or setting the mode would not use is refused rather than ignored: the exit
// status of the refusal, said on standard error, or 0 with *settings the mode's own.
int refusal(const zvvideo::VideoMode& m, const zvvideo::VideoOptions& o, std::vector<zvvideo::NamedValue>* settings) {
  const std::string& mode = o.mode;
  const bool engineMode = m.family == zvvideo::ModeFamily::Engine;
  std::string error;
  const auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "zvvideo: mode %s %s\n", mode.c_str(), why.c_str());
    return kBadInput;
  };
  const auto refuseSetting = [&](const std::string& why) {
    std::fprintf(stderr, "zvvideo: mode %s: %s\n", mode.c_str(), why.c_str());
    return kBadInput;
  };
  if ((o.width > 0 || o.height > 0) && !m.takes(zvvideo::kTakesSize)) return refuse("does not take --size");
  if (o.grain > 0 && !m.takes(zvvideo::kTakesGrain)) return refuse("does not take --grain");
  if (o.fieldOrder >= 0 && !m.takes(zvvideo::kTakesFieldOrder)) return refuse("does not take --field-order");
  if (m.depth != 0 && o.depth != m.depth) {
    const std::string depth = std::to_string(m.depth);
    return refuse("takes " + depth + "-bit frames: set --depth " + depth);
  }
  if (!engineMode && !zvvideo::applySettings(o.settings, *settings, &error)) return refuseSetting(error);
  if (m.family == zvvideo::ModeFamily::CandidateFilter) {
    const std::string why =
        zvvideo::candidateFilterRefusal(m.candidateFilter, o.depth, int(zvvideo::settingValue(*settings, "n")));
    if (!why.empty()) return refuse(why);
  }
  if (engineMode && !zvvideo::checkRezSettings(m.rez, o, &error)) {
    std::fprintf(stderr, "zvvideo: %s\n", error.c_str());
    return kBadInput;
  }
  return 0;
}

// What the input goes through before the mode works on it, and (*scored) whether the run is
// scored against its truth.
zvvideo::PreparedReader::Steps preparationOf(const zvvideo::VideoMode& m, const zvvideo::VideoOptions& o,
                                             const std::vector<zvvideo::NamedValue>& settings, bool* scored) {
  const bool engineMode = m.family == zvvideo::ModeFamily::Engine;
  zvvideo::PanInput pan;
  std::string ignored;
  const bool isPan = zvvideo::parsePanInput(o.input, &pan, &ignored);
  // The deinterlacing drivers interlace a pan, or a progressive file when --set says so; the
  // engines a pan.
  const bool interlaceFirst = m.family == zvvideo::ModeFamily::Deinterlace &&
                              (isPan || zvvideo::settingValue(settings, "interlace") != 0.0);
  const bool rezInterlaceFirst = isPan && engineMode && m.outputsPerFrame == 2;
  // Scoring: a pan against its truth; the deinterlacing drivers on any input they
  // interlaced first; the engines on a pan at its own size.
  *scored = m.baselineName != nullptr &&
            ((isPan && !engineMode) || interlaceFirst || (isPan && engineMode && o.width == 0 && o.height == 0));
  // The order the run interlaces in (a progressive input) or reads the file's fields in.
  const bool optionTop = o.fieldOrder != 1;
  zvvideo::PreparedReader::Steps steps;
  steps.keepCleanTruth = isPan && *scored;
  steps.keepNoisyTruth = !isPan && interlaceFirst;
  steps.noise = o.noise * (o.depth == 8 ? 1 : 128);
  steps.coSitedHalf = isPan && m.panStep == zvvideo::PanStep::CoSitedHalf;
  steps.blur = isPan && m.panStep == zvvideo::PanStep::Blur;
  steps.interlace = interlaceFirst || rezInterlaceFirst;
  steps.topFieldFirst = optionTop;
  // A pan is interlaced in the order the engine is told.
  if (rezInterlaceFirst) zvvideo::rezFieldOrderSet(m.rez, o, &steps.topFieldFirst);
  return steps;
}

// Whether the run measures the temporal filters' sigma: the mode does where no sigma is given.
bool measuresSigma(const zvvideo::VideoMode& m, const zvvideo::VideoOptions& o) {
  return m.sigma == zvvideo::SigmaRule::Measured &&
         std::none_of(o.settings.begin(), o.settings.end(), [](const auto& s) { return s.first == "sigma"; });
}

// The temporal filters' plans shot by shot, when no sigma is given: each trial filters a frame
// as the run does, at the sigma tried.
std::optional<zvvideo::ShotPlans> shotPlans(const zvvideo::VideoMode& m, const zvvideo::VideoOptions& o,
                                            const std::vector<zvvideo::NamedValue>& settings) {
  if (!measuresSigma(m, o)) return std::nullopt;
  const auto trial = [&m, settings](const zvvideo::FrameAt& at, int k, double sigma) {
    std::vector<zvvideo::NamedValue> tried = settings;
    for (zvvideo::NamedValue& v : tried)
      if (std::string(v.name) == "sigma") v.value = sigma;
    return m.filteredFrame(m, at, k, tried);
  };
  return std::make_optional<zvvideo::ShotPlans>(trial, settings, o.quiet);
}

// A deinterlacing run's field order: as it interlaced the input, else the option (or the
// engine's own setting), else what the file declares, else top field first; said on standard
// error.
bool fieldOrderOf(const zvvideo::VideoMode& m, const zvvideo::VideoOptions& o, const zvvideo::PreparedReader::Steps& steps,
                  const zvvideo::StreamInfo& inputInfo) {
  bool topFieldFirst = true;
  std::string orderSource = "the default";
  if (steps.interlace) {
    topFieldFirst = steps.topFieldFirst;
    orderSource = "as the run interlaced the input";
  } else if (m.family == zvvideo::ModeFamily::Engine && zvvideo::rezFieldOrderSet(m.rez, o, &topFieldFirst)) {
    orderSource = "--set fieldOrder";
  } else if (o.fieldOrder >= 0) {
    topFieldFirst = o.fieldOrder == 0;
    orderSource = "--field-order";
  } else if (inputInfo.interlacing == zvvideo::Interlacing::TopFirst ||
             inputInfo.interlacing == zvvideo::Interlacing::BottomFirst) {
    topFieldFirst = inputInfo.interlacing == zvvideo::Interlacing::TopFirst;
    orderSource = "as the file declares";
  } else if (inputInfo.interlacing == zvvideo::Interlacing::Progressive) {
    orderSource = "the default; the file declares its frames progressive";
  }
  if (!o.quiet) std::fprintf(stderr, "zvvideo: field order %s (%s)\n", fieldOrderName(topFieldFirst), orderSource.c_str());
  return topFieldFirst;
}

// What the output is: the input's rate (doubled where each field time of the file's frames
// becomes a frame), its pixel shape after any resize, progressive once deinterlaced.
zvvideo::StreamInfo outputInfoOf(const zvvideo::VideoMode& m, const zvvideo::VideoOptions& o,
                                 const zvvideo::StreamInfo& inputInfo, bool interlacedByRun, const RgbFrame& first) {
  const bool deinterlacing = m.outputsPerFrame == 2;
  zvvideo::StreamInfo outInfo = inputInfo;
  if (deinterlacing && !interlacedByRun && outInfo.frameRate.known())
    outInfo.frameRate = zvvideo::reducedRatio(2LL * outInfo.frameRate.num, outInfo.frameRate.den);
  if (deinterlacing) outInfo.interlacing = zvvideo::Interlacing::Progressive;
  if (m.takes(zvvideo::kTakesSize) && o.width > 0 && o.height > 0) {
    const int scale = m.outputScale;
    const zvvideo::Ratio par = outInfo.pixelAspect.known() ? outInfo.pixelAspect : zvvideo::Ratio{1, 1};
    // The picture keeps its shape: pixels widen as the width shrinks against the height.
    outInfo.pixelAspect = zvvideo::reducedRatio(1LL * par.num * scale * first.width * o.height,
                                                1LL * par.den * scale * first.height * o.width);
    if (outInfo.interlacing != zvvideo::Interlacing::Progressive && o.height != scale * first.height)
      outInfo.interlacing = zvvideo::Interlacing::Unknown;  // resampled rows mix the fields
  }
  return outInfo;
}

int run(const std::vector<std::string>& args) {
  zvvideo::VideoOptions o;
  std::string error;
  if (!zvvideo::parseVideoOptions(args, &o, &error)) {
    return zv::refuseCommandLine("zvvideo", error.c_str());
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    std::fputs(zvvideo::modesHelp().c_str(), stdout);
    std::fputs(kUsageAfterModes, stdout);
    std::printf("  settings of the sr2x modes with their defaults:\n%s",
                zvvideo::settingsHelp(zvvideo::ModeFamily::Sr2x).c_str());
    std::printf("  settings of the deinterlacing modes with their defaults:\n%s",
                zvvideo::settingsHelp(zvvideo::ModeFamily::Deinterlace).c_str());
    return 0;
  }
  const std::string& mode = o.mode;
  const zvvideo::VideoMode* row = zvvideo::findVideoMode(mode);
  if (row == nullptr) return zv::refuseCommandLine("zvvideo", ("unknown mode " + mode).c_str());
  const zvvideo::VideoMode& m = *row;
  const bool engineMode = m.family == zvvideo::ModeFamily::Engine;
  const bool deinterlacing = m.outputsPerFrame == 2;
  std::vector<zvvideo::NamedValue> settings;
  if (m.defaults != nullptr) settings = m.defaults();
  if (const int status = refusal(m, o, &settings)) return status;
  if (!zvvideo::outputNameAllowed(o.output, &error)) return zv::refuseCommandLine("zvvideo", error.c_str());

  std::unique_ptr<zvvideo::FrameReader> input = zvvideo::openInput(o, kPanFrames, &error);
  if (!input) {
    std::fprintf(stderr, "zvvideo: cannot read %s: %s\n", o.input.c_str(), error.c_str());
    return kBadInput;
  }
  bool scored = false;
  const zvvideo::PreparedReader::Steps steps = preparationOf(m, o, settings, &scored);
  // The next frames decode while the mode works on these.
  zvvideo::ReadAhead ahead(*input, kReadAhead);
  zvvideo::PreparedReader prepared(ahead, steps);

  const int outputsPerFrame = m.outputsPerFrame;
  const int before = m.margin == zvvideo::kMarginOfN ? int(zvvideo::settingValue(settings, "n")) : m.margin;
  const int after = before;
  // Frames worked on at once, one a thread: in batches, or (a stream) as many tasks.
  const int batch = m.sideBySide ? std::clamp(omp_get_max_threads(), 1, 16) : 1;
  // A streamed mode runs its outputs as a stream of tasks: each starts once its frames are
  // read, and is written once done.
  const int threads = std::max(omp_get_max_threads(), 1);
  const bool streamed =
      m.schedule == zvvideo::Schedule::Stream || (m.schedule == zvvideo::Schedule::StreamSideBySide && batch > 1);
  // The parts of a frame worked on side by side: a streamed deinterlacing mode's field times
  // (its drivers, and the deinterlacing engine's handles, take one at a time); the other
  // modes' frames are one part, all their outputs.
  const int partsPerFrame = streamed ? m.streamParts : 1;
  zvvideo::TaskStream::Prepare prepare;
  if (m.prepare != nullptr)
    prepare = [&m, scored](zvvideo::StreamFrame& f) { m.prepare(m, f, scored); };
  zvvideo::TaskStream stream(prepared, before, after, partsPerFrame, threads, prepare);
  // A measured sigma reads ahead for the shots the batch's frames begin.
  const int windowAfter =
      measuresSigma(m, o) ? std::max(after, zvvideo::ShotPlans::lookAhead(int(zvvideo::settingValue(settings, "n")))) : after;
  zvvideo::FrameWindow window(prepared, before, windowAfter);
  if (!(streamed ? stream.start() : window.hold(0, batch - 1))) {
    if (!prepared.problem().empty())
      std::fprintf(stderr, "zvvideo: %s ends before its first frame: %s\n", o.input.c_str(), prepared.problem().c_str());
    else
      std::fprintf(stderr, "zvvideo: %s holds no frames\n", o.input.c_str());
    return kBadInput;
  }
  const RgbFrame first = streamed ? stream.first() : window.at(0);
  if (const std::string why = engineMode ? zvvideo::rezFrameRefusal(m.rez, first) : std::string(); !why.empty()) {
    std::fprintf(stderr, "zvvideo: mode %s %s\n", mode.c_str(), why.c_str());
    return kBadInput;
  }

  std::optional<zvvideo::ShotPlans> plans = shotPlans(m, o, settings);

  const zvvideo::StreamInfo inputInfo = prepared.info();
  const bool topFieldFirst = deinterlacing ? fieldOrderOf(m, o, steps, inputInfo) : true;

  const zvvideo::StreamInfo outInfo = outputInfoOf(m, o, inputInfo, steps.interlace, first);
  std::unique_ptr<zvvideo::FrameWriter> writer = zvvideo::openFrameWriter(o.output, outInfo);
  // An interrupted run leaves no partial file, and OUTPUT as it was.
  if (!zvvideo::removeOnInterrupt(writer->partialPath()) && !o.quiet)
    std::fprintf(stderr, "zvvideo: an interrupted run would leave %s behind\n", writer->partialPath().c_str());
  // Outputs are converted and written while the next ones are worked on. A batch is queued
  // whole while the next is worked on; a stream hands its outputs on one at a time, and a
  // queue longer than two frames' outputs would only hold finished frames while the writer
  // (one thread, often the slowest step) catches up.
  zvvideo::WriteBehind behind(*writer, (streamed ? 2 : 2 * batch) * outputsPerFrame);

  // The mode over the window.
  std::unique_ptr<zvvideo::FrameConverter> converter;
  if (m.family == zvvideo::ModeFamily::Convert)
    converter = std::make_unique<zvvideo::FrameConverter>(first, zvvideo::ConvertSettings{o.width, o.height, o.grain});
  zvvideo::RezRun rez;
  // A streamed run's handles: one a thread.
  if (engineMode && !rez.open(m.rez, o, first, topFieldFirst, streamed ? threads : batch * partsPerFrame, &error)) {
    std::fprintf(stderr, "zvvideo: %s\n", error.c_str());
    return kRunFailed;
  }
  const zvvideo::ModeWork work{settings, topFieldFirst, converter.get(), &rez, m};
  // The outputs of part q of frame k; part i of a batch goes through handle i of the engine
  // modes; a measured plan filters at its shot's sigma and takes its share of each filtered
  // plane, or leaves the frame as it is.
  const auto outputsOf = [&](int k, int q, int i, std::vector<RgbFrame>* out, std::string* error) -> bool {
    if (!plans) return m.frameOutputs(work, window, k, partsPerFrame > 1 ? q : -1, i, out, error);
    const zvvideo::FilterPlan& plan = plans->planOf(k);
    if (plan.sigma == 0.0) {
      out->push_back(window.at(k));
      return true;
    }
    out->push_back(m.filteredFrame(m, plans->framesFor(k, k, window), k, plans->settingsOf(k)));
    zvvideo::applyPlan(plan, window.at(k), out->back());
    return true;
  };
  // Frames first .. first + count - 1 made at once by the mode, each shot at its own plan.
  const auto batchOf = [&](int first, int count) {
    if (!plans) return m.batchOutputs(window.accessor(), first, count, settings);
    std::vector<RgbFrame> frames;
    for (int k = first; k < first + count;) {
      int end = k + 1;
      while (end < first + count && plans->shotStartOf(end) == plans->shotStartOf(k)) ++end;
      const zvvideo::FilterPlan& plan = plans->planOf(k);
      if (plan.sigma == 0.0) {
        for (int j = k; j < end; ++j) frames.push_back(window.at(j));
      } else {
        std::vector<RgbFrame> made = m.batchOutputs(plans->framesFor(k, end - 1, window), k, end - k, plans->settingsOf(k));
        zv::parallelFor(0, end - k, [&](int j) { zvvideo::applyPlan(plan, window.at(k + j), made[std::size_t(j)]); });
        for (RgbFrame& f : made) frames.push_back(std::move(f));
      }
      k = end;
    }
    return frames;
  };

  std::unique_ptr<zvvideo::Scorer> scorer;
  if (scored) scorer = std::make_unique<zvvideo::Scorer>(m.scoreKind, m.baselineName);
  // The baseline of output t from its frame of the mode's input.
  const auto baselineOf = [&](const RgbFrame& src, int t) { return m.baseline(src, t % outputsPerFrame, topFieldFirst); };

  const long long declared = inputInfo.frameCount > 0 ? inputInfo.frameCount / (steps.interlace ? 2 : 1) : 0;
  zvvideo::Progress progress(!o.quiet && isatty(fileno(stderr)) == 1, declared);
  int written = 0, framesIn = 0;
  // Output `written` to the file, scored first against its truth when the run is scored;
  // sourceOf gives the input frame it came from.
  const auto writeOutput = [&](RgbFrame& f, const auto& sourceOf, std::string* why) {
    if (scorer) {
      const std::unique_ptr<RgbFrame> truth = prepared.takeTruth(written);
      if (truth) scorer->add(f, baselineOf(sourceOf(), written), *truth);
    }
    if (!behind.write(std::move(f), why)) return false;
    ++written;
    return true;
  };
  if (streamed) {
    const auto task = [&](const zvvideo::TaskFrames& frames, int k, int q, int thread, std::vector<RgbFrame>* out,
                          std::string* why) {
      return m.taskOutputs(work, frames, k, partsPerFrame > 1 ? q : -1, thread, out, why);
    };
    bool writeFailed = false;
    const auto emit = [&](const zvvideo::TaskFrames& frames, int k, int q, std::vector<RgbFrame>& outs,
                          std::string* why) {
      const auto source = [&]() -> const RgbFrame& { return frames.at(k).frame; };
      for (RgbFrame& f : outs) {
        if (!writeOutput(f, source, why)) {
          writeFailed = true;
          return false;
        }
      }
      if (q == partsPerFrame - 1) {
        ++framesIn;
        progress.frameDone();
        // Each thread's arena keeps the pages of the most it ever held at once, and which thread
        // made the frames alive at a time varies: over a long clip every arena would come to
        // keep the whole run's worth. Freed pages go back every few frames instead.
        if (framesIn % kReleaseEvery == 0) releaseFreedMemory();
      }
      return true;
    };
    // A thread out of tasks gives the freed pages of every thread back while others finish
    // the last ones: less for the exit to tear down after them (di on 8 threads: 4-8 %).
    stream.onRetire(releaseFreedMemory);
    if (!stream.run(task, emit, &error)) {
      progress.end();
      if (writeFailed) std::fprintf(stderr, "zvvideo: cannot write %s: %s\n", o.output.c_str(), error.c_str());
      else std::fprintf(stderr, "zvvideo: %s\n", error.c_str());
      return kRunFailed;
    }
  }
  for (int k = 0; !streamed && window.hold(k, k + batch - 1); k += batch) {
    const int count = window.ended() ? std::min(batch, window.count() - k) : batch;
    if (plans) plans->plan(window, k, k + count - 1);
    const int parts = count * partsPerFrame;
    std::vector<std::vector<RgbFrame>> outputs(static_cast<std::size_t>(parts));
    std::vector<char> ok(static_cast<std::size_t>(parts), 1);
    std::vector<std::string> partError(static_cast<std::size_t>(parts));
    const auto part = [&](int i) {
      ok[std::size_t(i)] = outputsOf(k + i / partsPerFrame, i % partsPerFrame, i, &outputs[std::size_t(i)],
                                     &partError[std::size_t(i)]);
    };
    if (m.batchOutputs != nullptr) {
      std::vector<RgbFrame> frames = batchOf(k, count);
      for (int i = 0; i < parts; ++i) outputs[std::size_t(i)].push_back(std::move(frames[std::size_t(i)]));
    } else if (parts > 1) {
      zv::parallelForDynamic(0, parts, part);
    } else {
      part(0);
    }
    for (int i = 0; i < parts; ++i) {
      if (!ok[std::size_t(i)]) {
        progress.end();
        std::fprintf(stderr, "zvvideo: %s\n", partError[std::size_t(i)].c_str());
        return kRunFailed;
      }
      const auto source = [&]() -> const RgbFrame& { return window.at(written / outputsPerFrame); };
      for (RgbFrame& f : outputs[std::size_t(i)]) {
        if (!writeOutput(f, source, &error)) {
          progress.end();
          std::fprintf(stderr, "zvvideo: cannot write %s: %s\n", o.output.c_str(), error.c_str());
          return kRunFailed;
        }
      }
      if ((i + 1) % partsPerFrame != 0) continue;
      ++framesIn;
      progress.frameDone();
    }
  }
  progress.end();
  if (!behind.finish(&error)) {
    std::fprintf(stderr, "zvvideo: cannot write %s: %s\n", o.output.c_str(), error.c_str());
    return kRunFailed;
  }
  zvvideo::removeOnInterrupt({});
  if (scorer && scorer->any()) std::printf("%s\n", scorer->line().c_str());
  if (!o.quiet)
    std::fprintf(stderr, "zvvideo: %d frames in, %d frames out in %.1f s (%.1f frames a second)\n", framesIn, written,
                 progress.seconds(), progress.rate());
  // Frames the decoder concealed damage in are written, as every player shows them, and named
  // in order (a picture found damaged late names frames shown before it).
  if (std::vector<long long> damaged = prepared.damaged(); !damaged.empty()) {
    std::sort(damaged.begin(), damaged.end());
    std::fprintf(stderr, "zvvideo: %s: %s decoded from damaged data (the decoder concealed what was lost)\n",
                 o.input.c_str(), zvvideo::framesWere(damaged).c_str());
  }
  // Those it could not decode at all are left out, as players leave them out.
  if (const long long refused = prepared.refused(); refused > 0)
    std::fprintf(stderr, "zvvideo: %s: %lld %s of damaged data could not be decoded and %s left out\n",
                 o.input.c_str(), refused, refused == 1 ? "frame" : "frames", refused == 1 ? "is" : "are");
  if (!prepared.problem().empty()) {
    std::fprintf(stderr, "zvvideo: %s ends early: %s; the %d frames before were written\n", o.input.c_str(),
                 prepared.problem().c_str(), written);
    return kBadInput;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Idle OpenMP workers sleep, as in the programs the filter modules start, unless the caller
  // chose otherwise: spinning ones took a loaded machine's cores from the threads at work
  // (single2x, 50 frames of 160 x 120: 45.7 s against 1.56 s). The wait was set as the
  // program loaded, before the runtime read it; asking keeps the library that set it linked.
  static_cast<void>(zvPassiveWaitSet());
  // The engines and drivers linked in run as in the engine library that exports them.
  zv::attachMatukSettings();
  // The drivers and engines allocate their work planes afresh for every frame, on every
  // thread at once: blocks of that size are kept for reuse instead of being mapped and
  // unmapped each time, whose fresh pages the kernel would zero again for every frame (a
  // refusal leaves the allocator's defaults, which work as well, only slower).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  // A frame made on one thread is often freed on another, after waiting its turn: an arena
  // keeps the most it ever held, and over a long clip each comes to hold the run's worth.
  // Two arenas shared by every thread keep the peak flat in clip length at 8 and 15 threads
  // (300 -> 1200 frames: within 8 %); 4 grew it by up to 85 % and 8 by up to 29 %, for 6-19 %
  // less CPU (bench/README.md). The user's MALLOC_ARENA_MAX stands.
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, 2);
  zv::holdProgramThreads();
  return zv::runGuardedMain("zvvideo", [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
