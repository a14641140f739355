// Recorded actions played back: a descriptor file as the host keeps it, read into a
// handle and then into every product's parameter record, as the filter modules do.
// Whatever the file holds, each value ends inside its parameter's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hostapi/descriptor_store.h"
#include "plugin/params/param_sets.h"
#include "plugin/params/script_params.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "tests/support/script_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = zvfuzz::writeInputFile("descriptor", data, size);
  for (zv::Product product : zv::kAllProducts) {
    // Reading hands the descriptor back to the host (disposed): one fresh read each.
    Handle descriptor = zvhost::readDescriptorFile(path.c_str());
    if (!descriptor) return 0;
    const zv::ProductParamSet& set = zv::paramSet(product);
    zvtest::ScriptHost host;
    host.desc.descriptor = descriptor;
    std::vector<unsigned char> params(set.recordSize);
    zv::LoadDefaultParams(set, params.data());
    bool show = false;
    zv::ReadScriptParameters(set, &host.record, params.data(), &show);
    for (const zv::ParamSlot& slot : set.slots) {
      const double v = zv::slotValue(slot, params.data());
      if (std::isnan(v) || v < slot.minimum || v > slot.maximum) __builtin_trap();
    }
  }
  return 0;
}
