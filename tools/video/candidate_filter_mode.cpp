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

// Frame indices of the window around k (ends repeated).
std::vector<std::size_t> windowOf(std::size_t k, int n, std::size_t count) {
  std::vector<std::size_t> w;
  for (int i = -n; i <= n; ++i) w.push_back(std::size_t(std::clamp<long long>((long long)k + i, 0, (long long)count - 1)));
  return w;
}

void refusedUnless(int done) {
  if (done != 1) throw std::runtime_error("the candidate filter's driver refused a frame");
}

// Whole frames in place of a copy of each window (8-bit bytes or 16-bit samples).
template <class T, class Driver>
std::vector<RgbFrame> wholeFrames(const std::vector<RgbFrame>& frames, int n, Driver driver) {
  std::vector<RgbFrame> out(frames.size());
  zv::parallelForDynamic(0, int(frames.size()), [&](int k) {
    std::vector<std::vector<T>> window;
    for (std::size_t i : windowOf(std::size_t(k), n, frames.size()))
      window.emplace_back(frames[i].samples.begin(), frames[i].samples.end());
    std::vector<T*> pointers;
    for (auto& f : window) pointers.push_back(f.data());
    refusedUnless(driver(pointers.data()));
    RgbFrame g = frames[std::size_t(k)];
    std::transform(window[std::size_t(n)].begin(), window[std::size_t(n)].end(), g.samples.begin(),
                   [](T v) { return std::uint16_t(std::max<int>(v, 0)); });
    out[std::size_t(k)] = std::move(g);
  });
  return out;
}

std::vector<unsigned char> argbOf(const RgbFrame& f) {
  std::vector<unsigned char> b(std::size_t(f.width) * f.height * 4, 255);
  for (std::size_t i = 0, p = 0; i < f.samples.size(); i += 3, p += 4)
    for (int c = 0; c < 3; ++c) b[p + 1 + std::size_t(c)] = static_cast<unsigned char>(f.samples[i + std::size_t(c)]);
  return b;
}

// Every frame as ARGB, filtered block by block into an output frame.
std::vector<RgbFrame> argbBlocks(const std::vector<RgbFrame>& frames, int n, int block, const CandidateFilterSettings& s) {
  std::vector<std::vector<unsigned char>> argb;
  for (const RgbFrame& f : frames) argb.push_back(argbOf(f));
  std::vector<RgbFrame> out(frames.size());
  zv::parallelForDynamic(0, int(frames.size()), [&](int k) {
    const RgbFrame& f = frames[std::size_t(k)];
    std::vector<const unsigned char*> window;
    for (std::size_t i : windowOf(std::size_t(k), n, frames.size())) window.push_back(argb[i].data());
    const std::vector<int> steps(window.size(), 4 * f.width);
    std::vector<unsigned char> result = argb[std::size_t(k)];
    for (int y = 0; y < f.height; y += block)
      for (int x = 0; x < f.width; x += block)
        refusedUnless(drivers::filterFramesARGBBlock(0, window.data(), steps.data(), f.width, f.height, 2 * n + 1, x,
                                                     y, block, block, result.data(), 4 * f.width, s));
    RgbFrame g(f.width, f.height, 8);
    for (std::size_t i = 0, p = 0; i < g.samples.size(); i += 3, p += 4)
      for (int c = 0; c < 3; ++c) g.samples[i + std::size_t(c)] = result[p + 1 + std::size_t(c)];
    out[std::size_t(k)] = std::move(g);
  });
  return out;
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

std::vector<RgbFrame> candidateFilterFrames(const std::string& mode, const std::vector<RgbFrame>& frames,
                                            const std::vector<NamedValue>& settings) {
  if (frames.empty()) return {};
  const int n = int(settingValue(settings, "n"));
  const CandidateFilterSettings s = filterSettings(settings);
  const RgbFrame& first = frames.front();
  const bool wide = first.depth == 16;
  if (wide != (mode == "filter16")) throw std::runtime_error("mode " + mode + " takes " + (wide ? "8" : "16") + "-bit frames: set --depth");
  if (mode == "filter")
    return wholeFrames<unsigned char>(frames, n, [&](unsigned char** f) {
      return drivers::filterFramesRGB(f, n, first.width, first.height, s);
    });
  if (mode == "filter16") {
    if (n > 3) throw std::runtime_error("filter16 takes n of 0 to 3");
    return wholeFrames<short>(frames, n, [&](short** f) {
      return drivers::filterFramesRGB16(f, n, first.width, first.height, s.showWeights);
    });
  }
  if (n < 1) throw std::runtime_error("filter-argb takes n of 1 to 4");
  return argbBlocks(frames, n, int(settingValue(settings, "block")), s);
}

}  // namespace zvvideo
