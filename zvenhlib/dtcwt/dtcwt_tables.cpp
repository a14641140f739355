// Filter, normalisation and gain tables of the dual-tree complex wavelet
// transform, and the two lookups built on them.
#include "zvenhlib/dtcwt/dtcwt_tables.h"

namespace {

// Farras nearly symmetric orthogonal pairs, arranged for the dual tree.
constexpr float fa = 0.08838834764832f;
constexpr float fb = 0.01122679215254f;
constexpr float fc = 0.69587998903400f;

// Ten-tap Q-shift pairs.
constexpr float q1 = 0.03516384f;
constexpr float q2 = 0.08832942f;
constexpr float q3 = 0.23389032f;
constexpr float q4 = 0.76027237f;
constexpr float q5 = 0.58751830f;
constexpr float q6 = 0.11430184f;

}  // namespace

// Synthesis rows are the analysis rows with the taps in reverse order.
const float dtcwtFilterTable[160] = {
    // first-level analysis
    0, -fa, fa, fc, fc, fa, -fa, fb, fb, 0,
    0, -fb, fb, fa, fa, -fc, fc, -fa, -fa, 0,
    fb, fb, -fa, fa, fc, fc, fa, -fa, 0, 0,
    0, 0, -fa, -fa, fc, -fc, fa, fa, fb, -fb,
    // first-level synthesis
    0, fb, fb, -fa, fa, fc, fc, fa, -fa, 0,
    0, -fa, -fa, fc, -fc, fa, fa, fb, -fb, 0,
    0, 0, -fa, fa, fc, fc, fa, -fa, fb, fb,
    -fb, fb, fa, fa, -fc, fc, -fa, -fa, 0, 0,
    // further-level analysis
    q1, 0, -q2, q3, q4, q5, 0, -q6, 0, 0,
    0, 0, -q6, 0, q5, -q4, q3, q2, 0, -q1,
    0, 0, -q6, 0, q5, q4, q3, -q2, 0, q1,
    -q1, 0, q2, q3, -q4, q5, 0, -q6, 0, 0,
    // further-level synthesis
    0, 0, -q6, 0, q5, q4, q3, -q2, 0, q1,
    -q1, 0, q2, q3, -q4, q5, 0, -q6, 0, 0,
    q1, 0, -q2, q3, q4, q5, 0, -q6, 0, 0,
    0, 0, -q6, 0, q5, -q4, q3, q2, 0, -q1,
};

const float dtcwtLevelNorm[8] = {1.6085f, 1.5959f, 1.5962f, 1.5959f,
                                 1.5944f, 1.5964f, 1.5957f, 1.5765f};

const float dtcwtGainTable[20][6] = {
    {1.0004f, 1.0017f, 1.0003f, 1.0021f, 1.0069f, 1.0211f},
    {1.0004f, 1.0017f, 1.0003f, 1.0021f, 1.0069f, 1.0211f},
    {0.9821f, 0.9939f, 0.9980f, 1.0015f, 1.0067f, 1.0210f},
    {0.8167f, 0.9216f, 0.9763f, 0.9957f, 1.0049f, 1.0203f},
    {0.5558f, 0.7981f, 0.9377f, 0.9852f, 1.0017f, 1.0192f},
    {0.3610f, 0.6889f, 0.9007f, 0.9747f, 0.9985f, 1.0181f},
    {0.2434f, 0.6007f, 0.8665f, 0.9645f, 0.9954f, 1.0170f},
    {0.1719f, 0.5240f, 0.8316f, 0.9537f, 0.9922f, 1.0160f},
    {0.1254f, 0.4549f, 0.7952f, 0.9419f, 0.9887f, 1.0148f},
    {0.0933f, 0.3929f, 0.7573f, 0.9290f, 0.9849f, 1.0136f},
    {0.0704f, 0.3380f, 0.7186f, 0.9151f, 0.9808f, 1.0123f},
    {0.0538f, 0.2899f, 0.6794f, 0.9004f, 0.9764f, 1.0109f},
    {0.0415f, 0.2482f, 0.6404f, 0.8848f, 0.9716f, 1.0093f},
    {0.0324f, 0.2123f, 0.6020f, 0.8684f, 0.9666f, 1.0077f},
    {0.0256f, 0.1815f, 0.5643f, 0.8514f, 0.9613f, 1.0060f},
    {0.0204f, 0.1552f, 0.5279f, 0.8339f, 0.9557f, 1.0043f},
    {0.0164f, 0.1327f, 0.4929f, 0.8158f, 0.9498f, 1.0024f},
    {0.0133f, 0.1136f, 0.4595f, 0.7975f, 0.9438f, 1.0005f},
    {0.0109f, 0.0973f, 0.4278f, 0.7790f, 0.9376f, 0.9985f},
    {0.0090f, 0.0835f, 0.3981f, 0.7606f, 0.9312f, 0.9965f},
};

int dtcwtLevelGains(const CDTDWT2d*, float x, float gains[6]) {
  const float u = x * 10.0f - 1.0f;
  if (!(u > 0.0f)) {  // NaN too: it must never become a row index
    for (int k = 0; k < 6; ++k) gains[k] = dtcwtGainTable[0][k];
  } else if (u >= 18.9f) {
    for (int k = 0; k < 6; ++k) gains[k] = dtcwtGainTable[19][k];
  } else {
    const int r = static_cast<int>(u);
    const float f = u - static_cast<float>(r);
    for (int k = 0; k < 6; ++k)
      gains[k] = f * dtcwtGainTable[r + 1][k] + (1.0f - f) * dtcwtGainTable[r][k];
  }
  return 1;
}

namespace {

bool selectFilters(int firstRow, int rowTree, int colTree, const float** rowLo,
                   const float** rowHi, const float** colLo, const float** colHi) {
  if (rowTree != 0 && rowTree != 1) {
    *rowLo = nullptr;
    *rowHi = nullptr;
    return false;
  }
  if (colTree != 0 && colTree != 1) {
    *colLo = nullptr;
    *colHi = nullptr;
    return false;
  }
  const float* base = dtcwtFilterTable + firstRow * 10;
  *rowLo = base + (2 * rowTree) * 10;
  *rowHi = base + (2 * rowTree + 1) * 10;
  *colLo = base + (2 * colTree) * 10;
  *colHi = base + (2 * colTree + 1) * 10;
  return true;
}

}  // namespace

bool dtcwtAnalysisFilters(bool firstLevel, int rowTree, int colTree, const float** rowLo,
                          const float** rowHi, const float** colLo, const float** colHi) {
  return selectFilters(firstLevel ? 0 : 8, rowTree, colTree, rowLo, rowHi, colLo, colHi);
}

bool dtcwtSynthesisFilters(bool firstLevel, int rowTree, int colTree, const float** rowLo,
                           const float** rowHi, const float** colLo, const float** colHi) {
  return selectFilters(firstLevel ? 4 : 12, rowTree, colTree, rowLo, rowHi, colLo, colHi);
}
