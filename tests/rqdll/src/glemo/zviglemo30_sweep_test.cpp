// Every numeric argument of the edge-smoothing library's exports swept over values no
// caller should pass, through the library as its callers load it: no call hangs, and
// none answers success over a destination it did not make.
#include <gtest/gtest.h>

#include <vector>

#include "rqdll/src/glemo/glemo_exports.h"
#include "tests/support/base_export_sweeps.h"
#include "tests/support/export_sweep.h"

namespace {

using namespace zvtest::sweep;

// A string literal cannot be a template argument, so the path is a named array with static
// storage.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
constexpr int kW = 40, kH = 30;

using Library = zvtest::SweptLibrary<kLibraryPath>;

// The names given here are the keys the lambda reads back, so a renamed argument must change in
// both places. Types must agree too: intArg is read with a.i and floatArg with a.f.
std::vector<Export> sweeps() {
  std::vector<Arg> args = jobArgs(kW, kH);
  args.push_back(intArg("mode", 1));
  args.push_back(intArg("passes", 4));
  // A three-value array becomes separate entries, which a.fill gathers again under the one name.
  for (const Arg& a : floatArray("thresholds", {0.05f, 0.05f, 0.05f})) args.push_back(a);
  args.push_back(floatArg("radius", 8.0f));
  for (const Arg& a : floatArray("weights", {1.0f, 1.0f, 1.0f})) args.push_back(a);
  args.push_back(floatArg("edgeRadius", 1.5f));
  args.push_back(floatArg("edgeSharpness", 1.2f));
  args.push_back(intArg("accent", 2));
  args.push_back(floatArg("edgeEps", 0.025f));
  args.push_back(floatArg("texture", 0.3f));
  args.push_back(floatArg("textureExponent", 1.0f));
  args.push_back(floatArg("textureSize", 2.0f));
  std::vector<Export> all = {{"zvGlemoRGB2", args, [](const Args& a) {
                                SweepJob j(a, kW, kH);
                                // Left unset here, so both fills must come before the call.
                                float thresholds[3], weights[3];
                                a.fill("thresholds", thresholds);
                                a.fill("weights", weights);
                                // decltype takes the pointer type from the header without calling
                                // the function directly, so the argument list below is checked
                                // against the declared signature.
                                const auto fn = Library::symbol<decltype(&zvGlemoRGB2)>("zvGlemoRGB2");
                                const int rc = fn(&j.job, a.i("mode"), a.i("passes"), thresholds, a.f("radius"),
                                                  weights, a.f("edgeRadius"), a.f("edgeSharpness"), a.i("accent"),
                                                  a.f("edgeEps"), a.f("texture"), a.f("textureExponent"),
                                                  a.f("textureSize"));
                                // Only 1 counts as success; a refusal (-1) or a cancel (0) reaches
                                // judge as false.
                                return j.judge(rc == 1);
                              }}};
  zvtest::appendDisplaySweeps(all, Library::get(), /*secondRevision=*/false, /*plain=*/false);
  return all;
}

ZV_EXPORT_SWEEP_TEST(Library, sweeps);

}  // namespace
