// Every numeric argument of the JPEG-artefact library's exports swept over values no
// caller should pass, through the library as its callers load it: no call hangs, and
// none answers success over a destination it did not make.
#include <gtest/gtest.h>

#include <vector>

#include "rqdll/src/koblet/jpeg_artefact_exports.h"
#include "tests/support/base_export_sweeps.h"
#include "tests/support/engine_library.h"
#include "tests/support/export_sweep.h"

namespace {

using namespace zvtest::sweep;

// Builds a table of the library's exports, each entry pairing a list of named arguments and their
// usable values with a callable that makes the call and judges its answer. The callable fetches
// its settings by name, so each name it asks for must also be in the list pushed before it.
// Functions are looked up in the loaded library, and the finished table goes to the test macro at
// the end.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
// The argument lists and the jobs built from them both take this size, so the two must change
// together.
constexpr int kW = 40, kH = 30;

using Library = zvtest::SweptLibrary<kLibraryPath>;

std::vector<Export> sweeps() {
  std::vector<Export> all;
  {
    std::vector<Arg> args = jobArgs(kW, kH);
    for (const auto& [name, usable] : std::vector<std::pair<const char*, float>>{
             {"strength", 0.5f}, {"edgeGain1", 1.6f}, {"radius", 1.2f}, {"edgeGain2", 2.5f}, {"grain", 0.5f}})
      args.push_back(floatArg(name, usable));
    // The lambda captures nothing, so the entry stays valid after the local list is gone.
    all.push_back({"zvKobletRGB3", args, [](const Args& a) {
                     SweepJob j(a, kW, kH);
                     // decltype takes only the signature from the header; the call itself goes to
                     // the function in the loaded library.
                     const auto fn = Library::symbol<decltype(&zvKobletRGB3)>("zvKobletRGB3");
                     // Only 1 counts as success, so a cancelled 0 or a refusal of -1 is judged as
                     // a failed call.
                     return j.judge(fn(&j.job, a.f("strength"), a.f("edgeGain1"), a.f("radius"), a.f("edgeGain2"),
                                       a.f("grain")) == 1);
                   }});
  }
  {
    std::vector<Arg> args = jobArgs(kW, kH);
    args.push_back(floatArg("strength", 0.5f));
    // The one integer setting, second in the call between strength and lumaShrink, hence its own
    // push between the floats.
    args.push_back(intArg("subsampling", 2));
    for (const auto& [name, usable] : std::vector<std::pair<const char*, float>>{
             {"lumaShrink", 0.02f},     {"lumaScale", 0.2f},      {"edgeGain1", 1.2f},    {"radius", 1.0f},
             {"edgeGain2", 1.5f},       {"guideShrink", 0.05f},   {"chroma1Shrink", 0.03f}, {"chroma2Shrink", 0.03f},
             {"chromaScale", 0.2f},     {"chromaRadius", 1.2f},   {"chromaThreshold", 0.01f}, {"saturation", 1.1f},
             {"grain", 0.5f}})
      args.push_back(floatArg(name, usable));
    all.push_back({"zvEnhJpegRGB", args, [](const Args& a) {
                     SweepJob j(a, kW, kH);
                     const auto fn = Library::symbol<decltype(&zvEnhJpegRGB)>("zvEnhJpegRGB");
                     const int rc = fn(&j.job, a.f("strength"), a.i("subsampling"), a.f("lumaShrink"), a.f("lumaScale"),
                                       a.f("edgeGain1"), a.f("radius"), a.f("edgeGain2"), a.f("guideShrink"),
                                       a.f("chroma1Shrink"), a.f("chroma2Shrink"), a.f("chromaScale"),
                                       a.f("chromaRadius"), a.f("chromaThreshold"), a.f("saturation"), a.f("grain"));
                     return j.judge(rc == 1);
                   }});
  }
  // These four calls add their entries to the same table, for exports that are not filters.
  zvtest::appendDisplaySweeps(all, Library::get(), /*secondRevision=*/false);
  zvtest::appendSetupSweeps(all, Library::get());
  zvtest::appendAutoLevelSweeps(all, Library::get(), {"zvPreviewAutoLevel", "zvRGB2YCbCrAutoLevel"});
  zvtest::appendPlaneConverterSweeps(all, Library::get());
  return all;
}

ZV_EXPORT_SWEEP_TEST(Library, sweeps);

}  // namespace
