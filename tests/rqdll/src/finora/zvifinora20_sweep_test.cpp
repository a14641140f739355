// Every numeric argument of the detail library's exports swept over values no caller
// should pass, through the library as its callers load it: no call hangs, an engine
// answered as made renders an image, and no rendering answers success over a destination
// it did not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rqdll/src/finora/zvifinora20.h"
#include "tests/support/base_export_sweeps.h"
#include "tests/support/export_sweep.h"

namespace {

using namespace zvtest::sweep;

// Builds a table of export cases, each a name, a list of baseline arguments and a lambda that
// makes the call and returns an Outcome. The creation case makes its own engine, proves it by a
// neutral rendering and frees it; the rendering case reuses one shared engine and varies the
// destination, rectangle and settings. Both judge the output bytes against HostRgb::kUntouched.
// The sweeps of the library's other exports are appended to the same table, which
// ZV_EXPORT_SWEEP_TEST takes together with the library.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
constexpr int kW = 40, kH = 30;

using Library = zvtest::SweptLibrary<kLibraryPath>;

// A neutral full-size rendering of the engine into a destination of kW x kH.
Outcome rendersAnImage(FinoraEngine* engine) {
  HostRgb out(kW, kH, false);
  const PSImage dst{PS_RGB8, 0, out.bytes.data(), out.rowBytes, kW, kH, 0};
  const ProcRect rect{0, 0, kW, kH, 1};
  const float zero3[3] = {0, 0, 0};
  const int rc = Library::symbol<decltype(&zvFinoraProc)>("zvFinoraProc")(engine, nullptr, &dst, &rect, zero3, zero3, 0, 0, 0,
                                                                0, zero3, 0, 0, 0, 0.85f, 0);
  return judged(rc == 1, out.samples(), HostRgb::kUntouched);
}

// One engine of a textured kW x kH image for every rendering case.
FinoraEngine* sharedEngine() {
  // The pixels are static and declared before the engine, because the engine's initializer reads
  // them and they must stay valid for as long as the engine is used. Creation runs once, on the
  // first call.
  static HostRgb image(kW, kH);
  static FinoraEngine* engine = [] {
    const PSImage img{PS_RGB8, 0, image.bytes.data(), image.rowBytes, kW, kH, 0};
    const float lambda[3] = {0.1f, 0.6f, 3.2f}, alpha[3] = {1.2f, 1.2f, 1.2f}, overlap[3] = {0.1f, 0.17f, 0.3f};
    int status = 0;
    return Library::symbol<decltype(&zvFinoraCreate)>("zvFinoraCreate")(nullptr, &img, 0, lambda, alpha, 384, overlap, &status);
  }();
  return engine;
}

std::vector<Export> sweeps() {
  std::vector<Export> all;
  {
    // The names are keys: the lambda looks its values up by the same strings, so a renamed
    // argument must change in both places. The baseline pitch is 3 * 40 + 8 = 128 bytes.
    std::vector<Arg> args = {intArg("image.type", PS_RGB8), extentArg("image.rowBytes", 3 * kW + 8),
                             extentArg("image.width", kW), extentArg("image.height", kH), intArg("reserved", 0)};
    for (const Arg& a : floatArray("lambda", {0.1f, 0.6f, 3.2f})) args.push_back(a);
    for (const Arg& a : floatArray("alpha", {1.2f, 1.2f, 1.2f})) args.push_back(a);
    args.push_back(intArg("blockSize", 384));
    for (const Arg& a : floatArray("overlap", {0.1f, 0.17f, 0.3f})) args.push_back(a);
    all.push_back({"zvFinoraCreate", args, [](const Args& a) {
                     HostRgb image(kW, kH);
                     // Only the record takes the swept values; the buffer behind it is made for kW
                     // x kH in every case.
                     const PSImage img{a.i("image.type"), 0, image.bytes.data(), a.i("image.rowBytes"),
                                       a.i("image.width"), a.i("image.height"), 0};
                     float lambda[3], alpha[3], overlap[3];
                     a.fill("lambda", lambda);
                     a.fill("alpha", alpha);
                     a.fill("overlap", overlap);
                     int status = 0;
                     FinoraEngine* engine = Library::symbol<decltype(&zvFinoraCreate)>("zvFinoraCreate")(
                         nullptr, &img, a.i("reserved"), lambda, alpha, a.i("blockSize"), overlap, &status);
                     // A null engine is an accepted answer, so nothing is rendered or freed.
                     if (!engine) return refusedOrFailed();
                     Outcome o = rendersAnImage(engine);
                     // This replaces the success flag that came from the rendering's return code.
                     // A non-null engine thus counts as success even when zvFinoraProc answers
                     // something other than 1, and produced still tells whether an image came out.
                     o.success = true;  // made: the engine must render
                     if (!o.produced) o.why = "its rendering: " + o.why;
                     EXPECT_EQ(Library::symbol<decltype(&zvFinoraFree)>("zvFinoraFree")(engine), 1);
                     return o;
                   }});
  }
  {
    std::vector<Arg> args = {intArg("destination.type", PS_RGB8), extentArg("destination.rowBytes", 3 * kW + 8),
                             intArg("rect.x", 0), intArg("rect.y", 0), intArg("rect.width", kW),
                             intArg("rect.height", kH), intArg("rect.decimation", 1)};
    for (const Arg& a : floatArray("details", {0.5f, 0.2f, 0.1f})) args.push_back(a);
    for (const Arg& a : floatArray("boosts", {0.2f, 0.1f, 0.0f})) args.push_back(a);
    for (const char* name : {"brightness", "contrast", "protectShadow", "protectHighlight"})
      args.push_back(floatArg(name, 0.1f));
    for (const Arg& a : floatArray("colorToTone", {0.1f, 0.0f, -0.1f})) args.push_back(a);
    for (const char* name : {"saturation", "saturationBoost", "hue"}) args.push_back(floatArg(name, 0.2f));
    args.push_back(floatArg("deblurRadius", 0.85f));
    args.push_back(intArg("deblurIterations", 2));
    all.push_back({"zvFinoraProc", args, [](const Args& a) {
                     HostRgb out(kW, kH, false);
                     // The type and pitch are swept, while the width and height stay at the
                     // buffer's own size.
                     const PSImage dst{a.i("destination.type"), 0, out.bytes.data(), a.i("destination.rowBytes"), kW,
                                       kH, 0};
                     const ProcRect rect{a.i("rect.x"), a.i("rect.y"), a.i("rect.width"), a.i("rect.height"),
                                         a.i("rect.decimation")};
                     float details[3], boosts[3], tone[3];
                     a.fill("details", details);
                     a.fill("boosts", boosts);
                     a.fill("colorToTone", tone);
                     const int rc = Library::symbol<decltype(&zvFinoraProc)>("zvFinoraProc")(
                         sharedEngine(), nullptr, &dst, &rect, details, boosts, a.f("brightness"), a.f("contrast"),
                         a.f("protectShadow"), a.f("protectHighlight"), tone, a.f("saturation"),
                         a.f("saturationBoost"), a.f("hue"), a.f("deblurRadius"), a.i("deblurIterations"));
                     // The rectangle's pixels: the image's decimated size, clipped.
                     const long long d = std::max(1, rect.decimation);
                     // The sum is widened to long long because x plus a huge width would overflow
                     // an int. With decimation 3 the image is (40 + 2) / 3 = 14 pixels wide, so x
                     // = 10 and width = 40 leave min(50, 14) - 10 = 4.
                     const long long w = std::min<long long>(rect.x + (long long)rect.width, (kW + d - 1) / d) - rect.x;
                     const long long h = std::min<long long>(rect.y + (long long)rect.height, (kH + d - 1) / d) - rect.y;
                     std::vector<unsigned char> written;
                     // Rows are taken from the destination's origin, not from rect.x and rect.y. A
                     // rectangle wholly outside the image gives a zero or negative w or h, and
                     // then no bytes are collected.
                     for (long long y = 0; y < h; ++y)
                       written.insert(written.end(), out.bytes.begin() + y * out.rowBytes,
                                      out.bytes.begin() + y * out.rowBytes + 3 * std::max(0LL, w));
                     return judged(rc == 1, written, HostRgb::kUntouched);
                   }});
  }
  zvtest::appendDisplaySweeps(all, Library::get(), /*secondRevision=*/false);
  zvtest::appendSetupSweeps(all, Library::get());
  zvtest::appendAutoLevelSweeps(all, Library::get(), {"zvPreviewAutoLevel", "zvRGB2YCbCrAutoLevel"});
  zvtest::appendPlaneConverterSweeps(all, Library::get());
  return all;
}

ZV_EXPORT_SWEEP_TEST(Library, sweeps);

}  // namespace
