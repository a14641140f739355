// One 3x3 window of the closed-form matting Laplacian: the gatherers that copy a window's
// samples (and its pixel indices) out of an image, and the window's 9x9 affinities
//   V = (1 + J^T (Sigma + epsilon/9 I)^-1 J) / 9,
// J the 3x9 colour samples centred on their means, Sigma their 3x3 covariance. All in
// double, in the order of operations the matting solver's results depend on.
#pragma once

namespace matting {

// The nine samples of a window in row-major order from its top-left sample.
inline void gatherWindow(const float* topLeft, int stepBytes, float out[9]) {
  for (int r = 0; r < 3; ++r) {
    const float* row = reinterpret_cast<const float*>(reinterpret_cast<const char*>(topLeft) + r * stepBytes);
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = row[c];
  }
}
inline void gatherWindowWidened(const float* topLeft, int stepBytes, double out[9]) {
  for (int r = 0; r < 3; ++r) {
    const float* row = reinterpret_cast<const float*>(reinterpret_cast<const char*>(topLeft) + r * stepBytes);
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = double(row[c]);
  }
}
// Bytes as 0..1.
inline void gatherWindowBytes(const unsigned char* topLeft, int stepBytes, double out[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = topLeft[r * stepBytes + c] / 255.0;
}
// Interleaved RGB bytes as 0..1, channel-major: out[k * 9 + i] is channel k of sample i.
inline void gatherWindowRGB(const unsigned char* topLeft, int stepBytes, double out[27]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) out[k * 9 + r * 3 + c] = topLeft[r * stepBytes + c * 3 + k] / 255.0;
}
// Pixel indices y * width + x of the window centred on (x, y), row-major.
inline void windowPixelIndices(int x, int y, int width, int out[9]) {
  for (int i = 0; i < 9; ++i) out[i] = (y - 1 + i / 3) * width + (x - 1 + i % 3);
}

// The 9x9 affinities of a window with samples I[k][i] (channel k, sample i).
inline void windowAffinities(const double I[3][9], double epsilon, double V[9][9]) {
  double mean[3];
  for (int k = 0; k < 3; ++k) {
    double s = 0.0;
    for (int i = 0; i < 9; ++i) s += I[k][i];
    mean[k] = s / 9.0;
  }
  double cov[3][3];
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) {
      double s = 0.0;
      for (int i = 0; i < 9; ++i) s += I[k][i] * I[l][i];
      cov[k][l] = s / 9.0 - mean[k] * mean[l];
    }
  for (int k = 0; k < 3; ++k) cov[k][k] += epsilon / 9.0;
  // Inverse by the adjugate: the covariance is symmetric positive definite for epsilon > 0.
  const double c00 = cov[1][1] * cov[2][2] - cov[1][2] * cov[2][1];
  const double c01 = cov[1][2] * cov[2][0] - cov[1][0] * cov[2][2];
  const double c02 = cov[1][0] * cov[2][1] - cov[1][1] * cov[2][0];
  const double det = cov[0][0] * c00 + cov[0][1] * c01 + cov[0][2] * c02;
  const double inv = 1.0 / det;
  double A[3][3];
  A[0][0] = c00 * inv;
  A[1][0] = c01 * inv;
  A[2][0] = c02 * inv;
  A[0][1] = (cov[0][2] * cov[2][1] - cov[0][1] * cov[2][2]) * inv;
  A[1][1] = (cov[0][0] * cov[2][2] - cov[0][2] * cov[2][0]) * inv;
  A[2][1] = (cov[0][1] * cov[2][0] - cov[0][0] * cov[2][1]) * inv;
  A[0][2] = (cov[0][1] * cov[1][2] - cov[0][2] * cov[1][1]) * inv;
  A[1][2] = (cov[0][2] * cov[1][0] - cov[0][0] * cov[1][2]) * inv;
  A[2][2] = (cov[0][0] * cov[1][1] - cov[0][1] * cov[1][0]) * inv;
  double J[3][9];
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 9; ++i) J[k][i] = I[k][i] - mean[k];
  double T[9][3];  // J^T A
  for (int i = 0; i < 9; ++i)
    for (int l = 0; l < 3; ++l) T[i][l] = J[0][i] * A[0][l] + J[1][i] * A[1][l] + J[2][i] * A[2][l];
  constexpr double kNinth = 1.0 / 9.0;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) V[i][j] = (T[i][0] * J[0][j] + T[i][1] * J[1][j] + T[i][2] * J[2][j] + 1.0) * kNinth;
}

}  // namespace matting
