// The modes of zvvideo, a row a mode: what it reads around each frame, how a run goes
// through its frames, the options and depth it takes, what a pan goes through first, how
// a scored run is scored, its settings' defaults and the functions that make its outputs.
// The driver's run reads the row instead of testing the mode's name.
#pragma once

#include <string>
#include <vector>

#include "tools/video/candidate_filter_mode.h"
#include "tools/video/deinterlace_modes.h"
#include "tools/video/frame_driver_modes.h"
#include "tools/video/frame_window.h"
#include "tools/video/psnr_scorer.h"
#include "tools/video/rez_modes.h"
#include "tools/video/rgb_frame.h"
#include "tools/video/sr2x_modes.h"
#include "tools/video/task_stream.h"

namespace zvvideo {

class FrameConverter;
class RezRun;
struct VideoMode;

enum class ModeFamily { Convert, FrameDriver, TemporalFilter, CandidateFilter, Deinterlace, Sr2x, Engine };

// How a run goes through its frames.
enum class Schedule {
  Batches,            // a batch of frames at a time, each written once the batch is done
  Stream,             // a stream of tasks: each starts once its frames are read
  StreamSideBySide,   // a stream where several handles work side by side, else batches
};

// The options other than --frames, --depth, --noise, --set and -q that a mode takes.
enum ModeOption : unsigned { kTakesSize = 1u, kTakesGrain = 2u, kTakesFieldOrder = 4u };

// What a pan goes through before the mode works on it (its frames before are the truth).
// A pan is interlaced first as well for a mode that makes a frame of each field time.
enum class PanStep { None, CoSitedHalf, Blur };

// Where the sigma of a filter comes from when --set gives none: the settings' default, or the
// noise measured shot by shot and a trial of the filter on a frame of each shot.
enum class SigmaRule { Given, Measured };

// Frames before and after each frame as the mode's setting n gives them.
constexpr int kMarginOfN = -1;

// What a mode's outputs are made with besides the frames.
struct ModeWork {
  const std::vector<NamedValue>& settings;
  bool topFieldFirst;
  FrameConverter* converter;  // convert
  RezRun* rez;                // the engine modes
  const VideoMode& row;       // the mode's row
};

// The outputs of frame k: part `part` of it (a field time), or all of them (-1), through
// handle `slot` of the engine modes; false with *error set when the mode fails.
using WindowOutputs = bool (*)(const ModeWork& work, const FrameWindow& frames, int k, int part, int slot,
                               std::vector<RgbFrame>* out, std::string* error);
using TaskOutputs = bool (*)(const ModeWork& work, const TaskFrames& frames, int k, int part, int slot,
                             std::vector<RgbFrame>* out, std::string* error);
// Frames first .. first + count - 1 made at once, one output each.
using BatchOutputs = std::vector<RgbFrame> (*)(const FrameAt& frames, int first, int count,
                                               const std::vector<NamedValue>& settings);
// The baseline a scored output is set beside, from its frame of the mode's input; fieldTime
// 0 is the earlier field of the frame.
using Baseline = RgbFrame (*)(const RgbFrame& source, int fieldTime, bool topFieldFirst);
// Frame k filtered by the mode with these settings from the frames the accessor gives, on the
// caller's thread: a measured sigma's trials and the outputs of each shot it plans.
using FilteredFrame = RgbFrame (*)(const VideoMode& row, const FrameAt& frames, int k,
                                   const std::vector<NamedValue>& settings);
// What a streamed mode's tasks read of a frame, made once as it is read; keepSamples for a
// scored run, whose baselines are made from the frame's own samples.
using PrepareFrame = void (*)(const VideoMode& row, StreamFrame& frame, bool keepSamples);

struct VideoMode {
  const char* name;
  ModeFamily family;
  int margin;            // frames each side of a frame that its outputs read (or kMarginOfN)
  Schedule schedule;
  bool sideBySide;       // several frames worked on at once, one a thread (else one at a time)
  int streamParts;       // parts of a frame a stream works on side by side (its field times)
  int outputsPerFrame;   // 2: a frame of each field time
  unsigned options;      // ModeOption flags
  int depth;             // the only sample depth taken; 0: any (or the family checks its own)
  int outputScale;       // output size over input size
  PanStep panStep;
  SigmaRule sigma;
  Scorer::Kind scoreKind;
  const char* baselineName;  // null: a run of the mode is never scored
  Baseline baseline;
  // Its settings' defaults; null: the engine's own, checked by the engine.
  std::vector<NamedValue> (*defaults)();
  WindowOutputs frameOutputs;   // batched runs
  TaskOutputs taskOutputs;      // streamed runs
  PrepareFrame prepare;         // streamed runs, where set
  BatchOutputs batchOutputs;    // batched runs that make a batch's frames at once, where set
  FilteredFrame filteredFrame = nullptr;  // the modes whose sigma is measured
  // What a family of several drivers or engines needs of the mode: which it drives.
  CandidateFilterDriver candidateFilter = CandidateFilterDriver::WholeFrames;  // the candidate filter modes
  DeinterlaceDriver deinterlace = DeinterlaceDriver::NineField;               // the deinterlacing modes
  Sr2xDriver sr2x = Sr2xDriver::SevenFrame;                                   // the 2x modes
  RezKind rez = RezKind::Doubling;                                            // the engine modes
  // What --help says of the mode, a line of text a line each ending in a newline; null where
  // the row before tells of it too.
  const char* help = nullptr;

  bool takes(ModeOption option) const { return (options & option) != 0; }
};

// The modes as --help lists them: each row's text, the first line after "  MODE    ", the
// others indented alike.
std::string modesHelp();

// One line a mode of the family, "    MODE: name=default ..." (what --help prints).
std::string settingsHelp(ModeFamily family);

// The mode of that name; null when there is none.
const VideoMode* findVideoMode(const std::string& name);

}  // namespace zvvideo
