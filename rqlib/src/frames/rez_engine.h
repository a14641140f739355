// The video engines behind the handle interface: each owns its settings, time rules and a
// graph of frames (sources read through the caller's callback, a target computed from
// them, for deinterlacing followed by 2x through a list of deinterlaced frames) and serves
// Param, Proc and ClearCache. Handles and their ids are in rez_handle.h.
#pragma once

#include <cstdint>
#include <memory>

#include "frames/depend_times.h"
#include "frames/frame_2x.h"
#include "frames/frame_di.h"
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

// RezDI: seven source frames (five needed per time, the others kept for reuse) and one
// deinterlaced target of the sources' size.
template <class T>
class RezDIEngine final : public RezEngine {
public:
  RezDIEngine(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int32_t period, int32_t tolerance,
              int width, int height);
  ~RezDIEngine() override;

  // A period below 1 keeps the old one. A change beyond the fields' tolerances empties the
  // target. The sources never apply a chroma median. Returns 0.
  int param(int32_t period, const RezDIParams& incoming);
  // Writes the target without grain.
  int proc(void* user, int32_t time, unsigned char* out, int outStep, int outWidth, int outHeight) override;
  void clearCache() override;

  const RezDIParams& settings() const { return *params_; }
  CFrameDIP<T>& target() { return *target_; }
  CFrameYUVfromARGB<T>& source(int i) { return *sourceFrames_[i]; }
  DependTimesDI& timeRule() { return *depend_; }

private:
  static constexpr int kSources = 7;
  std::unique_ptr<RezDIParams> params_;
  std::unique_ptr<DependTimesDI> depend_;
  FrameList sources_;
  std::unique_ptr<CFrameYUVfromARGB<T>> sourceFrames_[kSources];
  std::unique_ptr<CFrameDIP<T>> target_;
};

// RezDI2X: eleven source frames, seven deinterlaced frames that share them and one time
// rule, and one 2x target computed from the deinterlaced frames at half the source period
// (one deinterlaced frame per field time).
template <class T>
class RezDI2XEngine final : public RezEngine {
public:
  // period at least 2 (the 2x rule's period is period / 2).
  RezDI2XEngine(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int32_t period, int32_t tolerance,
                int width, int height);
  ~RezDI2XEngine() override;

  // A period below 2 keeps both old periods. A deinterlacing change beyond its tolerances
  // empties the deinterlaced frames and the target; the 2x record follows the Rez2X rules,
  // except that a new chroma median level empties the whole graph; the sources apply the
  // level per field. Returns 0.
  int param(int32_t period, const RezDIParams& di, Rez2XParams incoming);
  int proc(void* user, int32_t time, unsigned char* out, int outStep, int outWidth, int outHeight) override;
  void clearCache() override;

  const RezDIParams& diSettings() const { return *diParams_; }
  const Rez2XParams& settings() const { return *params_; }
  CFrame2XP<T>& target() { return *target_; }
  CFrameDIP<T>& deinterlaced(int i) { return *diFrames_[i]; }
  CFrameYUVfromARGB<T>& source(int i) { return *sourceFrames_[i]; }
  DependTimes2X& timeRule() { return *depend_; }

private:
  static constexpr int kSources = 11;
  static constexpr int kFields = 7;
  FrameList sources_;
  std::unique_ptr<CFrameYUVfromARGB<T>> sourceFrames_[kSources];
  std::unique_ptr<RezDIParams> diParams_;
  std::unique_ptr<DependTimesDI> diDepend_;
  FrameList fields_;
  std::unique_ptr<CFrameDIP<T>> diFrames_[kFields];
  std::unique_ptr<Rez2XParams> params_;
  std::unique_ptr<DependTimes2X> depend_;
  std::unique_ptr<CFrame2XP<T>> target_;
};

extern template class Rez2XEngine<unsigned char>;
extern template class Rez2XEngine<short>;
extern template class RezDIEngine<unsigned char>;
extern template class RezDIEngine<short>;
extern template class RezDI2XEngine<unsigned char>;
extern template class RezDI2XEngine<short>;
