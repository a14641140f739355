// Earlier noise reduction exports: the shared handle functions with every exception
// turned into a result.
#include "rqdll/src/hu3_exports.h"

#include "zvenhlib/hu3/hu3_handle.h"
#include "zvutils/engine_errors.h"

ZV_EXPORT int zvHushelHu3(const PSJob* job, const float* noise, float strength, float lumaSmooth,
                          float detail, float deblur, int chromaMedian, float lumaBias,
                          float chromaSmooth, float keepFirst, float keepSecond, float grain,
                          float shrinkFloor, Hu3Handle** handle) noexcept {
  // The function is noexcept, so an exception that got past these handlers would end the host
  // program through std::terminate.
  try {
    Hu3BlockSettings s;
    // Filled by name, so the result does not depend on the order of the fields in the struct.
    s.strength = strength;
    s.lumaSmooth = lumaSmooth;
    s.detail = detail;
    s.deblur = deblur;
    s.chromaMedian = chromaMedian;
    s.lumaBias = lumaBias;
    s.chromaSmooth = chromaSmooth;
    s.keepFirst = keepFirst;
    s.keepSecond = keepSecond;
    s.grain = grain;
    s.shrinkFloor = shrinkFloor;
    // No setting is checked here; values and handle slot go on as the caller gave them.
    return hu3ProcessJob(job, noise, s, handle, kHu3RevisionAdjust);
  } catch (int e) {
    // Engine code 104, for example, comes back as -896.
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}

ZV_EXPORT int zvHushelFree(Hu3Handle* handle) noexcept { return hu3FreeHandle(handle); }
