// The table of zvvideo's modes and the functions its rows name: each calls the family's
// driver or engine on the frames a run holds.
#include "tools/video/video_modes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tools/video/argb_pixels.h"
#include "tools/video/candidate_filter_mode.h"
#include "tools/video/deinterlace_modes.h"
#include "tools/video/rez_modes.h"
#include "tools/video/sr2x_modes.h"
#include "tools/video/temporal_filter_mode.h"
#include "tools/video/video_convert.h"
#include "tools/video/video_sequences.h"

namespace zvvideo {
namespace {

// The outputs.

bool convertOutputs(const ModeWork& w, const FrameWindow& frames, int k, int, int, std::vector<RgbFrame>* out,
                    std::string* error) {
  RgbFrame f;
  if (!w.converter->convert(frames.at(k), k, &f, error)) return false;
  out->push_back(std::move(f));
  return true;
}

bool single2xOutputs(const ModeWork& w, const FrameWindow& frames, int k, int, int, std::vector<RgbFrame>* out,
                     std::string*) {
  *out = single2xFrames({frames.at(k)}, w.settings);
  return true;
}

bool sharpenOutputs(const ModeWork& w, const FrameWindow& frames, int k, int, int, std::vector<RgbFrame>* out,
                    std::string*) {
  *out = sharpenFrames({frames.at(k)}, w.settings);
  return true;
}

bool tempfiltOutputs(const ModeWork& w, const FrameWindow& frames, int k, int, int, std::vector<RgbFrame>* out,
                     std::string*) {
  out->push_back(temporalFilterFrame(frames.accessor(), k, w.settings));
  return true;
}

bool candidateFilterOutputs(const ModeWork& w, const FrameWindow& frames, int k, int, int,
                            std::vector<RgbFrame>* out, std::string*) {
  out->push_back(candidateFilterFrame(w.row.candidateFilter, frames.accessor(), k, w.settings));
  return true;
}

bool sr2xOutputs(const ModeWork& w, const FrameWindow& frames, int k, int, int, std::vector<RgbFrame>* out,
                 std::string*) {
  out->push_back(sr2xFrame(w.row.sr2x, frames.accessor(), k, w.settings));
  return true;
}

bool engineOutputs(const ModeWork& w, const FrameWindow& frames, int k, int part, int slot,
                   std::vector<RgbFrame>* out, std::string* error) {
  return w.rez->outputs(frames.lookup(), k, part, slot, out, error);
}

bool deinterlaceTaskOutputs(const ModeWork& w, const TaskFrames& frames, int k, int part, int,
                            std::vector<RgbFrame>* out, std::string*) {
  out->push_back(deinterlaceFieldTime(w.row.deinterlace, frames, k, part, w.settings, w.topFieldFirst));
  return true;
}

bool engineTaskOutputs(const ModeWork& w, const TaskFrames& frames, int k, int part, int slot,
                       std::vector<RgbFrame>* out, std::string* error) {
  const auto find = [&frames](int i) {
    const StreamFrame* f = frames.find(i);
    return f != nullptr ? &f->frame : nullptr;
  };
  const auto argb = [&frames](int i) {
    const StreamFrame* f = frames.find(i);
    return f != nullptr && !f->prepared.empty() ? f->prepared.data() : nullptr;
  };
  const FrameLookup lookup{find, frames.end(), argb};
  return w.rez->outputs(lookup, k, part, slot, out, error);
}

// The frames of a measured sigma, its trials and its outputs.

RgbFrame tempfiltFrame(const VideoMode&, const FrameAt& frames, int k, const std::vector<NamedValue>& settings) {
  return temporalFilterFrame(frames, k, settings);
}

RgbFrame candidateFilteredFrame(const VideoMode& row, const FrameAt& frames, int k,
                                const std::vector<NamedValue>& settings) {
  return candidateFilterFrame(row.candidateFilter, frames, k, settings);
}

// What the streams' tasks read.

void deinterlacePrepare(const VideoMode& row, StreamFrame& f, bool keepSamples) {
  f.prepared = deinterlaceDriverFrame(row.deinterlace, f.frame);
  // The drivers read only these bytes; the frame's own samples serve the scoring alone.
  if (!keepSamples) std::vector<std::uint16_t>().swap(f.frame.samples);
}

// The engines ask for each frame on every handle that works near it: converted once.
void enginePrepare(const VideoMode&, StreamFrame& f, bool) {
  if (f.frame.depth != 8) return;
  f.prepared.resize(std::size_t(4) * f.frame.width * f.frame.height);
  toArgb<unsigned char>(f.frame, f.prepared.data(), 4LL * f.frame.width);
}

// The baselines.

RgbFrame inputBaseline(const RgbFrame& source, int, bool) { return source; }
RgbFrame lanczosBaseline(const RgbFrame& source, int, bool) { return lanczos2x(source); }
RgbFrame lineAverageBaseline(const RgbFrame& source, int q, bool topFieldFirst) {
  return lineAverage(source, topFieldFirst ? q : 1 - q);
}
RgbFrame lineAverageLanczosBaseline(const RgbFrame& source, int q, bool topFieldFirst) {
  return lanczos2x(lineAverageBaseline(source, q, topFieldFirst));
}

// The defaults.

std::vector<NamedValue> noSettings() { return {}; }
template <DeinterlaceDriver driver>
std::vector<NamedValue> deinterlaceSettings() {
  return deinterlaceDefaults(driver);
}
template <Sr2xDriver driver>
std::vector<NamedValue> sr2xSettings() {
  return sr2xDefaults(driver);
}

// What --help says of each mode, one line of text a line ("filter, filter-argb: ..." on the
// first row of the modes it tells of together).
constexpr const char* kConvertHelp =
    "convert: every frame through a source frame and the four-channel output\n";
constexpr const char* kSingle2xHelp =
    "single2x: every frame doubled in place by the single-frame 2x driver (a pan is\n"
    "decimated co-sited first; PSNR line against co-sited Lanczos-3)\n";
constexpr const char* kSharpenHelp =
    "sharpen: every frame through the RGB sharpener (a pan is blurred by a Gaussian\n"
    "of sigma 1 first; PSNR line against the blurred input)\n";
constexpr const char* kTempfiltHelp =
    "tempfilt: every frame filtered in time with n frames each side (ends repeated;\n"
    "a pan with --noise is scored against its clean frames beside the noisy input)\n";
constexpr const char* kCandidateFilterHelp =
    "filter, filter-argb: every 8-bit frame through the candidate filter's drivers\n"
    "with n frames each side (ends repeated): whole frames, ARGB blocks; a pan with\n"
    "--noise: luma PSNR beside the noisy input\n";
constexpr const char* kFilter16Help =
    "filter16: 16-bit frames (--depth 16) only converted through the 16-bit driver's\n"
    "YUV images, not filtered (it has no filter step)\n";
constexpr const char* kDeinterlaceHelp =
    "di, di-core, di-argb: every field time deinterlaced from the five frames around it\n"
    "(nine-field routine, three-plane core, luma core on blocks of ARGB frames); a pan\n"
    "(or --set interlace=1) is interlaced first; PSNR line against the line average\n";
constexpr const char* kRez2xHelp =
    "rez2x: every frame doubled by the 2x engine (a pan: its co-sited half; prints\n"
    "the luma PSNR against the pan beside co-sited Lanczos); --set takes the\n"
    "engine's 2x settings\n";
constexpr const char* kRezdiHelp =
    "rezdi: two progressive frames per frame, one per field time, by the\n"
    "deinterlacing engine (a pan: interlaced, its frames being field times; scored\n"
    "beside the line average); --set takes fieldOrder, diListSize, diSigma,\n"
    "diOwnWeight (0.1 here; the engine's own is 0.03), diTemporalBalance\n";
constexpr const char* kRezdi2xHelp =
    "rezdi2x: deinterlaced and doubled, one frame per field time (a pan: its\n"
    "co-sited half interlaced; beside the line average then Lanczos); --set takes\n"
    "both engines' settings\n";
constexpr const char* kSr2xHelp =
    "sr2x, sr2x-blur: every 8-bit frame doubled from the seven frames around it\n"
    "(ends repeated); sr2x-argb, sr2x-luma: the same cut into blocks (blockWidth x\n"
    "blockHeight); a pan is decimated co-sited first (PSNR line against co-sited\n"
    "Lanczos-3)\n";

// The rows of a family alike but for the name.

constexpr VideoMode candidateFilterRow(CandidateFilterDriver driver, SigmaRule sigma, BatchOutputs batchOutputs,
                                       const char* help) {
  // The depth is the family's own check, which ties it to n.
  return {.name = candidateFilterModeName(driver), .family = ModeFamily::CandidateFilter, .margin = kMarginOfN,
          .schedule = Schedule::Batches, .sideBySide = true, .streamParts = 1, .outputsPerFrame = 1, .options = 0,
          .depth = 0, .outputScale = 1,
          .panStep = PanStep::None, .sigma = sigma, .scoreKind = Scorer::Kind::MeanLuma,
          .baselineName = "noisy-input", .baseline = inputBaseline, .defaults = candidateFilterDefaults,
          .frameOutputs = candidateFilterOutputs, .taskOutputs = nullptr, .prepare = nullptr,
          .batchOutputs = batchOutputs, .filteredFrame = sigma == SigmaRule::Measured ? candidateFilteredFrame : nullptr,
          .candidateFilter = driver, .help = help};
}

// Every field time deinterlaced from the five frames around it, the field times of a frame
// side by side.
template <DeinterlaceDriver driver>
constexpr VideoMode deinterlaceRow(const char* help) {
  return {.name = deinterlaceModeName(driver), .family = ModeFamily::Deinterlace, .margin = 2,
          .schedule = Schedule::Stream, .sideBySide = true, .streamParts = 2, .outputsPerFrame = 2,
          .options = kTakesFieldOrder, .depth = 8, .outputScale = 1, .panStep = PanStep::None,
          .sigma = SigmaRule::Given, .scoreKind = Scorer::Kind::MeanError,
          .baselineName = "line-average", .baseline = lineAverageBaseline, .defaults = deinterlaceSettings<driver>,
          .frameOutputs = nullptr, .taskOutputs = deinterlaceTaskOutputs, .prepare = deinterlacePrepare,
          .batchOutputs = nullptr, .deinterlace = driver, .help = help};
}

// Every frame doubled from the seven frames around it.
template <Sr2xDriver driver>
constexpr VideoMode sr2xRow(const char* help) {
  return {.name = sr2xModeName(driver), .family = ModeFamily::Sr2x, .margin = 3, .schedule = Schedule::Batches, .sideBySide = true,
          .streamParts = 1, .outputsPerFrame = 1, .options = 0, .depth = 8, .outputScale = 2,
          .panStep = PanStep::CoSitedHalf, .sigma = SigmaRule::Given, .scoreKind = Scorer::Kind::MeanRgb,
          .baselineName = "co-sited-lanczos3", .baseline = lanczosBaseline, .defaults = sr2xSettings<driver>,
          .frameOutputs = sr2xOutputs, .taskOutputs = nullptr, .prepare = nullptr, .batchOutputs = nullptr,
          .sr2x = driver, .help = help};
}

// The single-frame and sequence drivers are re-entrant and run on the calling thread (the
// single-frame 2x driver's bands too, inside the region): their frames are worked on side by
// side, one a thread. The engines' handles work side by side, one frame (rezdi: one field
// time) each, and read the frames of their margin: 2x seven frames around the output,
// deinterlacing five around its frame, both the 2x rule's seven field times, each of five
// frames around its own.
constexpr VideoMode kModes[] = {
    {.name = "convert", .family = ModeFamily::Convert, .margin = 0, .schedule = Schedule::Batches,
     .sideBySide = false, .streamParts = 1, .outputsPerFrame = 1, .options = kTakesSize | kTakesGrain, .depth = 0,
     .outputScale = 1, .panStep = PanStep::None, .sigma = SigmaRule::Given, .scoreKind = Scorer::Kind::MeanRgb,
     .baselineName = nullptr, .baseline = nullptr, .defaults = noSettings, .frameOutputs = convertOutputs,
     .taskOutputs = nullptr, .prepare = nullptr, .batchOutputs = nullptr, .help = kConvertHelp},
    {.name = "single2x", .family = ModeFamily::FrameDriver, .margin = 0, .schedule = Schedule::Batches,
     .sideBySide = true, .streamParts = 1, .outputsPerFrame = 1, .options = 0, .depth = 0, .outputScale = 2,
     .panStep = PanStep::CoSitedHalf, .sigma = SigmaRule::Given, .scoreKind = Scorer::Kind::MeanRgb,
     .baselineName = "co-sited-lanczos3", .baseline = lanczosBaseline, .defaults = single2xDefaults,
     .frameOutputs = single2xOutputs, .taskOutputs = nullptr, .prepare = nullptr, .batchOutputs = nullptr,
     .help = kSingle2xHelp},
    {.name = "sharpen", .family = ModeFamily::FrameDriver, .margin = 0, .schedule = Schedule::Batches,
     .sideBySide = false, .streamParts = 1, .outputsPerFrame = 1, .options = 0, .depth = 0, .outputScale = 1,
     .panStep = PanStep::Blur, .sigma = SigmaRule::Given, .scoreKind = Scorer::Kind::MeanRgb,
     .baselineName = "blurred-input", .baseline = inputBaseline, .defaults = sharpenDefaults,
     .frameOutputs = sharpenOutputs, .taskOutputs = nullptr, .prepare = nullptr, .batchOutputs = nullptr,
     .help = kSharpenHelp},
    {.name = "tempfilt", .family = ModeFamily::TemporalFilter, .margin = kMarginOfN, .schedule = Schedule::Batches,
     .sideBySide = true, .streamParts = 1, .outputsPerFrame = 1, .options = 0, .depth = 0, .outputScale = 1,
     .panStep = PanStep::None, .sigma = SigmaRule::Measured, .scoreKind = Scorer::Kind::MeanRgb,
     .baselineName = "noisy-input", .baseline = inputBaseline, .defaults = tempfiltDefaults,
     .frameOutputs = tempfiltOutputs, .taskOutputs = nullptr, .prepare = nullptr, .batchOutputs = nullptr,
     .filteredFrame = tempfiltFrame, .help = kTempfiltHelp},
    candidateFilterRow(CandidateFilterDriver::WholeFrames, SigmaRule::Measured, nullptr, kCandidateFilterHelp),
    // The batch's frames at once: its rows of blocks keep the threads busy where a frame a
    // thread would leave some idle (the clip's last batch).
    candidateFilterRow(CandidateFilterDriver::ArgbBlocks, SigmaRule::Measured, candidateFilterArgbFrames,
                       nullptr),
    candidateFilterRow(CandidateFilterDriver::SixteenBit, SigmaRule::Given, nullptr, kFilter16Help),
    deinterlaceRow<DeinterlaceDriver::NineField>(kDeinterlaceHelp),
    deinterlaceRow<DeinterlaceDriver::Core>(nullptr),
    deinterlaceRow<DeinterlaceDriver::ArgbBlocks>(nullptr),
    {.name = "rez2x", .family = ModeFamily::Engine, .margin = 3, .schedule = Schedule::Stream, .sideBySide = true,
     .streamParts = 1, .outputsPerFrame = 1, .options = kTakesSize | kTakesGrain, .depth = 0, .outputScale = 2,
     .panStep = PanStep::CoSitedHalf, .sigma = SigmaRule::Given, .scoreKind = Scorer::Kind::MeanLuma,
     .baselineName = "co-sited-lanczos3", .baseline = lanczosBaseline, .defaults = nullptr,
     .frameOutputs = engineOutputs, .taskOutputs = engineTaskOutputs, .prepare = enginePrepare,
     .batchOutputs = nullptr, .rez = RezKind::Doubling, .help = kRez2xHelp},
    // One handle gives both field times of a frame; handles side by side take one each.
    {.name = "rezdi", .family = ModeFamily::Engine, .margin = 2, .schedule = Schedule::StreamSideBySide,
     .sideBySide = true, .streamParts = 2, .outputsPerFrame = 2, .options = kTakesSize | kTakesFieldOrder,
     .depth = 0, .outputScale = 1, .panStep = PanStep::None, .sigma = SigmaRule::Given,
     .scoreKind = Scorer::Kind::MeanLuma, .baselineName = "line-average", .baseline = lineAverageBaseline,
     .defaults = nullptr, .frameOutputs = engineOutputs, .taskOutputs = engineTaskOutputs,
     .prepare = enginePrepare, .batchOutputs = nullptr, .rez = RezKind::Deinterlacing, .help = kRezdiHelp},
    // The 2x and the deinterlacing engines compute each output from source frames only (a
    // handle working on every threads-th frame converts the sources again, a small part of the
    // work); the deinterlace-then-2x engine builds each output from deinterlaced frames that
    // one handle shares between neighbouring outputs, so it keeps one.
    {.name = "rezdi2x", .family = ModeFamily::Engine, .margin = 5, .schedule = Schedule::Batches,
     .sideBySide = false, .streamParts = 1, .outputsPerFrame = 2,
     .options = kTakesSize | kTakesGrain | kTakesFieldOrder, .depth = 0, .outputScale = 2,
     .panStep = PanStep::CoSitedHalf, .sigma = SigmaRule::Given, .scoreKind = Scorer::Kind::MeanLuma,
     .baselineName = "line-average-lanczos3", .baseline = lineAverageLanczosBaseline, .defaults = nullptr,
     .frameOutputs = engineOutputs, .taskOutputs = engineTaskOutputs, .prepare = enginePrepare,
     .batchOutputs = nullptr, .rez = RezKind::Both, .help = kRezdi2xHelp},
    sr2xRow<Sr2xDriver::SevenFrame>(kSr2xHelp),
    sr2xRow<Sr2xDriver::Blur>(nullptr),
    sr2xRow<Sr2xDriver::Argb>(nullptr),
    sr2xRow<Sr2xDriver::Luma>(nullptr),
};

}  // namespace

std::string modesHelp() {
  std::string text;
  for (const VideoMode& m : kModes) {
    for (const char* line = m.help; line != nullptr && *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      text += text.empty() ? "  MODE    " : "          ";
      text.append(line, std::size_t(end - line) + 1);
      line = end + 1;
    }
  }
  return text;
}

std::string settingsHelp(ModeFamily family) {
  std::string text;
  for (const VideoMode& m : kModes)
    if (m.family == family) text += settingsHelpLine(m.name, m.defaults());
  return text;
}

const VideoMode* findVideoMode(const std::string& name) {
  for (const VideoMode& m : kModes)
    if (name == m.name) return &m;
  return nullptr;
}

}  // namespace zvvideo
