// Earlier noise reduction exports: the shared handle functions with every exception
// turned into a result.
#include "rqdll/src/brivo/zvibrivo40.h"

#include "zvenhlib/hu3/hu3_handle.h"
#include "zvutils/engine_errors.h"
#include "zvutils/threading/small_image_threads.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the multi-scale denoiser's planes and bands.
constexpr double kDenoiseBytesPerPixel = 80.0;

}  // namespace

ZV_EXPORT int zvHushelHu3(const PSJob* job, const float* noise, float strength, float lumaSmooth,
                          float detail, float deblur, int chromaMedian, float lumaBias,
                          float chromaSmooth, float keepFirst, float keepSecond, float grain,
                          float shrinkFloor, Hu3Handle** handle) noexcept {
  const zv::CallThreads fitting(zv::pixelsOf(job), kDenoiseBytesPerPixel);
  try {
    const Hu3BlockSettings s{strength, lumaSmooth,   detail,    deblur,     chromaMedian, lumaBias,
                             chromaSmooth, keepFirst, keepSecond, grain, shrinkFloor};
    const zv::SmallImageThreads threads(job ? job->width : 0, job ? job->height : 0);
    return hu3ProcessJob(job, noise, s, handle, kHu3RevisionAdjust);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}

ZV_EXPORT int zvHushelFree(Hu3Handle* handle) noexcept { return hu3FreeHandle(handle); }
