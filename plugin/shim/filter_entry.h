// The filter entry shared by every product's module: the selector dispatch, the
// host's parameters and data handles, memory figures, the image mode test and the
// transfer of the filter rectangle between the host and an interleaved RGB buffer.
// Each module's PluginMain forwards here with its product's settings.
#pragma once

#include <cstdint>

#include "platform/hostapi/hostapi.h"
#include "plugin/params/param_sets.h"
#include "plugin/shim/shim_products.h"

namespace zvshim {

// The entry: selector, the filter record (the about record for About), the
// host's data slot and the result.
void pluginMain(const ShimProduct& product, int16 selector, void* record, std::intptr_t* data, int16* result);

// Module-wide state, set at every entry and valid for that call only.
struct ShimState {
  const ShimProduct* product = nullptr;
  const zv::ProductParamSet* params = nullptr;
  FilterRecord* record = nullptr;
  std::intptr_t* data = nullptr;
  int16* result = nullptr;
  void* sSPBasic = nullptr;
  void* owner = nullptr;           // the host window (platformData)
  char* lockedRecord = nullptr;    // the parameter record while locked
  int32* lockedData = nullptr;     // the data word while locked
  bool sessionStarted = false;     // trace session header written
  const volatile std::uint8_t* waitStatus = nullptr;  // status byte watched by the wait dialog
  int uiPid = 0;                   // the launched program while the run waits
};
ShimState& shimState();

void setResult(OSErr err);
OSErr result();

bool AllocParamsHandle();
bool AllocDataHandle();
bool LockHandles();
void UnlockHandles();
// Returns false and sets filterBadMode for a mode other than RGB (or 0) and RGB48.
bool Is16BitMode(bool* is16);
// The filter rectangle (32-bit when the host offers them).
VRect filterRect();
void ResetTransferRects();
bool getInData(void* dst, std::int32_t rowStep);
bool saveOutData(const void* src, std::int32_t rowStep);

void DoParameters();
void DoPrepare();
// The Start and Finish selectors: start_sequence.cpp, or mask_start.cpp for masking.
void DoStart();
void DoFinish();

// Memory figures of Prepare for a filter rectangle of n pixels, in 64 bits and
// saturated to the host's 32-bit fields.
void memoryFigures(std::int64_t pixels, int32* maxSpace, int32* bufferSpace);

}  // namespace zvshim
