// The stand-in masking libraries' own exports, which the binding's tests resolve by name:
// the alpha computation's next answer, its calls and last record, and the display calls.
#pragma once

#include "rqdll/src/matuk/zvimatuk20.h"
#include "zvutils/export.h"

ZV_EXPORT void stubSetKeepCutResult(int result);
ZV_EXPORT int stubKeepCutCalls();
ZV_EXPORT const KeepCutParams* stubLastParams();
ZV_EXPORT int stubLastHighQuality();
ZV_EXPORT int stubShowCalls();
