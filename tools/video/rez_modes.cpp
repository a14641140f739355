// Engine modes of zvvideo (see rez_modes.h): the source callback over the decoded frames,
// the settings mapped to the Param call, one Proc per output time.
#include "tools/video/rez_modes.h"

#include <algorithm>
#include <string>

#include "rqdll/src/rez_interface.h"
#include "tools/cli_arguments.h"
#include "tools/video/argb_pixels.h"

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

bool applySetting(Rez2XParams& p, const std::string& name, const std::string& value, std::string* error) {
  float* floats[] = {&p.errorScale, &p.errorScaleOrig, &p.temporalBalance, &p.unsharpAmount, &p.edgeEnhance};
  const char* floatNames[] = {"errorScale", "errorScaleOrig", "temporalBalance", "unsharpAmount", "edgeEnhance"};
  int* ints[] = {&p.candidatesKept, &p.chromaMedianLevel, &p.chromaMode, &p.grain};
  const char* intNames[] = {"candidatesKept", "chromaMedianLevel", "chromaMode", "grain"};
  for (int i = 0; i < 5; ++i)
    if (name == floatNames[i]) {
      if (zvcli::parseNumber(value, floats[i])) return true;
      *error = "setting " + name + " takes a number, not " + value;
      return false;
    }
  for (int i = 0; i < 4; ++i)
    if (name == intNames[i]) {
      if (zvcli::parseInteger(value, ints[i])) return true;
      *error = "setting " + name + " takes a whole number, not " + value;
      return false;
    }
  *error = "mode rez2x has no setting " + name;
  return false;
}

bool settingsOf(const VideoOptions& o, Rez2XParams* p, std::string* error) {
  for (const auto& [name, value] : o.settings)
    if (!applySetting(*p, name, value, error)) return false;
  return true;
}

}  // namespace

bool isRezMode(const std::string& mode) { return mode == "rez2x"; }

bool checkRezSettings(const VideoOptions& o, std::string* error) {
  Rez2XParams p;
  return settingsOf(o, &p, error);
}

bool runRezMode(const VideoOptions& o, const std::vector<RgbFrame>& input, std::vector<RgbFrame>* output,
                std::string* error) {
  Rez2XParams p;
  if (!settingsOf(o, &p, error)) return false;
  const RgbFrame& first = input.front();
  for (const RgbFrame& f : input)
    if (f.width != first.width || f.height != first.height || f.depth != first.depth) {
      *error = "the frames differ in size or depth";
      return false;
    }
  Feed feed{&input};
  RezHandle* h = zvRez2XInit(feedFrame, nullptr, &feed, kPeriod, 0, first.width, first.height, first.depth == 8 ? 1 : 2);
  if (h == nullptr) {
    *error = "the engine refused the frames or found no memory";
    return false;
  }
  int rc = zvRez2XParam(h, kPeriod, p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount,
                        p.edgeEnhance, p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain);
  const int width = o.width > 0 ? o.width : 2 * first.width, height = o.height > 0 ? o.height : 2 * first.height;
  const int bytes = first.depth == 8 ? 1 : 2;
  std::vector<short> pixels(std::size_t(4) * width * height);  // short storage: aligned for both depths
  auto* out = reinterpret_cast<unsigned char*>(pixels.data());
  for (std::size_t k = 0; rc == 0 && k < input.size(); ++k) {
    rc = zvRez2XProc(h, &feed, int(k) * kPeriod, out, 4 * width * bytes, width, height);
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

}  // namespace zvvideo
