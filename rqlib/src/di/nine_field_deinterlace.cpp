// Nine-field deinterlacing: checks, spatial estimate, the global search over seven field
// distances, the activity planes, the missing-line candidates (an error pair of
// same-parity fields judged against the centre field, a value pair crossing the missing
// line) and their blend, then the current-line candidates and their blend.
#include "nine_field_deinterlace.h"

#include <algorithm>

#include "kernels/block_ops.h"
#include "kernels/list_blend.h"
#include "kernels/motion_search.h"
#include "kernels/pair_evaluators.h"
#include "missing_line_estimate.h"

using vk::Block;
using U8 = unsigned char;
using Frame = ImgBufP3<U8>;

namespace {

constexpr int kLeft = 28, kTop = 18;             // the refined region starts here, as far from the far edges
constexpr int kSearchLeft = 20, kSearchTop = 12;  // the search region likewise
constexpr int kMaxList = CandidateList::kCapacity;
// Rows of the region whose candidates are evaluated, inserted and blended together: the
// stripe's candidate list and planes stay in the core's cache over all the candidates,
// where the whole region's list streamed from memory for every candidate.
constexpr int kStripeRows = 32;

// A missing-line candidate at horizontal velocity h and vertical velocity DY + a quarter
// or half step: error fields at distance errorDistance, rows y + errorRow -/+ distance x
// DY; value fields at distance valueDistance, rows y + valueRow -/+ distance x DY;
// columns x -/+ distance x h. [0] is the earlier field, [1] the later.
struct MissingCase {
  int errorDistance, errorRow[2];
  int valueDistance, valueRow[2];
};
constexpr MissingCase kMissingCases[8] = {
    {2, {2, -2}, 1, {1, -1}},    // DY - 1
    {4, {3, -3}, 2, {2, -1}},    // DY - 3/4
    {4, {1, -1}, 2, {1, 0}},     // DY - 1/4
    {2, {0, 0}, 1, {0, 0}},      // DY
    {4, {-1, 1}, 2, {0, 1}},     // DY + 1/4
    {4, {-3, 3}, 2, {-1, 2}},    // DY + 3/4
    {2, {-2, 2}, 1, {-1, 1}},    // DY + 1
    {4, {0, 0}, 3, {0, 0}},      // DY, from the fields three away
};

// A current-line candidate: fields at distance `distance`, rows y + row -/+ distance x DY.
struct CurrentCase {
  int distance, row[2];
};
constexpr CurrentCase kCurrentCases[5] = {
    {2, {1, -1}},   // DY - 1/2
    {1, {0, -1}},   // DY - 1/2
    {2, {0, 0}},    // DY
    {1, {-1, 0}},   // DY + 1/2
    {2, {-1, 1}},   // DY + 1/2
};

struct Fields {
  const Frame* before[5];  // [k]: k fields before the centre, [0] the centre
  const Frame* after[5];
};

bool fieldsUsable(const Fields& f) {
  for (int k = 1; k <= 4; ++k)
    if (f.before[k]->size != f.before[0]->size || f.after[k]->size != f.before[0]->size) return false;
  return true;
}

// The activity map, its smoothed copy and two scratch planes.
struct ActivityPlanes {
  BytePlane activity, smoothed, scratch, scratch2;

  explicit ActivityPlanes(const ImgSize& s) {
    for (BytePlane* p : {&activity, &smoothed, &scratch, &scratch2}) p->alloc(s);
  }
};

// The list algorithm's work plus the activity planes, all of a stripe's size.
struct Work : CandidateBlendWork, ActivityPlanes {
  Work(const ImgSize& s, int k) : CandidateBlendWork(s, k), ActivityPlanes(s) {}
};

// A stripe of the region: the candidates are evaluated over rows [first, end) and kept
// over [keepFirst, keepEnd). The errors' row means reach one row down and their median one
// row each way, and the region's first and last rows are the median's outer ring either
// way, so the kept rows come out as from the whole region.
struct Stripe {
  int first, end, keepFirst, keepEnd;
};

Stripe stripeAt(int keepFirst, int rows, int regionHeight) {
  const int keepEnd = std::min(regionHeight, keepFirst + rows);
  return Stripe{std::max(0, keepFirst - 1), std::min(regionHeight, keepEnd + 2), keepFirst, keepEnd};
}

// Rows [first, first + rows) of plane i of a frame (or of a plane) from column x, width wide.
Block<U8> rowsOf(Frame& f, int i, int x, int first, int rows, int width) {
  return Block<U8>{vk::whole(f, i).row(first) + x, f.step, ImgSize(width, rows)};
}
Block<U8> rowsOf(BytePlane& p, int x, int first, int rows, int width) {
  return Block<U8>{vk::whole(p).row(first) + x, p.step, ImgSize(width, rows)};
}

// T = mean(Hd, S) and G = T smoothed over the whole region, from the centre's luma P and the
// estimate's I: S = |P(y) - I| + |P(y + 1) - I| (saturating), Hd = mean(|P - P(x + 1)|, |P - P(x - 1)|).
void activityOf(const Frame& c, const Frame& missing, const ImgSize& s, ActivityPlanes& w) {
  const auto p = [&](int ox, int oy) { return vk::at(c, 0, kLeft + ox, kTop + oy, s); };
  const Block<const U8> i = vk::at(missing, 0, kLeft, kTop, s);
  const Block<U8> t = vk::whole(w.activity), a = vk::whole(w.scratch), b = vk::whole(w.scratch2);
  vk::absDiff(p(0, 0), i, t);
  vk::absDiff(p(0, 1), i, a);
  vk::addSat(vk::asConst(t), vk::asConst(a), t);  // S
  vk::absDiff(p(0, 0), p(-1, 0), b);
  vk::absDiff(p(0, 0), p(1, 0), a);
  vk::mean(vk::asConst(a), vk::asConst(b), b);  // Hd
  vk::mean(vk::asConst(b), vk::asConst(t), t);
  w.activity.copyTo(w.smoothed);
  w.smoothed.gaussSmooth(1.25f, 1.25f, w.scratch);
}

// Sum of the seven field-pair distances over the search region at velocity (dx, dy).
double searchCost(const Fields& f, const ImgSize& s, int dx, int dy) {
  const auto window = [&](const Frame& field, int k) {
    return vk::at(field, 0, kSearchLeft + k * dx, kSearchTop + k * dy, s);
  };
  const auto distance = [&](Block<const U8> a, Block<const U8> b) {
    return blockDistance(a.data, a.step, b.data, b.step, s);
  };
  const Block<const U8> centre = window(*f.before[0], 0);
  return distance(centre, window(*f.before[2], -2)) + distance(centre, window(*f.after[2], 2)) +
         distance(centre, window(*f.before[4], -4)) + distance(centre, window(*f.after[4], 4)) +
         distance(window(*f.before[1], -1), window(*f.after[1], 1)) +
         distance(window(*f.before[1], -1), window(*f.after[3], 3)) +
         distance(window(*f.before[3], -3), window(*f.after[1], 1));
}

// The candidates over a stripe's rows, top the frame row of its first.
struct NineField {
  const Fields& f;
  int dx = 0, dy = 0;
  Work& w;
  int top = kTop;

  // The candidate's error, evaluated into scratch2, goes into the list through its 3 x 3
  // median in scratch (the outer ring unfiltered); scratch2 is the insertion's mask.
  void insert() {
    BytePlane &raw = w.scratch2, &e = w.scratch;
    // A plane of one or two samples on a side is all ring and has no interior.
    if (raw.size.width > 0 && raw.size.height > 0) raw.copyBorderTo(e, 1, 1);
    vk::medianInterior3x3(vk::asConst(vk::whole(raw)), vk::whole(e));
    w.list.insert(e, w.value, raw);
  }

  int missingCandidates(const Frame& missing) {
    int count = 0;
    for (int kk = -3; kk <= 3; ++kk) {
      const int h = dx + kk;
      for (const MissingCase& c : kMissingCases) {
        const int ne = c.errorDistance, nv = c.valueDistance;
        evalSymPairErrorBias(*f.before[0], *f.before[ne], *f.after[ne], Shift{-ne * h, c.errorRow[0] - ne * dy},
                             Shift{ne * h, c.errorRow[1] + ne * dy}, w.smoothed, missing, *f.before[nv],
                             *f.after[nv], Shift{-nv * h, c.valueRow[0] - nv * dy},
                             Shift{nv * h, c.valueRow[1] + nv * dy}, w.activity, kLeft, top, w.scratch2, w.value);
        insert();
        ++count;
      }
    }
    return count;
  }

  int currentCandidates() {
    int count = 0;
    for (int kk = -3; kk <= 3; ++kk) {
      const int h = dx + kk;
      for (const CurrentCase& c : kCurrentCases) {
        const int n = c.distance;
        evalSymPair(*f.before[0], *f.before[n], *f.after[n], kLeft, top, Shift{-n * h, c.row[0] - n * dy},
                    Shift{n * h, c.row[1] + n * dy}, w.scratch2, w.value);
        insert();
        ++count;
      }
    }
    return count;
  }

  // The list blended into the stripe's rows of `source` (with `stripe`, a frame of the
  // stripe's rows), its kept rows written to dest and, when given, the half weight sums to
  // the region-sized weightMap.
  void blend(float sigma, float ownWeight, const Stripe& r, const Frame& source, Frame& stripe, Frame& dest,
             BytePlane* weightMap) {
    const int rows = r.end - r.first, width = w.region.width;
    for (int i = 0; i < 3; ++i)
      vk::copy(vk::at(source, i, 0, top, ImgSize(source.size.width, rows)), vk::whole(stripe, i));
    w.blendInto(sigma, std::max(1e-5f, 255.f * ownWeight), stripe, kLeft, 0, weightMap ? &w.weightMap : nullptr);
    const int skip = r.keepFirst - r.first, kept = r.keepEnd - r.keepFirst;
    for (int i = 0; i < 3; ++i)
      vk::copy(vk::asConst(rowsOf(stripe, i, kLeft, skip, kept, width)),
               rowsOf(dest, i, kLeft, kTop + r.keepFirst, kept, width));
    if (weightMap)
      vk::copy(vk::asConst(rowsOf(w.weightMap, 0, skip, kept, width)), rowsOf(*weightMap, 0, r.keepFirst, kept, width));
  }

  void resetList() { w.list.clear(); }
};

}  // namespace

int sr_DI9YFieldYCbCr(const Frame& f0, const Frame& fm1, const Frame& fm2, const Frame& fm3, const Frame& fm4,
                      const Frame& fp1, const Frame& fp2, const Frame& fp3, const Frame& fp4, Frame& current,
                      Frame& missing, int showWeights, float currentSigma, float missingSigma, float currentOwnWeight,
                      float missingOwnWeight, int listSize, NineFieldProbe* probe) {
  const Fields fields{{&f0, &fm1, &fm2, &fm3, &fm4}, {&f0, &fp1, &fp2, &fp3, &fp4}};
  const ImgSize region(f0.size.width - 2 * kLeft, f0.size.height - 2 * kTop);
  if (region.width < 2 || region.height < 2 || listSize < 1 || listSize > kMaxList || !fieldsUsable(fields)) {
    f0.copyTo(current);
    f0.copyTo(missing);
    return 0;
  }
  missingLineEstimate(f0, missing);
  f0.copyTo(current);
  if (double(currentSigma) < 0.51 && double(missingSigma) < 0.51) return 1;

  int dx = 0, dy = 0;
  const ImgSize search(f0.size.width - 2 * kSearchLeft, f0.size.height - 2 * kSearchTop);
  searchCoarseThenDiagonals(
      4, 2,
      [&](int dx, int dy) {
        if (probe) probe->evaluated.emplace_back(dx, dy);
        return searchCost(fields, search, dx, dy);
      },
      &dx, &dy);
  ActivityPlanes activity(region);
  activityOf(f0, missing, region, activity);
  // The missing candidates read the estimate: the blended rows go to a copy of it.
  Frame blended;
  missing.copyTo(blended);
  BytePlane weightMap;
  if (showWeights) {
    weightMap.alloc(region);
    weightMap.fill(0);
  }
  const bool currentBlend = !(currentSigma < 0.51f);
  int missingCount = 0, currentCount = 0;
  const int stripeRows = probe && probe->stripeRows > 0 ? probe->stripeRows : kStripeRows;
  for (int keepFirst = 0; keepFirst < region.height; keepFirst += stripeRows) {
    const Stripe r = stripeAt(keepFirst, stripeRows, region.height);
    const ImgSize size(region.width, r.end - r.first);
    Work w(size, listSize);
    vk::copy(vk::asConst(rowsOf(activity.activity, 0, r.first, size.height, size.width)), vk::whole(w.activity));
    vk::copy(vk::asConst(rowsOf(activity.smoothed, 0, r.first, size.height, size.width)), vk::whole(w.smoothed));
    Frame stripe(f0.size.width, size.height);
    NineField di{fields, dx, dy, w, kTop + r.first};
    di.resetList();
    missingCount = di.missingCandidates(missing);
    di.blend(missingSigma, missingOwnWeight, r, missing, stripe, blended, showWeights ? &weightMap : nullptr);
    if (currentBlend) {
      di.resetList();
      currentCount = di.currentCandidates();
      di.blend(currentSigma, currentOwnWeight, r, current, stripe, current, nullptr);
    }
  }
  blended.copyTo(missing);
  if (showWeights)
    for (Frame* o : {&current, &missing})
      vk::copy(vk::asConst(vk::whole(weightMap)), Block<U8>{vk::whole(*o, 2).row(kTop) + kLeft, o->step, region});
  if (probe) {
    probe->dx = dx;
    probe->dy = dy;
    probe->missingCandidates = missingCount;
    probe->currentCandidates = currentCount;
  }
  return 1;
}
