// Engine modes of zvvideo (see rez_modes.h): the source callback over the decoded frames,
// the settings mapped to the kind's Param call, one Proc per output time, and a pan's input
// and baseline.
#include "tools/video/rez_modes.h"

#include <algorithm>
#include <string>

#include "rqdll/src/rez_interface.h"
#include "tools/cli_arguments.h"
#include "tools/video/argb_pixels.h"
#include "tools/video/video_sequences.h"

namespace zvvideo {

namespace {

constexpr int kPeriod = 100;  // time units between two source frames

// The frames the engine reads: frame k holds time k x kPeriod; other times have none.
struct Feed {
  const std::vector<RgbFrame>* frames;
};

int feedFrame(void* user, int time, unsigned char* buffer, int step, int width, int height, int* format) {
  const std::vector<RgbFrame>& frames = *static_cast<Feed*>(user)->frames;
  if (time < 0 || time % kPeriod != 0 || time / kPeriod >= int(frames.size())) return 9901;
  const RgbFrame& f = frames[std::size_t(time / kPeriod)];
  if (width != f.width || height != f.height) return 1;
  if (f.depth == 8) toArgb<unsigned char>(f, buffer, step);
  else toArgb<short>(f, buffer, step);
  *format = f.depth == 8 ? 1 : 2;
  return 0;
}

// The engine's settings records a mode's --set names reach.
struct RezSettings {
  Rez2XParams x;
  RezDIParams di;
};

bool uses2X(const std::string& mode) { return mode == "rez2x" || mode == "rezdi2x"; }
bool usesDI(const std::string& mode) { return mode == "rezdi" || mode == "rezdi2x"; }

bool applySetting(const std::string& mode, RezSettings& s, const std::string& name, const std::string& value,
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
  const auto reaches = [&](bool di) { return di ? usesDI(mode) : uses2X(mode); };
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

bool settingsOf(const VideoOptions& o, RezSettings* s, std::string* error) {
  for (const auto& [name, value] : o.settings)
    if (!applySetting(o.mode, *s, name, value, error)) return false;
  return true;
}

bool setsFieldOrder(const VideoOptions& o) {
  for (const auto& setting : o.settings)
    if (setting.first == "fieldOrder") return true;
  return false;
}

// One handle of the mode: Init, Param, Proc and ClearCache of its kind.
struct RezCalls {
  RezHandle* (*init)(RezFrameSourceFn, RezProgressFn, void*, int, int, int, int, int) noexcept;
  int (*proc)(RezHandle*, void*, int, unsigned char*, int, int, int) noexcept;
  int scale;          // output size over the input's
  int procsPerFrame;  // 1: one output per source period; 2: one per field time
};

RezCalls callsOf(const std::string& mode) {
  if (mode == "rezdi") return RezCalls{zvRezDIInit, zvRezDIProc, 1, 2};
  if (mode == "rezdi2x") return RezCalls{zvRezDI2XInit, zvRezDI2XProc, 2, 2};
  return RezCalls{zvRez2XInit, zvRez2XProc, 2, 1};
}

int param(const std::string& mode, RezHandle* h, const RezSettings& s) {
  const Rez2XParams& p = s.x;
  const RezDIParams& d = s.di;
  if (mode == "rezdi")
    return zvRezDIParam(h, d.fieldOrder, d.diListSize, d.diSigma, d.diOwnWeight, d.diTemporalBalance, kPeriod);
  if (mode == "rezdi2x")
    return zvRezDI2XParam(h, kPeriod, d.fieldOrder, d.diListSize, d.diSigma, d.diOwnWeight, d.diTemporalBalance,
                          p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance,
                          p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain);
  return zvRez2XParam(h, kPeriod, p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance,
                      p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain);
}

}  // namespace

bool isRezMode(const std::string& mode) { return mode == "rez2x" || usesDI(mode); }

bool checkRezSettings(const VideoOptions& o, std::string* error) {
  RezSettings s;
  return settingsOf(o, &s, error);
}

bool runRezMode(const VideoOptions& o, const std::vector<RgbFrame>& input, bool topFieldFirst,
                std::vector<RgbFrame>* output, std::string* error) {
  RezSettings s;
  if (topFieldFirst && !setsFieldOrder(o)) s.di.fieldOrder = 0;
  if (!settingsOf(o, &s, error)) return false;
  const RgbFrame& first = input.front();
  for (const RgbFrame& f : input)
    if (f.width != first.width || f.height != first.height || f.depth != first.depth) {
      *error = "the frames differ in size or depth";
      return false;
    }
  const RezCalls calls = callsOf(o.mode);
  Feed feed{&input};
  RezHandle* h = calls.init(feedFrame, nullptr, &feed, kPeriod, 0, first.width, first.height, first.depth == 8 ? 1 : 2);
  if (h == nullptr) {
    *error = "the engine refused the frames or found no memory";
    return false;
  }
  int rc = param(o.mode, h, s);
  const int width = o.width > 0 ? o.width : calls.scale * first.width;
  const int height = o.height > 0 ? o.height : calls.scale * first.height;
  const int bytes = first.depth == 8 ? 1 : 2;
  std::vector<short> pixels(std::size_t(4) * width * height);  // short storage: aligned for both depths
  auto* out = reinterpret_cast<unsigned char*>(pixels.data());
  const int outputs = int(input.size()) * calls.procsPerFrame;
  for (int k = 0; rc == 0 && k < outputs; ++k) {
    rc = calls.proc(h, &feed, k * kPeriod / calls.procsPerFrame, out, 4 * width * bytes, width, height);
    if (rc != 0) break;
    if (bytes == 1) output->push_back(fromArgb(out, width, height, 8));
    else output->push_back(fromArgb(pixels.data(), width, height, 16));
  }
  ObjFree(h);
  if (rc != 0) {
    *error = "the engine answered " + std::to_string(rc) + " at frame " + std::to_string(output->size());
    return false;
  }
  return true;
}

std::vector<RgbFrame> rezPanInput(const std::string& mode, const std::vector<RgbFrame>& pan) {
  std::vector<RgbFrame> frames;
  for (const RgbFrame& f : pan) frames.push_back(uses2X(mode) ? coSitedHalf(f) : f);
  return usesDI(mode) ? interlace(frames) : frames;
}

std::vector<RgbFrame> rezBaseline(const std::string& mode, const std::vector<RgbFrame>& input, std::string* name) {
  std::vector<RgbFrame> out;
  if (!usesDI(mode)) {
    for (const RgbFrame& f : input) out.push_back(lanczos2x(f));
    *name = "co-sited-lanczos3";
    return out;
  }
  // Field time 2k: the top field of frame k; 2k + 1: its bottom field.
  for (const RgbFrame& f : input)
    for (int parity = 0; parity <= 1; ++parity)
      out.push_back(uses2X(mode) ? lanczos2x(lineAverage(f, parity)) : lineAverage(f, parity));
  *name = uses2X(mode) ? "line-average-lanczos3" : "line-average";
  return out;
}

}  // namespace zvvideo
