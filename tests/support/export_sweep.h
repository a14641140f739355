// Test support: sweeps every numeric argument of an engine export, one at a time, over
// values a careless or hostile caller might pass (NaN, the infinities, +-1e30, the int
// range's ends, -1 and 0; ints take the four that are ints), the other arguments at
// usable values. Extents inside the caller's buffers (sizes, strides, positions) take only
// INT_MIN, -1 and 0: a larger one would describe memory the caller does not have, which no
// export can see. Each call must come back within a bounded processor time (and a wall
// time that only a hang reaches), and an answer of success
// must come with an image the call really made (the export's description says how to
// tell). A library's table has one row per export: the description of its arguments and
// how to call it and judge the result.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/processor_time.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "zvutils/host_formats.h"

namespace zvtest::sweep {

enum class Kind { Int, Float, Extent };

// One numeric argument (or one element of an array argument) and the value the other
// cases give it.
struct Arg {
  std::string name;
  Kind kind;
  double usable;
};

inline Arg intArg(std::string name, int usable) { return {std::move(name), Kind::Int, double(usable)}; }
inline Arg extentArg(std::string name, int usable) { return {std::move(name), Kind::Extent, double(usable)}; }
inline Arg floatArg(std::string name, float usable) { return {std::move(name), Kind::Float, double(usable)}; }
// The elements name[0] .. name[n - 1] of a float array, each `usable`.
inline std::vector<Arg> floatArray(const std::string& name, std::vector<float> usable) {
  std::vector<Arg> args;
  for (std::size_t i = 0; i < usable.size(); ++i)
    args.push_back(floatArg(name + "[" + std::to_string(i) + "]", usable[i]));
  return args;
}
inline std::vector<Arg> intArray(const std::string& name, std::vector<int> usable) {
  std::vector<Arg> args;
  for (std::size_t i = 0; i < usable.size(); ++i) args.push_back(intArg(name + "[" + std::to_string(i) + "]", usable[i]));
  return args;
}

// The values of one call, by argument name.
class Args {
public:
  Args(const std::vector<Arg>* described, std::vector<double> values) : described_(described), values_(std::move(values)) {}
  double at(const std::string& name) const {
    for (std::size_t i = 0; i < described_->size(); ++i)
      if ((*described_)[i].name == name) return values_[i];
    ADD_FAILURE() << "no argument " << name;
    return 0;
  }
  int i(const std::string& name) const { return int(at(name)); }
  float f(const std::string& name) const { return float(at(name)); }
  // The elements name[0] .. name[N - 1].
  template <class T, std::size_t N>
  void fill(const std::string& name, T (&out)[N]) const {
    for (std::size_t k = 0; k < N; ++k) out[k] = T(at(name + "[" + std::to_string(k) + "]"));
  }

private:
  const std::vector<Arg>* described_;
  std::vector<double> values_;
};

// What a call answered: success (by the export's own codes) and, for a success, whether
// the image it answered for is one it made, with the reason when not.
struct Outcome {
  bool success = false;
  bool produced = true;
  std::string why;
};

inline Outcome refusedOrFailed() { return {}; }
inline Outcome succeeded() { return {true, true, {}}; }

// Judges the samples a call wrote: not made when more than 5 % still hold the value the
// buffer was filled with before the call (`untouched`; a value no correct result holds)
// or, for sources without black, more than 30 % are black (the strongest settings in
// range darken or sharpen some samples to black; the faults this finds blacken a third to
// all of them).
template <class T>
Outcome judged(bool success, const T* samples, std::size_t count, T untouched, bool blackMeansUnmade = true) {
  Outcome o{success, true, {}};
  if (!success || count == 0) return o;
  std::size_t same = 0, black = 0;
  for (std::size_t k = 0; k < count; ++k) {
    same += samples[k] == untouched;
    black += samples[k] == T(0);
  }
  if (same * 20 > count) o = {true, false, std::to_string(same) + " of " + std::to_string(count) + " samples untouched"};
  else if (blackMeansUnmade && black * 10 > count * 3)
    o = {true, false, std::to_string(black) + " of " + std::to_string(count) + " samples black"};
  return o;
}
template <class T>
Outcome judged(bool success, const std::vector<T>& samples, T untouched, bool blackMeansUnmade = true) {
  return judged(success, samples.data(), samples.size(), untouched, blackMeansUnmade);
}
// The same for a success whose image was written in place over a source without black:
// only black marks an image the call did not make.
template <class T>
Outcome judgedInPlace(bool success, const std::vector<T>& samples) {
  Outcome o{success, true, {}};
  if (!success || samples.empty()) return o;
  std::size_t black = 0;
  for (T v : samples) black += v == T(0);
  if (black * 10 > samples.size() * 3) o = {true, false, std::to_string(black) + " samples black"};
  return o;
}

struct Export {
  std::string name;
  std::vector<Arg> args;
  std::function<Outcome(const Args&)> call;
};

struct Value {
  const char* name;
  double v;
};

inline const std::vector<Value>& values() {
  static const std::vector<Value> all = {{"nan", std::numeric_limits<double>::quiet_NaN()},
                                         {"plusInf", std::numeric_limits<double>::infinity()},
                                         {"minusInf", -std::numeric_limits<double>::infinity()},
                                         {"minus1e30", -1e30},
                                         {"plus1e30", 1e30},
                                         {"intMin", double(INT_MIN)},
                                         {"intMax", double(INT_MAX)},
                                         {"minusOne", -1.0},
                                         {"zero", 0.0}};
  return all;
}

inline bool isInt(double v) { return std::isfinite(v) && v >= double(INT_MIN) && v <= double(INT_MAX); }

// What bounds a case is the processor time of the call, summed over its threads: what the
// limit is for is a call that hangs or walks huge loops, and processor time does not grow
// when other tests load the machine, as wall time does. A case on a tiny image takes a few
// hundredths of a second of one thread in the release build; a second for each thread the
// call may use is far above that.
inline constexpr double kCaseCpuSecondsPerThread = 1.0;
// A call that waits without working (a lock never released, a child never answering) uses
// no processor time: a wall limit far above any load catches that.
inline constexpr double kCaseHangSeconds = 120.0;
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kSanitizerSlowdown = 10;  // the sanitizer build runs about ten times slower
#else
inline constexpr double kSanitizerSlowdown = 1;
#endif

// What one call cost.
struct CaseCost {
  double cpuSeconds = 0, wallSeconds = 0;
};

struct CaseLimits {
  double cpuSeconds, hangSeconds;
};
inline CaseLimits defaultCaseLimits() {
  return {kCaseCpuSecondsPerThread * callThreads() * kSanitizerSlowdown, kCaseHangSeconds * kSanitizerSlowdown};
}

// Every argument of the export at every value: no case may take more processor time than
// its limit (nor hang), and none may answer success over an image it did not make. The
// usable call must succeed.
inline void run(const Export& e, const CaseLimits& limits = defaultCaseLimits()) {
  const double cpuLimit = limits.cpuSeconds;
  const double hangLimit = limits.hangSeconds;
  std::vector<double> usable;
  for (const Arg& a : e.args) usable.push_back(a.usable);
  {
    const Outcome o = e.call(Args(&e.args, usable));
    EXPECT_TRUE(o.success && o.produced) << e.name << " with usable arguments: " << o.why;
  }
  CaseCost costliest;
  std::string costliestCase;
  for (std::size_t k = 0; k < e.args.size(); ++k) {
    for (const Value& v : values()) {
      if (e.args[k].kind != Kind::Float && !isInt(v.v)) continue;
      if (e.args[k].kind == Kind::Extent && v.v > 0) continue;
      std::vector<double> a = usable;
      a[k] = v.v;
      const std::string label = e.args[k].name + " = " + v.name;
      if (std::getenv("ZV_SWEEP_TRACE")) std::fprintf(stderr, "%s %s\n", e.name.c_str(), label.c_str());
      // One call, its answer checked, its cost returned.
      const auto costedCall = [&] {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const Outcome o = e.call(Args(&e.args, a));
        CaseCost cost{processCpuSeconds() - cpuStart,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
        if (o.success) {
          EXPECT_TRUE(o.produced) << label << ": success over an image not made (" << o.why << ")";
        }
        return cost;
      };
      CaseCost cost = costedCall();
      // A case over a limit runs once more and keeps its cheaper cost: a case that is costly
      // is costly twice, a burst of contention from other tests seldom lasts through both.
      const auto overLimits = [&](const CaseCost& c) { return std::max(c.cpuSeconds / cpuLimit, c.wallSeconds / hangLimit); };
      if (overLimits(cost) >= 1) {
        const CaseCost again = costedCall();
        if (overLimits(again) < overLimits(cost)) cost = again;
      }
      if (cost.cpuSeconds > costliest.cpuSeconds) {
        costliest = cost;
        costliestCase = label;
      }
      EXPECT_LT(cost.cpuSeconds, cpuLimit) << label << ": processor seconds";
      EXPECT_LT(cost.wallSeconds, hangLimit) << label << ": wall seconds";
    }
  }
  ::testing::Test::RecordProperty("costliest", costliestCase + " " + std::to_string(costliest.cpuSeconds) + " cpu s");
  std::printf("costliest case of %s: %s, %.3f processor s, %.3f s\n", e.name.c_str(), costliestCase.c_str(),
              costliest.cpuSeconds, costliest.wallSeconds);
}

// An interleaved 8-bit RGB image of w x h with padded rows: a smooth texture without
// black (40..215), or every byte `fill` (a destination whose untouched bytes show).
struct HostRgb {
  static constexpr unsigned char kUntouched = 0xA5;
  int width, height, rowBytes;
  std::vector<unsigned char> bytes;
  HostRgb(int w, int h, bool texture = true) : width(w), height(h), rowBytes(3 * w + 8), bytes(std::size_t(rowBytes) * h, kUntouched) {
    if (!texture) return;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3 * w; ++x)
        bytes[std::size_t(y) * rowBytes + x] = textured(x, y);
  }
  // 40..215, never the untouched value.
  static unsigned char textured(int x, int y) {
    const auto v = static_cast<unsigned char>(127.5 + 80 * std::sin(0.21 * x + 0.05 * (x % 3)) * std::cos(0.17 * y + 0.3));
    return v == kUntouched ? v - 1 : v;
  }
  // The pixels' samples, without the row padding.
  std::vector<unsigned char> samples() const {
    std::vector<unsigned char> out;
    for (int y = 0; y < height; ++y)
      out.insert(out.end(), bytes.begin() + std::ptrdiff_t(y) * rowBytes,
                 bytes.begin() + std::ptrdiff_t(y) * rowBytes + 3 * width);
    return out;
  }
};

// The numeric fields of a job over HostRgb images of w x h (the source textured, the
// destination untouched), named "job.type" and so on.
inline std::vector<Arg> jobArgs(int w, int h) {
  return {intArg("job.type", PS_RGB8),  extentArg("job.srcRowBytes", 3 * w + 8), extentArg("job.dstRowBytes", 3 * w + 8),
          extentArg("job.width", w),    extentArg("job.height", h),              intArg("job.decimation", 1)};
}

struct SweepJob {
  HostRgb src, dst;
  PSJob job{};
  SweepJob(const Args& a, int w, int h) : src(w, h), dst(w, h, false) {
    job.type = a.i("job.type");
    job.src = src.bytes.data();
    job.srcRowBytes = a.i("job.srcRowBytes");
    job.dst = dst.bytes.data();
    job.dstRowBytes = a.i("job.dstRowBytes");
    job.width = a.i("job.width");
    job.height = a.i("job.height");
    job.decimation = a.i("job.decimation");
  }
  // A success must have written every pixel of the destination, and not black.
  Outcome judge(bool success) const { return judged(success, dst.samples(), HostRgb::kUntouched); }
};

}  // namespace zvtest::sweep
