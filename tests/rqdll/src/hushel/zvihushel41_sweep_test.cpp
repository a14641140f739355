// Every numeric argument of the noise-reduction library's exports swept over values no
// caller should pass, through the library as its callers load it: no call hangs, and
// none answers success over an image (or an estimate) it did not make.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rqdll/src/hushel/zvihushel41.h"
#include "tests/support/base_export_sweeps.h"
#include "tests/support/export_sweep.h"

namespace {

using namespace zvtest::sweep;

constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
constexpr int kW = 40, kH = 30;
constexpr int kEstimateSize = 160;  // the estimate needs 148 x 148

using Library = zvtest::SweptLibrary<kLibraryPath>;

std::vector<Arg> imageArgs(int w, int h) {
  return {intArg("image.type", PS_RGB8), extentArg("image.rowBytes", 3 * w + 8), extentArg("image.width", w),
          extentArg("image.height", h)};
}

PSImage imageOf(const Args& a, HostRgb& pixels) {
  return PSImage{a.i("image.type"), 0, pixels.bytes.data(), a.i("image.rowBytes"), a.i("image.width"),
                 a.i("image.height"), 0};
}

std::vector<Export> sweeps() {
  std::vector<Export> all;
  {
    std::vector<Arg> args = imageArgs(kW, kH);
    for (const Arg& a : floatArray("noise", {0.04f, 0.03f, 0.03f, 0.04f, 0.04f, 0.3f})) args.push_back(a);
    // The optional stages (smoothing, deblur, median, chroma, grain) run only where their own
    // settings are swept: each full run costs a tenth of a second even on a tiny image.
    args.push_back(floatArg("lumaSmooth", 0.0f));
    args.push_back(floatArg("deblur", 0.0f));
    args.push_back(intArg("medianMode", 0));
    args.push_back(floatArg("chromaAmount", 0.0f));
    args.push_back(floatArg("grain", 0.0f));
    args.push_back(intArg("qualityMode", 0));
    all.push_back({"zvHushelHu4", args, [](const Args& a) {
                     HostRgb pixels(kW, kH);
                     PSImage image = imageOf(a, pixels);
                     float n[6];
                     a.fill("noise", n);
                     const Hu4NoiseEstimate noise{n[0], n[1], n[2], n[3], n[4], n[5]};
                     ProgressInfo progress{};
                     const int rc = Library::symbol<decltype(&zvHushelHu4)>("zvHushelHu4")(
                         &progress, &image, &noise, a.f("lumaSmooth"), a.f("deblur"), a.i("medianMode"),
                         a.f("chromaAmount"), a.f("grain"), a.i("qualityMode"));
                     return judgedInPlace(rc == 1, pixels.samples());
                   }});
  }
  all.push_back({"zvHu4NoiseEst", imageArgs(kEstimateSize, kEstimateSize), [](const Args& a) {
                   HostRgb pixels(kEstimateSize, kEstimateSize);
                   PSImage image = imageOf(a, pixels);
                   Hu4NoiseEstimate out{};
                   const int rc = Library::symbol<decltype(&zvHu4NoiseEst)>("zvHu4NoiseEst")(&image, &out);
                   Outcome o{rc == 1, true, {}};
                   for (float v : {out.sigmaY, out.sigmaU, out.sigmaV, out.sigmaBlack, out.sigmaWhite, out.tableBlend})
                     if (!std::isfinite(v)) o = {rc == 1, false, "an estimate that is not a number"};
                   return o;
                 }});
  zvtest::appendDisplaySweeps(all, Library::get(), /*secondRevision=*/true);
  zvtest::appendSetupSweeps(all, Library::get());
  zvtest::appendAutoLevelSweeps(all, Library::get(),
                                {"zvPreviewAutoLevel", "zvRGBAutoLevel", "zvRGB2YCbCrAutoLevel", "zvRGB2GDbDrAutoLevel"});
  zvtest::appendPlaneConverterSweeps(all, Library::get());
  return all;
}

ZV_EXPORT_SWEEP_TEST(Library, sweeps);

}  // namespace
