// The curves of the detail rendering, each a formula sampled at 31 levels and applied
// through the cubic look-up table (and, beyond the last level, through the formula).
#include "zvenhlib/detail/curve_table.h"

#include <cmath>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_signal.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

bool inUse(float v) { return v > 0.001f || v < -0.001f; }

// g * x, or with an exponent q the odd power curve through the knee t: g t (x / t)^q.
struct DetailFormula {
  float gain, knee, exponent;
  bool bent;
  float operator()(float x) const {
    if (!bent) return gain * x;
    const float gt = gain * knee;
    return x >= 0.0f ? gt * std::pow(x / knee, exponent) : -gt * std::pow(-x / knee, exponent);
  }
};

// Raising contrast: a power curve from the knee k up, a straight line below it whose
// slope is that of the power curve's continuation at 0.01 above the knee.
struct RaisedContrast {
  float knee, exponent, lineSlope;
  float operator()(float x) const {
    if (x >= knee) return std::pow((x - knee) / (1.0f - 2.0f * knee), exponent);
    return lineSlope * (x - knee);
  }
};

// Lowering contrast: the power curve squeezed into [k, 1 - k].
struct LoweredContrast {
  float knee, exponent;
  float operator()(float x) const { return (1.0f - 2.0f * knee) * std::pow(x, exponent) + knee; }
};

struct ProtectFormula {
  float shadow, highlight;  // exponents
  bool shadowInUse, highlightInUse;
  float operator()(float x) const {
    if (x > 0.75f) return highlightInUse ? std::pow(x - 0.75f + 1.0f, highlight) - 1.0f + 0.75f : x;
    if (x < 0.25f && shadowInUse) return 0.25f - (std::pow(0.25f - x + 1.0f, shadow) - 1.0f);
    return x;
  }
};

}  // namespace

template <class Curve>
void CurveTable::fillValues(const Curve& curve) {
  for (int i = 0; i < kPoints; ++i) values[i] = curve(levels[i]);
}

template <class Curve>
void CurveTable::apply(GIMG<float>& image, float low, float high, const Curve& curve) const {
  const IppiSize z = image.roiSize();
  zv::checkIpp(image.status = ippiThreshold_LT_32f_C1IR(image.data, image.step, z, low));
  zv::checkIpp(image.status = ippiThreshold_GT_32f_C1IR(image.data, image.step, z, high));
  const float last = levels[kPoints - 1];
  const int rowBytes = z.width * int(sizeof(float));
  // Rows are independent: spread over the threads (inside the parallel loop over the
  // detail layers the region is nested and runs on the layer's thread). Each thread of the
  // region holds one source row (thread-local buffers would outlive the pool threads' tasks
  // unfreed).
  zv::parallelForDynamicWith<std::vector<float>>(0, z.height, [&](int y, std::vector<float>& source) {
    source.resize(std::size_t(z.width));
    float* row = image.row(y);
    std::copy(row, row + z.width, source.begin());
    zv::checkIpp(ippiLUT_Cubic_32f_C1R(source.data(), rowBytes, row, rowBytes, {z.width, 1}, values, levels, kPoints));
    for (int x = 0; x < z.width; ++x)
      if (source[std::size_t(x)] >= last) row[x] = curve(source[std::size_t(x)]);
  });
}

void CurveTable::detailCurve(GIMG<float>& layer, float boost, float amount, float knee, float low, float high,
                             float scale) {
  const IppiSize z = layer.roiSize();
  if (amount < -0.99f) {
    zv::checkIpp(layer.status = ippiSet_32f_C1R(0.0f, layer.data, layer.step, z));
    return;
  }
  if (!inUse(boost) && !inUse(amount)) return;
  DetailFormula f;
  f.gain = amount > 0.0f ? amount * scale + 1.0f : amount + 1.0f;
  f.knee = f.gain * knee;
  f.bent = boost > 0.01f || boost < -0.01f;
  f.exponent = boost > 0.01f ? 1.0f / (2.0f * boost + 1.0f) : 1.0f - boost;
  const float step = (high - low) / float(kPoints);
  levels[0] = low;
  for (int i = 1; i < kPoints; ++i) levels[i] = levels[i - 1] + step;
  fillValues(f);
  apply(layer, low, high, f);
}

void CurveTable::toneCurve(GIMG<float>& base, float brightness, float contrast, float brightnessScale,
                           float contrastScale) {
  if (!inUse(brightness) && !inUse(contrast)) return;
  if (double(contrast) <= -0.99) {
    zv::checkIpp(base.status = ippiSet_32f_C1R(0.5f, base.data, base.step, base.roiSize()));
    return;
  }
  const float exponent = brightness >= 0.0f ? 1.0f / (brightnessScale * brightness + 1.0f)
                                            : 1.0f - brightnessScale * brightness;
  if (contrast >= 0.0f) {
    const float knee = contrastScale * contrast;
    const RaisedContrast f{knee, exponent, float(std::pow(0.01, double(exponent)) / 0.01)};
    for (int i = 0; i < kPoints; ++i) levels[i] = float(i) * 1.12f / float(kPoints);
    fillValues(f);
    apply(base, 1e-9f, 1.1f, f);
  } else {
    const LoweredContrast f{-contrastScale * contrast, exponent};
    for (int i = 0; i < kPoints; ++i) levels[i] = float(i) * 1.1f / float(kPoints);
    fillValues(f);
    apply(base, 1e-9f, 1.1f, f);
  }
}

void CurveTable::protectCurve(GIMG<float>& luminance, float shadow, float highlight) {
  if (!inUse(shadow) && !inUse(highlight)) return;
  const ProtectFormula f{1.0f / (2.0f * shadow + 1.0f), 1.0f / (2.0f * highlight + 1.0f), inUse(shadow),
                         inUse(highlight)};
  for (int i = 0; i < kPoints; ++i) levels[i] = float(i) * 3.1f / float(kPoints) - 1.0f;
  fillValues(f);
  apply(luminance, -1.0f, 2.0f, f);
  const IppiSize z = luminance.roiSize();
  zv::checkIpp(luminance.status = ippiThreshold_LT_32f_C1IR(luminance.data, luminance.step, z, 0.0f));
  zv::checkIpp(luminance.status = ippiThreshold_GT_32f_C1IR(luminance.data, luminance.step, z, 1.0f));
}

void CurveTable::saturationHue(GIMG<float>& c1, GIMG<float>& c2, float saturation, float saturationBoost,
                               float hue) {
  const IppiSize z = c1.roiSize();
  GIMG<float> magnitude(z.width, z.height), angle(z.width, z.height);
  zv::parallelFor(0, z.height, [&](int y) {
    zv::checkIpp(ippsCartToPolar_32f(c1.row(y), c2.row(y), magnitude.row(y), angle.row(y), z.width));
  });
  if (inUse(saturation) || inUse(saturationBoost))
    detailCurve(magnitude, saturationBoost, saturation, 1.0f, 0.0f, 1.2f, 2.0f);
  if (inUse(hue)) {
    const float turn = hue * 3.14f * 0.25f;
    zv::checkIpp(angle.status = ippiAddC_32f_C1IR(turn, angle.data, angle.step, z));
    for (int y = 0; y < z.height; ++y) {
      float* a = angle.row(y);
      if (turn > 0.0f) {
        for (int x = 0; x < z.width; ++x)
          if (a[x] > 3.1415925f) a[x] += -6.283185f;
      } else {
        for (int x = 0; x < z.width; ++x)
          if (a[x] < -3.1415925f) a[x] += 6.283185f;
      }
    }
  }
  zv::parallelFor(0, z.height, [&](int y) {
    zv::checkIpp(ippsPolarToCart_32f(magnitude.row(y), angle.row(y), c1.row(y), c2.row(y), z.width));
  });
}
