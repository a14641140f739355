// The detail program's binding to its engine library: the library, the exports it
// resolves in the program's order, and their pointer types
// (taken from the engine's header, so a changed export fails the build).
#pragma once

#include "rqdll/src/finora/zvifinora20.h"
#include "ui/zv_improc.h"

namespace finora {

using ZvFinoraCreateFn = decltype(&zvFinoraCreate);
using ZvFinoraProcFn = decltype(&zvFinoraProc);
using ZvFinoraFreeFn = decltype(&zvFinoraFree);

// "zvifinora20": zvFinoraCreate, zvFinoraProc, zvFinoraFree, PSImageICC2QImage.
ZvEngineSpec detailEngineSpec();

}  // namespace finora
