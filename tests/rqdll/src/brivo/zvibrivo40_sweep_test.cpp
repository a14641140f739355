// Every numeric argument of the adjustment library's exports swept over values no caller
// should pass, through the library as its callers load it: no call hangs, and none
// answers success over an image (or an estimate) it did not make.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rqdll/src/brivo/brivo_rgb4_export.h"
#include "rqdll/src/brivo/zvibrivo40.h"
#include "tests/support/base_export_sweeps.h"
#include "tests/support/export_sweep.h"

namespace {

using namespace zvtest::sweep;

constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
constexpr int kW = 40, kH = 30;

using Library = zvtest::SweptLibrary<kLibraryPath>;

const std::vector<float> kNoise = {0.4f, 0.02f, 0.0f, 0.4f, 0.007f, 0.0f};

// The settings in the order of the call; the costly noise reduction and JPEG stages run
// only in the cases that sweep their own settings.
const std::vector<std::pair<const char*, float>> kBrivoSettings = {
    {"adaptiveExposure", 0.3f},  {"exposureRegion", 64.0f}, {"contrast", 0.2f},       {"brightness", 0.1f},
    {"highlight", 0.02f},        {"shadow", 0.02f},         {"detailThreshold", 0.15f}, {"detailRadius", 25.0f},
    {"inverseDetailBoost", 1.0f}, {"detailStrength", 1.2f}, {"sharpen", 1.0f},        {"adaptiveSaturation", 0.2f},
    {"saturationRegion", 64.0f}, {"saturation", 1.1f},      {"inverseSaturationBoost", 1.0f}, {"hue", 0.01f},
    {"noiseStrength", 0.0f}};

// The earlier noise reduction's settings; its optional stages (smoothing, deblur, grain)
// run only where their own settings are swept.
const std::vector<std::pair<const char*, float>> kHu3Settings = {
    {"strength", 1.0f},    {"lumaSmooth", 0.0f}, {"detail", 0.65f},    {"deblur", 0.0f},    {"lumaBias", 0.2f},
    {"chromaSmooth", 0.0f}, {"keepFirst", 0.1f}, {"keepSecond", 0.1f}, {"grain", 0.0f}, {"shrinkFloor", 0.1f}};

Hu3Handle*& sharedHu3Handle() {
  static Hu3Handle* handle = nullptr;  // planned once, kept for the library's life
  return handle;
}

std::vector<Export> sweeps() {
  std::vector<Export> all;
  {
    std::vector<Arg> args = jobArgs(kW, kH);
    args.push_back(intArg("mode", 0));
    for (const auto& [name, usable] : kBrivoSettings) args.push_back(floatArg(name, usable));
    for (const Arg& a : floatArray("noiseEstimate", kNoise)) args.push_back(a);
    args.push_back(floatArg("restore", 0.25f));
    args.push_back(floatArg("jpegStrength", 0.0f));
    args.push_back(intArg("useHushel", 0));
    all.push_back({"zvBrivoRgb4", args, [](const Args& a) {
                     SweepJob j(a, kW, kH);
                     float s[17], noise[6];
                     for (std::size_t k = 0; k < kBrivoSettings.size(); ++k) s[k] = a.f(kBrivoSettings[k].first);
                     a.fill("noiseEstimate", noise);
                     const int rc = Library::symbol<decltype(&zvBrivoRgb4)>("zvBrivoRgb4")(
                         &j.job, a.i("mode"), s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11],
                         s[12], s[13], s[14], s[15], s[16], noise, a.f("restore"), a.f("jpegStrength"),
                         a.i("useHushel"));
                     return j.judge(rc == 1);
                   }});
  }
  {
    std::vector<Arg> args = jobArgs(kW, kH);
    for (const Arg& a : floatArray("noise", kNoise)) args.push_back(a);
    for (const auto& [name, usable] : kHu3Settings) args.push_back(floatArg(name, usable));
    args.push_back(intArg("chromaMedian", 0));
    all.push_back({"zvHushelHu3", args, [](const Args& a) {
                     SweepJob j(a, kW, kH);
                     float noise[6];
                     a.fill("noise", noise);
                     const int rc = Library::symbol<decltype(&zvHushelHu3)>("zvHushelHu3")(
                         &j.job, noise, a.f("strength"), a.f("lumaSmooth"), a.f("detail"), a.f("deblur"),
                         a.i("chromaMedian"), a.f("lumaBias"), a.f("chromaSmooth"), a.f("keepFirst"),
                         a.f("keepSecond"), a.f("grain"), a.f("shrinkFloor"), &sharedHu3Handle());
                     return j.judge(rc == 1);
                   }});
  }
  all.push_back({"zvHushelEstNoise",
                 {intArg("type", PS_RGB8), extentArg("rowBytes", 3 * kW + 8), extentArg("width", kW),
                  extentArg("height", kH)},
                 [](const Args& a) {
                   HostRgb image(kW, kH);
                   float out[6] = {NAN, NAN, NAN, NAN, NAN, NAN};
                   const int rc = Library::symbol<decltype(&zvHushelEstNoise)>("zvHushelEstNoise")(
                       image.bytes.data(), a.i("type"), a.i("rowBytes"), a.i("width"), a.i("height"), out);
                   Outcome o{rc == 1, true, {}};
                   for (float v : out)
                     if (!std::isfinite(v)) o = {rc == 1, false, "an estimate that is not a number"};
                   return o;
                 }});
  all.push_back({"zvKoblet",
                 {intArg("is16bit", 0), extentArg("pixelStep", 3), extentArg("rowStride", 3 * kW),
                  extentArg("width", kW), extentArg("height", kH), intArg("quality", 50), intArg("colourCode", 1),
                  intArg("shiftStep", 8), intArg("reserved", 0)},
                 [](const Args& a) {
                   // Rows twice as long as the 8-bit rows: room for the samples a 16-bit call reads.
                   HostRgb image(2 * kW, kH);
                   const int rc = Library::symbol<decltype(&zvKoblet)>("zvKoblet")(
                       a.i("is16bit"), image.bytes.data(), a.i("pixelStep"), a.i("rowStride"), a.i("width"),
                       a.i("height"), static_cast<unsigned char>(a.i("quality")), a.i("colourCode"), a.i("shiftStep"),
                       a.i("reserved"));
                   return judgedInPlace(rc > 0, image.bytes);
                 }});
  zvtest::appendDisplaySweeps(all, Library::get(), /*secondRevision=*/false);
  zvtest::appendSetupSweeps(all, Library::get());
  zvtest::appendAutoLevelSweeps(all, Library::get(), {"zvPreviewAutoLevel", "zvRGB2YCbCrAutoLevel"});
  zvtest::appendPlaneConverterSweeps(all, Library::get());
  return all;
}

ZV_EXPORT_SWEEP_TEST(Library, sweeps);

}  // namespace
