// The noise-reduction engine library and its exports.
#include "frontends/hushel/hushel_binding.h"

namespace hushel {

ZvEngineSpec noiseEngineSpec() {
  ZvEngineSpec spec;
  spec.baseName = QStringLiteral("zvihushel41");
  spec.exports = {QStringLiteral("zvHushelHu4"), QStringLiteral("zvHu4NoiseEst"), QStringLiteral("zvRGBAutoLevel"),
                  QStringLiteral("zvRGB2YCbCrAutoLevel"), QStringLiteral("PSImageICC2QImage")};
  return spec;
}

}  // namespace hushel
