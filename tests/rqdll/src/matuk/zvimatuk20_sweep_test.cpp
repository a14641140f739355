// Every numeric argument of the masking library's exports swept over values no caller
// should pass, through the library as its callers load it: no call hangs, and none of the
// image exports answers success over an image it did not make (masks may be black: for
// them the time and the sanitizer findings are what count).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/base_export_sweeps.h"
#include "tests/support/export_sweep.h"

namespace {

using namespace zvtest::sweep;

// Builds a table of exports, each entry holding a name, its numeric arguments with one usable
// value apiece, and a callable that makes the call. The callable builds its buffers, looks the
// export up in the loaded library, passes the arguments it reads by name and turns the return
// code, often with the resulting pixels, into an Outcome. Buffers are sized by constants and not
// by the swept arguments, and apart from one long-lived handle they are built anew for each call.
// The append functions fill one shared vector, which sweeps() returns for the test macro at the
// end.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
constexpr int kW = 64, kH = 48;  // frames of the cheap drivers and masks
// The costly ones on the smallest frames they filter (the 2x filters' margins need 46 x 38).
constexpr int kVideoW = 48, kVideoH = 40;
// Used for zvKeepCutToAlpha and zvMaskAlpha. At this width the trimap splits at 32 / 3 = 10 and 64
// / 3 = 21, so even here each of the three classes has at least ten columns.
constexpr int kMattingW = 32, kMattingH = 24;

using Library = zvtest::SweptLibrary<kLibraryPath>;

// A mask of kW x kH: KEEP left, CUT right, a computed band between.
std::vector<std::uint8_t> trimap(int w = kW, int h = kH) {
  // Rows are packed without padding, so the step equals w. For the usual 64 columns the splits are
  // 64 / 3 = 21 and 128 / 3 = 42: columns 0 to 20 are 255, columns 21 to 41 are 127 and the rest
  // are 0.
  std::vector<std::uint8_t> m(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m[std::size_t(y) * w + x] = x < w / 3 ? 255 : x < 2 * w / 3 ? 127 : 0;
  return m;
}

// Frames k = 0, 1, ... of a texture panning one pixel a frame, packed RGB (or four-byte
// ARGB, alpha first) without padding.
std::vector<std::vector<unsigned char>> frames(int count, int pixelBytes, int w = kW, int h = kH) {
  std::vector<std::vector<unsigned char>> all;
  for (int k = 0; k < count; ++k) {
    std::vector<unsigned char> f(std::size_t(w) * h * pixelBytes);
    // The texture is sampled at 3 * (x + k) + c, so pixel 5 of frame 2 equals pixel 7 of frame 0.
    // With four bytes a pixel, byte 0 is a constant alpha and the channel number drops by one,
    // which gives colour byte 1 of ARGB the value that byte 0 has in RGB. Sizes of 6, 8 or 12
    // bytes let c run on past 2; those buffers serve as room for wider samples.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < pixelBytes; ++c)
          f[(std::size_t(y) * w + x) * pixelBytes + c] =
              pixelBytes == 4 && c == 0 ? 0x5A : HostRgb::textured(3 * (x + k) + c - (pixelBytes == 4), y);
    all.push_back(f);
  }
  return all;
}

// The result points into the vectors of f and owns nothing, so f has to outlive the call and must
// not be resized in between. T may add const or reinterpret the bytes as wider samples such as
// short.
template <class T>
std::vector<T*> pointers(std::vector<std::vector<unsigned char>>& f) {
  std::vector<T*> p;
  for (auto& v : f) p.push_back(reinterpret_cast<T*>(v.data()));
  return p;
}

// The twelve sharpening settings in their order.
std::vector<Arg> sharpenArgs() {
  // These names are the keys that ZV_SHARPEN_ARGS looks up, so a setting renamed or added here has
  // to change there too. The two chroma shifts are whole numbers and the other ten are
  // floating-point.
  return {floatArg("amount", 1.5f),        floatArg("epsilon", 0.01f),        floatArg("sigmaX", 1.5f),
          floatArg("sigmaY", 1.5f),        floatArg("edgeGain", 1.2f),        floatArg("chromaBlurSigmaX", 1.0f),
          floatArg("chromaBlurSigmaY", 1.0f), intArg("chromaShiftX", 1),      intArg("chromaShiftY", 0),
          floatArg("guideSigmaX", 1.0f),   floatArg("guideSigmaY", 1.0f),     floatArg("guideWeight", 0.5f)};
}
// Expands to twelve comma-separated arguments in the order the sharpening exports take them, so it
// fits only inside a call's argument list. The shifts are read with i() and the rest with at(), in
// line with the kinds given in sharpenArgs.
#define ZV_SHARPEN_ARGS(a)                                                                                      \
  a.at("amount"), a.at("epsilon"), a.at("sigmaX"), a.at("sigmaY"), a.at("edgeGain"), a.at("chromaBlurSigmaX"), \
      a.at("chromaBlurSigmaY"), a.i("chromaShiftX"), a.i("chromaShiftY"), a.at("guideSigmaX"), a.at("guideSigmaY"), \
      a.at("guideWeight")

// The first list is taken by value and grown, so shared lists such as plane or coreArgs stay
// unchanged for the next entry. The comma fold appends from left to right, which keeps the
// arguments in the order written.
template <class... Lists>
std::vector<Arg> joined(std::vector<Arg> first, const Lists&... rest) {
  (first.insert(first.end(), rest.begin(), rest.end()), ...);
  return first;
}

// The masks these exports produce are not judged: each callable passes a constant true as the
// second member of its Outcome, and just the return code varies. An all-black mask can be a right
// answer, so its bytes would prove nothing.
void appendMaskSweeps(std::vector<Export>& all) {
  // The callables read arguments by name, so what matters is that the names match. The usable step
  // equals the width because trimap() packs its rows.
  const std::vector<Arg> plane = {extentArg("step", kW), extentArg("width", kW), extentArg("height", kH)};
  all.push_back({"zvDrawLine8u",
                 joined(plane, std::vector<Arg>{intArg("x1", 5), intArg("y1", 40), intArg("x2", 60), intArg("y2", 8),
                                                intArg("radius", 3), intArg("trimapClass", 1)}),
                 [](const Args& a) {
                   auto m = trimap();
                   // The class is swept as an int but passed as one byte, so out-of-range values
                   // arrive modulo 256: 256 becomes 0 and -1 becomes 255. The usable line runs
                   // from (5, 40) to (60, 8) and so crosses all three parts of the mask.
                   const int rc = Library::symbol<decltype(&zvDrawLine8u)>("zvDrawLine8u")(
                       m.data(), a.i("step"), a.i("width"), a.i("height"), a.i("x1"), a.i("y1"), a.i("x2"), a.i("y2"),
                       a.i("radius"), std::uint8_t(a.i("trimapClass")));
                   return Outcome{rc == 1, true, {}};
                 }});
  // The seed (30, 20) lies in the middle band, columns 21 to 41, whose value of 127 is between the
  // cut level 50 and the keep level 200. The usable case therefore starts in undecided pixels and
  // not in a settled area.
  all.push_back({"zvFloodFillAlpha",
                 joined(plane, std::vector<Arg>{intArg("seedX", 30), intArg("seedY", 20), intArg("keepLevel", 200),
                                                intArg("cutLevel", 50), intArg("trimapClass", 1),
                                                intArg("connectivity", 1)}),
                 [](const Args& a) {
                   auto m = trimap();
                   // The export needs somewhere to report the changed rectangle. Its contents are
                   // not checked here.
                   MaskRect changed{};
                   const int rc = Library::symbol<decltype(&zvFloodFillAlpha)>("zvFloodFillAlpha")(
                       m.data(), a.i("step"), a.i("width"), a.i("height"), a.i("seedX"), a.i("seedY"),
                       std::uint8_t(a.i("keepLevel")), std::uint8_t(a.i("cutLevel")), std::uint8_t(a.i("trimapClass")),
                       a.i("connectivity"), &changed);
                   return Outcome{rc == 1, true, {}};
                 }});
  // With levels 200 and 50 the three mask values 255, 127 and 0 fall above, between and below
  // them, so the usable case has pixels of each sort.
  all.push_back({"zvScaleAlpha",
                 joined(plane, std::vector<Arg>{intArg("keepLevel", 200), intArg("cutLevel", 50), intArg("keepSettled", 1)}),
                 [](const Args& a) {
                   auto m = trimap();
                   const int rc = Library::symbol<decltype(&zvScaleAlpha)>("zvScaleAlpha")(
                       m.data(), a.i("step"), a.i("width"), a.i("height"), std::uint8_t(a.i("keepLevel")),
                       std::uint8_t(a.i("cutLevel")), a.i("keepSettled"));
                   return Outcome{rc == 1, true, {}};
                 }});
  all.push_back({"zvMaskBBox",
                 joined(std::vector<Arg>{intArg("sixteenBit", 0)}, plane,
                        std::vector<Arg>{intArg("reserved", 0), intArg("keepLevel", 200), intArg("cutLevel", 50)}),
                 [](const Args& a) {
                   // Twice the width in bytes holds 64 two-byte samples a row, 128 * 48 = 6144
                   // bytes. The usable 8-bit case reads the same memory with a step of 64 and so
                   // uses the first half of it.
                   std::vector<std::uint8_t> m = trimap(2 * kW, kH);  // room for 16-bit samples
                   int x = 0, w = 0, y = 0, h = 0, keep = 0, cut = 0;
                   // The step is swept in samples and passed in bytes: 64 becomes 128 once
                   // sixteenBit is not zero. Zero and negative steps go through as they are, so
                   // the export sees exactly the bad value. The six results are received but not
                   // compared.
                   const int rc = Library::symbol<decltype(&zvMaskBBox)>("zvMaskBBox")(
                       a.i("sixteenBit"), m.data(), a.i("step") * (a.i("sixteenBit") && a.i("step") > 0 ? 2 : 1),
                       a.i("width"), a.i("height"), &x, &w, &y, &h, &keep, &cut, a.i("reserved"), a.i("keepLevel"),
                       a.i("cutLevel"));
                   return Outcome{rc == 1, true, {}};
                 }});
  all.push_back({"zvShowImageAlpha",
                 {extentArg("displayStep", 4 * kW), extentArg("width", kW), extentArg("height", kH),
                  extentArg("maskStep", kW), intArg("keepLevel", 200), intArg("cutLevel", 50), intArg("displayType", 1)},
                 [](const Args& a) {
                   // The display has four bytes a pixel, 4 * 64 = 256 a row, while the mask has
                   // one, which is why the two steps are separate arguments. The grey fill of 70
                   // gives the overlay a picture to work on.
                   std::vector<std::uint8_t> display(std::size_t(4) * kW * kH, 70);
                   const auto m = trimap();
                   const std::uint8_t background[4] = {10, 20, 30, 255};
                   const int rc = Library::symbol<decltype(&zvShowImageAlpha)>("zvShowImageAlpha")(
                       display.data(), a.i("displayStep"), a.i("width"), a.i("height"), m.data(), a.i("maskStep"),
                       std::uint8_t(a.i("keepLevel")), std::uint8_t(a.i("cutLevel")), a.i("displayType"), background);
                   return Outcome{rc == 1, true, {}};
                 }});
  // The usable region is the whole 32 x 24 frame. The region's origin, its size and the margin are
  // swept separately, so each can leave the frame while the others stay usable.
  all.push_back({"zvKeepCutToAlpha",
                 {extentArg("imageStep", 4 * kMattingW), extentArg("maskStep", kMattingW), extentArg("width", kMattingW),
                  extentArg("height", kMattingH), intArg("roiX", 0), intArg("roiY", 0), intArg("roiWidth", kMattingW),
                  intArg("roiHeight", kMattingH), intArg("margin", 4), intArg("highQuality", 0)},
                 [](const Args& a) {
                   auto image = frames(1, 4, kMattingW, kMattingH);
                   auto m = trimap(kMattingW, kMattingH);
                   // Value initialisation zeroes the fields that are not set below. The struct
                   // holds bare pointers to image and m, so both have to live until the call
                   // returns.
                   KeepCutParams p{};
                   p.image = image[0].data();
                   p.imageStep = a.i("imageStep");
                   p.mask = m.data();
                   p.maskStep = a.i("maskStep");
                   p.width = a.i("width");
                   p.height = a.i("height");
                   p.roiX = a.i("roiX");
                   p.roiY = a.i("roiY");
                   p.roiWidth = a.i("roiWidth");
                   p.roiHeight = a.i("roiHeight");
                   p.margin = a.i("margin");
                   const int rc = Library::symbol<decltype(&zvKeepCutToAlpha)>("zvKeepCutToAlpha")(&p, a.i("highQuality"));
                   // Both 0 and 1 count as success for this export, unlike its neighbours, where 1
                   // alone does.
                   return Outcome{rc == 0 || rc == 1, true, {}};
                 }});
  all.push_back({"zvMaskAlpha",
                 {extentArg("planeStep", kMattingW), extentArg("trimapStep", kMattingW), extentArg("width", kMattingW),
                  extentArg("height", kMattingH), intArg("reserved", 0), floatArg("workload", 0.0f), intArg("solverHigh", 255),
                  intArg("solverLow", 0), intArg("stretchHigh", 255), intArg("stretchLow", 0)},
                 [](const Args& a) {
                   // Three one-byte frames serve as the three colour planes. Frame k is shifted by
                   // k pixels, so sample x of plane 1 equals sample x + 1 of plane 0, and the
                   // planes differ from one another.
                   auto colour = frames(3, 1, kMattingW, kMattingH);
                   std::uint8_t* planes[3] = {colour[0].data(), colour[1].data(), colour[2].data()};
                   auto m = trimap(kMattingW, kMattingH);
                   MaskAlphaParams p{};
                   p.planes = planes;
                   p.planeStep = a.i("planeStep");
                   p.trimap = m.data();
                   p.trimapStep = a.i("trimapStep");
                   p.width = a.i("width");
                   p.height = a.i("height");
                   const int rc = Library::symbol<decltype(&zvMaskAlpha)>("zvMaskAlpha")(
                       &p, a.i("reserved"), a.f("workload"), a.i("solverHigh"), a.i("solverLow"), a.i("stretchHigh"),
                       a.i("stretchLow"));
                   return Outcome{rc == 1, true, {}};
                 }});
  all.push_back({"zvfilterIm8u", joined(plane, std::vector<Arg>{intArg("mode", 1)}), [](const Args& a) {
                   auto m = trimap();
                   const int rc = Library::symbol<decltype(&zvfilterIm8u)>("zvfilterIm8u")(m.data(), a.i("step"), a.i("width"),
                                                                                 a.i("height"), a.i("mode"));
                   return Outcome{rc == 1, true, {}};
                 }});
}

// These drivers write their result over their input, so the buffer that goes in is also the one
// judged afterwards.
void appendFrameDriverSweeps(std::vector<Export>& all) {
  all.push_back({"sharpenRgb",
                 joined(std::vector<Arg>{intArg("sampleType", 0), extentArg("rowStep", 3 * kW), extentArg("width", kW),
                                         extentArg("height", kH)},
                        sharpenArgs(), std::vector<Arg>{intArg("unused", 0)}),
                 [](const Args& a) {
                   // Six bytes a pixel hold three 16-bit samples. In the usable 8-bit case a row
                   // is 3 * 64 = 192 bytes; a sample type other than 0 doubles a positive step to
                   // 384, which is exactly one row of this buffer.
                   auto f = frames(1, 6);  // room for 16-bit samples
                   const int rc = Library::symbol<decltype(&sharpenRgb)>("sharpenRgb")(
                       a.i("sampleType"), f[0].data(), a.i("rowStep") * (a.i("sampleType") && a.i("rowStep") > 0 ? 2 : 1),
                       a.i("width"), a.i("height"), ZV_SHARPEN_ARGS(a), a.i("unused"));
                   return judgedInPlace(rc == 1, f[0]);
                 }});
  all.push_back({"sharpenLumaChannel",
                 {intArg("sampleType", 0), intArg("kind", 1), extentArg("rowStep", kW), extentArg("width", kW),
                  extentArg("height", kH), floatArg("amount", 2.0f), floatArg("epsilon", 0.01f), floatArg("sigmaX", 1.5f),
                  floatArg("sigmaY", 1.5f), floatArg("edgeGain", 1.2f)},
                 [](const Args& a) {
                   auto f = frames(1, 8);  // room for four 16-bit samples a pixel
                   const int kind = a.i("kind");
                   // The step is swept in samples of a single plane and scaled to bytes by the
                   // sample size and, for kinds 3 and 4, by the samples in a pixel. Kind 4 with a
                   // 16-bit type gives 64 * 2 * 4 = 512 bytes, the full row of the buffer, and
                   // kind 3 with 8-bit samples gives 192. Other kinds count as one sample a pixel,
                   // and steps of zero or less pass unscaled.
                   const int rc = Library::symbol<decltype(&sharpenLumaChannel)>("sharpenLumaChannel")(
                       a.i("sampleType"), f[0].data(), kind,
                       a.i("rowStep") * (a.i("rowStep") > 0 ? (a.i("sampleType") ? 2 : 1) * (kind == 3 || kind == 4 ? kind : 1) : 1),
                       a.i("width"), a.i("height"), a.at("amount"), a.at("epsilon"), a.at("sigmaX"), a.at("sigmaY"),
                       a.at("edgeGain"));
                   return judgedInPlace(rc == 1, f[0]);
                 }});
  // The sigmas and own weights are four separate arguments each, so one element can go bad while
  // the other three stay usable. The callable gathers them into arrays again with fill().
  all.push_back({"upscale2xInPlaceRGB",
                 joined(std::vector<Arg>{extentArg("width", kVideoW), extentArg("height", kVideoH)},
                        floatArray("sigmas", {12, 12, 12, 12}), floatArray("ownWeights", {0.2f, 0.2f, 0.2f, 0.2f}),
                        std::vector<Arg>{floatArg("amount", 1.2f), floatArg("sharpenSigma", 1.0f),
                                         floatArg("edgeGain", 1.2f), intArg("clampTwice", 0), intArg("showWeights", 0)}),
                 [](const Args& a) {
                   // A packed 48 x 40 RGB frame of 5760 bytes is the only image passed. No output
                   // buffer goes along, so the result is judged in this same frame.
                   auto f = frames(1, 3, kVideoW, kVideoH);
                   float sigmas[4], own[4];
                   a.fill("sigmas", sigmas);
                   a.fill("ownWeights", own);
                   const int rc = Library::symbol<decltype(&upscale2xInPlaceRGB)>("upscale2xInPlaceRGB")(
                       f[0].data(), a.i("width"), a.i("height"), sigmas, own, a.f("amount"), a.f("sharpenSigma"),
                       a.f("edgeGain"), a.i("clampTwice"), a.i("showWeights"));
                   return judgedInPlace(rc == 1, f[0]);
                 }});
}

// The sharpeners of the other layouts, the 16-bit single-frame 2x and the upsampler.
void appendMoreFrameDriverSweeps(std::vector<Export>& all) {
  // Shared by the layouts with four samples a pixel. The exports for 16-bit and 32-bit YCbCr have
  // three wider samples a pixel and list their own row steps instead.
  const std::vector<Arg> frame = {extentArg("rowStep", 4 * kW), extentArg("width", kW), extentArg("height", kH)};
  all.push_back({"sharpenInterleavedYCbCr8u",
                 joined(std::vector<Arg>{extentArg("pixelStep", 4)}, frame, sharpenArgs()), [](const Args& a) {
                   auto f = frames(1, 4);
                   const int rc = Library::symbol<decltype(&sharpenInterleavedYCbCr8u)>("sharpenInterleavedYCbCr8u")(
                       f[0].data(), a.i("pixelStep"), a.i("rowStep"), a.i("width"), a.i("height"), ZV_SHARPEN_ARGS(a));
                   return judgedInPlace(rc == 1, f[0]);
                 }});
  // The row step is in bytes although the samples are shorts: three samples of two bytes make 6 *
  // 64 = 384.
  all.push_back({"sharpenInterleavedYCbCr16s", joined(std::vector<Arg>{extentArg("rowStep", 6 * kW), extentArg("width", kW),
                                                                       extentArg("height", kH)},
                                                      sharpenArgs()),
                 [](const Args& a) {
                   // Each short is made of two neighbouring texture bytes, so the samples run over
                   // the whole 16-bit range, negative values included. The Outcome rests on the
                   // return code alone.
                   auto f = frames(1, 6);
                   const int rc = Library::symbol<decltype(&sharpenInterleavedYCbCr16s)>("sharpenInterleavedYCbCr16s")(
                       reinterpret_cast<short*>(f[0].data()), a.i("rowStep"), a.i("width"), a.i("height"),
                       ZV_SHARPEN_ARGS(a));
                   return Outcome{rc == 1, true, {}};
                 }});
  // The same arrangement with four-byte samples, 12 * 64 = 768 bytes a row. The ints too are put
  // together from texture bytes and can hold very large values of either sign.
  all.push_back({"sharpenInterleavedYCbCr32s", joined(std::vector<Arg>{extentArg("rowStep", 12 * kW), extentArg("width", kW),
                                                                       extentArg("height", kH)},
                                                      sharpenArgs()),
                 [](const Args& a) {
                   auto f = frames(1, 12);
                   const int rc = Library::symbol<decltype(&sharpenInterleavedYCbCr32s)>("sharpenInterleavedYCbCr32s")(
                       reinterpret_cast<int*>(f[0].data()), a.i("rowStep"), a.i("width"), a.i("height"),
                       ZV_SHARPEN_ARGS(a));
                   return Outcome{rc == 1, true, {}};
                 }});
  all.push_back({"sharpenArgbYCbCr", joined(std::vector<Arg>{intArg("sampleType", 0)}, frame, sharpenArgs()),
                 [](const Args& a) {
                   // Eight bytes a pixel are four 16-bit samples. The usable step of 256 bytes is
                   // doubled to 512 for a sample type other than 0, as in the sharpenRgb entry.
                   auto f = frames(1, 8);  // room for 16-bit samples
                   const int rc = Library::symbol<decltype(&sharpenArgbYCbCr)>("sharpenArgbYCbCr")(
                       a.i("sampleType"), f[0].data(), a.i("rowStep") * (a.i("sampleType") && a.i("rowStep") > 0 ? 2 : 1),
                       a.i("width"), a.i("height"), ZV_SHARPEN_ARGS(a));
                   return judgedInPlace(rc == 1, f[0]);
                 }});
  all.push_back({"upscale2xInPlaceRGB16",
                 joined(std::vector<Arg>{extentArg("width", kVideoW), extentArg("height", kVideoH)},
                        floatArray("sigmas", {12, 12, 12, 12}), floatArray("ownWeights", {0.2f, 0.2f, 0.2f, 0.2f}),
                        std::vector<Arg>{floatArg("amount", 1.2f), floatArg("sharpenSigma", 1.0f),
                                         floatArg("edgeGain", 1.2f), intArg("clampTwice", 0), intArg("showWeights", 0)}),
                 [](const Args& a) {
                   std::vector<short> f(std::size_t(3) * kVideoW * kVideoH);
                   // Index k is split into a sample column and a row of 3 * 48 = 144 samples: k =
                   // 150 is column 6 of row 1, the red sample of pixel 2. This is the texture of
                   // frames() scaled by 64, and even a byte value of 255 gives 16320, well inside
                   // a short.
                   for (std::size_t k = 0; k < f.size(); ++k) f[k] = short(64 * HostRgb::textured(int(k % (3 * kVideoW)), int(k / (3 * kVideoW))));
                   float sigmas[4], own[4];
                   a.fill("sigmas", sigmas);
                   a.fill("ownWeights", own);
                   const int rc = Library::symbol<decltype(&upscale2xInPlaceRGB16)>("upscale2xInPlaceRGB16")(
                       f.data(), a.i("width"), a.i("height"), sigmas, own, a.f("amount"), a.f("sharpenSigma"),
                       a.f("edgeGain"), a.i("clampTwice"), a.i("showWeights"));
                   return judgedInPlace(rc == 1, f);
                 }});
  // The source is a packed RGB frame, so a pixel step of 3 leads from one sample of a channel to
  // the next one of the same channel.
  all.push_back({"upsample2xChannel",
                 {extentArg("pixelStep", 3), extentArg("rowStep", 3 * kW), extentArg("width", kW), extentArg("height", kH),
                  extentArg("destinationRowStep", 6 * kW), intArg("xFactor", 2), intArg("yFactor", 2)},
                 [](const Args& a) {
                   auto f = frames(1, 3);
                   // Room for the doubled frame, 128 * 96 pixels of three bytes, whose row is the
                   // usable destination step of 6 * 64 = 384. The bytes are not judged, so the
                   // return code decides the Outcome.
                   std::vector<unsigned char> out(std::size_t(12) * kW * kH, HostRgb::kUntouched);
                   const int rc = Library::symbol<decltype(&upsample2xChannel)>("upsample2xChannel")(
                       f[0].data(), a.i("pixelStep"), a.i("rowStep"), a.i("width"), a.i("height"), out.data(),
                       a.i("destinationRowStep"), a.i("xFactor"), a.i("yFactor"));
                   return Outcome{rc == 1, true, {}};
                 }});
}

// The five-frame deinterlacing drivers.
void appendDeinterlaceSweeps(std::vector<Export>& all) {
  // The three drivers differ in their other settings but share the frame size and the two field
  // flags. The block driver lists these itself, because its block coordinates stand between them.
  const std::vector<Arg> size = {extentArg("width", kVideoW), extentArg("height", kVideoH), intArg("centreEven", 1),
                                 intArg("topFieldFirst", 1)};
  all.push_back({"deinterlaceFramesRGB",
                 joined(size, std::vector<Arg>{intArg("mode", 0), floatArg("missingSigma", 4.0f),
                                               floatArg("currentSigma", 2.0f), intArg("listSize", 2)}),
                 [](const Args& a) {
                   auto f = frames(5, 3, kVideoW, kVideoH);
                   auto p = pointers<unsigned char>(f);
                   const int rc = Library::symbol<decltype(&deinterlaceFramesRGB)>("deinterlaceFramesRGB")(
                       p.data(), a.i("width"), a.i("height"), a.i("centreEven"), a.i("topFieldFirst"), a.i("mode"),
                       a.f("missingSigma"), a.f("currentSigma"), a.i("listSize"));
                   // The result replaces the middle one of the five frames, so f[2] is the one
                   // judged. The other four are input.
                   return judgedInPlace(rc == 1, f[2]);
                 }});
  all.push_back({"deinterlaceCoreFramesRGB",
                 joined(size, std::vector<Arg>{floatArg("sigma", 4.0f), floatArg("ownWeight", 0.03f),
                                               floatArg("chromaWeight", 0.5f), intArg("listSize", 2),
                                               floatArg("balance", 0.65f)},
                        floatArray("errorSigmas", {1.2f, 1.2f}), std::vector<Arg>{intArg("showWeights", 0)}),
                 [](const Args& a) {
                   auto f = frames(5, 3, kVideoW, kVideoH);
                   auto p = pointers<unsigned char>(f);
                   float errorSigmas[2];
                   a.fill("errorSigmas", errorSigmas);
                   const int rc = Library::symbol<decltype(&deinterlaceCoreFramesRGB)>("deinterlaceCoreFramesRGB")(
                       p.data(), a.i("width"), a.i("height"), a.i("centreEven"), a.i("topFieldFirst"), a.f("sigma"),
                       a.f("ownWeight"), a.f("chromaWeight"), a.i("listSize"), a.f("balance"), errorSigmas,
                       a.i("showWeights"));
                   return judgedInPlace(rc == 1, f[2]);
                 }});
  // The usable block covers columns 4 to 35 and rows 4 to 27 of the 48 x 40 frame, leaving a
  // border on every side.
  all.push_back({"deinterlaceFramesARGBBlock",
                 {intArg("ignored", 0), extentArg("outputStep", 4 * kVideoW), extentArg("width", kVideoW),
                  extentArg("height", kVideoH), intArg("x", 4), intArg("y", 4), intArg("bw", 32), intArg("bh", 24),
                  intArg("centreEven", 1), intArg("topFieldFirst", 1), floatArg("sigma", 4.0f), floatArg("ownWeight", 0.03f),
                  intArg("listSize", 2), floatArg("balance", 0.65f), intArg("showWeights", 0)},
                 [](const Args& a) {
                   auto f = frames(5, 4, kVideoW, kVideoH);
                   auto p = pointers<const unsigned char>(f);
                   std::vector<int> steps(5, 4 * kVideoW);
                   // The output is separate from the frames here and starts at the marker value,
                   // so a pixel the export skipped can be told from one it wrote.
                   std::vector<unsigned char> out(std::size_t(4) * kVideoW * kVideoH, HostRgb::kUntouched);
                   const int rc = Library::symbol<decltype(&deinterlaceFramesARGBBlock)>("deinterlaceFramesARGBBlock")(
                       p.data(), steps.data(), a.i("ignored"), out.data(), a.i("outputStep"), a.i("width"),
                       a.i("height"), a.i("x"), a.i("y"), a.i("bw"), a.i("bh"), a.i("centreEven"), a.i("topFieldFirst"),
                       a.f("sigma"), a.f("ownWeight"), a.i("listSize"), a.f("balance"), a.i("showWeights"));
                   std::vector<unsigned char> block;
                   // The block is clipped to the frame before it is read back, which keeps every
                   // index inside out. With x = -4 and bw = 32 the columns are 0 to 27. The sums
                   // are made in long long because x and bw can be swept close to the limits of
                   // int, and a block outside the frame gives an empty range.
                   const long long x0 = std::max(a.i("x"), 0), y0 = std::max(a.i("y"), 0);
                   const long long x1 = std::min<long long>(kVideoW, (long long)a.i("x") + a.i("bw"));
                   const long long y1 = std::min<long long>(kVideoH, (long long)a.i("y") + a.i("bh"));
                   for (long long y = y0; y < y1; ++y)
                     for (long long x = x0; x < x1; ++x)
                       for (int c = 1; c < 4; ++c) block.push_back(out[(std::size_t(y) * kVideoW + x) * 4 + c]);
                   return judged(rc == 1, block, HostRgb::kUntouched);
                 }});
}

// The candidate filter's settings in their order, keep and errSigma as arrays.
std::vector<Arg> candidateArgs(bool errSigma) {
  // Shared by the two 8-bit candidate filters. Only the whole-frame export takes the error sigmas,
  // so its entry asks for them and the block export's entry does not.
  std::vector<Arg> args = {floatArg("sigma", 12.0f), floatArg("amount", 1.2f), floatArg("ownWeight", 0.2f),
                           floatArg("chroma", 0.5f)};
  // Each array element becomes an argument of its own under the array's name. The callables
  // collect both with fill("keep", keep), so the size of the array there has to match the two
  // values here.
  for (const Arg& k : intArray("keep", {2, 4})) args.push_back(k);
  args.push_back(floatArg("balance", 0.5f));
  if (errSigma)
    for (const Arg& e : floatArray("errSigma", {1.2f, 1.2f})) args.push_back(e);
  args.push_back(intArg("showWeights", 0));
  return args;
}

// Every phase starts from the same usable value, and the sweep can then spoil one phase at a time.
// The callables gather the four into a float[4].
std::vector<Arg> phaseArgs(const std::string& name, float usable) { return floatArray(name, {usable, usable, usable, usable}); }

void appendSequenceSweeps(std::vector<Export>& all) {
  // One neighbour on each side, n = 1, goes with the three frames built below. The filter writes
  // over the middle frame, f[1], which is therefore the one judged.
  all.push_back({"filterFramesRGB", joined(std::vector<Arg>{intArg("n", 1), extentArg("width", kW), extentArg("height", kH)},
                                           candidateArgs(true)),
                 [](const Args& a) {
                   auto f = frames(3, 3);
                   auto p = pointers<unsigned char>(f);
                   int keep[2];
                   float errSigma[2];
                   a.fill("keep", keep);
                   a.fill("errSigma", errSigma);
                   const int n = a.i("n");
                   const int rc = Library::symbol<decltype(&filterFramesRGB)>("filterFramesRGB")(
                       p.data(), n, a.i("width"), a.i("height"), a.f("sigma"), a.f("amount"), a.f("ownWeight"),
                       a.f("chroma"), keep, a.f("balance"), errSigma, a.i("showWeights"));
                   return judgedInPlace(rc == 1, f[1]);
                 }});
  all.push_back({"filterFramesARGBBlock",
                 joined(std::vector<Arg>{intArg("type", 0), extentArg("width", kW), extentArg("height", kH),
                                         intArg("count", 3), intArg("x", 4), intArg("y", 4), intArg("bw", 40),
                                         intArg("bh", 32), extentArg("outputStep", 4 * kW)},
                        candidateArgs(false)),
                 [](const Args& a) {
                   // The usable count is 3, but nine frames and nine steps are at hand, so counts
                   // up to 9 find a valid pointer and step at each index.
                   auto f = frames(9, 4);
                   auto p = pointers<unsigned char>(f);
                   std::vector<int> steps(9, 4 * kW);
                   std::vector<unsigned char> out(std::size_t(4) * kW * kH, HostRgb::kUntouched);
                   int keep[2];
                   a.fill("keep", keep);
                   const int rc = Library::symbol<decltype(&filterFramesARGBBlock)>("filterFramesARGBBlock")(
                       a.i("type"), p.data(), steps.data(), a.i("width"), a.i("height"), a.i("count"), a.i("x"),
                       a.i("y"), a.i("bw"), a.i("bh"), out.data(), a.i("outputStep"), a.f("sigma"), a.f("amount"),
                       a.f("ownWeight"), a.f("chroma"), keep, a.f("balance"), a.i("showWeights"));
                   // The block's colour bytes (types 1 and 2 write nothing by their contract).
                   if (rc == 1 && a.i("type") != 0) return succeeded();
                   std::vector<unsigned char> block;
                   // The usable block is 40 x 32 at (4, 4), so columns 4 to 43 and rows 4 to 35
                   // are read back. The sum is made in long long and cut to the frame size before
                   // it returns to int, so a very large width cannot overflow.
                   const int x0 = std::max(a.i("x"), 0), y0 = std::max(a.i("y"), 0);
                   const int x1 = int(std::min<long long>(kW, (long long)a.i("x") + a.i("bw")));
                   const int y1 = int(std::min<long long>(kH, (long long)a.i("y") + a.i("bh")));
                   for (int y = y0; y < y1; ++y)
                     for (int x = x0; x < x1; ++x)
                       for (int c = 1; c < 4; ++c) block.push_back(out[(std::size_t(y) * kW + x) * 4 + c]);
                   return judged(rc == 1, block, HostRgb::kUntouched);
                 }});
  // Centre 3 is the middle of seven frames numbered 0 to 6.
  all.push_back({"sr2xFramesRGB",
                 joined(std::vector<Arg>{intArg("centre", 3), extentArg("width", kVideoW), extentArg("height", kVideoH)},
                        phaseArgs("sigma", 12.0f), phaseArgs("ownWeight", 0.2f),
                        std::vector<Arg>{intArg("listSize", 4), intArg("showWeights", 0)}),
                 [](const Args& a) {
                   auto f = frames(7, 3, kVideoW, kVideoH);
                   auto p = pointers<const unsigned char>(f);
                   // Packed RGB at twice the size each way, 96 * 80 * 3 = 23040 bytes. The export
                   // fills the whole picture, so all of it is judged and not just a block.
                   std::vector<unsigned char> out(std::size_t(12) * kVideoW * kVideoH, HostRgb::kUntouched);
                   float sigma[4], own[4];
                   a.fill("sigma", sigma);
                   a.fill("ownWeight", own);
                   const int rc = Library::symbol<decltype(&sr2xFramesRGB)>("sr2xFramesRGB")(
                       p.data(), a.i("centre"), a.i("width"), a.i("height"), out.data(), sigma, own, a.i("listSize"),
                       a.i("showWeights"));
                   return judged(rc == 1, out, HostRgb::kUntouched);
                 }});
  // Used by both the whole-frame and the block export, which take these settings in the same
  // order. The blur export adds its spatial and temporal sigmas after them.
  const std::vector<Arg> coreArgs = joined(phaseArgs("sigma", 12.0f), std::vector<Arg>{floatArg("amount", 1.2f)},
                                           phaseArgs("ownWeight", 0.2f), phaseArgs("chromaWeight", 0.5f),
                                           intArray("listSizes", {3, 3}), phaseArgs("balance", 0.5f));
  all.push_back({"sr2xBlurFramesRGB",
                 joined(std::vector<Arg>{intArg("centre", 3), extentArg("width", kVideoW), extentArg("height", kVideoH)}, coreArgs,
                        phaseArgs("spatialSigma", 1.2f), phaseArgs("temporalSigma", 1.2f),
                        std::vector<Arg>{intArg("showWeights", 0)}),
                 [](const Args& a) {
                   auto f = frames(7, 3, kVideoW, kVideoH);
                   auto p = pointers<const unsigned char>(f);
                   std::vector<unsigned char> out(std::size_t(12) * kVideoW * kVideoH, HostRgb::kUntouched);
                   // These arrays are local and refilled on every run, so nothing an export writes
                   // into them can reach the next run.
                   float sigma[4], own[4], chroma[4], balance[4], spatial[4], temporal[4];
                   int lists[2];
                   a.fill("sigma", sigma);
                   a.fill("ownWeight", own);
                   a.fill("chromaWeight", chroma);
                   a.fill("balance", balance);
                   a.fill("spatialSigma", spatial);
                   a.fill("temporalSigma", temporal);
                   a.fill("listSizes", lists);
                   const int rc = Library::symbol<decltype(&sr2xBlurFramesRGB)>("sr2xBlurFramesRGB")(
                       p.data(), a.i("centre"), a.i("width"), a.i("height"), out.data(), sigma, a.f("amount"), own,
                       chroma, lists, balance, spatial, temporal, a.i("showWeights"));
                   return judged(rc == 1, out, HostRgb::kUntouched);
                 }});
  // The usable block of 24 x 16 source pixels at (8, 8) stays inside the 48 x 40 frame, and the
  // output step is a doubled row of four-byte pixels, 8 * 48 = 384.
  all.push_back({"sr2xFramesARGBBlock",
                 joined(std::vector<Arg>{extentArg("width", kVideoW), extentArg("height", kVideoH), intArg("count", 7),
                                         intArg("x", 8), intArg("y", 8), intArg("bw", 24), intArg("bh", 16),
                                         extentArg("outputStep", 8 * kVideoW)},
                        coreArgs, std::vector<Arg>{intArg("showWeights", 0)}),
                 [](const Args& a) {
                   auto f = frames(7, 4, kVideoW, kVideoH);
                   auto p = pointers<const unsigned char>(f);
                   std::vector<int> steps(7, 4 * kVideoW);
                   std::vector<unsigned char> out(std::size_t(16) * kVideoW * kVideoH, HostRgb::kUntouched);
                   float sigma[4], own[4], chroma[4], balance[4];
                   int lists[2];
                   a.fill("sigma", sigma);
                   a.fill("ownWeight", own);
                   a.fill("chromaWeight", chroma);
                   a.fill("balance", balance);
                   a.fill("listSizes", lists);
                   const int rc = Library::symbol<decltype(&sr2xFramesARGBBlock)>("sr2xFramesARGBBlock")(
                       p.data(), steps.data(), a.i("width"), a.i("height"), a.i("count"), a.i("x"), a.i("y"), a.i("bw"),
                       a.i("bh"), out.data(), a.i("outputStep"), sigma, a.f("amount"), own, chroma, lists, balance,
                       a.i("showWeights"));
                   std::vector<unsigned char> block;  // the block's doubled colour bytes
                   // Block coordinates are given in source pixels while the output is doubled, so
                   // clipping comes first and doubling after it. The usable block becomes columns
                   // 16 to 63 and rows 16 to 47, which is 48 * 32 * 3 = 4608 colour bytes. With x
                   // = -3 the columns start at 0 and end before 2 * 21 = 42.
                   const long long x0 = 2LL * std::max(a.i("x"), 0), y0 = 2LL * std::max(a.i("y"), 0);
                   const long long x1 = 2 * std::min<long long>(kVideoW, (long long)a.i("x") + a.i("bw"));
                   const long long y1 = 2 * std::min<long long>(kVideoH, (long long)a.i("y") + a.i("bh"));
                   for (long long y = y0; y < y1; ++y)
                     for (long long x = x0; x < x1; ++x)
                       for (int c = 1; c < 4; ++c) block.push_back(out[(std::size_t(y) * 2 * kVideoW + x) * 4 + c]);
                   return judged(rc == 1, block, HostRgb::kUntouched);
                 }});
}

// The 16-bit whole-frame candidate driver and the luma 2x block driver.
void appendMoreSequenceSweeps(std::vector<Export>& all) {
  // The unused arguments stand where filterFramesRGB has its sigma, amount, own weight, chroma and
  // balance. The places of its two arrays, keep and the error sigmas, are given null pointers.
  all.push_back({"filterFramesRGB16",
                 {intArg("n", 1), extentArg("width", kW), extentArg("height", kH), floatArg("unused1", 0),
                  floatArg("unused2", 0), floatArg("unused3", 0), floatArg("unused4", 0), floatArg("unused6", 0),
                  intArg("showWeights", 0)},
                 [](const Args& a) {
                   auto f = frames(3, 6);  // 16-bit RGB samples of the texture's bytes, below 32768
                   // On a little-endian machine the odd bytes are the high halves of the samples.
                   // Masking them with 0x3F caps a sample at 0x3FFF = 16383, so none of the shorts
                   // is negative; a high byte of 0xC8, for example, becomes 0x08.
                   for (auto& frame : f)
                     for (std::size_t k = 1; k < frame.size(); k += 2) frame[k] &= 0x3F;
                   auto p = pointers<short>(f);
                   const int rc = Library::symbol<decltype(&filterFramesRGB16)>("filterFramesRGB16")(
                       p.data(), a.i("n"), a.i("width"), a.i("height"), a.f("unused1"), a.f("unused2"), a.f("unused3"),
                       a.f("unused4"), nullptr, a.f("unused6"), nullptr, a.i("showWeights"));
                   return Outcome{rc == 1, true, {}};
                 }});
  // Takes the arguments of sr2xFramesARGBBlock without the chroma weights, and its two list sizes
  // go by the name keep.
  all.push_back({"sr2xLumaFramesARGBBlock",
                 joined(std::vector<Arg>{extentArg("width", kVideoW), extentArg("height", kVideoH), intArg("count", 7),
                                         intArg("x", 8), intArg("y", 8), intArg("bw", 24), intArg("bh", 16),
                                         extentArg("outputStep", 8 * kVideoW)},
                        phaseArgs("sigma", 12.0f), std::vector<Arg>{floatArg("amount", 1.2f)},
                        phaseArgs("ownWeight", 0.2f), intArray("keep", {2, 4}), phaseArgs("balance", 0.5f),
                        std::vector<Arg>{intArg("showWeights", 0)}),
                 [](const Args& a) {
                   auto f = frames(7, 4, kVideoW, kVideoH);
                   auto p = pointers<const unsigned char>(f);
                   std::vector<int> steps(7, 4 * kVideoW);
                   std::vector<unsigned char> out(std::size_t(16) * kVideoW * kVideoH, HostRgb::kUntouched);
                   // The balance has to be rebuilt from the arguments each time, because this
                   // driver can write zeros into the caller's array.
                   float sigma[4], own[4], balance[4];
                   int keep[2];
                   a.fill("sigma", sigma);
                   a.fill("ownWeight", own);
                   a.fill("balance", balance);
                   a.fill("keep", keep);
                   const int rc = Library::symbol<decltype(&sr2xLumaFramesARGBBlock)>("sr2xLumaFramesARGBBlock")(
                       p.data(), steps.data(), a.i("width"), a.i("height"), a.i("count"), a.i("x"), a.i("y"), a.i("bw"),
                       a.i("bh"), out.data(), a.i("outputStep"), sigma, a.f("amount"), own, keep, balance,
                       a.i("showWeights"));
                   std::vector<unsigned char> block;  // the block's doubled colour bytes
                   // The same clip-then-double as in the other 2x block driver: the usable block
                   // is read back as columns 16 to 63 and rows 16 to 47 of the 96 x 80 output.
                   const long long x0 = 2LL * std::max(a.i("x"), 0), y0 = 2LL * std::max(a.i("y"), 0);
                   const long long x1 = 2 * std::min<long long>(kVideoW, (long long)a.i("x") + a.i("bw"));
                   const long long y1 = 2 * std::min<long long>(kVideoH, (long long)a.i("y") + a.i("bh"));
                   for (long long y = y0; y < y1; ++y)
                     for (long long x = x0; x < x1; ++x)
                       for (int c = 1; c < 4; ++c) block.push_back(out[(std::size_t(y) * 2 * kVideoW + x) * 4 + c]);
                   return judged(rc == 1, block, HostRgb::kUntouched);
                 }});
}

// A source of the pan's frames for the video handles (time in tenths of a frame).
int readPan(void*, int time, unsigned char* buffer, int step, int width, int height, int* format) {
  // The user pointer is null in all the sweeps that use this source, so it must not be read here.
  // The other answers match the protocol of a reader: 9901 for a time without a picture, 0 with
  // the format set otherwise.
  if (time < 0) return 9901;
  // Time 30 and time 39 both give shift 3. The picture is then that of frames() for k = 3, with
  // the colour in bytes 1 to 3 and the alpha byte left as it was.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) buffer[std::ptrdiff_t(y) * step + 4 * x + 1 + c] = HostRgb::textured(3 * (x + time / 10) + c, y);
  *format = 1;
  return 0;
}

// A whole life of a handle is one sweep entry, so a bad value can be refused at any of its three
// stages and the later stages must cope with whatever the earlier ones accepted.
void appendRezSweeps(std::vector<Export>& all) {
  all.push_back({"zvRez2XInit+Param+Proc",
                 {intArg("period", 10), intArg("tolerance", 0), extentArg("width", kW), extentArg("height", kH),
                  intArg("pixelType", 1), intArg("paramPeriod", 10), floatArg("errorScale", 0.5f),
                  floatArg("errorScaleOrig", 0.0f), floatArg("temporalBalance", 0.65f), floatArg("unsharpAmount", 1.1f),
                  floatArg("edgeEnhance", 1.1f), intArg("candidatesKept", 3), intArg("chromaMedianLevel", 1),
                  intArg("chromaMode", 0), intArg("grain", 0), intArg("time", 30), extentArg("outStep", 8 * kW),
                  extentArg("outWidth", 2 * kW), extentArg("outHeight", 2 * kH)},
                 [](const Args& a) {
                   RezHandle* h = Library::symbol<decltype(&zvRez2XInit)>("zvRez2XInit")(
                       readPan, nullptr, nullptr, a.i("period"), a.i("tolerance"), a.i("width"), a.i("height"),
                       a.i("pixelType"));
                   // Without a handle there is nothing to set, run or free, so the callable ends
                   // here.
                   if (!h) return refusedOrFailed();
                   const int param = Library::symbol<decltype(&zvRez2XParam)>("zvRez2XParam")(
                       h, a.i("paramPeriod"), a.f("errorScale"), a.f("errorScaleOrig"), a.f("temporalBalance"),
                       a.f("unsharpAmount"), a.f("edgeEnhance"), a.i("candidatesKept"), a.i("chromaMedianLevel"),
                       a.i("chromaMode"), a.i("grain"));
                   // Eight bytes a pixel for 128 x 96 pixels, 98304 bytes, which is enough for
                   // four 16-bit samples. The usable 8-bit case fills half of it.
                   std::vector<unsigned char> out(std::size_t(16) * kW * kH * 2, HostRgb::kUntouched);
                   // A nonzero code from Param skips Proc and becomes the result, so it is
                   // reported as a failure of the whole entry.
                   const int rc = param != 0 ? param
                                             : Library::symbol<decltype(&zvRez2XProc)>("zvRez2XProc")(
                                                   h, nullptr, a.i("time"), out.data(), a.i("outStep"), a.i("outWidth"),
                                                   a.i("outHeight"));
                   // Freed before the pixels are looked at and before either return below, so
                   // every handle that was opened is also released, whatever Param and Proc
                   // answered.
                   EXPECT_EQ(Library::symbol<decltype(&ObjFree)>("ObjFree")(h), 1);
                   if (rc == 0 && (a.i("outWidth") == 0 || a.i("outHeight") == 0)) return succeeded();  // nothing asked
                   std::vector<unsigned char> colour;  // the frame's colour bytes (pixel type 2: 16-bit samples)
                   // With 16-bit samples the pixel stride is 8 bytes and one byte of each colour
                   // sample is taken. Pixel (3, 1) has index 128 + 3 = 131, so its second colour
                   // byte is at 131 * 4 + 2 = 526 for type 1 and at 131 * 8 + 4 = 1052 for type 2.
                   const int bytes = a.i("pixelType") == 2 ? 2 : 1;
                   for (int y = 0; y < 2 * kH; ++y)
                     for (int x = 0; x < 2 * kW; ++x)
                       for (int c = 1; c < 4; ++c) colour.push_back(out[(std::size_t(y) * 2 * kW + x) * 4 * bytes + c * bytes]);
                   return judged(rc == 0, colour, HostRgb::kUntouched);
                 }});
}

// ObjIsValid over ids: only the handle's own answers 1 (the handle lives for the program).
void appendObjectSweeps(std::vector<Export>& all) {
  all.push_back({"ObjIsValid", {intArg("id", 0)}, [](const Args& a) {
                   // The static is initialised on the first run only, so all swept ids are asked
                   // of the same handle and its own id stays the same between them. It is
                   // deliberately not freed here.
                   static RezHandle* h =
                       Library::symbol<decltype(&zvRez2XInit)>("zvRez2XInit")(readPan, nullptr, nullptr, 10, 0, kW, kH, 1);
                   const int own = Library::symbol<decltype(&ObjGetId)>("ObjGetId")(h);
                   const int valid = Library::symbol<decltype(&ObjIsValid)>("ObjIsValid")(h, a.i("id"));
                   EXPECT_EQ(valid, a.i("id") == own ? 1 : 0) << a.i("id");
                   // The usable case asks about the handle's own id.
                   const int asked = Library::symbol<decltype(&ObjIsValid)>("ObjIsValid")(h, own);
                   return Outcome{asked == 1, true, {}};
                 }});
}

// The deinterlacing handles: Init, Param and a Proc of the frame at time 30.
void appendRezDeinterlaceSweeps(std::vector<Export>& all) {
  // The shared argument lists of both handle kinds. Joined in a different order for each, they
  // follow the parameter order of that kind's Param export, where paramPeriod comes last for the
  // plain handle and first after the handle for the 2x one.
  const std::vector<Arg> init = {intArg("period", 10), intArg("tolerance", 0), extentArg("width", kW),
                                 extentArg("height", kH), intArg("pixelType", 1)};
  const std::vector<Arg> di = {intArg("fieldOrder", 1), intArg("diListSize", 2), floatArg("diSigma", 4.0f),
                               floatArg("diOwnWeight", 0.03f), floatArg("diTemporalBalance", 0.65f)};
  // Both kinds use a step of 512 bytes, the doubled row of 128 pixels. The plain handle fills only
  // the first 64 pixels of each.
  const std::vector<Arg> proc = {intArg("time", 30), extentArg("outStep", 8 * kW)};
  // The frame's colour bytes of a Proc into outWidth x outHeight pixels.
  const auto judgeFrame = [](int rc, const std::vector<unsigned char>& out, int w, int h) {
    // Rows are found at 2 * kW pixels whatever the width w, to match the common step: pixel (1, 1)
    // starts at byte (128 + 1) * 4 = 516. Only the first w pixels of h rows are collected, so the
    // unused right half of the plain output is not taken for a missing image.
    std::vector<unsigned char> colour;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 1; c < 4; ++c) colour.push_back(out[(std::size_t(y) * 2 * kW + x) * 4 + c]);
    return judged(rc == 0, colour, HostRgb::kUntouched);
  };
  // The judge is captured by copy because the callable is stored in the table and runs after this
  // function has returned.
  all.push_back({"zvRezDIInit+Param+Proc", joined(init, di, std::vector<Arg>{intArg("paramPeriod", 10)}, proc),
                 [judgeFrame](const Args& a) {
                   RezHandle* h = Library::symbol<decltype(&zvRezDIInit)>("zvRezDIInit")(
                       readPan, nullptr, nullptr, a.i("period"), a.i("tolerance"), a.i("width"), a.i("height"),
                       a.i("pixelType"));
                   if (!h) return refusedOrFailed();
                   const int param = Library::symbol<decltype(&zvRezDIParam)>("zvRezDIParam")(
                       h, a.i("fieldOrder"), a.i("diListSize"), a.f("diSigma"), a.f("diOwnWeight"),
                       a.f("diTemporalBalance"), a.i("paramPeriod"));
                   std::vector<unsigned char> out(std::size_t(16) * kW * kH * 2, HostRgb::kUntouched);
                   // The output size is fixed at the source size and not swept here; the step is.
                   // As with the 2x handle, a refused Param skips Proc.
                   const int rc = param != 0 ? param
                                             : Library::symbol<decltype(&zvRezDIProc)>("zvRezDIProc")(
                                                   h, nullptr, a.i("time"), out.data(), a.i("outStep"), kW, kH);
                   EXPECT_EQ(Library::symbol<decltype(&ObjFree)>("ObjFree")(h), 1);
                   return judgeFrame(rc, out, kW, kH);
                 }});
  // Takes the deinterlacing settings and those of the 2x filter in one Param call. The usable
  // error scale is 4.0 here against 0.5 in the zvRez2X entry.
  all.push_back({"zvRezDI2XInit+Param+Proc",
                 joined(init, std::vector<Arg>{intArg("paramPeriod", 10)}, di,
                        std::vector<Arg>{floatArg("errorScale", 4.0f), floatArg("errorScaleOrig", 0.0f),
                                         floatArg("temporalBalance", 0.65f), floatArg("unsharpAmount", 1.1f),
                                         floatArg("edgeEnhance", 1.1f), intArg("candidatesKept", 3),
                                         intArg("chromaMedianLevel", 1), intArg("chromaMode", 0), intArg("grain", 0)},
                        proc),
                 [judgeFrame](const Args& a) {
                   RezHandle* h = Library::symbol<decltype(&zvRezDI2XInit)>("zvRezDI2XInit")(
                       readPan, nullptr, nullptr, a.i("period"), a.i("tolerance"), a.i("width"), a.i("height"),
                       a.i("pixelType"));
                   if (!h) return refusedOrFailed();
                   const int param = Library::symbol<decltype(&zvRezDI2XParam)>("zvRezDI2XParam")(
                       h, a.i("paramPeriod"), a.i("fieldOrder"), a.i("diListSize"), a.f("diSigma"), a.f("diOwnWeight"),
                       a.f("diTemporalBalance"), a.f("errorScale"), a.f("errorScaleOrig"), a.f("temporalBalance"),
                       a.f("unsharpAmount"), a.f("edgeEnhance"), a.i("candidatesKept"), a.i("chromaMedianLevel"),
                       a.i("chromaMode"), a.i("grain"));
                   std::vector<unsigned char> out(std::size_t(16) * kW * kH * 2, HostRgb::kUntouched);
                   const int rc = param != 0 ? param
                                             : Library::symbol<decltype(&zvRezDI2XProc)>("zvRezDI2XProc")(
                                                   h, nullptr, a.i("time"), out.data(), a.i("outStep"), 2 * kW, 2 * kH);
                   // Released whether or not Param and Proc succeeded, and checked on each run, so
                   // a swept value must not leave the handle in a state ObjFree rejects.
                   EXPECT_EQ(Library::symbol<decltype(&ObjFree)>("ObjFree")(h), 1);
                   return judgeFrame(rc, out, 2 * kW, 2 * kH);
                 }});
}

// Builds the table. The entries made in this document look their symbols up when they run, while
// the three shared helpers at the end are given the library itself. A new append function has to
// be called from here, or its exports are not swept.
std::vector<Export> sweeps() {
  std::vector<Export> all;
  appendMaskSweeps(all);
  appendFrameDriverSweeps(all);
  appendMoreFrameDriverSweeps(all);
  appendDeinterlaceSweeps(all);
  appendSequenceSweeps(all);
  appendMoreSequenceSweeps(all);
  appendRezSweeps(all);
  appendRezDeinterlaceSweeps(all);
  appendObjectSweeps(all);
  zvtest::appendSetupSweeps(all, Library::get());
  // The shared helper needs the export names from its caller; these two are the ones this library
  // is tested under.
  zvtest::appendAutoLevelSweeps(all, Library::get(), {"zvPreviewAutoLevel", "zvRGB2YCbCrAutoLevel"});
  zvtest::appendPlaneConverterSweeps(all, Library::get());
  return all;
}

ZV_EXPORT_SWEEP_TEST(Library, sweeps);

}  // namespace
