// Reading and writing a product's record through the host's scripting
// descriptor, so that recorded actions replay a run with its parameters.
#pragma once

#include "platform/hostapi/hostapi.h"
#include "plugin/params/param_sets.h"

namespace zv {

// Reads the recorded descriptor (when there is one) into the record, each value held
// to its parameter's range (clampToSlotRange), and decides
// whether the window is shown: with a descriptor, *showDialog becomes true exactly
// when the host plays back with its dialog on; without one it keeps its preset.
// Returns the host error of the read (0 when nothing was read).
OSErr ReadScriptParameters(const ProductParamSet& set, FilterRecord* record, void* params,
                           bool* showDialog);

// Writes every key of the record into a new descriptor that replaces the old one.
OSErr WriteScriptParameters(const ProductParamSet& set, FilterRecord* record, const void* params);

}  // namespace zv
