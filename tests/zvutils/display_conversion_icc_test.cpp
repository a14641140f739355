// Colour-managed display conversion under both orders of the colour step: agreement with
// Little CMS's own transform, identical profiles, a missing side as sRGB, set-up failures
// that still show the unmanaged image, the caller's image left alone, and the results of
// refused inputs and exceptions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "platform/ipp/ipp_geometry.h"
#include "platform/ipp/ipp_memory.h"
#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "platform/omp/thread_count_scope.h"
#include "tests/zvutils/display_test_images.h"
#include "tests/zvutils/icc_test_profiles.h"
#include "zvutils/base_revision.h"
#include "zvutils/display_conversion.h"
#include "zvutils/icc_transform.h"

namespace {

using zvtest::DisplayBuffer;
using zvtest::expectedDisplay;
using zvtest::HostImage;
using zvtest::kUntouched;
using zvtest::ProfileBytes;
using zvtest::ReferenceTransform;

enum Rev { kRev1, kRev2 };
const zv::BaseRevision& revision(Rev r) { return r == kRev1 ? zv::kBaseRev1 : zv::kBaseRev2; }
const char* revName(Rev r) { return r == kRev1 ? "HostRowsFirst" : "DisplayRowsAfter"; }
void PrintTo(Rev r, std::ostream* os) { *os << revName(r); }

// Installs a revision for one test and puts the one before back afterwards.
class RevisionScope : public zvtest::BaseRevisionScope {
public:
  explicit RevisionScope(Rev r) : BaseRevisionScope(revision(r)) {}
};

IccProfilePair pairOf(const ProfileBytes* src, const ProfileBytes* dst) {
  return IccProfilePair{src ? src->data() : nullptr, src ? int(src->size()) : 0, 0,
                        dst ? dst->data() : nullptr, dst ? int(dst->size()) : 0, 0};
}

// Display pixels of the whole image, B, G, R, A.
std::vector<std::uint8_t> plainDisplay(const HostImage& img) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      for (int c = 2; c >= 0; --c) out.push_back(expectedDisplay(img.get(x, y, c), img.sixteen()));
      out.push_back(255);
    }
  return out;
}

// The expected managed display of each order, computed with the library's own transform.
std::vector<std::uint8_t> managedDisplay(const HostImage& img, const ProfileBytes* src,
                                         const ProfileBytes* dst, Rev rev) {
  const bool hostSixteen = img.sixteen() && rev == kRev1;
  const ReferenceTransform ref(src, dst, !hostSixteen);
  std::vector<std::uint8_t> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      std::uint8_t rgb[3];
      if (hostSixteen) {
        std::uint16_t in[3], res[3];
        for (int c = 0; c < 3; ++c) in[c] = std::uint16_t(std::min(img.get(x, y, c), 32767u) * 2);
        ref.rgb16(in, res);
        for (int c = 0; c < 3; ++c) rgb[c] = expectedDisplay(res[c] >> 1, true);
      } else {
        std::uint8_t in[3];
        for (int c = 0; c < 3; ++c) in[c] = expectedDisplay(img.get(x, y, c), img.sixteen());
        ref.rgb8(in, rgb);
      }
      out.insert(out.end(), {rgb[2], rgb[1], rgb[0], 255});
    }
  return out;
}

// The display rows of a w x h conversion into a buffer of exactly w pixels a row.
std::vector<std::uint8_t> rowsOf(const DisplayBuffer& dst, int w, int h) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < h; ++y) out.insert(out.end(), dst.pixel(0, y), dst.pixel(0, y) + 4 * w);
  return out;
}

int maxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int worst = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// ---- agreement with the library's own transform -----------------------------------------

enum PairKind { kDestinationOnly, kSrgbToWide, kWideToSrgbByMissingDestination, kLinearToWide };

struct PairCase {
  const ProfileBytes* src;
  const ProfileBytes* dst;
  const char* name;
};
PairCase pairCase(PairKind k) {
  switch (k) {
    case kDestinationOnly: return {nullptr, &zvtest::wideProfile(), "DestinationOnly"};
    case kSrgbToWide: return {&zvtest::srgbProfile(), &zvtest::wideProfile(), "SrgbToWide"};
    case kWideToSrgbByMissingDestination: return {&zvtest::wideProfile(), nullptr, "WideToMissing"};
    default: return {&zvtest::linearProfile(), &zvtest::wideProfile(), "LinearToWide"};
  }
}

class IccAgreement : public ::testing::TestWithParam<std::tuple<Rev, int, PairKind>> {};

TEST_P(IccAgreement, WithinOneLevelOfTheLibraryTransform) {
  const auto [rev, type, kind] = GetParam();
  RevisionScope scope(rev);
  const PairCase pc = pairCase(kind);
  HostImage img(type, 67, 41);
  img.fillRandom(21);
  const std::vector<std::uint8_t> hostBefore = img.bytes();
  PSImage rec = img.record();
  const PSImage recBefore = rec;
  const IccProfilePair icc = pairOf(pc.src, pc.dst);
  DisplayBuffer dst(67 * 4, 41);
  ASSERT_EQ(zv::psImageIccToDisplay(&icc, &rec, dst.data(), dst.rowBytes(), 67, 41, 1.0f), 1);
  EXPECT_LE(maxDifference(rowsOf(dst, 67, 41), managedDisplay(img, pc.src, pc.dst, rev)), 1);
  EXPECT_TRUE(dst.tailIntact());
  // The caller's pixels and record stay as they were.
  EXPECT_EQ(img.bytes(), hostBefore);
  EXPECT_EQ(std::memcmp(&rec, &recBefore, sizeof rec), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, IccAgreement,
    ::testing::Combine(::testing::Values(kRev1, kRev2),
                       ::testing::Values(int(PS_RGB8), int(PS_RGB16), int(PS_ARGB8), int(PS_ARGB16)),
                       ::testing::Values(kDestinationOnly, kSrgbToWide, kWideToSrgbByMissingDestination,
                                         kLinearToWide)),
    [](const auto& info) {
      return std::string(revName(std::get<0>(info.param))) + "_type" +
             std::to_string(std::get<1>(info.param)) + "_" + pairCase(std::get<2>(info.param)).name;
    });

// ---- identical profiles ----------------------------------------------------------------

class IccIdentical : public ::testing::TestWithParam<std::tuple<Rev, int>> {};

TEST_P(IccIdentical, EightBitPixelsUnchanged) {
  const auto [rev, which] = GetParam();
  RevisionScope scope(rev);
  const ProfileBytes* profile = which == 0   ? &zvtest::srgbProfile()
                                : which == 1 ? &zvtest::wideProfile()
                                             : &zvtest::linearProfile();
  HostImage img(PS_RGB8, 64, 33);
  img.fillRandom(4);
  PSImage rec = img.record();
  const IccProfilePair icc = pairOf(profile, profile);
  DisplayBuffer dst(64 * 4, 33);
  ASSERT_EQ(zv::psImageIccToDisplay(&icc, &rec, dst.data(), dst.rowBytes(), 64, 33, 1.0f), 1);
  EXPECT_EQ(rowsOf(dst, 64, 33), plainDisplay(img));
}

INSTANTIATE_TEST_SUITE_P(Profiles, IccIdentical,
                         ::testing::Combine(::testing::Values(kRev1, kRev2), ::testing::Values(0, 1, 2)),
                         zvtest::ParamName());

// A missing source is the built-in sRGB: the pixels of sRGB's stored bytes, up to the
// rounding of the stored curves.
TEST(IccDisplay, MissingSourceIsSrgb) {
  for (Rev rev : {kRev1, kRev2}) {
    RevisionScope scope(rev);
    HostImage img(PS_RGB16, 31, 17);
    img.fillRandom(9);
    PSImage rec = img.record();
    const IccProfilePair missing = pairOf(nullptr, &zvtest::wideProfile());
    const IccProfilePair explicitSrgb = pairOf(&zvtest::srgbProfile(), &zvtest::wideProfile());
    DisplayBuffer a(31 * 4, 17), b(31 * 4, 17);
    ASSERT_EQ(zv::psImageIccToDisplay(&missing, &rec, a.data(), a.rowBytes(), 31, 17, 1.0f), 1);
    ASSERT_EQ(zv::psImageIccToDisplay(&explicitSrgb, &rec, b.data(), b.rowBytes(), 31, 17, 1.0f), 1);
    EXPECT_LE(maxDifference(a.bytes(), b.bytes()), 1) << revName(rev);
    // and not the unmanaged image
    EXPECT_GT(maxDifference(rowsOf(a, 31, 17), plainDisplay(img)), 10) << revName(rev);
  }
}

// ---- set-up failures: the unmanaged image is shown, the revision's result returned ------

enum FailureKind { kGarbageSource, kGarbageDestination, kGreyDestination, kGreySource };
void PrintTo(FailureKind k, std::ostream* os) {
  static const char* const names[] = {"GarbageSource", "GarbageDestination", "GreyDestination", "GreySource"};
  *os << names[k];
}

class IccSetupFailure : public ::testing::TestWithParam<std::tuple<Rev, int, FailureKind>> {};

TEST_P(IccSetupFailure, ShowsTheUnmanagedImage) {
  const auto [rev, type, kind] = GetParam();
  RevisionScope scope(rev);
  static const ProfileBytes garbage(400, 0x5A);
  const ProfileBytes* src = kind == kGarbageSource ? &garbage
                            : kind == kGreySource  ? &zvtest::greyProfile()
                                                   : &zvtest::srgbProfile();
  const ProfileBytes* dst = kind == kGarbageDestination ? &garbage
                            : kind == kGreyDestination  ? &zvtest::greyProfile()
                                                        : &zvtest::wideProfile();
  HostImage img(type, 23, 19);
  img.fillRandom(13);
  PSImage rec = img.record();
  const IccProfilePair icc = pairOf(src, dst);
  DisplayBuffer out(23 * 4, 19);
  EXPECT_EQ(zv::psImageIccToDisplay(&icc, &rec, out.data(), out.rowBytes(), 23, 19, 1.0f),
            revision(rev).iccSetupFailureResult);
  EXPECT_EQ(rowsOf(out, 23, 19), plainDisplay(img));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IccSetupFailure,
    ::testing::Combine(::testing::Values(kRev1, kRev2), ::testing::Values(int(PS_RGB8), int(PS_RGB16)),
                       ::testing::Values(kGarbageSource, kGarbageDestination, kGreyDestination,
                                         kGreySource)),
    zvtest::ParamName());

TEST(IccSetupFailure, FirstOrderResultIsMinus2SecondIs0) {
  EXPECT_EQ(zv::kBaseRev1.iccSetupFailureResult, zv::kDisplayIccSetupFailed);
  EXPECT_EQ(zv::kBaseRev2.iccSetupFailureResult, 0);
}

// ---- the two orders differ on a resampled view -----------------------------------------

// Expected resampled views: transform, then resize (first order); resize, then transform
// (second order).
std::vector<std::uint8_t> resizedBgra(const std::vector<std::uint8_t>& bgra, int w, int h, int dw, int dh,
                                      double scale) {
  std::vector<std::uint8_t> out(std::size_t(dw) * dh * 4);
  EXPECT_EQ(ippStsNoErr, ippiResize_8u_C4R(bgra.data(), IppiSize{w, h}, w * 4, IppiRect{0, 0, w, h}, out.data(), dw * 4,
                                           IppiSize{dw, dh}, scale, scale, IPPI_INTER_LINEAR));
  return out;
}

TEST(IccOrder, ResampledViewFollowsTheRevisionOrder) {
  // Saturated red against saturated green: the transform is far from linear between them.
  HostImage img(PS_RGB8, 8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      img.set(x, y, 0, x < 4 ? 255 : 0);
      img.set(x, y, 1, x < 4 ? 0 : 255);
      img.set(x, y, 2, x < 4 ? 0 : 40);
    }
  PSImage rec = img.record();
  const ProfileBytes* wide = &zvtest::wideProfile();
  const IccProfilePair icc = pairOf(nullptr, wide);
  const ReferenceTransform ref(nullptr, wide, true);

  const std::vector<std::uint8_t> firstExpected =
      resizedBgra(managedDisplay(img, nullptr, wide, kRev1), 8, 4, 16, 8, 2.0);
  std::vector<std::uint8_t> secondExpected = resizedBgra(plainDisplay(img), 8, 4, 16, 8, 2.0);
  for (std::size_t i = 0; i < secondExpected.size(); i += 4) {
    const std::uint8_t in[3] = {secondExpected[i + 2], secondExpected[i + 1], secondExpected[i]};
    std::uint8_t res[3];
    ref.rgb8(in, res);
    secondExpected[i] = res[2];
    secondExpected[i + 1] = res[1];
    secondExpected[i + 2] = res[0];
  }

  std::vector<std::uint8_t> shown[2];
  for (Rev rev : {kRev1, kRev2}) {
    RevisionScope scope(rev);
    DisplayBuffer dst(16 * 4, 8);
    ASSERT_EQ(zv::psImageIccToDisplay(&icc, &rec, dst.data(), dst.rowBytes(), 16, 8, 2.0f), 1);
    shown[rev] = rowsOf(dst, 16, 8);
  }
  EXPECT_LE(maxDifference(shown[kRev1], firstExpected), 1);
  EXPECT_LE(maxDifference(shown[kRev2], secondExpected), 1);
  EXPECT_GT(maxDifference(shown[kRev1], shown[kRev2]), 2);
}

// On a 16-bit image with two different profiles the second revision transforms the 8-bit
// display rows, the first the host samples before they are quantised: both agree with their
// own reference, and the views differ.
TEST(IccOrder, SixteenBitSourceShowsTheDisplayFirstOrder) {
  HostImage img(PS_RGB16, 67, 41);
  img.fillRandom(17);
  PSImage rec = img.record();
  const ProfileBytes* linear = &zvtest::linearProfile();
  const ProfileBytes* wide = &zvtest::wideProfile();
  const IccProfilePair icc = pairOf(linear, wide);
  std::vector<std::uint8_t> shown[2];
  for (Rev rev : {kRev1, kRev2}) {
    RevisionScope scope(rev);
    DisplayBuffer dst(67 * 4, 41);
    ASSERT_EQ(zv::psImageIccToDisplay(&icc, &rec, dst.data(), dst.rowBytes(), 67, 41, 1.0f), 1);
    shown[rev] = rowsOf(dst, 67, 41);
    EXPECT_LE(maxDifference(shown[rev], managedDisplay(img, linear, wide, rev)), 1) << revName(rev);
  }
  EXPECT_GT(maxDifference(shown[kRev1], shown[kRev2]), 2);
}

// 64 OpenMP threads, more than any fixed table of row buffers would hold: the same pixels as
// one thread, every thread with row buffers of its own (the sanitizer build checks them).
TEST(IccThreads, SixtyFourThreadsGiveTheOneThreadPixels) {
  RevisionScope scope(kRev2);
  HostImage img(PS_RGB16, 53, 150);
  img.fillRandom(23);
  PSImage rec = img.record();
  const IccProfilePair icc = pairOf(&zvtest::linearProfile(), &zvtest::wideProfile());
  std::vector<std::uint8_t> shown[2];
  std::vector<std::uint8_t> host[2];
  for (int i = 0; i < 2; ++i) {
    zv::ThreadCountScope threads(i == 0 ? 1 : 64);
    DisplayBuffer dst(53 * 4, 150);
    ASSERT_EQ(zv::psImageIccToDisplay(&icc, &rec, dst.data(), dst.rowBytes(), 53, 150, 1.0f), 1);
    shown[i] = dst.bytes();
    HostImage copy = img;
    const PSImage rows = copy.record();
    ASSERT_EQ(iccConvert(icc.srcProfile, icc.srcSize, icc.dstProfile, icc.dstSize, rows.data, false,
                         rows.rowBytes, 53, 150),
              1);
    host[i] = copy.bytes();
  }
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(host[0], host[1]);
}

// ---- areas, refused inputs, exceptions -------------------------------------------------

TEST(IccDisplay, LargerDestinationKeepsItsOtherPixels) {
  for (Rev rev : {kRev1, kRev2}) {
    RevisionScope scope(rev);
    HostImage img(PS_RGB8, 9, 5);
    img.fillRandom(2);
    PSImage rec = img.record();
    const IccProfilePair icc = pairOf(nullptr, &zvtest::wideProfile());
    DisplayBuffer dst(16 * 4, 8);
    ASSERT_EQ(zv::psImageIccToDisplay(&icc, &rec, dst.data(), dst.rowBytes(), 16, 8, 1.0f), 1);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        if (x >= 9 || y >= 5) {
          for (int i = 0; i < 4; ++i) ASSERT_EQ(dst.pixel(x, y)[i], kUntouched) << revName(rev);
        }
    EXPECT_TRUE(dst.tailIntact());
  }
}

constexpr int kRealSize = 1;

struct IccResultCase {
  const char* name;
  int type;
  bool withProfiles;
  bool nullPair;
  int srcSize, dstSize;  // sizes given with the profiles; kRealSize keeps the profile's own
  int expected;
};

class IccResult : public ::testing::TestWithParam<std::tuple<Rev, IccResultCase>> {};

TEST_P(IccResult, Cases) {
  const auto [rev, c] = GetParam();
  RevisionScope scope(rev);
  HostImage img(PS_RGB8, 12, 6);
  img.fillRandom(6);
  PSImage rec = img.record();
  rec.type = c.type;
  IccProfilePair icc = pairOf(&zvtest::srgbProfile(), &zvtest::wideProfile());
  if (c.srcSize != kRealSize) icc.srcSize = c.srcSize;
  if (c.dstSize != kRealSize) icc.dstSize = c.dstSize;
  if (!c.withProfiles) icc = IccProfilePair{nullptr, 0, 0, nullptr, 0, 0};
  DisplayBuffer dst(48, 6);
  EXPECT_EQ(zv::psImageIccToDisplay(c.nullPair ? nullptr : &icc, &rec, dst.data(), 48, 12, 6, 1.0f),
            c.expected);
  if (c.expected == zv::kDisplayRefused) {
    for (std::uint8_t b : dst.bytes()) ASSERT_EQ(b, kUntouched);
  } else {
    EXPECT_EQ(rowsOf(dst, 12, 6), plainDisplay(img));  // nothing to manage
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IccResult,
    ::testing::Combine(
        ::testing::Values(kRev1, kRev2),
        ::testing::Values(IccResultCase{"grey8_with_profiles", PS_GRAY8, true, false, 1, 1, -3},
                          IccResultCase{"grey16_with_profiles", PS_GRAY16, true, false, 1, 1, -3},
                          IccResultCase{"unknown_type", 42, true, false, 1, 1, -3},
                          IccResultCase{"grey8_without_profiles", PS_GRAY8, false, false, 0, 0, -3},
                          IccResultCase{"no_profiles", PS_RGB8, false, false, 0, 0, 1},
                          IccResultCase{"null_pair", PS_RGB8, true, true, 0, 0, 1},
                          IccResultCase{"both_sizes_zero", PS_RGB8, true, false, 0, 0, 1},
                          IccResultCase{"both_sizes_negative", PS_RGB8, true, false, -5, -1, 1})),
    [](const auto& info) {
      return std::string(revName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

class IccException : public ::testing::TestWithParam<Rev> {};

// A buffer of the colour step that cannot be had gives -500, never an escaping exception.
TEST_P(IccException, FailedColourBufferGivesMinus500) {
  RevisionScope scope(GetParam());
  HostImage img(PS_RGB8, 12, 6);
  img.fillRandom(6);
  PSImage rec = img.record();
  const IccProfilePair icc = pairOf(nullptr, &zvtest::wideProfile());
  DisplayBuffer dst(48, 6);
  zvIppFailAllocations(1);
  const int result = zv::psImageIccToDisplay(&icc, &rec, dst.data(), 48, 12, 6, 1.0f);
  zvIppFailAllocations(0);
  EXPECT_EQ(result, zv::kDisplayIccException);
}

INSTANTIATE_TEST_SUITE_P(Revisions, IccException, ::testing::Values(kRev1, kRev2), zvtest::ParamName());

// When the display step comes first its own failure keeps its result.
TEST(IccException, DisplayFailureFirstGivesMinus1001) {
  RevisionScope scope(kRev2);
  unsigned char pixels[16] = {};
  const int width = 1 << 29;
  PSImage rec{PS_RGB8, 0, pixels, width * 3, width, 1, 0};
  const IccProfilePair icc = pairOf(nullptr, &zvtest::wideProfile());
  DisplayBuffer dst(16, 2);
  EXPECT_EQ(zv::psImageIccToDisplay(&icc, &rec, dst.data(), 16, 4, 2, 0.5f), zv::kDisplayException);
}

}  // namespace
