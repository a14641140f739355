// The detail engine library and its exports.
#include "frontends/finora/finora_binding.h"

namespace finora {

ZvEngineSpec detailEngineSpec() {
  ZvEngineSpec spec;
  spec.baseName = QStringLiteral("zvifinora20");
  spec.exports = {QStringLiteral("zvFinoraCreate"), QStringLiteral("zvFinoraProc"), QStringLiteral("zvFinoraFree"),
                  QStringLiteral("PSImageICC2QImage")};
  return spec;
}

}  // namespace finora
