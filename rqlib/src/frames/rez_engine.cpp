// Engines of the handle interface: building the frame graph, the settings rules of the
// Param calls, and the Proc road (computeAt on the target, then the four-channel writer).
#include "frames/rez_engine.h"

#include <algorithm>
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

}  // namespace

template <class T>
Rez2XEngine<T>::Rez2XEngine(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int32_t period,
                            int32_t tolerance, int width, int height)
    : params_(std::make_unique<Rez2XParams>()), depend_(std::make_unique<DependTimes2X>(period)) {
  for (int i = 0; i < kSources; ++i) {
    sourceFrames_[i] = std::make_unique<CFrameYUVfromARGB<T>>(tolerance);
    CFrameYUVfromARGB<T>& s = *sourceFrames_[i];
    s.sourceFn = sourceFn;
    s.user = user;
    s.chromaMedianLevel = 0;  // no median until the first Param call
    s.chromaPerField = 0;
    s.allocPlanes(width, height);
    sources_.frames[i] = &s;
  }
  sources_.count = kSources;
  target_ = std::make_unique<CFrame2XP<T>>(tolerance);
  target_->sources = &sources_;
  target_->depend = depend_.get();
  target_->params = params_.get();
  target_->progressFn = progressFn;
  target_->user = user;
  target_->withChroma = 1;
  target_->allocPlanes(2 * width, 2 * height);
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
  incoming.errorScale = std::max(incoming.errorScale, 0.5f);  // NaN stays NaN and counts as changed
  if ((rez2XChangedFields(*params_, incoming) & ~unsigned(REZ2X_CHROMA_MEDIAN_LEVEL)) != 0) target_->time = TIME_NONE;
  const bool newMedian = incoming.chromaMedianLevel != params_->chromaMedianLevel;
  *params_ = incoming;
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
  const int rc = target_->computeAt(time);
  if (rc != 0) return rc;
  // The writer clamps the grain to the sample range; keep the product inside an int.
  const long long grain = sizeof(T) == 1 ? params_->grain : params_->grain * 128LL;
  return writeOut<T>(*target_, out, outStep, outWidth, outHeight, int(std::clamp(grain, -1LL, 1LL << 20)));
}

template <class T>
void Rez2XEngine<T>::clearCache() {
  target_->invalidate();
}

template class Rez2XEngine<unsigned char>;
template class Rez2XEngine<short>;
