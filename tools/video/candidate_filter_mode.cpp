// zvvideo's candidate filter modes (see candidate_filter_mode.h). The drivers run on the
// calling thread and are re-entrant: the frames of a sequence are filtered side by side.
#include "tools/video/candidate_filter_mode.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "drivers/candidate_filter_drivers.h"
#include "zvutils/parallel.h"

namespace zvvideo {
namespace {

CandidateFilterSettings filterSettings(const std::vector<NamedValue>& t) {
  CandidateFilterSettings s;
  s.sigma = float(settingValue(t, "sigma"));
  s.amount = float(settingValue(t, "amount"));
  s.ownWeight = float(settingValue(t, "ownWeight"));
  s.chroma = float(settingValue(t, "chroma"));
  s.keep[0] = int(settingValue(t, "keepSpatial"));
  s.keep[1] = int(settingValue(t, "keepTemporal"));
  s.balance = float(settingValue(t, "balance"));
  s.errSigma[0] = s.errSigma[1] = float(settingValue(t, "errSigma"));
  s.showWeights = int(settingValue(t, "showWeights"));
  return s;
}

void refusedUnless(int done) {
  if (done != 1) throw std::runtime_error("the candidate filter's driver refused a frame");
}

// Frame k whole, in place of a copy of its window (8-bit bytes or 16-bit samples).
template <class T, class Driver>
RgbFrame wholeFrame(const FrameAt& frames, int k, int n, Driver driver) {
  std::vector<std::vector<T>> window;
  for (int i = -n; i <= n; ++i) window.emplace_back(frames(k + i).samples.begin(), frames(k + i).samples.end());
  std::vector<T*> pointers;
  for (auto& f : window) pointers.push_back(f.data());
  refusedUnless(driver(pointers.data()));
  RgbFrame g = frames(k);
  std::transform(window[std::size_t(n)].begin(), window[std::size_t(n)].end(), g.samples.begin(),
                 [](T v) { return std::uint16_t(std::max<int>(v, 0)); });
  return g;
}

std::vector<unsigned char> argbOf(const RgbFrame& f) {
  std::vector<unsigned char> b(std::size_t(f.width) * f.height * 4, 255);
  for (std::size_t i = 0, p = 0; i < f.samples.size(); i += 3, p += 4)
    for (int c = 0; c < 3; ++c) b[p + 1 + std::size_t(c)] = static_cast<unsigned char>(f.samples[i + std::size_t(c)]);
  return b;
}

// Frame k as ARGB, filtered block by block into an output frame.
RgbFrame argbBlocks(const FrameAt& frames, int k, int n, int block, const CandidateFilterSettings& s) {
  const RgbFrame& f = frames(k);
  std::vector<std::vector<unsigned char>> argb;
  for (int i = -n; i <= n; ++i) argb.push_back(argbOf(frames(k + i)));
  std::vector<const unsigned char*> window;
  for (const auto& a : argb) window.push_back(a.data());
  const std::vector<int> steps(window.size(), 4 * f.width);
  std::vector<unsigned char> result = argb[std::size_t(n)];
  for (int y = 0; y < f.height; y += block)
    for (int x = 0; x < f.width; x += block)
      refusedUnless(drivers::filterFramesARGBBlock(0, window.data(), steps.data(), f.width, f.height, 2 * n + 1, x, y,
                                                   block, block, result.data(), 4 * f.width, s));
  RgbFrame g(f.width, f.height, 8);
  for (std::size_t i = 0, p = 0; i < g.samples.size(); i += 3, p += 4)
    for (int c = 0; c < 3; ++c) g.samples[i + std::size_t(c)] = result[p + 1 + std::size_t(c)];
  return g;
}

}  // namespace

std::vector<NamedValue> candidateFilterDefaults() {
  return {{"n", 2.0, 0.0, 4.0},           {"sigma", 15.0, 0.0, 255.0},      {"amount", 1.0, 0.0, 8.0},
          {"ownWeight", 0.2, 0.0, 10.0},  {"chroma", 0.5, 0.0, 4.0},        {"keepSpatial", 2.0, 1.0, 11.0},
          {"keepTemporal", 6.0, 1.0, 11.0}, {"balance", 0.7, 0.0, 1.0},     {"errSigma", 1.5, 0.0, 10.0},
          {"showWeights", 0.0, 0.0, 1.0}, {"block", 64.0, 8.0, 4096.0}};
}

bool isCandidateFilterMode(const std::string& mode) {
  return mode == "filter" || mode == "filter-argb" || mode == "filter16";
}

std::string candidateFilterRefusal(const std::string& mode, int depth, int n) {
  if (depth == 16 && mode != "filter16") return "takes 8-bit frames: set --depth 8";
  if (depth == 8 && mode == "filter16") return "takes 16-bit frames: set --depth 16";
  if (mode == "filter16" && n > 3) return "takes n of 0 to 3";
  if (mode == "filter-argb" && n < 1) return "takes n of 1 to 4";
  return {};
}

RgbFrame candidateFilterFrame(const std::string& mode, const FrameAt& frames, int k,
                              const std::vector<NamedValue>& settings) {
  const int n = int(settingValue(settings, "n"));
  const CandidateFilterSettings s = filterSettings(settings);
  const RgbFrame& centre = frames(k);
  if (const std::string refusal = candidateFilterRefusal(mode, centre.depth, n); !refusal.empty())
    throw std::runtime_error("mode " + mode + " " + refusal);
  if (mode == "filter")
    return wholeFrame<unsigned char>(frames, k, n, [&](unsigned char** f) {
      return drivers::filterFramesRGB(f, n, centre.width, centre.height, s);
    });
  if (mode == "filter16")
    return wholeFrame<short>(frames, k, n, [&](short** f) {
      return drivers::filterFramesRGB16(f, n, centre.width, centre.height, s.showWeights);
    });
  return argbBlocks(frames, k, n, int(settingValue(settings, "block")), s);
}

}  // namespace zvvideo
