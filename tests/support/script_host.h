// A filter record as our host hands it to a filter module for scripting: heap handles and
// the descriptor procedures, playback without the dialog. The descriptor it holds at the
// end is disposed of with it.
#pragma once

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"

namespace zvtest {

class ScriptHost {
public:
  ScriptHost() {
    record.handleProcs = zvhost::memoryHandleProcs();
    record.descriptorParameters = &desc;
    desc.readDescriptorProcs = zvhost::descriptorReadProcs();
    desc.writeDescriptorProcs = zvhost::descriptorWriteProcs();
    desc.playInfo = plugInDialogDontDisplay;
    desc.recordInfo = plugInDialogRequired;
  }
  ~ScriptHost() {
    if (desc.descriptor) zvhost::disposeHandle(desc.descriptor);
  }
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;
  FilterRecord record{};
  PIDescriptorParameters desc{};
};

}  // namespace zvtest
