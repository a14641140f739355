// Every neighbourhood filter reads no further than its reach: the source here is
// allocated with exactly that frame and no row padding, so a wider read before
// the first or after the last row leaves the allocation (caught by builds with
// the address sanitizer); the destination frame must stay untouched.
#include "filter_test_support.h"
#include "tests/support/param_names.h"

#include <functional>
#include <string>
#include <utility>

using namespace zvtest;

namespace {

// Runs a table of neighbourhood filters on sources whose frame is exactly as wide as the filter's
// reach. cases builds the table; make wraps each library call in a closure that allocates the
// planes, fills the source, runs the filter and checks the destination frame. ReachTest then calls
// the closure at several sizes, handing back the reach stored in the same entry. Output values are
// not compared here, just the status and the frame.
struct ReachCase {
  std::string name;
  int reach;
  // Runs the filter on a tight plane; returns its status.
  std::function<IppStatus(int width, int height, int reach)> run;
};

// fn must accept source, source step, destination, destination step and size; whatever else a
// filter needs is bound inside it. The closure copies fn because it is stored in the returned
// ReachCase and runs long after make has returned.
template <class T, class Fn>
ReachCase make(const std::string& name, int reach, Fn fn) {
  return {name, reach, [fn](int w, int h, int r) {
            // The last argument asks for no row padding. A read one row too high or low then falls
            // outside the allocation instead of into spare bytes, which is what makes it
            // detectable.
            Plane<T> src(w, h, r, 0);
            auto rng = seededRng(w, h, r);
            src.randomizeFull(rng);
            OutPlane<T> dst(w, h);
            const IppStatus st = fn(src.roi(), src.step(), dst.roi(), dst.step(), src.size());
            // The closure returns a status, and ASSERT macros work only in functions returning
            // void, so this has to be an EXPECT.
            EXPECT_TRUE(dst.frameIntact());
            return st;
          }};
}

// The kernels live at namespace scope, so the lambdas below can use them without capturing and the
// pointers stay valid whenever a case runs.
const float k7f[7] = {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f};
// The taps add up to 40, the divisor passed with them, so a flat area keeps its value.
const Ipp32s k7i[7] = {1, 4, 9, 12, 9, 4, 1};
const Ipp32s k49[49] = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5,
                        1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4};

std::vector<ReachCase> cases() {
  std::vector<ReachCase> out;
  for (int k : {3, 5, 7, 9, 11}) {
    const IppiSize m{k, k};
    // Centring the anchor makes the reach the same on both sides: k = 11 gives offsets -5..5 and a
    // reach of k / 2 = 5. An anchor off centre would reach farther on one side than the frame
    // allows.
    const IppiPoint a{k / 2, k / 2};
    // m and a are captured by value, since both end with this loop iteration while the case lives
    // on.
    out.push_back(make<Ipp8u>("median8u_" + std::to_string(k), k / 2,
                              [m, a](auto s, int ss, auto d, int ds, IppiSize roi) {
                                return ippiFilterMedian_8u_C1R(s, ss, d, ds, roi, m, a);
                              }));
    out.push_back(make<Ipp16s>("median16s_" + std::to_string(k), k / 2,
                               [m, a](auto s, int ss, auto d, int ds, IppiSize roi) {
                                 return ippiFilterMedian_16s_C1R(s, ss, d, ds, roi, m, a);
                               }));
    out.push_back(make<Ipp32f>("median32f_" + std::to_string(k), k / 2,
                               [m, a](auto s, int ss, auto d, int ds, IppiSize roi) {
                                 return ippiFilterMedian_32f_C1R(s, ss, d, ds, roi, m, a);
                               }));
    out.push_back(make<Ipp8u>("max8u_" + std::to_string(k), k / 2,
                              [m, a](auto s, int ss, auto d, int ds, IppiSize roi) {
                                return ippiFilterMax_8u_C1R(s, ss, d, ds, roi, m, a);
                              }));
    out.push_back(make<Ipp16s>("box16s_" + std::to_string(k), k / 2,
                               [m, a](auto s, int ss, auto d, int ds, IppiSize roi) {
                                 return ippiFilterBox_16s_C1R(s, ss, d, ds, roi, m, a);
                               }));
  }
  for (IppiMaskSize m : {ippMskSize3x3, ippMskSize5x5}) {
    const int r = m == ippMskSize3x3 ? 1 : 2;
    // Here the suffix is the mask's side, 2 * r + 1, so a reach of 2 gives names such as
    // cross8u_5.
    const std::string tag = std::to_string(2 * r + 1);
    out.push_back(make<Ipp8u>("cross8u_" + tag, r, [m](auto s, int ss, auto d, int ds, IppiSize roi) {
      return ippiFilterMedianCross_8u_C1R(s, ss, d, ds, roi, m);
    }));
    out.push_back(make<Ipp16s>("cross16s_" + tag, r, [m](auto s, int ss, auto d, int ds, IppiSize roi) {
      return ippiFilterMedianCross_16s_C1R(s, ss, d, ds, roi, m);
    }));
    out.push_back(make<Ipp8u>("gauss8u_" + tag, r, [m](auto s, int ss, auto d, int ds, IppiSize roi) {
      return ippiFilterGauss_8u_C1R(s, ss, d, ds, roi, m);
    }));
    out.push_back(make<Ipp16s>("gauss16s_" + tag, r, [m](auto s, int ss, auto d, int ds, IppiSize roi) {
      return ippiFilterGauss_16s_C1R(s, ss, d, ds, roi, m);
    }));
    out.push_back(make<Ipp32f>("gauss32f_" + tag, r, [m](auto s, int ss, auto d, int ds, IppiSize roi) {
      return ippiFilterGauss_32f_C1R(s, ss, d, ds, roi, m);
    }));
  }
  for (IppiMaskSize m : {ippMskSize1x3, ippMskSize1x5}) {
    const int r = m == ippMskSize1x3 ? 1 : 2;
    // In this loop the suffix is the reach and not the mask length: vert16s_2 is the mask of 5.
    out.push_back(make<Ipp16s>("vert16s_" + std::to_string(r), r,
                               [m](auto s, int ss, auto d, int ds, IppiSize roi) {
                                 return ippiFilterMedianVert_16s_C1R(s, ss, d, ds, roi, m);
                               }));
    out.push_back(make<Ipp8u>("horiz8u_" + std::to_string(r), r,
                              [m](auto s, int ss, auto d, int ds, IppiSize roi) {
                                return ippiFilterMedianHoriz_8u_C1R(s, ss, d, ds, roi, m);
                              }));
  }
  // Seven taps with anchor 3 cover offsets -3..3, hence the reach of 3 that has to be passed
  // alongside.
  out.push_back(make<Ipp32f>("row32f_7", 3, [](auto s, int ss, auto d, int ds, IppiSize roi) {
    return ippiFilterRow_32f_C1R(s, ss, d, ds, roi, k7f, 7, 3);
  }));
  out.push_back(make<Ipp32f>("column32f_7", 3, [](auto s, int ss, auto d, int ds, IppiSize roi) {
    return ippiFilterColumn_32f_C1R(s, ss, d, ds, roi, k7f, 7, 3);
  }));
  out.push_back(make<Ipp8u>("row8u_7", 3, [](auto s, int ss, auto d, int ds, IppiSize roi) {
    return ippiFilterRow_8u_C1R(s, ss, d, ds, roi, k7i, 7, 3, 40);
  }));
  out.push_back(make<Ipp16s>("column16s_7", 3, [](auto s, int ss, auto d, int ds, IppiSize roi) {
    return ippiFilterColumn_16s_C1R(s, ss, d, ds, roi, k7i, 7, 3, 40);
  }));
  out.push_back(make<Ipp16s>("filter16s_7x7", 3, [](auto s, int ss, auto d, int ds, IppiSize roi) {
    return ippiFilter_16s_C1R(s, ss, d, ds, roi, k49, {7, 7}, {3, 3}, 1028);
  }));
  out.push_back(make<Ipp32f>("erode32f", 1, [](auto s, int ss, auto d, int ds, IppiSize roi) {
    return ippiErode3x3_32f_C1R(s, ss, d, ds, roi);
  }));
  out.push_back(make<Ipp32f>("sobel32f", 1, [](auto s, int ss, auto d, int ds, IppiSize roi) {
    return ippiFilterSobelVert_32f_C1R(s, ss, d, ds, roi);
  }));
  return out;
}

class ReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReachTest, TightFrameIsEnough) {
  const ReachCase& c = GetParam();
  // At 1x1 nearly everything read is frame: with reach 5 the source is 11x11 and 120 of its 121
  // samples lie outside the image. EXPECT lets the remaining sizes run after a failure.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 3}, std::pair{300, 2}})
    EXPECT_EQ(c.run(w, h, c.reach), ippStsNoErr) << c.name << " " << w << "x" << h;
}

INSTANTIATE_TEST_SUITE_P(Filters, ReachTest, ::testing::ValuesIn(cases()),
                         zvtest::ParamName());

}  // namespace
