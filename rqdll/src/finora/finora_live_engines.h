// The detail exports' register of live engines, reachable from tests that build an
// engine's planes by hand.
#pragma once

#include "rqdll/src/finora/zvifinora20.h"
#include "zvenhlib/detail/finora_engine.h"

// For tests that build an engine's planes by hand: the exports take the engine as live
// until it is disowned (or freed by zvFinoraFree). Not exported.
void finoraAdoptEngine(FinoraEngine* engine) noexcept;
void finoraDisownEngine(FinoraEngine* engine) noexcept;
