// Oriented quadrature kernel banks, built once from a small separable model.
//
// Design. Each pair is the product of a profile along the orientation and a Gabor
// profile across it: with u the distance across and v the distance along the
// orientation (u = x cos p - y sin p, v = x sin p + y cos p, p = k * 180 / K degrees),
//   even(x, y) = c(v) * cos(w u) * exp(-u^2 / (2 s^2))
//   odd(x, y)  = c(v) * sin(w u) * exp(-u^2 / (2 s^2)) * q
// c is the Catmull-Rom interpolation of the along profile (the centre column of kernel
// 0, falling to 0 one sample beyond the kernel), so kernel 0's centre column is that
// profile exactly. w and s were fitted so that kernel 0 meets the bank's sum and energy:
//   7 x 7: w = 2.32, s = 0.75: sum 0.240, squares 0.081;
//   9 x 9: w = 2.17, s = 0.97: sum 0.130, squares 0.040.
// The 9 x 9 sum is our choice: like the 7 x 7 bank (2 x 0.24 + 2 x 0.275 = 1.03) the
// even kernels of the bank together pass a flat area nearly unchanged (8 x 0.13 = 1.04),
// so that unit gains give back the plane's low frequencies.
// Rotated kernels sample the model more sparsely and lose energy (7 x 7 diagonals: sum
// 0.236, squares 0.055; 9 x 9 off-axis: squares 0.028). Every kernel off the axes is
// brought to its bank's target by mixing in the pair's envelope
// env = c(v) exp(-u^2 / (2 s^2)): even = a * even + b * env with the sum and squares of
// the target (7 x 7 diagonals: 0.275, 0.081; 9 x 9: 0.130, 0.040).
// q makes each odd kernel's energy equal to its even partner's (a quadrature pair).
// Symmetry is imposed sample by sample, so odd kernels sum to 0 exactly.
#include "zvenhlib/orient/oriented_kernels.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct BankDesign {
  int orientations;
  int radius;
  std::vector<double> along;  // c(0), c(1), ..., then zeros
  double omega, sigma;
  double offAxisSum, offAxisSquares;  // targets of the even kernels off the axes
};

double catmullRom(const std::vector<double>& knots, double v) {
  v = std::fabs(v);
  const int i = int(std::floor(v));
  const double t = v - i;
  auto k = [&](int j) {
    j = std::abs(j);
    return j < int(knots.size()) ? knots[std::size_t(j)] : 0.0;
  };
  const double p0 = k(i - 1), p1 = k(i), p2 = k(i + 1), p3 = k(i + 2);
  return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

// Even kernel a * f + b * e with sum S and squares Q; keeps f when no real mix exists.
void matchSumAndSquares(std::vector<double>& f, const std::vector<double>& e, double S, double Q) {
  double sf = 0, se = 0, qf = 0, qe = 0, p = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    sf += f[i];
    se += e[i];
    qf += f[i] * f[i];
    qe += e[i] * e[i];
    p += f[i] * e[i];
  }
  // b = (S - a sf) / se, then a^2 qf + 2 a b p + b^2 qe = Q is a quadratic in a.
  const double A = qf - 2 * p * sf / se + qe * sf * sf / (se * se);
  const double B = 2 * p * S / se - 2 * qe * S * sf / (se * se);
  const double C = qe * S * S / (se * se) - Q;
  const double disc = B * B - 4 * A * C;
  if (disc < 0 || A == 0) return;
  const double a = (-B + std::sqrt(disc)) / (2 * A);
  const double b = (S - a * sf) / se;
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = a * f[i] + b * e[i];
}

std::vector<float> buildBank(const BankDesign& d) {
  const int n = 2 * d.radius + 1;
  const int area = n * n;
  std::vector<float> out(std::size_t(2 * d.orientations * area));
  for (int k = 0; k < d.orientations; ++k) {
    const double p = k * kPi / d.orientations;
    const double cp = std::cos(p), sp = std::sin(p);
    std::vector<double> ev(area), od(area), env(area);
    for (int y = -d.radius; y <= d.radius; ++y)
      for (int x = -d.radius; x <= d.radius; ++x) {
        // Axis orientations use exact coordinates so that kernel 0 keeps the profile.
        double u, v;
        if (k == 0) {
          u = x, v = y;
        } else if (2 * k == d.orientations) {
          u = -y, v = x;
        } else {
          u = x * cp - y * sp;
          v = x * sp + y * cp;
        }
        const double g = std::exp(-u * u / (2 * d.sigma * d.sigma)) * catmullRom(d.along, v);
        const int i = (y + d.radius) * n + (x + d.radius);
        ev[std::size_t(i)] = g * std::cos(d.omega * u);
        od[std::size_t(i)] = g * std::sin(d.omega * u);
        env[std::size_t(i)] = g;
      }
    if (k != 0 && 2 * k != d.orientations) matchSumAndSquares(ev, env, d.offAxisSum, d.offAxisSquares);
    double qe = 0, qo = 0;
    for (int i = 0; i < area; ++i) {
      qe += ev[std::size_t(i)] * ev[std::size_t(i)];
      qo += od[std::size_t(i)] * od[std::size_t(i)];
    }
    const double q = qo > 0 ? std::sqrt(qe / qo) : 0.0;
    float* e = out.data() + std::size_t(2 * k) * area;
    float* o = e + area;
    for (int i = 0; i <= area / 2; ++i) {
      const int m = area - 1 - i;  // the sample mirrored through the centre
      e[i] = e[m] = float(ev[std::size_t(i)]);
      o[i] = float(od[std::size_t(i)] * q);
      o[m] = -o[i];
    }
    o[area / 2] = 0.0f;
  }
  return out;
}

const std::vector<float>& bank7() {
  static const std::vector<float> b =
      buildBank({4, 3, {0.1908, 0.1222, 0.0397, 0.0175}, 2.32, 0.75, 0.275, 0.081});
  return b;
}

const std::vector<float>& bank9() {
  static const std::vector<float> b =
      buildBank({8, 4, {0.0943, 0.0828, 0.0577, 0.0351, 0.0211}, 2.17, 0.97, 0.130, 0.040});
  return b;
}

}  // namespace

const float* orientedKernels7() { return bank7().data(); }
const float* orientedKernels9() { return bank9().data(); }

const OrientedBank* orientedBank(int type) {
  static const OrientedBank b7{4, 7, 3, orientedKernels7()};
  static const OrientedBank b9{8, 9, 4, orientedKernels9()};
  if (type == 4) return &b7;
  if (type == 8) return &b9;
  return nullptr;
}
