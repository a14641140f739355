// Engines of the handle interface: building the frame graphs, the settings rules of the
// Param calls, and the Proc road (computeAt on the target, then the four-channel writer).
#include "frames/rez_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "frames/frame_codes.h"
#include "frames/frame_output.h"

namespace {

template <class T>
int writeOut(const CFrameP<T>& frame, unsigned char* out, int outStep, int outWidth, int outHeight, int grain) {
  if constexpr (sizeof(T) == 1) {
    return convertARGB(frame, out, outStep, outWidth, outHeight, true, grain);
  } else {
    // 16-bit samples need an even address and row step.
    if ((reinterpret_cast<std::uintptr_t>(out) & 1u) != 0 || (outStep & 1) != 0) return REZ_OUT_OF_RANGE;
    return convertARGB(frame, reinterpret_cast<short*>(out), outStep, outWidth, outHeight, true, grain);
  }
}

// The source frames of a graph, empty and black, reading through the caller's callback;
// no chroma median until the first Param call.
template <class T, std::size_t N>
void buildSources(std::unique_ptr<CFrameYUVfromARGB<T>> (&frames)[N], FrameList& list, RezFrameSourceFn sourceFn,
                  void* user, int32_t tolerance, int width, int height) {
  for (std::size_t i = 0; i < N; ++i) {
    frames[i] = std::make_unique<CFrameYUVfromARGB<T>>(tolerance);
    CFrameYUVfromARGB<T>& s = *frames[i];
    s.sourceFn = sourceFn;
    s.user = user;
    s.chromaMedianLevel = 0;
    s.chromaPerField = 0;
    s.allocPlanes(width, height);
    list.frames[i] = &s;
  }
  list.count = int32_t(N);
}

template <class T>
void setUp(CFrameDIP<T>& frame, FrameList& sources, DependTimesDI& depend, const RezDIParams& params,
           RezProgressFn progressFn, void* user, int width, int height) {
  frame.sources = &sources;
  frame.depend = &depend;
  frame.params = &params;
  frame.progressFn = progressFn;
  frame.user = user;
  frame.allocPlanes(width, height);
}

template <class T>
void setUp(CFrame2XP<T>& frame, FrameList& sources, DependTimes2X& depend, const Rez2XParams& params,
           RezProgressFn progressFn, void* user, int width, int height) {
  frame.sources = &sources;
  frame.depend = &depend;
  frame.params = &params;
  frame.progressFn = progressFn;
  frame.user = user;
  frame.withChroma = 1;
  frame.allocPlanes(2 * width, 2 * height);
}

// The stored 2x record takes incoming (errorScale raised to 0.5); a change beyond the
// tolerances of a field other than the chroma median level empties the target. True when
// the median level is new.
template <class T>
bool store2X(Rez2XParams& stored, Rez2XParams incoming, CFrame2XP<T>& target) {
  incoming.errorScale = std::max(incoming.errorScale, 0.5f);  // NaN stays NaN and counts as changed
  if ((rez2XChangedFields(stored, incoming) & ~unsigned(REZ2X_CHROMA_MEDIAN_LEVEL)) != 0) target.time = TIME_NONE;
  const bool newMedian = incoming.chromaMedianLevel != stored.chromaMedianLevel;
  stored = incoming;
  return newMedian;
}

// The target at `time`, then written into out (its planes as they stand when it ends
// empty); the frame computation's code when it fails, out untouched.
template <class T>
int computeAndWrite(CFrameP<T>& target, int32_t time, unsigned char* out, int outStep, int outWidth, int outHeight,
                    int grain) {
  const int rc = target.computeAt(time);
  if (rc != 0) return rc;
  // An empty target holds no picture for the time (its source had none): nothing to write.
  if (target.time == TIME_NONE) return REZ_NO_FRAME;
  return writeOut<T>(target, out, outStep, outWidth, outHeight, grain);
}

// Grain of the writer: the record's, x 128 for 16-bit samples, kept inside an int (the
// writer clamps it to the sample range).
template <class T>
int grainOf(const Rez2XParams& p) {
  const long long grain = sizeof(T) == 1 ? p.grain : p.grain * 128LL;
  return int(std::clamp(grain, -1LL, 1LL << 20));
}

}  // namespace

// ---- Rez2X ---------------------------------------------------------------------------------

template <class T>
Rez2XEngine<T>::Rez2XEngine(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int32_t period,
                            int32_t tolerance, int width, int height)
    : params_(std::make_unique<Rez2XParams>()), depend_(std::make_unique<DependTimes2X>(period)) {
  buildSources(sourceFrames_, sources_, sourceFn, user, tolerance, width, height);
  target_ = std::make_unique<CFrame2XP<T>>(tolerance);
  setUp(*target_, sources_, *depend_, *params_, progressFn, user, width, height);
}

template <class T>
Rez2XEngine<T>::~Rez2XEngine() {
  params_.reset();
  depend_.reset();
  for (auto& s : sourceFrames_) s.reset();
  target_.reset();
}

template <class T>
int Rez2XEngine<T>::param(int32_t period, Rez2XParams incoming) {
  if (period > 0) depend_->setPeriod(period);
  const bool newMedian = store2X(*params_, incoming, *target_);
  for (auto& s : sourceFrames_) {
    if (newMedian) s->time = TIME_NONE;
    s->chromaMedianLevel = incoming.chromaMedianLevel;
    s->chromaPerField = 0;
  }
  return 0;
}

template <class T>
int Rez2XEngine<T>::proc(void* user, int32_t time, unsigned char* out, int outStep, int outWidth, int outHeight) {
  target_->user = user;
  for (auto& s : sourceFrames_) s->user = user;
  return computeAndWrite(*target_, time, out, outStep, outWidth, outHeight, grainOf<T>(*params_));
}

template <class T>
void Rez2XEngine<T>::clearCache() {
  target_->invalidate();
}

// ---- RezDI ---------------------------------------------------------------------------------

template <class T>
RezDIEngine<T>::RezDIEngine(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int32_t period,
                            int32_t tolerance, int width, int height)
    : params_(std::make_unique<RezDIParams>()), depend_(std::make_unique<DependTimesDI>(period)) {
  buildSources(sourceFrames_, sources_, sourceFn, user, tolerance, width, height);
  target_ = std::make_unique<CFrameDIP<T>>(tolerance);
  setUp(*target_, sources_, *depend_, *params_, progressFn, user, width, height);
}

template <class T>
RezDIEngine<T>::~RezDIEngine() {
  params_.reset();
  depend_.reset();
  for (auto& s : sourceFrames_) s.reset();
  target_.reset();
}

template <class T>
int RezDIEngine<T>::param(int32_t period, const RezDIParams& incoming) {
  if (period > 0) depend_->setPeriod(period);
  if (rezDIChangedFields(*params_, incoming) != 0) target_->time = TIME_NONE;
  *params_ = incoming;
  return 0;
}

template <class T>
int RezDIEngine<T>::proc(void* user, int32_t time, unsigned char* out, int outStep, int outWidth, int outHeight) {
  target_->user = user;
  for (auto& s : sourceFrames_) s->user = user;
  return computeAndWrite(*target_, time, out, outStep, outWidth, outHeight, 0);
}

template <class T>
void RezDIEngine<T>::clearCache() {
  target_->invalidate();
}

// ---- RezDI2X -------------------------------------------------------------------------------

template <class T>
RezDI2XEngine<T>::RezDI2XEngine(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int32_t period,
                                int32_t tolerance, int width, int height)
    : diParams_(std::make_unique<RezDIParams>()),
      diDepend_(std::make_unique<DependTimesDI>(period)),
      params_(std::make_unique<Rez2XParams>()),
      depend_(std::make_unique<DependTimes2X>(period / 2)) {
  buildSources(sourceFrames_, sources_, sourceFn, user, tolerance, width, height);
  for (int i = 0; i < kFields; ++i) {
    diFrames_[i] = std::make_unique<CFrameDIP<T>>(tolerance);
    setUp(*diFrames_[i], sources_, *diDepend_, *diParams_, progressFn, user, width, height);
    fields_.frames[i] = diFrames_[i].get();
  }
  fields_.count = kFields;
  target_ = std::make_unique<CFrame2XP<T>>(tolerance);
  setUp(*target_, fields_, *depend_, *params_, progressFn, user, width, height);
}

template <class T>
RezDI2XEngine<T>::~RezDI2XEngine() {
  diParams_.reset();
  diDepend_.reset();
  for (auto& s : sourceFrames_) s.reset();
  params_.reset();
  depend_.reset();
  for (auto& f : diFrames_) f.reset();
  target_.reset();
}

template <class T>
int RezDI2XEngine<T>::param(int32_t period, const RezDIParams& di, Rez2XParams incoming) {
  if (period >= 2) {
    diDepend_->setPeriod(period);
    depend_->setPeriod(period / 2);
  }
  if (rezDIChangedFields(*diParams_, di) != 0) {
    for (auto& f : diFrames_) f->time = TIME_NONE;
    target_->time = TIME_NONE;
  }
  const bool newMedian = store2X(*params_, incoming, *target_);
  if (newMedian) {
    for (auto& s : sourceFrames_) s->invalidate();
    for (auto& f : diFrames_) f->invalidate();
    target_->invalidate();
  }
  *diParams_ = di;
  for (auto& s : sourceFrames_) {
    s->chromaMedianLevel = params_->chromaMedianLevel;
    s->chromaPerField = 1;
  }
  return 0;
}

template <class T>
int RezDI2XEngine<T>::proc(void* user, int32_t time, unsigned char* out, int outStep, int outWidth, int outHeight) {
  target_->user = user;
  for (auto& f : diFrames_) f->user = user;
  for (auto& s : sourceFrames_) s->user = user;
  return computeAndWrite(*target_, time, out, outStep, outWidth, outHeight, grainOf<T>(*params_));
}

template <class T>
void RezDI2XEngine<T>::clearCache() {
  target_->invalidate();
}

template class Rez2XEngine<unsigned char>;
template class Rez2XEngine<short>;
template class RezDIEngine<unsigned char>;
template class RezDIEngine<short>;
template class RezDI2XEngine<unsigned char>;
template class RezDI2XEngine<short>;
