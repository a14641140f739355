// Arithmetic: constant and two-image forms against a reference computed in double
// (integer forms: exact value, times 2^-sf, rounded half to even, saturated), with the
// reversed operand order, the scale-factor ties and division by zero checked by value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "platform/ipp/ipp_core.h"
#include "tests/platform/ipp/core_test_image.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::Image;

// The left operand is the image sample and the right one the constant or the first image, so Sub
// means image - operand and Div means image / operand. Swapping the sides in one place only would
// break these two.
enum class Op { Add, Sub, Mul, Div };

// "image op operand" in exact arithmetic (float types: in float, as the primitive does).
template <class T>
double refOp(Op op, T image, T operand) {
  // Computing in T rounds to float as the primitive does, and the widening to double is exact, so
  // refResult gets the same float back. A zero divisor follows the floating-point rules: 5 / 0 is
  // infinity and 0 / 0 is NaN.
  if constexpr (std::is_floating_point_v<T>) {
    switch (op) {
      case Op::Add: return image + operand;
      case Op::Sub: return image - operand;
      case Op::Mul: return image * operand;
      case Op::Div: return image / operand;
    }
  } else {
    // Samples of up to 16 bits leave sums, differences and products exact in double: the largest
    // product, 65535 * 65535 = 4294836225, is far below 2^53. In a 32-bit int it would overflow.
    const double a = image, b = operand;
    switch (op) {
      case Op::Add: return a + b;
      case Op::Sub: return a - b;
      case Op::Mul: return a * b;
      // A zero divisor gives 0 for 0 / 0 and otherwise an infinity with the sign of the dividend.
      // Scaling by a power of two leaves the infinity as it is, so saturation decides the result:
      // for Ipp16s, 5 / 0 ends at 32767 and -5 / 0 at -32768.
      case Op::Div: return b == 0 ? (a == 0 ? 0.0 : std::copysign(HUGE_VAL, a)) : a / b;
    }
  }
  // Each enumerator returns from its switch above, so control gets here only with a value outside
  // Op.
  return 0.0;
}

// Turns the exact value into the sample the primitive must store. For integers a positive sf
// divides by 2^sf and a negative one multiplies: with sf 7 an exact 64 becomes 0.5 and rounds to
// 0, 65 becomes 0.508 and rounds to 1, and with sf -1 an exact 100 becomes 200.
template <class T>
T refResult(double exact, int sf) {
  // The float primitives take no scale factor, so sf has no effect on this branch.
  if constexpr (std::is_floating_point_v<T>) return static_cast<T>(exact);
  else return zvtest::refSaturateRound<T>(std::ldexp(exact, -sf));
}

// The closure hides the sample type, so one parameterized suite can hold cases for Ipp8u, Ipp16u,
// Ipp16s and Ipp32f side by side.
struct Case {
  std::string name;
  std::function<void(IppiSize, std::mt19937&, int sf)> run;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Constant forms. fn(src, srcStep, values, dst, dstStep, roi, sf); in-place wrappers
// ignore src and work on dst, which the test fills with the source first.
template <class T>
using ConstFn = std::function<IppStatus(const T*, int, const T*, T*, int, IppiSize, int)>;
// ch is the number of interleaved channels and used the number of leading ones the primitive may
// change. AC4 rows pass 4 and 3, which turns the fourth channel into a check for stray writes.
template <class T>
Case constCase(std::string name, Op op, int ch, int used, bool inPlace, ConstFn<T> fn) {
  // The captures are by value because the closure is stored in the test parameter and runs after
  // this function has returned. A failed ASSERT inside leaves only the closure, so the caller has
  // to look for fatal failures itself.
  return {name, [=](IppiSize roi, std::mt19937& rng, int sf) {
            Image<T> src(roi.width, roi.height, ch), dst(roi.width, roi.height, ch);
            src.randomize(rng);
            // Random content in the destination lets a sample that is skipped, or written by
            // mistake, show up as a mismatch.
            dst.randomize(rng);
            const Image<T> before = dst;
            T value[4];
            // Four constants are drawn whatever ch is; the one-channel wrappers read value[0] and
            // the others hand on the whole array.
            for (int c = 0; c < 4; ++c) {
              Image<T> one(1, 1);
              // The lower bound of 1 keeps zero out of the integer constants, since a zero
              // constant divisor is reported as ippStsDivByZeroErr and the status check below
              // would fail. The upper bound is 300 unless the type ends earlier, as Ipp8u does at
              // 255.
              one.randomize(rng, std::is_floating_point_v<T> ? -50.0 : 1.0, std::is_floating_point_v<T> ? 50.0 : std::min(300.0, Image<T>::highestOf()));
              value[c] = one.at(0, 0);
            }
            // This copy comes after the snapshot, so for in-place cases before holds the old
            // random data and src is the record of the input. The in-place wrappers don't pass src
            // on, which lets it serve as the reference for both kinds of case.
            if (inPlace)
              for (int y = 0; y < roi.height; ++y)
                for (int x = 0; x < roi.width * ch; ++x) dst.sample(x, y) = src.sample(x, y);
            ASSERT_EQ(fn(src.ptr(), src.step(), value, dst.ptr(), dst.step(), roi, sf), ippStsNoErr);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width; ++x)
                for (int c = 0; c < ch; ++c) {
                  // Channels below used are computed from the source. The others must keep what
                  // dst held just before the call: the copied source for in-place forms, the
                  // random snapshot otherwise.
                  const T want = c < used ? refResult<T>(refOp(op, src.at(x, y, c), value[c]), sf)
                                          : (inPlace ? src.at(x, y, c) : before.at(x, y, c));
                  // The unary plus promotes 8-bit samples to int, so the message shows numbers and
                  // not characters.
                  ASSERT_TRUE(zvtest::sameSample(dst.at(x, y, c), want))
                      << +src.at(x, y, c) << " op " << +value[c] << " sf " << sf << " got " << +dst.at(x, y, c);
                }
            EXPECT_TRUE(dst.paddingIntact());
          }};
}

// Two-image forms fn(a, aStep, b, bStep, dst, dstStep, roi, sf) = b op a. In-place
// wrappers take b as the destination.
template <class T>
using ImageFn = std::function<IppStatus(const T*, int, const T*, int, T*, int, IppiSize, int)>;
template <class T>
Case imageCase(std::string name, Op op, int ch, bool inPlace, ImageFn<T> fn) {
  return {name, [=](IppiSize roi, std::mt19937& rng, int sf) {
            Image<T> a(roi.width, roi.height, ch), b(roi.width, roi.height, ch), dst(roi.width, roi.height, ch);
            a.randomize(rng);
            b.randomize(rng);
            // Some equal samples and zero divisors.
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width * ch; x += 5) a.sample(x, y) = (x % 2) ? b.sample(x, y) : T(0);
            // In-place forms overwrite b, so the left operand of the reference has to be saved
            // first.
            const Image<T> b0 = b;
            // This is a reference and not a copy, because an in-place case must read back the
            // buffer that the call wrote, which is b itself.
            Image<T>& out = inPlace ? b : dst;
            // For in-place cases b and out are the same buffer here; the IR wrappers drop the b
            // arguments and pass on only out.
            const IppStatus st = fn(a.ptr(), a.step(), b.ptr(), b.step(), out.ptr(), out.step(), roi, sf);
            // A zero in the divisor image is a warning and the output must still be complete, so
            // Div may return either status. The other operations have to return ippStsNoErr.
            ASSERT_TRUE(st == ippStsNoErr || (op == Op::Div && st == ippStsDivByZero)) << st;
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width * ch; ++x) {
                // The second image is the left operand: with a = 1 and b = 10 a Sub case expects
                // 9, not -9. With the arguments swapped, Add and Mul would still pass and only Sub
                // and Div would fail.
                const T want = refResult<T>(refOp(op, b0.sample(x, y), a.sample(x, y)), sf);
                ASSERT_TRUE(zvtest::sameSample(out.sample(x, y), want))
                    << +b0.sample(x, y) << " op " << +a.sample(x, y) << " sf " << sf << " got " << +out.sample(x, y);
              }
            EXPECT_TRUE(out.paddingIntact());
          }};
}

class CoreArithTest : public ::testing::TestWithParam<Case> {};
// The generator is seeded inside the test, so a case sees the same random sequence whether it runs
// alone or with the whole suite.
TEST_P(CoreArithTest, MatchesReferenceOverScaleFactors) {
  std::mt19937 rng(2024);
  // Factor 31 drives 8-bit sums and products to 0, though 65535 * 65535 still scales to about 2.
  // Factor -7 multiplies by 128, so an exact 2 becomes 256 and already saturates in Ipp8u. Float
  // cases ignore sf and simply run again on new random data.
  for (int sf : {0, 1, 3, 5, 6, 7, 8, 16, 31, -1, -7})  // 6: the video kernels' weights
    for (IppiSize roi : zvtest::oddSizes()) {
      SCOPED_TRACE(std::to_string(roi.width) + "x" + std::to_string(roi.height) + " sf " + std::to_string(sf));
      GetParam().run(roi, rng, sf);
      // A failed ASSERT in run ends only that call. Without this check the loops would go on and
      // report the failure again for the remaining sizes and factors.
      if (HasFatalFailure()) return;
    }
}

// Wrappers that give every named form the shape of the table above.
#define C1R_SFS(fn, T) ConstFn<T>([](const T* s, int ss, const T* v, T* d, int ds, IppiSize r, int sf) { return fn(s, ss, v[0], d, ds, r, sf); })
// The multi-channel primitives take a pointer to one constant per channel, so v goes through
// whole, where the C1 forms take v[0] by value.
#define CNR_SFS(fn, T) ConstFn<T>([](const T* s, int ss, const T* v, T* d, int ds, IppiSize r, int sf) { return fn(s, ss, v, d, ds, r, sf); })
// In-place primitives take the constant first and have no source, so the source pointer and step
// are dropped. A row with this wrapper must pass inPlace = true, or the primitive would work on
// random data that the reference knows nothing of.
#define C1IR_SFS(fn, T) ConstFn<T>([](const T*, int, const T* v, T* d, int ds, IppiSize r, int sf) { return fn(v[0], d, ds, r, sf); })
#define CNIR_SFS(fn, T) ConstFn<T>([](const T*, int, const T* v, T* d, int ds, IppiSize r, int sf) { return fn(v, d, ds, r, sf); })
#define C1R_F(fn, T) ConstFn<T>([](const T* s, int ss, const T* v, T* d, int ds, IppiSize r, int) { return fn(s, ss, v[0], d, ds, r); })
#define CNR_F(fn, T) ConstFn<T>([](const T* s, int ss, const T* v, T* d, int ds, IppiSize r, int) { return fn(s, ss, v, d, ds, r); })
#define C1IR_F(fn, T) ConstFn<T>([](const T*, int, const T* v, T* d, int ds, IppiSize r, int) { return fn(v[0], d, ds, r); })
#define CNIR_F(fn, T) ConstFn<T>([](const T*, int, const T* v, T* d, int ds, IppiSize r, int) { return fn(v, d, ds, r); })
// The images go on in the primitive's own order, a before b. The reversal is made in the
// reference, not here.
#define R_SFS(fn, T) ImageFn<T>([](const T* a, int as, const T* b, int bs, T* d, int ds, IppiSize r, int sf) { return fn(a, as, b, bs, d, ds, r, sf); })
// Dropping b is right only because imageCase passes b's buffer as d when inPlace is true.
#define IR_SFS(fn, T) ImageFn<T>([](const T* a, int as, const T*, int, T* d, int ds, IppiSize r, int sf) { return fn(a, as, d, ds, r, sf); })
#define R_F(fn, T) ImageFn<T>([](const T* a, int as, const T* b, int bs, T* d, int ds, IppiSize r, int) { return fn(a, as, b, bs, d, ds, r); })
#define IR_F(fn, T) ImageFn<T>([](const T* a, int as, const T*, int, T* d, int ds, IppiSize r, int) { return fn(a, as, d, ds, r); })

// The operation, channel counts and in-place flag of a row must match the primitive and the
// wrapper it names; nothing derives them from the name. An AC4 row with 4 changed channels, for
// example, would demand a computed value in the channel that the primitive leaves alone.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreArithTest,
    ::testing::Values(
        constCase<Ipp32f>("AddC_32f_C1IR", Op::Add, 1, 1, true, C1IR_F(ippiAddC_32f_C1IR, Ipp32f)),
        constCase<Ipp32f>("AddC_32f_C3IR", Op::Add, 3, 3, true, CNIR_F(ippiAddC_32f_C3IR, Ipp32f)),
        constCase<Ipp32f>("SubC_32f_C1IR", Op::Sub, 1, 1, true, C1IR_F(ippiSubC_32f_C1IR, Ipp32f)),
        constCase<Ipp32f>("SubC_32f_C1R", Op::Sub, 1, 1, false, C1R_F(ippiSubC_32f_C1R, Ipp32f)),
        constCase<Ipp32f>("MulC_32f_C1IR", Op::Mul, 1, 1, true, C1IR_F(ippiMulC_32f_C1IR, Ipp32f)),
        constCase<Ipp32f>("MulC_32f_C1R", Op::Mul, 1, 1, false, C1R_F(ippiMulC_32f_C1R, Ipp32f)),
        constCase<Ipp32f>("MulC_32f_C3IR", Op::Mul, 3, 3, true, CNIR_F(ippiMulC_32f_C3IR, Ipp32f)),
        constCase<Ipp32f>("MulC_32f_C3R", Op::Mul, 3, 3, false, CNR_F(ippiMulC_32f_C3R, Ipp32f)),
        constCase<Ipp32f>("MulC_32f_AC4IR", Op::Mul, 4, 3, true, CNIR_F(ippiMulC_32f_AC4IR, Ipp32f)),
        constCase<Ipp32f>("DivC_32f_C1IR", Op::Div, 1, 1, true, C1IR_F(ippiDivC_32f_C1IR, Ipp32f)),
        constCase<Ipp8u>("AddC_8u_C1IRSfs", Op::Add, 1, 1, true, C1IR_SFS(ippiAddC_8u_C1IRSfs, Ipp8u)),
        constCase<Ipp8u>("SubC_8u_C1IRSfs", Op::Sub, 1, 1, true, C1IR_SFS(ippiSubC_8u_C1IRSfs, Ipp8u)),
        constCase<Ipp8u>("SubC_8u_C1RSfs", Op::Sub, 1, 1, false, C1R_SFS(ippiSubC_8u_C1RSfs, Ipp8u)),
        constCase<Ipp8u>("MulC_8u_C1IRSfs", Op::Mul, 1, 1, true, C1IR_SFS(ippiMulC_8u_C1IRSfs, Ipp8u)),
        constCase<Ipp8u>("MulC_8u_C1RSfs", Op::Mul, 1, 1, false, C1R_SFS(ippiMulC_8u_C1RSfs, Ipp8u)),
        constCase<Ipp8u>("MulC_8u_C3IRSfs", Op::Mul, 3, 3, true, CNIR_SFS(ippiMulC_8u_C3IRSfs, Ipp8u)),
        constCase<Ipp8u>("MulC_8u_AC4IRSfs", Op::Mul, 4, 3, true, CNIR_SFS(ippiMulC_8u_AC4IRSfs, Ipp8u)),
        constCase<Ipp8u>("DivC_8u_C1RSfs", Op::Div, 1, 1, false, C1R_SFS(ippiDivC_8u_C1RSfs, Ipp8u)),
        constCase<Ipp16u>("SubC_16u_C1RSfs", Op::Sub, 1, 1, false, C1R_SFS(ippiSubC_16u_C1RSfs, Ipp16u)),
        constCase<Ipp16u>("MulC_16u_C1IRSfs", Op::Mul, 1, 1, true, C1IR_SFS(ippiMulC_16u_C1IRSfs, Ipp16u)),
        constCase<Ipp16u>("AddC_16u_C3RSfs", Op::Add, 3, 3, false, CNR_SFS(ippiAddC_16u_C3RSfs, Ipp16u)),
        constCase<Ipp16s>("AddC_16s_C1RSfs", Op::Add, 1, 1, false, C1R_SFS(ippiAddC_16s_C1RSfs, Ipp16s)),
        constCase<Ipp16s>("AddC_16s_C1IRSfs", Op::Add, 1, 1, true, C1IR_SFS(ippiAddC_16s_C1IRSfs, Ipp16s)),
        constCase<Ipp16s>("MulC_16s_C1IRSfs", Op::Mul, 1, 1, true, C1IR_SFS(ippiMulC_16s_C1IRSfs, Ipp16s)),
        constCase<Ipp16s>("MulC_16s_C1RSfs", Op::Mul, 1, 1, false, C1R_SFS(ippiMulC_16s_C1RSfs, Ipp16s)),
        constCase<Ipp16s>("DivC_16s_C1IRSfs", Op::Div, 1, 1, true, C1IR_SFS(ippiDivC_16s_C1IRSfs, Ipp16s)),
        imageCase<Ipp32f>("Add_32f_C1IR", Op::Add, 1, true, IR_F(ippiAdd_32f_C1IR, Ipp32f)),
        imageCase<Ipp32f>("Add_32f_C1R", Op::Add, 1, false, R_F(ippiAdd_32f_C1R, Ipp32f)),
        imageCase<Ipp32f>("Add_32f_C3IR", Op::Add, 3, true, IR_F(ippiAdd_32f_C3IR, Ipp32f)),
        imageCase<Ipp32f>("Sub_32f_C1IR", Op::Sub, 1, true, IR_F(ippiSub_32f_C1IR, Ipp32f)),
        imageCase<Ipp32f>("Sub_32f_C1R", Op::Sub, 1, false, R_F(ippiSub_32f_C1R, Ipp32f)),
        imageCase<Ipp32f>("Mul_32f_C1IR", Op::Mul, 1, true, IR_F(ippiMul_32f_C1IR, Ipp32f)),
        imageCase<Ipp32f>("Div_32f_C1IR", Op::Div, 1, true, IR_F(ippiDiv_32f_C1IR, Ipp32f)),
        imageCase<Ipp32f>("Div_32f_C3R", Op::Div, 3, false, R_F(ippiDiv_32f_C3R, Ipp32f)),
        imageCase<Ipp8u>("Add_8u_C1RSfs", Op::Add, 1, false, R_SFS(ippiAdd_8u_C1RSfs, Ipp8u)),
        imageCase<Ipp8u>("Add_8u_C1IRSfs", Op::Add, 1, true, IR_SFS(ippiAdd_8u_C1IRSfs, Ipp8u)),
        imageCase<Ipp8u>("Sub_8u_C1RSfs", Op::Sub, 1, false, R_SFS(ippiSub_8u_C1RSfs, Ipp8u)),
        imageCase<Ipp8u>("Sub_8u_C1IRSfs", Op::Sub, 1, true, IR_SFS(ippiSub_8u_C1IRSfs, Ipp8u)),
        imageCase<Ipp8u>("Mul_8u_C1IRSfs", Op::Mul, 1, true, IR_SFS(ippiMul_8u_C1IRSfs, Ipp8u)),
        imageCase<Ipp8u>("Div_8u_C1RSfs", Op::Div, 1, false, R_SFS(ippiDiv_8u_C1RSfs, Ipp8u)),
        imageCase<Ipp16u>("Add_16u_C1RSfs", Op::Add, 1, false, R_SFS(ippiAdd_16u_C1RSfs, Ipp16u)),
        imageCase<Ipp16u>("Mul_16u_C1RSfs", Op::Mul, 1, false, R_SFS(ippiMul_16u_C1RSfs, Ipp16u)),
        imageCase<Ipp16s>("Add_16s_C1RSfs", Op::Add, 1, false, R_SFS(ippiAdd_16s_C1RSfs, Ipp16s)),
        imageCase<Ipp16s>("Add_16s_C1IRSfs", Op::Add, 1, true, IR_SFS(ippiAdd_16s_C1IRSfs, Ipp16s)),
        imageCase<Ipp16s>("Sub_16s_C1RSfs", Op::Sub, 1, false, R_SFS(ippiSub_16s_C1RSfs, Ipp16s)),
        imageCase<Ipp16s>("Sub_16s_C1IRSfs", Op::Sub, 1, true, IR_SFS(ippiSub_16s_C1IRSfs, Ipp16s)),
        imageCase<Ipp16s>("Sub_16s_C3RSfs", Op::Sub, 3, false, R_SFS(ippiSub_16s_C3RSfs, Ipp16s)),
        imageCase<Ipp16s>("Mul_16s_C1RSfs", Op::Mul, 1, false, R_SFS(ippiMul_16s_C1RSfs, Ipp16s)),
        imageCase<Ipp16s>("Div_16s_C1IRSfs", Op::Div, 1, true, IR_SFS(ippiDiv_16s_C1IRSfs, Ipp16s))),
    zvtest::ParamName());

// ---- values where the rules show ------------------------------------------------------------

struct Scaled16u {
  Ipp16u in;
  Ipp16u out;  // (in - 128) * 2^-7, half to even, saturated
};
class CoreSubCScaleTest : public ::testing::TestWithParam<Scaled16u> {};
TEST_P(CoreSubCScaleTest, TiesGoToEven) {
  // No row expects 999, so a call that writes nothing is noticed.
  Ipp16u out = 999;
  ASSERT_EQ(ippiSubC_16u_C1RSfs(&GetParam().in, 2, 128, &out, 2, {1, 1}, 7), ippStsNoErr);
  EXPECT_EQ(out, GetParam().out);
}
// Input 0 gives -1, which saturates to 0. 32704 gives exactly 254.5 and goes to 254, while 32705
// is just past the half and goes to 255. 65535 gives about 510.99 and goes to 511, so the result
// isn't held to the 8-bit range.
INSTANTIATE_TEST_SUITE_P(Core, CoreSubCScaleTest,
                         ::testing::Values(Scaled16u{0, 0}, Scaled16u{128, 0}, Scaled16u{192, 0}, Scaled16u{193, 1},
                                           Scaled16u{320, 2}, Scaled16u{384, 2}, Scaled16u{448, 2}, Scaled16u{576, 4},
                                           Scaled16u{32704, 254}, Scaled16u{32705, 255}, Scaled16u{32768, 255},
                                           Scaled16u{65535, 511}), zvtest::ParamName());

// Operands are kept as float for all sample types; the integer rows cast them to the primitive's
// type and the result back, which is exact for such small whole numbers.
struct Order {
  const char* name;
  std::function<float(float, float)> call;  // call(a, b) with the operands in argument order
  float a, b, want;
};
class CoreOperandOrderTest : public ::testing::TestWithParam<Order> {};
// Exact comparison needs no tolerance here, because the operands and results in the table are
// small whole numbers.
TEST_P(CoreOperandOrderTest, SecondOperandComesFirst) {
  EXPECT_EQ(GetParam().call(GetParam().a, GetParam().b), GetParam().want);
}
// With a single pixel the steps passed along need only be the size of one element in bytes.
const IppiSize kOne{1, 1};
// The in-place lambdas return b because the primitive writes its result over their local copy of
// it. The integer rows show the rules: 3 - 10 saturates to 0 in Ipp8u, 10 / 4 = 2.5 goes to 2, 6 /
// 4 = 1.5 also goes to 2, and 10 / -4 with factor 1 is -1.25 and goes to -1.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreOperandOrderTest,
    ::testing::Values(
        Order{"Sub_32f_C1R", [](float a, float b) { float d; EXPECT_EQ(ippStsNoErr, ippiSub_32f_C1R(&a, 4, &b, 4, &d, 4, kOne)); return d; }, 1, 10, 9},
        Order{"Sub_32f_C1IR", [](float a, float b) { EXPECT_EQ(ippStsNoErr, ippiSub_32f_C1IR(&a, 4, &b, 4, kOne)); return b; }, 1, 10, 9},
        Order{"Div_32f_C1R", [](float a, float b) { float d; EXPECT_EQ(ippStsNoErr, ippiDiv_32f_C1R(&a, 4, &b, 4, &d, 4, kOne)); return d; }, 2, 10, 5},
        Order{"Div_32f_C1IR", [](float a, float b) { EXPECT_EQ(ippStsNoErr, ippiDiv_32f_C1IR(&a, 4, &b, 4, kOne)); return b; }, 2, 10, 5},
        Order{"Sub_8u_C1RSfs", [](float a, float b) { Ipp8u x = Ipp8u(a), y = Ipp8u(b), d; EXPECT_EQ(ippStsNoErr, ippiSub_8u_C1RSfs(&x, 1, &y, 1, &d, 1, kOne, 0)); return float(d); }, 3, 10, 7},
        Order{"Sub_8u_C1RSfs_sat", [](float a, float b) { Ipp8u x = Ipp8u(a), y = Ipp8u(b), d; EXPECT_EQ(ippStsNoErr, ippiSub_8u_C1RSfs(&x, 1, &y, 1, &d, 1, kOne, 0)); return float(d); }, 10, 3, 0},
        Order{"Sub_16s_C1IRSfs", [](float a, float b) { Ipp16s x = Ipp16s(a), y = Ipp16s(b); EXPECT_EQ(ippStsNoErr, ippiSub_16s_C1IRSfs(&x, 2, &y, 2, kOne, 0)); return float(y); }, 5, 2, -3},
        Order{"Div_8u_C1RSfs", [](float a, float b) { Ipp8u x = Ipp8u(a), y = Ipp8u(b), d; EXPECT_EQ(ippStsNoErr, ippiDiv_8u_C1RSfs(&x, 1, &y, 1, &d, 1, kOne, 0)); return float(d); }, 4, 10, 2},
        Order{"Div_8u_C1RSfs_tie_up", [](float a, float b) { Ipp8u x = Ipp8u(a), y = Ipp8u(b), d; EXPECT_EQ(ippStsNoErr, ippiDiv_8u_C1RSfs(&x, 1, &y, 1, &d, 1, kOne, 0)); return float(d); }, 4, 6, 2},
        Order{"Div_16s_C1RSfs_sf1", [](float a, float b) { Ipp16s x = Ipp16s(a), y = Ipp16s(b), d; EXPECT_EQ(ippStsNoErr, ippiDiv_16s_C1RSfs(&x, 2, &y, 2, &d, 2, kOne, 1)); return float(d); }, -4, 10, -1}),
    zvtest::ParamName());

struct DivZero {
  // The divisor stands first, as in the primitive's arguments: {3, 7, 2} means 7 / 3 = 2.33,
  // rounded to 2.
  Ipp16s divisor, dividend, want;
};
class CoreDivByZeroTest : public ::testing::TestWithParam<DivZero> {};
TEST_P(CoreDivByZeroTest, SaturatesAndWarns) {
  const DivZero& c = GetParam();
  // No row expects 1, so an output left unwritten is noticed even when the status is right.
  Ipp16s d = 1;
  EXPECT_EQ(ippiDiv_16s_C1RSfs(&c.divisor, 2, &c.dividend, 2, &d, 2, kOne, 0), c.divisor == 0 ? ippStsDivByZero : ippStsNoErr);
  EXPECT_EQ(d, c.want);
}
// Rows with divisor 0 end at the bound on the dividend's side, or at 0 for 0 / 0. The negative
// ties go to even: 5 / -2 = -2.5 becomes -2 and -3 / 2 = -1.5 becomes -2.
INSTANTIATE_TEST_SUITE_P(Core, CoreDivByZeroTest,
                         ::testing::Values(DivZero{0, 5, 32767}, DivZero{0, -5, -32768}, DivZero{0, 0, 0},
                                           DivZero{3, 7, 2}, DivZero{-2, 5, -2}, DivZero{2, -3, -2}),
                         zvtest::ParamName());

// A zero in a divisor image gives a warning and a saturated result, but a zero constant is an
// error and the image must keep its values.
TEST(CoreArith, ZeroConstantDivisorIsAnErrorAndWritesNothing) {
  Ipp8u p8 = 40;
  Ipp32f pf[3] = {1, 2, 3};
  // One zero among the three channel divisors is enough for the error.
  const Ipp32f zeros[3] = {1, 0, 1};
  EXPECT_EQ(ippiDivC_8u_C1IRSfs(0, &p8, 1, kOne, 0), ippStsDivByZeroErr);
  EXPECT_EQ(p8, 40);
  EXPECT_EQ(ippiDivC_32f_C3IR(zeros, pf, 12, kOne), ippStsDivByZeroErr);
  EXPECT_EQ(pf[0], 1.0f);
}

// ---- one-operand functions and add-product --------------------------------------------------

struct UnaryCase {
  std::string name;
  std::function<IppStatus(Image<Ipp32f>&, Image<Ipp32f>&)> call;  // (src, dst); in-place forms use dst
  // Must be true for rows built with UN_IR, which ignores the source; the test then copies src
  // into dst before the call.
  bool inPlace;
  std::function<float(float)> ref;
};
class CoreUnaryTest : public ::testing::TestWithParam<UnaryCase> {};
TEST_P(CoreUnaryTest, MatchesTheScalarFunction) {
  std::mt19937 rng(5);
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<Ipp32f> src(roi.width, roi.height), dst(roi.width, roi.height);
    // The range includes negative inputs, for which Sqrt and Ln give NaN. NaN doesn't compare
    // equal to itself, so the results are checked with sameSample and not with ==.
    src.randomize(rng, -20.0, 20.0);
    // The planted zero makes sure that this edge is covered: log(0) is minus infinity, sqrt(0) is
    // 0 and exp(0) is 1.
    src.at(0, 0) = 0.0f;
    if (GetParam().inPlace) dst = src;
    // Negative inputs to Sqrt and Ln must not change the status, so ippStsNoErr is expected for
    // them too.
    ASSERT_EQ(GetParam().call(src, dst), ippStsNoErr);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x)
        ASSERT_TRUE(zvtest::sameSample(dst.at(x, y), GetParam().ref(src.at(x, y)))) << src.at(x, y);
    EXPECT_TRUE(dst.paddingIntact());
  }
}
// The call signature carries no ROI, so the size is taken from the image itself.
#define UN_R(fn) [](Image<Ipp32f>& s, Image<Ipp32f>& d) { return fn(s.ptr(), s.step(), d.ptr(), d.step(), s.size()); }
#define UN_IR(fn) [](Image<Ipp32f>&, Image<Ipp32f>& d) { return fn(d.ptr(), d.step(), d.size()); }
INSTANTIATE_TEST_SUITE_P(
    Core, CoreUnaryTest,
    ::testing::Values(UnaryCase{"Abs_32f_C1R", UN_R(ippiAbs_32f_C1R), false, [](float v) { return std::fabs(v); }},
                      UnaryCase{"Abs_32f_C1IR", UN_IR(ippiAbs_32f_C1IR), true, [](float v) { return std::fabs(v); }},
                      UnaryCase{"Sqr_32f_C1IR", UN_IR(ippiSqr_32f_C1IR), true, [](float v) { return v * v; }},
                      UnaryCase{"Sqr_32f_C1R", UN_R(ippiSqr_32f_C1R), false, [](float v) { return v * v; }},
                      UnaryCase{"Sqrt_32f_C1IR", UN_IR(ippiSqrt_32f_C1IR), true, [](float v) { return std::sqrt(v); }},
                      UnaryCase{"Ln_32f_C1IR", UN_IR(ippiLn_32f_C1IR), true, [](float v) { return std::log(v); }},
                      UnaryCase{"Exp_32f_C1IR", UN_IR(ippiExp_32f_C1IR), true, [](float v) { return std::exp(v); }}),
    zvtest::ParamName());

// The absolute value of -32768 is 32768, one more than Ipp16s can hold, so it has to stop at
// 32767, the same result as for -32767.
TEST(CoreArith, Abs16sSaturatesTheMostNegativeValue) {
  Ipp16s v[6] = {-32768, -32767, -1, 0, 1, 32767};
  ASSERT_EQ(ippiAbs_16s_C1IR(v, 12, {6, 1}), ippStsNoErr);
  EXPECT_EQ(std::vector<Ipp16s>(v, v + 6), (std::vector<Ipp16s>{32767, 32767, 1, 0, 1, 32767}));
}

TEST(CoreArith, AbsDiffAndMinEveryMatchReference) {
  std::mt19937 rng(8);
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<Ipp8u> a8(roi.width, roi.height), b8(roi.width, roi.height), d8(roi.width, roi.height);
    Image<Ipp16s> a16(roi.width, roi.height), b16(roi.width, roi.height), d16(roi.width, roi.height);
    Image<Ipp32f> af(roi.width, roi.height), bf(roi.width, roi.height);
    a8.randomize(rng); b8.randomize(rng); a16.randomize(rng); b16.randomize(rng); af.randomize(rng); bf.randomize(rng);
    ASSERT_EQ(ippiAbsDiff_8u_C1R(a8.ptr(), a8.step(), b8.ptr(), b8.step(), d8.ptr(), d8.step(), roi), ippStsNoErr);
    ASSERT_EQ(ippiAbsDiff_16s_C1R(a16.ptr(), a16.step(), b16.ptr(), b16.step(), d16.ptr(), d16.step(), roi), ippStsNoErr);
    // MinEvery writes the minimum over its second image, so that input must be kept for the
    // reference.
    const Image<Ipp32f> bf0 = bf;
    ASSERT_EQ(ippiMinEvery_32f_C1IR(af.ptr(), af.step(), bf.ptr(), bf.step(), roi), ippStsNoErr);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x) {
        // The 8-bit operands promote to int before the subtraction, so 3 - 10 is -7 and not a
        // wrapped value, and the difference is 7.
        ASSERT_EQ(d8.at(x, y), std::abs(a8.at(x, y) - b8.at(x, y)));
        // The true difference can reach 65535, for -32768 and 32767, so the reference caps it at
        // the largest Ipp16s.
        ASSERT_EQ(d16.at(x, y), std::min(32767, std::abs(a16.at(x, y) - b16.at(x, y))));
        ASSERT_EQ(bf.at(x, y), std::min(af.at(x, y), bf0.at(x, y)));
      }
  }
}

TEST(CoreArith, AddProductAccumulatesInFloat) {
  std::mt19937 rng(11);
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<Ipp32f> a(roi.width, roi.height), b(roi.width, roi.height), acc(roi.width, roi.height);
    Image<Ipp8u> a8(roi.width, roi.height), b8(roi.width, roi.height);
    Image<Ipp16u> a16(roi.width, roi.height), b16(roi.width, roi.height);
    a.randomize(rng); b.randomize(rng); acc.randomize(rng); a8.randomize(rng); b8.randomize(rng);
    a16.randomize(rng); b16.randomize(rng);
    // The reference starts from the accumulator's first contents, so it must be copied before the
    // calls change acc.
    Image<Ipp32f> want = acc;
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x) {
        // The products are added in the order of the three calls below. Float addition depends on
        // order and the final comparison is exact, so moving a line here or a call there could
        // change the last bits.
        want.at(x, y) += a.at(x, y) * b.at(x, y);
        want.at(x, y) += static_cast<float>(a8.at(x, y)) * static_cast<float>(b8.at(x, y));
        // Converting before the multiplication matters: 65535 * 65535 would overflow a 32-bit int.
        // Products this large can also need more than float's 24 bits, so they are rounded before
        // the addition.
        want.at(x, y) += static_cast<float>(a16.at(x, y)) * static_cast<float>(b16.at(x, y));
      }
    ASSERT_EQ(ippiAddProduct_32f_C1IR(a.ptr(), a.step(), b.ptr(), b.step(), acc.ptr(), acc.step(), roi), ippStsNoErr);
    ASSERT_EQ(ippiAddProduct_8u32f_C1IR(a8.ptr(), a8.step(), b8.ptr(), b8.step(), acc.ptr(), acc.step(), roi), ippStsNoErr);
    ASSERT_EQ(ippiAddProduct_16u32f_C1IR(a16.ptr(), a16.step(), b16.ptr(), b16.step(), acc.ptr(), acc.step(), roi), ippStsNoErr);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x) ASSERT_EQ(acc.at(x, y), want.at(x, y));
    EXPECT_TRUE(acc.paddingIntact());
  }
}

}  // namespace
