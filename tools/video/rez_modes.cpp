// Engine modes of zvvideo (see rez_modes.h): the source callback over the decoded frames,
// the settings mapped to the kind's Param call, one Proc per output time, and a pan's input
// and baseline.
#include "tools/video/rez_modes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "rqlib/src/frames/rez_settings.h"
#include "tools/cli_arguments.h"
#include "tools/video/argb_pixels.h"
#include "tools/video/video_sequences.h"

namespace zvvideo {

namespace {

constexpr int kPeriod = 100;  // time units between two source frames

// The frames the engine reads: frame k holds time k x kPeriod; other times have none, nor
// do frames past the input's end; a frame not held answers an error (the window's margins
// rule it out).
struct Feed {
  const FrameLookup* frames = nullptr;
};

int feedFrame(void* user, int time, unsigned char* buffer, int step, int width, int height, int* format) {
  const FrameLookup& frames = *static_cast<Feed*>(user)->frames;
  if (time < 0 || time % kPeriod != 0) return 9901;
  const int k = time / kPeriod;
  if (frames.end >= 0 && k >= frames.end) return 9901;
  const RgbFrame* f = frames.find(k);
  if (f == nullptr) return 1;
  if (width != f->width || height != f->height) return 1;
  const unsigned char* argb = f->depth == 8 && frames.argb ? frames.argb(k) : nullptr;
  if (argb != nullptr) {
    const std::size_t row = std::size_t(4) * width;
    for (int y = 0; y < height; ++y) std::memcpy(buffer + std::ptrdiff_t(y) * step, argb + y * row, row);
  } else if (f->depth == 8) toArgb<unsigned char>(*f, buffer, step);
  else toArgb<short>(*f, buffer, step);
  *format = f->depth == 8 ? 1 : 2;
  return 0;
}

// The engine's settings records a mode's --set names reach.
struct RezSettings {
  Rez2XParams x;
  RezDIParams di;
};

constexpr float kRezdiOwnWeight = 0.1f;

bool uses2X(RezKind kind) { return kind != RezKind::Deinterlacing; }
bool usesDI(RezKind kind) { return kind != RezKind::Doubling; }

bool applySetting(RezKind kind, const std::string& mode, RezSettings& s, const std::string& name, const std::string& value,
                  std::string* error) {
  struct FloatSlot {
    const char* name;
    float* value;
    bool di;
  };
  struct IntSlot {
    const char* name;
    int* value;
    bool di;
  };
  const FloatSlot floats[] = {{"errorScale", &s.x.errorScale, false},
                              {"errorScaleOrig", &s.x.errorScaleOrig, false},
                              {"temporalBalance", &s.x.temporalBalance, false},
                              {"unsharpAmount", &s.x.unsharpAmount, false},
                              {"edgeEnhance", &s.x.edgeEnhance, false},
                              {"diSigma", &s.di.diSigma, true},
                              {"diOwnWeight", &s.di.diOwnWeight, true},
                              {"diTemporalBalance", &s.di.diTemporalBalance, true}};
  const IntSlot ints[] = {{"candidatesKept", &s.x.candidatesKept, false},
                          {"chromaMedianLevel", &s.x.chromaMedianLevel, false},
                          {"chromaMode", &s.x.chromaMode, false},
                          {"grain", &s.x.grain, false},
                          {"fieldOrder", &s.di.fieldOrder, true},
                          {"diListSize", &s.di.diListSize, true}};
  const auto reaches = [&](bool di) { return di ? usesDI(kind) : uses2X(kind); };
  for (const FloatSlot& f : floats)
    if (name == f.name && reaches(f.di)) {
      if (zvcli::parseNumber(value, f.value)) return true;
      *error = "setting " + name + " takes a number, not " + value;
      return false;
    }
  for (const IntSlot& i : ints)
    if (name == i.name && reaches(i.di)) {
      if (zvcli::parseInteger(value, i.value)) return true;
      *error = "setting " + name + " takes a whole number, not " + value;
      return false;
    }
  *error = "mode " + mode + " has no setting " + name;
  return false;
}

bool settingsOf(RezKind kind, const VideoOptions& o, RezSettings* s, std::string* error) {
  for (const auto& [name, value] : o.settings)
    if (!applySetting(kind, o.mode, *s, name, value, error)) return false;
  return true;
}

bool sets(const VideoOptions& o, const char* name) {
  for (const auto& setting : o.settings)
    if (setting.first == name) return true;
  return false;
}

// One handle of the mode: Init, Param, Proc and ClearCache of its kind. The three kinds'
// Init and Proc share one signature each.
struct RezCalls {
  decltype(&zvRez2XInit) init;
  decltype(&zvRez2XProc) proc;
  int scale;          // output size over the input's
  int procsPerFrame;  // 1: one output per source period; 2: one per field time
  int minSide;        // the least width and height the engine's Init takes
};

// The deinterlacing engines need two lines of each field above and below.
constexpr int kDeinterlaceMinSide = 4;

RezCalls callsOf(RezKind kind) {
  if (kind == RezKind::Deinterlacing) return RezCalls{zvRezDIInit, zvRezDIProc, 1, 2, kDeinterlaceMinSide};
  if (kind == RezKind::Both) return RezCalls{zvRezDI2XInit, zvRezDI2XProc, 2, 2, kDeinterlaceMinSide};
  return RezCalls{zvRez2XInit, zvRez2XProc, 2, 1, 1};
}

int param(RezKind kind, RezHandle* h, const RezSettings& s) {
  const Rez2XParams& p = s.x;
  const RezDIParams& d = s.di;
  if (kind == RezKind::Deinterlacing)
    return zvRezDIParam(h, d.fieldOrder, d.diListSize, d.diSigma, d.diOwnWeight, d.diTemporalBalance, kPeriod);
  if (kind == RezKind::Both)
    return zvRezDI2XParam(h, kPeriod, d.fieldOrder, d.diListSize, d.diSigma, d.diOwnWeight, d.diTemporalBalance,
                          p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance,
                          p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain);
  return zvRez2XParam(h, kPeriod, p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance,
                      p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain);
}

}  // namespace

bool checkRezSettings(RezKind kind, const VideoOptions& o, std::string* error) {
  RezSettings s;
  return settingsOf(kind, o, &s, error);
}

bool rezFieldOrderSet(RezKind kind, const VideoOptions& o, bool* topFieldFirst) {
  RezSettings s;
  if (!sets(o, "fieldOrder") || !usesDI(kind)) return false;
  std::string error;
  if (!settingsOf(kind, o, &s, &error)) return false;
  *topFieldFirst = s.di.fieldOrder == 0;
  return true;
}

std::string rezFrameRefusal(RezKind kind, const RgbFrame& first) {
  const int side = callsOf(kind).minSide;
  if (first.width >= side && first.height >= side) return {};
  return "takes frames of at least " + std::to_string(side) + " x " + std::to_string(side) + " pixels, not " +
         std::to_string(first.width) + " x " + std::to_string(first.height);
}

struct RezRun::Handle {
  RezCalls calls;
  RezSettings settings;
  Feed feed;
  RezHandle* h = nullptr;
  int inWidth = 0, inHeight = 0, width = 0, height = 0, depth = 8;
  std::vector<short> pixels;  // short storage: aligned for both depths
  ~Handle() {
    if (h != nullptr) ObjFree(h);
  }
};

RezRun::RezRun() = default;
RezRun::~RezRun() = default;

// A handle of the mode for frames like `first`; null with *error set when the engine refuses.
std::unique_ptr<RezRun::Handle> RezRun::makeHandle(std::string* error) const {
  const VideoOptions& o = options_;
  auto handle = std::make_unique<Handle>();
  Handle& r = *handle;
  r.calls = callsOf(kind_);
  // The driver's own options stand for engine settings unless --set gives them.
  r.settings.di.fieldOrder = topFieldFirst_ ? 0 : 1;
  if (uses2X(kind_) && o.grain > 0 && !sets(o, "grain")) r.settings.x.grain = o.grain;
  // The engine's own weight of the centre field's candidate (0.03) leaves rezdi 0.15 dB under
  // the line average on a slow clip (opencv-doc's Megamind); 0.1 and 0.2 scored above it on every
  // clip and pan of bench/peers/deinterlace_peers.py, and 0.1 costs the still pans least
  // (0.2 dB at 16 bits, where 0.2 costs 0.6). rezdi2x keeps the engine's.
  if (kind_ == RezKind::Deinterlacing) r.settings.di.diOwnWeight = kRezdiOwnWeight;
  if (!settingsOf(kind_, o, &r.settings, error)) return nullptr;
  r.depth = depth_;
  r.inWidth = inWidth_;
  r.inHeight = inHeight_;
  r.width = o.width > 0 ? o.width : r.calls.scale * inWidth_;
  r.height = o.height > 0 ? o.height : r.calls.scale * inHeight_;
  r.h = r.calls.init(feedFrame, nullptr, &r.feed, kPeriod, 0, inWidth_, inHeight_, depth_ == 8 ? 1 : 2);
  if (r.h == nullptr) {
    *error = "the engine refused the frames or found no memory";
    return nullptr;
  }
  if (const int rc = param(kind_, r.h, r.settings); rc != 0) {
    *error = "the engine answered " + std::to_string(rc) + " to its settings";
    return nullptr;
  }
  r.pixels.assign(std::size_t(4) * r.width * r.height, 0);
  return handle;
}

bool RezRun::open(RezKind kind, const VideoOptions& o, const RgbFrame& first, bool topFieldFirst, int count,
                  std::string* error) {
  kind_ = kind;
  options_ = o;
  topFieldFirst_ = topFieldFirst;
  depth_ = first.depth;
  inWidth_ = first.width;
  inHeight_ = first.height;
  handles_.clear();
  handles_.resize(std::size_t(std::max(count, 1)));
  // The first now, so that a refusal shows before any frame; the others as their threads
  // first take a frame, side by side.
  handles_[0] = makeHandle(error);
  return handles_[0] != nullptr;
}


bool RezRun::outputs(const FrameLookup& frames, int k, int part, int slot, std::vector<RgbFrame>* out,
                     std::string* error) {
  std::unique_ptr<Handle>& handle = handles_.at(std::size_t(slot));
  if (!handle && !(handle = makeHandle(error))) return false;
  Handle& r = *handle;
  const RgbFrame* centre = frames.find(k);
  if (centre == nullptr || centre->width != r.inWidth || centre->height != r.inHeight || centre->depth != r.depth) {
    *error = "the frames differ in size or depth";
    return false;
  }
  r.feed.frames = &frames;
  const int bytes = r.depth == 8 ? 1 : 2;
  auto* pixels = reinterpret_cast<unsigned char*>(r.pixels.data());
  for (int q = part < 0 ? 0 : part; q < (part < 0 ? r.calls.procsPerFrame : part + 1); ++q) {
    const int time = k * kPeriod + q * kPeriod / r.calls.procsPerFrame;
    const int rc = r.calls.proc(r.h, &r.feed, time, pixels, 4 * r.width * bytes, r.width, r.height);
    if (rc != 0) {
      *error = "the engine answered " + std::to_string(rc) + " at frame " + std::to_string(k * r.calls.procsPerFrame + q);
      return false;
    }
    if (bytes == 1) out->push_back(fromArgb(pixels, r.width, r.height, 8));
    else out->push_back(fromArgb(r.pixels.data(), r.width, r.height, 16));
  }
  return true;
}

}  // namespace zvvideo
