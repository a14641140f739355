// Noise-normalising colour transforms: the table set-up from the noise model, and the
// per-row kernels of the YUV and G/Db/Dr transforms, each run over rows in one OpenMP
// loop (dynamic, one row a chunk). Per-pixel arithmetic is single precision; only the
// normalising sum and the table accumulator are double.
#include "zvutils/noise_normalize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kTop = kNoiseTableSize - 1;  // 32767

// ---- noise model ----------------------------------------------------------------------

// Base noise at level x in (0, 1]: piecewise linear in sqrt(x) through 0, 0.5 and 1.
float modelSigma(const NoiseNormalizer& n, float x) {
  const float r = std::sqrt(x);
  // At x = 0.5, r times 1.4142135 is 1, so both pieces meet at sigmaMid. With black 0.01 and mid
  // 0.03, x = 0.125 gives r = 0.3536, half way, hence 0.02.
  if (x < 0.5f) return n.sigmaBlack + (n.sigmaMid - n.sigmaBlack) * r * 1.4142135f;
  return n.sigmaMid + (n.sigmaWhite - n.sigmaMid) * (r - 0.70710677f) / 0.29289323f;
}

// Weight of level x: the reciprocal of the effective noise, lowered near black and
// white by the clip rule, and limited to 0.01..0.1.
double levelWeight(const NoiseNormalizer& n, float x) {
  // The tiny floor keeps d above zero when the model gives no noise, so the divisions below have a
  // divisor for any positive clipFactor.
  float d = std::max(1e-11f, modelSigma(n, x));
  const float c = n.clipFactor;
  float cd = c * d;
  // Where x is less than c noise widths from black, d becomes sqrt(x / cd) * cd. With c = 1, d =
  // 0.04 and x = 0.01 the ratio is 0.25 and d drops to 0.02.
  if (x / cd < 1.0f) d = std::sqrt(x / cd) * c * d;
  // cd is taken again because the black rule may have changed d; the white rule works on that
  // result.
  cd = c * d;
  if ((1.0f - x) / cd < 1.0f) d = std::sqrt((1.0f - x) / cd) * c * d;
  // It is the noise that is held to 0.01..0.1, so the weight lies in 10..100 and no level weighs
  // more than ten times another.
  return 1.0 / std::min(0.1, std::max(0.01, double(d)));
}

float tableLevel(int i) { return float(i) / 32767.0f; }

void fillIdentity(unsigned short* table) {
  for (int i = 0; i < kNoiseTableSize; ++i) table[i] = static_cast<unsigned short>(i);
}

// Inverse by one monotone scan of the forward table, interpolating linearly.
void buildInverse(const unsigned short* forward, unsigned short* inverse) {
  // j is never reset: forward does not decrease, so the entry that first exceeds k can only move
  // up as k grows.
  int j = 1;
  for (int k = 1; k < kTop; ++k) {
    while (forward[j] <= k) ++j;  // stops at 32767: forward[32767] = 32767 > k
    // Interpolation gives j - 1 plus the fraction; the extra 0.5 makes the later truncation round.
    // With forward[9] = 20 and forward[10] = 24, k = 22 gives 9.5 + 0.5 = 10, and k = 21 gives
    // 9.75, stored as 9. For k below forward[0] the fraction is negative and the clamp holds the
    // result at 0.
    const float v = (float(j) - 0.5f) +
                    float(k - forward[j - 1]) / (float(forward[j] - forward[j - 1]) + 1e-10f);
    inverse[k] = static_cast<unsigned short>(std::min(32767.0f, std::max(0.0f, v)));
  }
  inverse[0] = 0;
  inverse[kTop] = forward[kTop];
}

// ---- sample scales --------------------------------------------------------------------

inline int tableIndex(unsigned char v) { return int(v) << 7; }
// Samples above 32767 share the last entry, so they cannot index past the table.
inline int tableIndex(unsigned short v) { return std::min(int(v), kTop); }

inline void writeEntry(unsigned char& out, int entry) {
  // The cap is needed at the top: entry 32767 gives (32767 + 64) >> 7 = 256, which would wrap to 0
  // in a byte.
  out = static_cast<unsigned char>(std::min(255, (entry + 64) >> 7));
}
inline void writeEntry(unsigned short& out, int entry) { out = static_cast<unsigned short>(entry); }

// Table value on the host's sample scale, for the masked blend.
inline float entryScale(unsigned char) { return 1.0f / 128.0f; }
inline float entryScale(unsigned short) { return 1.0f; }
inline void writeBlended(unsigned char& out, float v) {
  // Adding 0.5 rounds as writeEntry does: entry 200 scales to 1.5625 and is stored as 2, the same
  // as (200 + 64) >> 7. The 16-bit overload truncates instead.
  out = static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, v)) + 0.5f);
}
inline void writeBlended(unsigned short& out, float v) {
  out = static_cast<unsigned short>(std::min(32767.0f, std::max(0.0f, v)));
}

// Clamping comes before the cast, since converting a float outside int's range is undefined. The
// result is always a valid table index.
inline int clampLevel(float v) { return int(std::min(32767.0f, std::max(0.0f, v))); }
inline int clampLevel(int v) { return std::min(kTop, std::max(0, v)); }

// ---- geometry -------------------------------------------------------------------------

struct Window {
  // The image window (w x h at x0, y0) inside plane 0's ROI (W x H), shared by all three planes.
  int w, h, x0, y0, W, H;
};

Window placeImage(const GIMG<short>& plane0, int width, int height) {
  const int W = plane0.roiWidth, H = plane0.roiHeight;
  // A host image larger than the ROI loses its right columns and bottom rows, as host rows are
  // read from row 0, column 0. An odd spare column goes to the right: W = 101 and w = 98 give x0 =
  // 1 and a right margin of 2.
  const int w = std::min(width, W), h = std::min(height, H);
  return {w, h, (W - w) / 2, (H - h) / 2, W, H};
}

template <class S>
const S* hostRow(const void* base, int rowBytes, int y) {
  // rowBytes counts bytes, not samples, so the offset is applied to a char pointer. Widening y
  // first keeps the product from overflowing int on large images.
  return reinterpret_cast<const S*>(static_cast<const char*>(base) + std::ptrdiff_t(y) * rowBytes);
}
template <class S>
S* hostRow(void* base, int rowBytes, int y) {
  return reinterpret_cast<S*>(static_cast<char*>(base) + std::ptrdiff_t(y) * rowBytes);
}

// Must run after every image row has been written, because the margins are copied from the
// window's edge pixels.
void replicateMargins(GIMG<short>* const planes[3], const Window& g) {
  for (int p = 0; p < 3; ++p) planes[p]->replicateBorder(g.x0, g.y0, g.W - g.w - g.x0, g.H - g.h - g.y0);
}

// Runs rowFn(r, plane rows at the window's column x0) for every image row.
template <class RowFn>
void forEachRow(GIMG<short>* const planes[3], const Window& g, RowFn&& rowFn) {
#pragma omp parallel for schedule(dynamic, 1)
  // Rows run at the same time in any order, so rowFn may write only to its own row and must not
  // let an exception out of the parallel loop.
  for (int r = 0; r < g.h; ++r) {
    short* const rows[3] = {planes[0]->row(g.y0 + r) + g.x0, planes[1]->row(g.y0 + r) + g.x0,
                            planes[2]->row(g.y0 + r) + g.x0};
    rowFn(r, rows);
  }
}

// ---- row kernels ----------------------------------------------------------------------

template <class S>
void rgbToYuvRow(const S* src, int w, short* const out[3], const NoiseNormalizer* const n[3]) {
  const unsigned short *fr = n[0]->forward, *fg = n[1]->forward, *fb = n[2]->forward;
  for (int c = 0; c < w; ++c) {
    const float r = fr[tableIndex(src[3 * c])];
    const float g = fg[tableIndex(src[3 * c + 1])];
    const float b = fb[tableIndex(src[3 * c + 2])];
    // The differences below use this unrounded y, not the stored one. All results fit a short: y
    // reaches about 32767, U about +-14283 and V about +-20144.
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    out[0][c] = static_cast<short>(y);
    out[1][c] = static_cast<short>((b - y) * 0.492f);
    out[2][c] = static_cast<short>((r - y) * 0.877f);
  }
}

template <class S>
void yuvToRgbRow(short* const in[3], int w, S* dst, const NoiseNormalizer* const n[3]) {
  const unsigned short *ir = n[0]->inverse, *ig = n[1]->inverse, *ib = n[2]->inverse;
  for (int c = 0; c < w; ++c) {
    const float y = in[0][c], u = in[1][c], v = in[2][c];
    // The stored planes were truncated, so the way back is close, not exact. R' = G' = 0, B' =
    // 1000 is stored as Y = 114, U = 435, V = -99, and blue returns as 114 + 2.032 * 435 = 997.
    const float r = y + 1.14f * v;
    const float g = y - 0.581f * v - 0.394f * u;
    const float b = y + 2.032f * u;
    writeEntry(dst[3 * c], ir[clampLevel(r)]);
    writeEntry(dst[3 * c + 1], ig[clampLevel(g)]);
    writeEntry(dst[3 * c + 2], ib[clampLevel(b)]);
  }
}

template <class S>
void rgbToGDbDrRow(const S* src, int w, short* const out[3], const unsigned short* t) {
  for (int c = 0; c < w; ++c) {
    // All channels share one table, so a grey pixel has both differences exactly 0. The
    // differences lie within +-32767 and fit a short, and being integers they give the table
    // values back without loss when nothing filters them.
    const int r = t[tableIndex(src[3 * c])], g = t[tableIndex(src[3 * c + 1])], b = t[tableIndex(src[3 * c + 2])];
    out[0][c] = static_cast<short>(g);
    out[1][c] = static_cast<short>(b - g);
    out[2][c] = static_cast<short>(r - g);
  }
}

template <class S>
void gDbDrToRgbRow(short* const in[3], int w, S* dst, const unsigned short* inv) {
  for (int c = 0; c < w; ++c) {
    const int g = in[0][c], db = in[1][c], dr = in[2][c];
    // The sum is formed in int and may leave the table after filtering: g = 30000 with dr = 5000
    // is held to 32767.
    writeEntry(dst[3 * c], inv[clampLevel(g + dr)]);
    writeEntry(dst[3 * c + 1], inv[clampLevel(g)]);
    writeEntry(dst[3 * c + 2], inv[clampLevel(g + db)]);
  }
}

template <class S>
void gDbDrBlendRow(short* const in[3], int w, S* dst, const unsigned short* inv, const unsigned char* maskRow,
                   float strength) {
  const float scale = entryScale(S{});
  for (int c = 0; c < w; ++c) {
    const float m = float(maskRow[c]) / 255.0f;
    // m decides how much unfiltered green returns, q how much unfiltered colour difference;
    // strength affects colour alone.
    const float q = strength * m;
    const float g = in[0][c];
    const float gd = float(inv[clampLevel(g)]) * scale;
    const float rd = float(inv[clampLevel(g + float(in[2][c]))]) * scale;
    const float bd = float(inv[clampLevel(g + float(in[1][c]))]) * scale;
    // The unfiltered pixel is read from dst before any channel of it is overwritten, so a second
    // pass over the same dst would blend with already blended values.
    const float ro = dst[3 * c], go = dst[3 * c + 1], bo = dst[3 * c + 2];
    const float gOut = m * go + (1.0f - m) * gd;
    // Red is rebuilt as green plus a mixed red-green difference. Mask 255, strength 0.5,
    // unfiltered 200/100 and filtered 140/110 (red/green) give green 100 and red 100 + 50 + 15 =
    // 165.
    const float rOut = gOut + q * (ro - go) + (1.0f - q) * (rd - gd);
    const float bOut = gOut + q * (bo - go) + (1.0f - q) * (bd - gd);
    writeBlended(dst[3 * c], rOut);
    writeBlended(dst[3 * c + 1], gOut);
    writeBlended(dst[3 * c + 2], bOut);
  }
}

// ---- drivers --------------------------------------------------------------------------

template <class S>
int toYuv(const S* src, int rowBytes, int width, int height, GIMG<short>* const planes[3],
          const NoiseNormalizer* const normalizers[3]) {
  const Window g = placeImage(*planes[0], width, height);
  // An empty window counts as success and leaves the planes, margins included, untouched.
  if (g.w <= 0 || g.h <= 0) return 1;
  forEachRow(planes, g, [&](int r, short* const rows[3]) {
    rgbToYuvRow(hostRow<S>(src, rowBytes, r), g.w, rows, normalizers);
  });
  replicateMargins(planes, g);
  return 1;
}

template <class S>
int fromYuv(GIMG<short>* const planes[3], S* dst, int rowBytes, int width, int height,
            const NoiseNormalizer* const normalizers[3]) {
  const Window g = placeImage(*planes[0], width, height);
  if (g.w <= 0 || g.h <= 0) return 1;
  // Host pixels beyond the window's w columns and h rows keep their old contents.
  forEachRow(planes, g, [&](int r, short* const rows[3]) {
    yuvToRgbRow(rows, g.w, hostRow<S>(dst, rowBytes, r), normalizers);
  });
  return 1;
}

// Fills the image window only; zvPSRGBToGDbDr replicates the margins afterwards.
template <class S>
void toGDbDr(const void* src, int rowBytes, GIMG<short>* const planes[3], const Window& g, const unsigned short* t) {
  forEachRow(planes, g, [&](int r, short* const rows[3]) { rgbToGDbDrRow(hostRow<S>(src, rowBytes, r), g.w, rows, t); });
}

template <class S>
void fromGDbDr(GIMG<short>* const planes[3], void* dst, int rowBytes, const Window& g, const NoiseNormalizer& n,
               float strength, const IMG<unsigned char, 1>* mask) {
  forEachRow(planes, g, [&](int r, short* const rows[3]) {
    S* out = hostRow<S>(dst, rowBytes, r);
    if (mask)
      gDbDrBlendRow(rows, g.w, out, n.inverse, mask->row(g.y0 + r) + g.x0, strength);
    else
      gDbDrToRgbRow(rows, g.w, out, n.inverse);
  });
}

}  // namespace

// forward and inverse must already point at kNoiseTableSize entries each. The forward table
// accumulates the level weights, so it climbs faster where the noise is low; the inverse is built
// last because it reads the finished forward table.
float setup(NoiseNormalizer& n, float sigmaBlack, float sigmaMid, float sigmaWhite, float clipFactor) {
  n.sigmaBlack = std::max(0.0f, sigmaBlack);
  n.sigmaMid = std::max(0.0f, sigmaMid);
  n.sigmaWhite = std::max(0.0f, sigmaWhite);
  n.clipFactor = clipFactor;
  if (n.sigmaBlack < 1e-6f && n.sigmaMid < 1e-6f && n.sigmaWhite < 1e-6f) {
    fillIdentity(n.forward);
    fillIdentity(n.inverse);
    n.gain = n.sigmaMid;
    return n.gain;
  }

  // Serial sums in index order: the same tables whatever the thread count.
  double sum = 0.0;
  for (int i = 1; i < kNoiseTableSize; ++i) sum += levelWeight(n, tableLevel(i));
  // Scales the weights to add up to 32767. With equal noise everywhere each step is 1 and the
  // table is close to the identity.
  const double step = 32767.0 / sum;
  double acc = 0.0;
  unsigned short* f = n.forward;
  for (int i = 1; i < kNoiseTableSize; ++i) {
    // The cap stops rounding in the running sum from passing the top of the table.
    acc = std::min(acc + step * levelWeight(n, tableLevel(i)), 32767.0);
    f[i] = static_cast<unsigned short>(acc);
  }
  // Level 0 has no weight of its own; it continues the line through entries 1 and 2, not below 0.
  // Entries 3 and 5 give 1.
  f[0] = static_cast<unsigned short>(std::max(0, 2 * int(f[1]) - int(f[2])));
  // Truncation could leave the last entry at 32766. buildInverse relies on 32767 here to end its
  // scan.
  f[kTop] = kTop;
  // Mean slope of the table between levels 0.4 and 0.6, times sigmaMid; 6553.4 is 0.2 * 32767. A
  // rise of about 13107 there doubles the mid-grey noise.
  n.gain = float(int(f[19660]) - int(f[13106])) * n.sigmaMid / 6553.4f;
  buildInverse(f, n.inverse);
  return n.gain;
}

namespace zv {

// n_ points into the two vectors, which must therefore never be resized. The entries start at 0,
// so setup has to run before a transform uses them.
NoiseNormalizerTables::NoiseNormalizerTables() : forward_(kNoiseTableSize), inverse_(kNoiseTableSize) {
  n_.forward = forward_.data();
  n_.inverse = inverse_.data();
}

}  // namespace zv

int zvRGBToYUV(const unsigned char* src, int rowBytes, int width, int height, GIMG<short>* const planes[3],
               const NoiseNormalizer* const normalizers[3]) {
  return toYuv(src, rowBytes, width, height, planes, normalizers);
}

int zvRGBToYUV(const unsigned short* src, int rowBytes, int width, int height, GIMG<short>* const planes[3],
               const NoiseNormalizer* const normalizers[3]) {
  return toYuv(src, rowBytes, width, height, planes, normalizers);
}

int zvYUVToRGB(GIMG<short>* const planes[3], unsigned char* dst, int rowBytes, int width, int height,
               const NoiseNormalizer* const normalizers[3]) {
  return fromYuv(planes, dst, rowBytes, width, height, normalizers);
}

int zvYUVToRGB(GIMG<short>* const planes[3], unsigned short* dst, int rowBytes, int width, int height,
               const NoiseNormalizer* const normalizers[3]) {
  return fromYuv(planes, dst, rowBytes, width, height, normalizers);
}

// sixteenBit only selects how src is read; rowBytes is in bytes either way.
int zvPSRGBToGDbDr(bool sixteenBit, const void* src, int rowBytes, int width, int height,
                   GIMG<short>* const planes[3], const NoiseNormalizer* n) {
  const Window g = placeImage(*planes[0], width, height);
  if (g.w <= 0 || g.h <= 0) return 1;
  if (sixteenBit)
    toGDbDr<unsigned short>(src, rowBytes, planes, g, n->forward);
  else
    toGDbDr<unsigned char>(src, rowBytes, planes, g, n->forward);
  replicateMargins(planes, g);
  return 1;
}

// With a mask, dst is input as well as output. Without one its old contents and strength are
// ignored.
int zvGDbDrToPSRGB(GIMG<short>* const planes[3], bool sixteenBit, void* dst, int rowBytes, int width, int height,
                   const NoiseNormalizer* n, float strength, const IMG<unsigned char, 1>* mask) {
  const Window g = placeImage(*planes[0], width, height);
  if (g.w <= 0 || g.h <= 0) return 1;
  if (sixteenBit)
    fromGDbDr<unsigned short>(planes, dst, rowBytes, g, *n, strength, mask);
  else
    fromGDbDr<unsigned char>(planes, dst, rowBytes, g, *n, strength, mask);
  return 1;
}
