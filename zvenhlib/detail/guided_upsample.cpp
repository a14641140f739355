// The guided 2x upsampler. Coarse cell (r, c), r < H - 1, c < W - 1, gets three fine
// samples in three passes over whole planes (absolute differences of the polyphase guides,
// the range table as a palette, weighted sums accumulated in float, a reciprocal of the
// weight sum, rounding back to 16 bits):
//   pass 1  the centre (2r+1, 2c+1) from the four coarse corners;
//   pass 2  the mid-point (2r+2, 2c+1) from the coarse samples left and right and the
//           centres above and below;
//   pass 3  the mid-point (2r+1, 2c+2) from the coarse samples above and below and the
//           centres left and right.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_complex.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_lut.h"
#include "platform/ipp/ipp_set.h"
#include "zvenhlib/detail/guided_upsample.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr int kMaxPlanes = 6;
constexpr int kMaxGuides = 4;
constexpr int kBandRows = 32;  // cell rows per parallel band

// A borrowed view of img whose origin is moved by (dx, dy) and whose size is w x h.
PlaneU16 view(const PlaneU16& img, int dx, int dy, int w, int h) {
  return PlaneU16(w, h, reinterpret_cast<unsigned short*>(reinterpret_cast<char*>(img.data) +
                                                          std::ptrdiff_t(dy) * img.step) + dx,
                  img.step);
}

// One neighbour of a pass: where its guide and value samples sit, as offsets of the
// (W - 1) x (H - 1) cell grid into the polyphase guide and the value image.
struct Neighbour {
  int guidePhase;            // index into the polyphase set: 0 even-even, 1 (x1,y0), 2 (x0,y1), 3 odd-odd
  int dx, dy;                // offset of the cell grid in the guide and value images
  bool fromCentres;          // the value comes from the pass-1 centres, else from the coarse plane
};

struct Pass {
  int targetPhase, targetDx, targetDy;  // the fine target's guide samples
  Neighbour n[4];
  int fineX, fineY;                     // fine position of cell (0, 0)'s target
};

constexpr int kEvenEven = 0, kOddEven = 1, kEvenOdd = 2, kOddOdd = 3;  // (x phase, y phase)

const Pass kPasses[3] = {
    {kOddOdd, 0, 0, {{kEvenEven, 0, 0, false}, {kEvenEven, 1, 0, false}, {kEvenEven, 0, 1, false},
                     {kEvenEven, 1, 1, false}}, 1, 1},
    {kOddEven, 0, 1, {{kEvenEven, 0, 1, false}, {kEvenEven, 1, 1, false}, {kOddOdd, 0, 0, true},
                      {kOddOdd, 0, 1, true}}, 1, 2},
    {kEvenOdd, 1, 0, {{kEvenEven, 1, 0, false}, {kEvenEven, 1, 1, false}, {kOddOdd, 0, 0, true},
                      {kOddOdd, 1, 0, true}}, 2, 1},
};

// Gives the samples no pass computed the nearest computed one: odd columns of row 0 from
// row 1, odd rows of column 0 from column 1, then every column from 2W - 1 on and every row
// from 2H - 1 on from the last computed ones. A grid of one coarse row or column has only
// the scattered samples and fills its odd positions from the left / above.
void fillUncomputed(PlaneU16& f, int W, int H) {
  const int fw = f.roiWidth, fh = f.roiHeight;
  auto at = [&](int y, int x) -> unsigned short& { return f.row(y)[x]; };
  if (W >= 2 && H >= 2) {
    for (int x = 1; x <= 2 * W - 3; x += 2) at(0, x) = at(1, x);
    for (int y = 1; y <= 2 * H - 3; y += 2) at(y, 0) = at(y, 1);
  } else {
    for (int y = 0; y <= 2 * H - 2; ++y)
      for (int x = 0; x <= 2 * W - 2; ++x)
        if (x % 2) at(y, x) = at(y, x - 1);
        else if (y % 2) at(y, x) = at(y - 1, x);
  }
  f.replicateBorder(0, 0, fw - (2 * W - 1), fh - (2 * H - 1));
}

}  // namespace

void rangeWeightTable(float sigma, unsigned short table[65536]) {
  for (int d = 0; d < 65535; ++d) {
    const double v = 65535.0 * std::exp(-0.5 * double(d) / double(sigma));
    table[d] = v < 1.4 ? 1 : (unsigned short)std::floor(v);
  }
  table[65535] = 1;
}

int guidedUpsample2x(PlaneU16* const coarse[], PlaneU16* const fine[], int planeCount, PlaneU16* const guides[],
                     int guideCount, float sigma) {
  if (guideCount > kMaxGuides || guideCount < 1 || planeCount < 1 || planeCount > kMaxPlanes) return 0;
  const int W = std::min(coarse[0]->roiWidth, fine[0]->roiWidth / 2);
  const int H = std::min(coarse[0]->roiHeight, fine[0]->roiHeight / 2);
  if (W < 1 || H < 1) return 1;

  // Polyphase guides: phase (x, y) of guide k is G_k(2r + y, 2c + x).
  std::unique_ptr<PlaneU16> phases[kMaxGuides][4];
  for (int k = 0; k < guideCount; ++k)
    for (int p = 0; p < 4; ++p) {
      phases[k][p] = std::make_unique<PlaneU16>(W, H);
      decimate2x(*guides[k], p & 1, p >> 1, *phases[k][p]);
    }
  std::vector<unsigned short> table(65536);
  rangeWeightTable(sigma, table.data());
  for (int i = 0; i < planeCount; ++i) scatter2x(*coarse[i], *fine[i], 0, 0);

  if (W >= 2 && H >= 2) {
    const int cw = W - 1, ch = H - 1;
    const IppiSize cells{cw, ch};
    std::unique_ptr<PlaneU16> centres[kMaxPlanes], result[kMaxPlanes];
    for (int i = 0; i < planeCount; ++i) {
      centres[i] = std::make_unique<PlaneU16>(W, H);
      result[i] = std::make_unique<PlaneU16>(cw, ch);
    }
    for (const Pass& pass : kPasses) {
      // Bands of cell rows are independent: each runs the whole-plane steps on its rows.
      const int bands = (ch + kBandRows - 1) / kBandRows;
      zv::parallelFor(0, bands, [&](int band) {
        const int r0 = band * kBandRows, rows = std::min(kBandRows, ch - r0);
        const IppiSize z{cw, rows};
        PlaneU16 distance(cw, rows), part(cw, rows), weight(cw, rows);
        GIMG<float> weightF(cw, rows), weightSum(cw, rows);
        std::unique_ptr<GIMG<float>> sums[kMaxPlanes];
        for (int i = 0; i < planeCount; ++i) {
          sums[i] = std::make_unique<GIMG<float>>(cw, rows);
          zv::checkIpp(ippiSet_32f_C1R(0.0f, sums[i]->data, sums[i]->step, z));
        }
        zv::checkIpp(ippiSet_32f_C1R(0.0f, weightSum.data, weightSum.step, z));
        for (const Neighbour& nb : pass.n) {
          // Guide distance summed over the guides (saturating), then its weight.
          for (int k = 0; k < guideCount; ++k) {
            const PlaneU16 t = view(*phases[k][pass.targetPhase], pass.targetDx, pass.targetDy + r0, cw, rows);
            const PlaneU16 s = view(*phases[k][nb.guidePhase], nb.dx, nb.dy + r0, cw, rows);
            PlaneU16& into = k == 0 ? distance : part;
            zv::checkIpp(ippiAbsDiff_16u_C1R(t.data, t.step, s.data, s.step, into.data, into.step, z));
            if (k > 0) zv::checkIpp(ippiAdd_16u_C1IRSfs(part.data, part.step, distance.data, distance.step, z, 0));
          }
          zv::checkIpp(ippiLUTPalette_16u_C1R(distance.data, distance.step, weight.data, weight.step, z, table.data(), 16));
          zv::checkIpp(ippiConvert_16u32f_C1R(weight.data, weight.step, weightF.data, weightF.step, z));
          zv::checkIpp(ippiAdd_32f_C1IR(weightF.data, weightF.step, weightSum.data, weightSum.step, z));
          for (int i = 0; i < planeCount; ++i) {
            const PlaneU16 v = nb.fromCentres ? view(*centres[i], nb.dx, nb.dy + r0, cw, rows)
                                              : view(*coarse[i], nb.dx, nb.dy + r0, cw, rows);
            zv::checkIpp(ippiAddProduct_16u32f_C1IR(weight.data, weight.step, v.data, v.step, sums[i]->data, sums[i]->step, z));
          }
        }
        // Mean = sum * (1 / weight sum): the weights are at least 1, so never a division by 0.
        for (int y = 0; y < rows; ++y) zv::checkIpp(ippsDivCRev_32f(weightSum.row(y), 1.0f, weightSum.row(y), cw));
        for (int i = 0; i < planeCount; ++i) {
          zv::checkIpp(ippiMul_32f_C1IR(weightSum.data, weightSum.step, sums[i]->data, sums[i]->step, z));
          zv::checkIpp(ippiConvert_32f16u_C1R(sums[i]->data, sums[i]->step, result[i]->row(r0), result[i]->step, z, ippRndNear));
        }
      });
      for (int i = 0; i < planeCount; ++i) {
        if (&pass == &kPasses[0]) {
          // The centres feed passes 2 and 3, which also read one row below and one column
          // right of the cells: those repeat the last computed centres.
          PlaneU16 k = view(*centres[i], 0, 0, cw, ch);
          zv::checkIpp(ippiCopy_16u_C1R(result[i]->data, result[i]->step, k.data, k.step, cells));
          centres[i]->replicateBorder(0, 0, 1, 1);
        }
        PlaneU16 target = view(*fine[i], pass.fineX, pass.fineY, fine[i]->roiWidth - pass.fineX,
                               fine[i]->roiHeight - pass.fineY);
        scatter2x(*result[i], target, 0, 0);
      }
    }
  }
  for (int i = 0; i < planeCount; ++i) fillUncomputed(*fine[i], W, H);
  return 1;
}
