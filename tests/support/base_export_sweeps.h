// Test support: the sweep rows (export_sweep.h) of the engine base's exports that several
// engine libraries carry: display conversion, set-up, auto-level previews and the plane
// converters. Each library's sweep appends the rows of the names its export list holds.
#pragma once

#include <string>
#include <vector>

#include "rqdll/src/base/autolevel_exports.h"
#include "rqdll/src/base/display_exports.h"
#include "rqdll/src/base/setup_exports.h"
#include "tests/support/engine_library.h"
#include "tests/support/export_sweep.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "zvutils/plane_converter_exports.h"

namespace zvtest {

// The library at `path`, loaded once for the whole test program (the sweep tables are made
// before any test runs), and its exports by name.
template <const char* path>
struct SweptLibrary {
  static LoadedLibrary& get() {
    static LoadedLibrary lib = [] {
      LoadedLibrary l;
      l.load(path);
      return l;
    }();
    return lib;
  }
  template <class Fn>
  static Fn symbol(const char* name) {
    return get().template symbol<Fn>(name);
  }
};

// The table test of a library's sweep: one case per export of the table `rows()` gives,
// through the library `Library` names.
#define ZV_EXPORT_SWEEP_TEST(Library, rows)                                                 \
  class ExportSweep : public ::testing::TestWithParam<::zvtest::sweep::Export> {};           \
  TEST_P(ExportSweep, NoCaseHangsOrAnswersSuccessOverAnImageItDidNotMake) {                   \
    ASSERT_NE(Library::get().handle, nullptr);                                                \
    ::zvtest::sweep::run(GetParam());                                                         \
  }                                                                                           \
  INSTANTIATE_TEST_SUITE_P(Exports, ExportSweep, ::testing::ValuesIn(rows()), ::zvtest::ParamName())

namespace base_sweeps_detail {

constexpr int kW = 24, kH = 16;

// The display rows of a kW x kH image (BGRA, untouched bytes 0xA5).
struct DisplayCall {
  sweep::HostRgb image{kW, kH};
  std::vector<unsigned char> rows = std::vector<unsigned char>(std::size_t(4) * kW * kH, sweep::HostRgb::kUntouched);
  PSImage img{};
  explicit DisplayCall(const sweep::Args& a) {
    img = PSImage{a.i("img.type"), 0, image.bytes.data(), a.i("img.rowBytes"), a.i("img.width"), a.i("img.height"), 0};
  }
};

inline std::vector<sweep::Arg> displayArgs() {
  using namespace sweep;
  return {intArg("img.type", PS_RGB8), extentArg("img.rowBytes", 3 * kW + 8), extentArg("img.width", kW),
          extentArg("img.height", kH), extentArg("dstRowBytes", 4 * kW),     extentArg("dstWidth", kW),
          extentArg("dstHeight", kH),  floatArg("scale", 1.0f)};
}

}  // namespace base_sweeps_detail

// PSImage2QImage and PSImageICC2QImage (without profiles: the unmanaged rows and the
// revision's set-up answer, -2 or 0, count as written).
inline void appendDisplaySweeps(std::vector<sweep::Export>& all, const LoadedLibrary& lib, bool secondRevision,
                                bool plain = true) {
  using namespace sweep;
  using namespace base_sweeps_detail;
  if (plain)
    all.push_back({"PSImage2QImage", displayArgs(), [&lib](const Args& a) {
                     DisplayCall c(a);
                     const int rc = lib.symbol<decltype(&PSImage2QImage)>("PSImage2QImage")(
                         &c.img, c.rows.data(), a.i("dstRowBytes"), a.i("dstWidth"), a.i("dstHeight"), a.f("scale"));
                     return judged(rc == 1, c.rows, HostRgb::kUntouched);
                   }});
  const int unmanaged = secondRevision ? 0 : -2;
  all.push_back({"PSImageICC2QImage", displayArgs(), [&lib, unmanaged](const Args& a) {
                   DisplayCall c(a);
                   const IccProfilePair icc{nullptr, 0, 0, nullptr, 0, 0};
                   const int rc = lib.symbol<decltype(&PSImageICC2QImage)>("PSImageICC2QImage")(
                       &icc, &c.img, c.rows.data(), a.i("dstRowBytes"), a.i("dstWidth"), a.i("dstHeight"), a.f("scale"));
                   return judged(rc == 1 || rc == unmanaged, c.rows, HostRgb::kUntouched);
                 }});
}

// zvSetupLib and setDebugTrace: they answer 0 and write no image; every mask traces into a
// folder of the test's own and the trace is switched off after each call.
inline void appendSetupSweeps(std::vector<sweep::Export>& all, const LoadedLibrary& lib) {
  using namespace sweep;
  static TempFolder folder("zvsweep");
  for (const char* name : {"zvSetupLib", "setDebugTrace"})
    all.push_back({name, {intArg("mask", 0)}, [&lib, name](const Args& a) {
                     const auto fn = lib.symbol<decltype(&zvSetupLib)>(name);
                     const int rc = fn(a.i("mask"), folder.path.c_str());
                     lib.symbol<decltype(&setDebugTrace)>("setDebugTrace")(0, folder.path.c_str());
                     return Outcome{rc == 0 && a.i("mask") == 0, true, {}};
                   }});
}

// The auto-level previews of `names` (in place on a textured image without black).
inline void appendAutoLevelSweeps(std::vector<sweep::Export>& all, const LoadedLibrary& lib,
                                  const std::vector<std::string>& names) {
  using namespace sweep;
  using namespace base_sweeps_detail;
  for (const std::string& name : names) {
    std::vector<Arg> args = {extentArg("rowBytes", 3 * kW + 8), extentArg("width", kW), extentArg("height", kH)};
    const bool brightening = name == "zvPreviewAutoLevel";
    if (brightening) args.push_back(floatArg("target", 200.0f));
    else args.insert(args.end(), {intArg("mode", 1), intArg("level", 40)});
    all.push_back({name, args, [&lib, name, brightening](const Args& a) {
                     HostRgb image(kW, kH);
                     int rc;
                     if (brightening)
                       rc = lib.symbol<decltype(&zvPreviewAutoLevel)>(name.c_str())(
                           image.bytes.data(), a.i("rowBytes"), a.i("width"), a.i("height"), a.f("target"));
                     else
                       rc = lib.symbol<decltype(&zvRGB2YCbCrAutoLevel)>(name.c_str())(
                           image.bytes.data(), a.i("rowBytes"), a.i("width"), a.i("height"), a.i("mode"), a.i("level"));
                     return judgedInPlace(rc == 1, image.samples());
                   }});
  }
}

// psC1U8toU15 and psC1U15toU8 on planes of kW x kH samples.
inline void appendPlaneConverterSweeps(std::vector<sweep::Export>& all, const LoadedLibrary& lib) {
  using namespace sweep;
  using namespace base_sweeps_detail;
  const std::vector<Arg> args = {extentArg("srcStep", 2 * kW), extentArg("width", kW), extentArg("height", kH),
                                 extentArg("dstStep", 2 * kW)};
  all.push_back({"psC1U8toU15", args, [&lib](const Args& a) {
                   std::vector<unsigned char> src(std::size_t(2) * kW * kH, 90);
                   std::vector<unsigned short> dst(std::size_t(kW) * kH, 0xA5A5);
                   const int rc = lib.symbol<decltype(&psC1U8toU15)>("psC1U8toU15")(
                       src.data(), a.i("srcStep"), a.i("width"), a.i("height"), dst.data(), a.i("dstStep"));
                   return judged<unsigned short>(rc == 1, dst, 0xA5A5);
                 }});
  all.push_back({"psC1U15toU8", args, [&lib](const Args& a) {
                   std::vector<unsigned short> src(std::size_t(kW) * kH, 9000);
                   std::vector<unsigned char> dst(std::size_t(2) * kW * kH, HostRgb::kUntouched);
                   const int rc = lib.symbol<decltype(&psC1U15toU8)>("psC1U15toU8")(
                       src.data(), a.i("srcStep"), a.i("width"), a.i("height"), dst.data(), a.i("dstStep"));
                   // Only the first kW bytes of each row of dstStep bytes are the plane's.
                   std::vector<unsigned char> plane;
                   for (int y = 0; y < kH; ++y) plane.insert(plane.end(), dst.begin() + 2 * kW * y, dst.begin() + 2 * kW * y + kW);
                   return judged(rc == 1, plane, HostRgb::kUntouched);
                 }});
}

}  // namespace zvtest
