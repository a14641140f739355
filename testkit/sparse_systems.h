// Tests and benchmarks: sparse symmetric systems stored as their one-based upper triangle in
// compressed sparse rows (the form the engines' solvers take), their dense product, and a
// plain Jacobi-preconditioned conjugate gradient written out as the reference of the
// reverse-communication solver.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace zvtest {

// A symmetric matrix stored as its one-based upper triangle in compressed sparse rows.
struct Upper {
  int n = 0;
  std::vector<double> values;
  std::vector<int> rowStart, columns;
};

// Random off-diagonal entries in [-1, 0) above the diagonal, a diagonal that makes every
// row strictly dominant: symmetric positive definite.
inline Upper randomSpd(int n, int perRow, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, -0.01);
  std::vector<std::vector<std::pair<int, double>>> rows(n);
  std::vector<double> absSum(n, 0.0);
  for (int i = 0; i < n; ++i) {
    std::set<int> cols;
    std::uniform_int_distribution<int> col(i + 1, std::max(i + 1, std::min(n - 1, i + 40)));
    for (int k = 0; k < perRow && i + 1 < n; ++k) cols.insert(col(rng));
    for (int j : cols) {
      const double v = value(rng);
      rows[i].push_back({j, v});
      absSum[i] -= v;
      absSum[j] -= v;
    }
  }
  Upper a;
  a.n = n;
  for (int i = 0; i < n; ++i) {
    a.rowStart.push_back(int(a.values.size()) + 1);
    a.values.push_back(1.0 + absSum[i] + 0.5 * (i % 7));
    a.columns.push_back(i + 1);
    for (auto [j, v] : rows[i]) {
      a.values.push_back(v);
      a.columns.push_back(j + 1);
    }
  }
  a.rowStart.push_back(int(a.values.size()) + 1);
  return a;
}

inline std::vector<double> denseProduct(const Upper& a, const std::vector<double>& x) {
  std::vector<double> y(a.n, 0.0);
  for (int i = 0; i < a.n; ++i)
    for (int k = a.rowStart[i] - 1; k < a.rowStart[i + 1] - 1; ++k) {
      const int j = a.columns[k] - 1;
      y[i] += a.values[k] * x[j];
      if (j != i) y[j] += a.values[k] * x[i];
    }
  return y;
}

inline std::vector<double> randomVector(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = u(rng);
  return v;
}

inline double relativeError(const std::vector<double>& x, const std::vector<double>& ref) {
  double d = 0, r = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    d += (x[i] - ref[i]) * (x[i] - ref[i]);
    r += ref[i] * ref[i];
  }
  return std::sqrt(d / r);
}

// A plain Jacobi-preconditioned CG: x after exactly k steps, and ||r_j||^2 for j = 0..k.
inline std::vector<double> referencePcg(const Upper& a, const std::vector<double>& b, std::vector<double> x, int k,
                                 std::vector<double>* norms) {
  const int n = a.n;
  std::vector<double> diag(n);
  for (int i = 0; i < n; ++i) diag[i] = a.values[a.rowStart[i] - 1];
  std::vector<double> r(n), z(n), p(n);
  const std::vector<double> ax = denseProduct(a, x);
  for (int i = 0; i < n; ++i) r[i] = b[i] - ax[i];
  auto dot = [](const std::vector<double>& u, const std::vector<double>& v) {
    long double s = 0;
    for (std::size_t i = 0; i < u.size(); ++i) s += (long double)u[i] * v[i];
    return double(s);
  };
  if (norms) norms->push_back(dot(r, r));
  double rz = 0;
  for (int step = 0; step < k; ++step) {
    for (int i = 0; i < n; ++i) z[i] = r[i] / diag[i];
    const double rzNew = dot(r, z);
    for (int i = 0; i < n; ++i) p[i] = step == 0 ? z[i] : z[i] + rzNew / rz * p[i];
    rz = rzNew;
    const std::vector<double> ap = denseProduct(a, p);
    const double alpha = rz / dot(p, ap);
    for (int i = 0; i < n; ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * ap[i];
    }
    if (norms) norms->push_back(dot(r, r));
  }
  return x;
}


// A system made from a photograph: the graph Laplacian of its pixels, each joined to the
// pixels of its 5x5 neighbourhood by exp(-|colour difference|^2 / (2 sigma^2)) (colours
// 0..1), plus `knownWeight` on the diagonal of the "known" pixels: the border and one pixel
// in `knownEvery` inside. b holds knownWeight times a target for the known pixels (the
// pixel's red share) and 0 elsewhere. Symmetric positive definite; one unknown per pixel.
struct PhotoSystem {
  Upper a;
  std::vector<double> b;
};

inline PhotoSystem photoLaplacian(const unsigned char* rgb, int width, int height, double sigma, double knownWeight,
                                  int knownEvery) {
  const int n = width * height;
  PhotoSystem s;
  s.a.n = n;
  s.b.assign(n, 0.0);
  std::vector<double> diag(n, 0.0);
  std::vector<std::vector<std::pair<int, double>>> rows(n);
  auto colour = [&](int p, int c) { return rgb[std::size_t(p) * 3 + c] / 255.0; };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int p = y * width + x;
      for (int dy = 0; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          if (dy == 0 && dx <= 0) continue;
          const int qx = x + dx, qy = y + dy;
          if (qx < 0 || qx >= width || qy >= height) continue;
          const int q = qy * width + qx;
          double d2 = 0.0;
          for (int c = 0; c < 3; ++c) d2 += (colour(p, c) - colour(q, c)) * (colour(p, c) - colour(q, c));
          const double w = std::exp(-d2 / (2.0 * sigma * sigma));
          rows[p].push_back({q, -w});
          diag[p] += w;
          diag[q] += w;
        }
      const bool known = x == 0 || y == 0 || x == width - 1 || y == height - 1 || (p * 7919) % knownEvery == 0;
      if (known) {
        diag[p] += knownWeight;
        const double sum = colour(p, 0) + colour(p, 1) + colour(p, 2);
        s.b[p] = knownWeight * (sum > 0.0 ? colour(p, 0) / sum : 0.0);
      }
    }
  for (int i = 0; i < n; ++i) {
    std::sort(rows[i].begin(), rows[i].end());
    s.a.rowStart.push_back(int(s.a.values.size()) + 1);
    s.a.values.push_back(diag[i]);
    s.a.columns.push_back(i + 1);
    for (auto [j, v] : rows[i]) {
      s.a.values.push_back(v);
      s.a.columns.push_back(j + 1);
    }
  }
  s.a.rowStart.push_back(int(s.a.values.size()) + 1);
  return s;
}

// A band system: the graph Laplacian of a `side` x `rows` pixel strip whose pixels are
// joined with weight 1 to every pixel of their (2 radius + 1)^2 neighbourhood, plus `shift`
// on the diagonal (the shape of a matting system over a band of unknowns).
inline Upper gridLaplacian(int side, int rows, int radius, double shift) {
  Upper a;
  a.n = side * rows;
  std::vector<double> diag(a.n, shift);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < side; ++x)
      for (int dy = 0; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          if ((dy == 0 && dx <= 0) || x + dx < 0 || x + dx >= side || y + dy >= rows) continue;
          diag[y * side + x] += 1.0;
          diag[(y + dy) * side + x + dx] += 1.0;
        }
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < side; ++x) {
      const int p = y * side + x;
      a.rowStart.push_back(int(a.values.size()) + 1);
      a.values.push_back(diag[p]);
      a.columns.push_back(p + 1);
      for (int dy = 0; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          if ((dy == 0 && dx <= 0) || x + dx < 0 || x + dx >= side || y + dy >= rows) continue;
          a.values.push_back(-1.0);
          a.columns.push_back((y + dy) * side + x + dx + 1);
        }
    }
  a.rowStart.push_back(int(a.values.size()) + 1);
  return a;
}

// The same Laplacian over the pixels of a `width` x `height` grid where open(x, y) holds
// (a matting system over any region of unknowns: a compact square, a ring), numbered row
// by row.
template <class Open>
Upper regionLaplacian(int width, int height, int radius, double shift, Open&& open) {
  std::vector<int> index(std::size_t(width) * std::size_t(height), -1);
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (open(x, y)) index[std::size_t(y) * std::size_t(width) + std::size_t(x)] = n++;
  const auto at = [&](int x, int y) {
    return x < 0 || x >= width || y >= height ? -1 : index[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  };
  Upper a;
  a.n = n;
  std::vector<double> diag(std::size_t(n), shift);
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int p = at(x, y);
        if (p < 0) continue;
        if (pass == 1) {
          a.rowStart.push_back(int(a.values.size()) + 1);
          a.values.push_back(diag[std::size_t(p)]);
          a.columns.push_back(p + 1);
        }
        for (int dy = 0; dy <= radius; ++dy)
          for (int dx = -radius; dx <= radius; ++dx) {
            const int q = (dy == 0 && dx <= 0) ? -1 : at(x + dx, y + dy);
            if (q < 0) continue;
            if (pass == 0) {
              diag[std::size_t(p)] += 1.0;
              diag[std::size_t(q)] += 1.0;
            } else {
              a.values.push_back(-1.0);
              a.columns.push_back(q + 1);
            }
          }
      }
  a.rowStart.push_back(int(a.values.size()) + 1);
  return a;
}

}  // namespace zvtest
