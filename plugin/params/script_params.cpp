// Scripting descriptor read and write of the product records.
#include "plugin/params/script_params.h"

#include "plugin/trace/zvtrace.h"

namespace zv {

// Moves parameter values between a product's record and the host's scripting descriptor, with the
// product's table deciding the key order and the number kind. Reading stores the values it
// recognises, then disposes of the descriptor; writing builds a new one and leaves its handle in
// the filter record. Without descriptor procedures from the host both return noErr and do nothing
// more. A key absent from the descriptor leaves its slot as it was, so the record needs usable
// values before a read.
OSErr ReadScriptParameters(const ProductParamSet& set, FilterRecord* record, void* params, bool* showDialog) {
  TraceText("ZB-ReadScriptParameters()", "begin");
  PIDescriptorParameters* dp = record ? record->descriptorParameters : nullptr;
  if (!dp) {
    TraceText("ZB-ReadScriptParameters()", "return descParams == NULL");
    return noErr;
  }
  ReadDescriptorProcs* procs = dp->readDescriptorProcs;
  if (!procs) {
    TraceText("ZB-ReadScriptParameters()", "return readProcs == NULL");
    return noErr;
  }
  OSErr err = noErr;
  if (dp->descriptor) {
    TraceText("ZB-ReadScriptParameters()", "Reading param...");
    // The list ends with 0. It names only the first key, yet the loop below accepts whichever of
    // the product's keys the host delivers.
    DescriptorKeyID keys[] = {set.firstKey, 0};
    PIReadDescriptor token = procs->openReadDescriptorProc(dp->descriptor, keys);
    if (token) {
      DescriptorKeyID key = 0;
      DescriptorTypeID type = 0;
      int32 flags = 0;
      while (err == noErr && procs->getKeyProc(token, &key, &type, &flags)) {
        const ParamSlot* slot = set.find(key);
        if (!slot) {
          err = readErr;  // a key of another product ends the reading
          break;
        }
        // A recorded step is outside input: its values are held to the parameters' ranges.
        if (slot->kind == SlotKind::Float) {
          double v = 0;
          // A value that can't be fetched is passed over: the slot keeps its earlier content and
          // the reading goes on.
          if (procs->getFloatProc(token, &v) == noErr) setSlotValue(*slot, params, clampToSlotRange(*slot, v));
        } else {
          // Takes both integer kinds, and setSlotValue picks the storage: 12 for Glemo's CIT_ is
          // clamped to 8 and kept as the double 8.0.
          int32 v = 0;
          if (procs->getIntegerProc(token, &v) == noErr) setSlotValue(*slot, params, clampToSlotRange(*slot, v));
        }
      }
      // The close reports e.g. a missing first key; a stop at a foreign key is
      // kept as the result when the close itself succeeds.
      OSErr closeErr = procs->closeReadDescriptorProc(token);
      if (closeErr != noErr) err = closeErr;
    }
    if (record->handleProcs && record->handleProcs->disposeProc)
      record->handleProcs->disposeProc(dp->descriptor);
    // Cleared so that a later call doesn't use the disposed handle.
    dp->descriptor = nullptr;
    if (showDialog) *showDialog = dp->playInfo == plugInDialogDisplay;
  }
  TraceInt("ZB-ReadScriptParameters() - return", err);
  return err;
}

OSErr WriteScriptParameters(const ProductParamSet& set, FilterRecord* record, const void* params) {
  TraceText("ZB-WriteScriptParameters()", "begin");
  PIDescriptorParameters* dp = record ? record->descriptorParameters : nullptr;
  if (!dp || !dp->writeDescriptorProcs) return noErr;
  WriteDescriptorProcs* procs = dp->writeDescriptorProcs;
  PIWriteDescriptor token = procs->openWriteDescriptorProc();
  if (!token) return errAEParamMissed;
  for (DescriptorKeyID key : set.writeOrder) {
    const ParamSlot* slot = set.find(key);
    if (!slot) continue;
    double v = slotValue(*slot, params);
    if (slot->kind == SlotKind::Float) procs->putFloatProc(token, key, &v);
    else procs->putIntegerProc(token, key, truncateToInt32(v));
  }
  if (dp->descriptor && record->handleProcs && record->handleProcs->disposeProc)
    record->handleProcs->disposeProc(dp->descriptor);
  dp->descriptor = nullptr;
  // Starts as null, so if the close supplies no handle, the filter record ends up with null and
  // not with the old descriptor.
  PIDescriptorHandle h = nullptr;
  OSErr err = procs->closeWriteDescriptorProc(token, &h);
  dp->recordInfo = plugInDialogOptional;
  dp->descriptor = h;
  TraceText("ZB-WriteScriptParameters()", "written");
  return err;
}

}  // namespace zv
