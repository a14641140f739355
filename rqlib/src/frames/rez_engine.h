// The video engines behind the handle interface: each owns its settings, time rules and a
// graph of frames (sources read through the caller's callback, a target computed from
// them) and serves Param, Proc and ClearCache. Handles and their ids are in rez_handle.h.
#pragma once

#include <cstdint>
#include <memory>

#include "frames/depend_times.h"
#include "frames/frame_2x.h"
#include "frames/rez_settings.h"
#include "frames/source_frame.h"

// What every engine kind offers besides its own Param.
class RezEngine {
public:
  virtual ~RezEngine() = default;
  // Makes the target hold `time` (callbacks receive `user` from now on) and writes it into
  // out: 0, a frame code, or REZ_OUT_OF_RANGE for an output the writer refuses (16-bit:
  // also an odd address or row step). An empty target writes its planes as they stand.
  virtual int proc(void* user, int32_t time, unsigned char* out, int outStep, int outWidth, int outHeight) = 0;
  // Empties every frame of the graph.
  virtual void clearCache() = 0;
};

// Rez2X: seven source frames around the requested time and one 2x target.
template <class T>
class Rez2XEngine final : public RezEngine {
public:
  // The graph with every frame empty and black, periods and tolerance as given.
  // MemoryException when a plane cannot be had (nothing is kept).
  Rez2XEngine(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int32_t period, int32_t tolerance,
              int width, int height);
  ~Rez2XEngine() override;

  // A period below 1 keeps the old one. errorScale is raised to 0.5. A change beyond the
  // fields' tolerances empties the target; a new chroma median level empties the sources
  // (and reaches them). Returns 0.
  int param(int32_t period, Rez2XParams incoming);
  int proc(void* user, int32_t time, unsigned char* out, int outStep, int outWidth, int outHeight) override;
  void clearCache() override;

  const Rez2XParams& settings() const { return *params_; }
  CFrame2XP<T>& target() { return *target_; }
  CFrameYUVfromARGB<T>& source(int i) { return *sourceFrames_[i]; }

private:
  static constexpr int kSources = 7;
  std::unique_ptr<Rez2XParams> params_;
  std::unique_ptr<DependTimes2X> depend_;
  FrameList sources_;
  std::unique_ptr<CFrameYUVfromARGB<T>> sourceFrames_[kSources];
  std::unique_ptr<CFrame2XP<T>> target_;
};

extern template class Rez2XEngine<unsigned char>;
extern template class Rez2XEngine<short>;
