// Change rules of the settings records: float settings against their own thresholds,
// int settings on any difference; and the range a 2x record must keep.
#include "frames/rez_settings.h"

#include <cmath>
#include <initializer_list>

#include "zvutils/export_settings.h"

bool rezFloatChanged(float stored, float incoming, double threshold) {
  // The single-precision subtraction decides borderline steps: 4.0 to 4.1 gives about 0.0999999
  // and stays within 0.1, while 0.65 to 0.70 gives about 0.05000001 and exceeds 0.05.
  const float difference = std::fabs(incoming - stored);
  // Written as a negated <= because comparisons with NaN are false; a plain > would report NaN as
  // unchanged.
  return !(static_cast<double>(difference) <= threshold);
}

// Each field is tested on its own and the bits add up: errorScale 4.0 to 4.2 together with grain 0
// to 5 gives 1 + 256 = 257. Nothing is stored here; 0 means no field counts as changed.
unsigned rez2XChangedFields(const Rez2XParams& stored, const Rez2XParams& incoming) {
  unsigned changed = 0;
  if (rezFloatChanged(stored.errorScale, incoming.errorScale, 0.1)) changed |= REZ2X_ERROR_SCALE;
  if (rezFloatChanged(stored.errorScaleOrig, incoming.errorScaleOrig, 0.1)) changed |= REZ2X_ERROR_SCALE_ORIG;
  if (rezFloatChanged(stored.temporalBalance, incoming.temporalBalance, 0.05)) changed |= REZ2X_TEMPORAL_BALANCE;
  if (rezFloatChanged(stored.unsharpAmount, incoming.unsharpAmount, 0.02)) changed |= REZ2X_UNSHARP_AMOUNT;
  if (rezFloatChanged(stored.edgeEnhance, incoming.edgeEnhance, 0.02)) changed |= REZ2X_EDGE_ENHANCE;
  if (stored.candidatesKept != incoming.candidatesKept) changed |= REZ2X_CANDIDATES_KEPT;
  if (stored.chromaMedianLevel != incoming.chromaMedianLevel) changed |= REZ2X_CHROMA_MEDIAN_LEVEL;
  if (stored.chromaMode != incoming.chromaMode) changed |= REZ2X_CHROMA_MODE;
  if (stored.grain != incoming.grain) changed |= REZ2X_GRAIN;
  return changed;
}

unsigned rezDIChangedFields(const RezDIParams& stored, const RezDIParams& incoming) {
  unsigned changed = 0;
  if (stored.fieldOrder != incoming.fieldOrder) changed |= REZDI_FIELD_ORDER;
  if (stored.diListSize != incoming.diListSize) changed |= REZDI_LIST_SIZE;
  if (rezFloatChanged(stored.diSigma, incoming.diSigma, 0.05)) changed |= REZDI_SIGMA;
  // The narrowest threshold of this record, as the default weight is only 0.03: a move to 0.05
  // counts.
  if (rezFloatChanged(stored.diOwnWeight, incoming.diOwnWeight, 0.01)) changed |= REZDI_OWN_WEIGHT;
  if (rezFloatChanged(stored.diTemporalBalance, incoming.diTemporalBalance, 0.05)) changed |= REZDI_TEMPORAL_BALANCE;
  return changed;
}

namespace {

bool withinLimit(std::initializer_list<float> values) {
  return zv::allInRange(values, -zv::kGainLimit, zv::kGainLimit);
}

}  // namespace

// Of the ints only grain is tested; candidatesKept, chromaMedianLevel and chromaMode pass with any
// value.
bool rez2XParamsUsable(const Rez2XParams& p) {
  return withinLimit({p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance}) &&
         p.grain >= 0 && p.grain <= 255;
}

// fieldOrder and diListSize are not tested.
bool rezDIParamsUsable(const RezDIParams& p) { return withinLimit({p.diSigma, p.diOwnWeight, p.diTemporalBalance}); }
