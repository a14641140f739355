// zvvideo's candidate filter modes (see candidate_filter_mode.h). The drivers run on the
// calling thread and are re-entrant: the frames of a sequence are filtered side by side.
#include "tools/video/candidate_filter_mode.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "drivers/candidate_filter_drivers.h"
#include "zvutils/threading/parallel.h"

namespace zvvideo {
namespace {

// Filters a frame by gathering the 2n + 1 frames around it, handing copies to a driver and turning
// the result back into an RgbFrame. Both public entry points read the settings and refuse an
// unusable depth or n before any pixels are converted. Whole-frame drivers work in place on a
// window of copies, while the ARGB road reads shared converted frames and writes to separate
// results. A driver answer other than 1 ends as an exception.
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
  // The two iterators must belong to one vector, so the accessor has to return a reference to a
  // stored frame, not a fresh copy on each call.
  for (int i = -n; i <= n; ++i) window.emplace_back(frames(k + i).samples.begin(), frames(k + i).samples.end());
  std::vector<T*> pointers;
  for (auto& f : window) pointers.push_back(f.data());
  refusedUnless(driver(pointers.data()));
  // The copy supplies the size and depth; its samples are then overwritten from window[n], the
  // slot of frame k. With n = 2 the offsets -2 to 2 fill slots 0 to 4, and k is slot 2.
  RgbFrame g = frames(k);
  // Negative 16-bit samples become 0 here; cast directly, -3 would turn into 65533.
  std::transform(window[std::size_t(n)].begin(), window[std::size_t(n)].end(), g.samples.begin(),
                 [](T v) { return std::uint16_t(std::max<int>(v, 0)); });
  return g;
}

std::vector<unsigned char> argbOf(const RgbFrame& f) {
  // Byte 0 of each pixel keeps the 255 and the colours go to bytes 1 to 3. The cast to a byte
  // keeps the value only for 8-bit frames, which the callers check first.
  std::vector<unsigned char> b(std::size_t(f.width) * f.height * 4, 255);
  for (std::size_t i = 0, p = 0; i < f.samples.size(); i += 3, p += 4)
    for (int c = 0; c < 3; ++c) b[p + 1 + std::size_t(c)] = static_cast<unsigned char>(f.samples[i + std::size_t(c)]);
  return b;
}

// Frames first .. first + count - 1 as ARGB, filtered block by block into output frames. Each
// frame of the window is converted once; the rows of blocks of all the frames are the tasks
// shared out over the threads, so that a batch with fewer frames than threads (a clip's last)
// still keeps them busy. Blocks write only their own pixels: any order gives the same bytes.
std::vector<RgbFrame> argbBlocks(const FrameAt& frames, int first, int count, int n, int block,
                                 const CandidateFilterSettings& s) {
  // The width and height of this frame serve for the whole batch, so all frames in reach must have
  // the same size.
  const RgbFrame& f = frames(first);
  const int span = count + 2 * n;  // frames first - n .. first + count - 1 + n
  std::vector<std::vector<unsigned char>> argb(static_cast<std::size_t>(span));
  zv::parallelFor(0, span, [&](int i) { argb[std::size_t(i)] = argbOf(frames(first - n + i)); });
  std::vector<std::vector<unsigned char>> result(static_cast<std::size_t>(count));
  // Results are copies because argb must stay unfiltered: neighbouring frames' windows read it
  // while blocks are being written. Output j starts as its own source frame, at argb[j + n].
  for (int j = 0; j < count; ++j) result[std::size_t(j)] = argb[std::size_t(j + n)];
  const std::vector<int> steps(std::size_t(2 * n + 1), 4 * f.width);
  // Rounded up so that a partial last band is covered: height 1080 with block 64 gives 17 bands,
  // the last starting at row 1024 with 56 rows left.
  const int bandsPerFrame = (f.height + block - 1) / block;
  // One char for each task lets threads store their answers without sharing an element;
  // vector<bool> would pack neighbouring flags into the same byte.
  std::vector<char> done(static_cast<std::size_t>(count) * std::size_t(bandsPerFrame), 0);
  zv::parallelForDynamic(0, count * bandsPerFrame, [&](int task) {
    // With 17 bands a frame and block 64, task 20 is frame 1, band 3, so y is 192.
    const int j = task / bandsPerFrame, y = (task % bandsPerFrame) * block;
    std::vector<const unsigned char*> window;
    // Entries j to j + 2n of argb are centred on j + n, the source of output frame j.
    for (int i = 0; i <= 2 * n; ++i) window.push_back(argb[std::size_t(j + i)].data());
    int ok = 1;
    // A refused block ends its row, so the refusing answer is the one stored in done.
    for (int x = 0; x < f.width && ok == 1; x += block)
      ok = drivers::filterFramesARGBBlock(0, window.data(), steps.data(), f.width, f.height, 2 * n + 1, x, y, block,
                                          block, result[std::size_t(j)].data(), 4 * f.width, s);
    done[std::size_t(task)] = char(ok);
  });
  // Answers are examined only after all tasks have finished, so a refusal is thrown on the calling
  // thread and not from inside a task.
  for (const char ok : done) refusedUnless(ok);
  std::vector<RgbFrame> out(static_cast<std::size_t>(count));
  zv::parallelFor(0, count, [&](int j) {
    RgbFrame g(f.width, f.height, 8);
    const std::vector<unsigned char>& r = result[std::size_t(j)];
    for (std::size_t i = 0, p = 0; i < g.samples.size(); i += 3, p += 4)
      for (int c = 0; c < 3; ++c) g.samples[i + std::size_t(c)] = r[p + 1 + std::size_t(c)];
    out[std::size_t(j)] = std::move(g);
  });
  return out;
}

// Joins the mode name and the reason into one sentence, such as "mode filter16 takes 16-bit
// frames: set --depth 16".
void refuseUnusable(CandidateFilterDriver driver, int depth, int n) {
  if (const std::string refusal = candidateFilterRefusal(driver, depth, n); !refusal.empty())
    throw std::runtime_error(std::string("mode ") + candidateFilterModeName(driver) + " " + refusal);
}

}  // namespace

// The names must match those that filterSettings and the two entry points look up with
// settingValue.
std::vector<NamedValue> candidateFilterDefaults() {
  return {{"n", 2.0, 0.0, 4.0},           {"sigma", 15.0, 0.0, 255.0},      {"amount", 1.0, 0.0, 8.0},
          {"ownWeight", 0.2, 0.0, 10.0},  {"chroma", 0.5, 0.0, 4.0},        {"keepSpatial", 2.0, 1.0, 11.0},
          {"keepTemporal", 6.0, 1.0, 11.0}, {"balance", 0.7, 0.0, 1.0},     {"errSigma", 1.5, 0.0, 10.0},
          {"showWeights", 0.0, 0.0, 1.0}, {"block", 64.0, 8.0, 4096.0}};
}

// Depth is tested before n, so filter16 on 8-bit frames with n = 4 reports the depth. WholeFrames
// has no limit on n here.
std::string candidateFilterRefusal(CandidateFilterDriver driver, int depth, int n) {
  const bool sixteenBit = driver == CandidateFilterDriver::SixteenBit;
  if (depth == 16 && !sixteenBit) return "takes 8-bit frames: set --depth 8";
  if (depth == 8 && sixteenBit) return "takes 16-bit frames: set --depth 16";
  if (sixteenBit && n > 3) return "takes n of 0 to 3";
  if (driver == CandidateFilterDriver::ArgbBlocks && n < 1) return "takes n of 1 to 4";
  return {};
}

RgbFrame candidateFilterFrame(CandidateFilterDriver driver, const FrameAt& frames, int k,
                              const std::vector<NamedValue>& settings) {
  const int n = int(settingValue(settings, "n"));
  const CandidateFilterSettings s = filterSettings(settings);
  const RgbFrame& centre = frames(k);
  refuseUnusable(driver, centre.depth, n);
  if (driver == CandidateFilterDriver::WholeFrames)
    return wholeFrame<unsigned char>(frames, k, n, [&](unsigned char** f) {
      return drivers::filterFramesRGB(f, n, centre.width, centre.height, s);
    });
  if (driver == CandidateFilterDriver::SixteenBit)
    return wholeFrame<short>(frames, k, n, [&](short** f) {
      // Of the filter settings, only showWeights reaches this driver.
      return drivers::filterFramesRGB16(f, n, centre.width, centre.height, s.showWeights);
    });
  // A batch of one always has a front element, and moving it out of the temporary vector avoids
  // copying the samples.
  return std::move(argbBlocks(frames, k, 1, n, int(settingValue(settings, "block")), s).front());
}

std::vector<RgbFrame> candidateFilterArgbFrames(const FrameAt& frames, int first, int count,
                                                const std::vector<NamedValue>& settings) {
  const int n = int(settingValue(settings, "n"));
  // Only the first frame's depth is examined, so the whole batch must share it.
  refuseUnusable(CandidateFilterDriver::ArgbBlocks, frames(first).depth, n);
  return argbBlocks(frames, first, count, n, int(settingValue(settings, "block")), filterSettings(settings));
}

}  // namespace zvvideo
