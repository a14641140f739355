// The JPEG-artefact engine library and the exports the program resolves.
#include "frontends/koblet/koblet_binding.h"

namespace koblet {

ZvEngineSpec jpegArtefactEngineSpec() {
  ZvEngineSpec spec;
  spec.baseName = QStringLiteral("zvikoblet40");
  spec.exports = {QStringLiteral("zvEnhJpegRGB"), QStringLiteral("PSImageICC2QImage")};
  return spec;
}

}  // namespace koblet
