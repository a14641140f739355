// zvbrivo4_defaults FILE: writes a recorded-step descriptor holding the adjustment
// product's default parameters, in the order the filter records them. A host plays it
// back without the dialog to run the filter with its defaults and no window.
#include <cstdio>
#include <vector>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "plugin/params/param_sets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zvbrivo4_defaults FILE\n");
    return 2;
  }
  const zv::ProductParamSet& set = zv::paramSet(zv::Product::Brivo);
  std::vector<unsigned char> record(set.recordSize);
  zv::LoadDefaultParams(set, record.data());
  std::vector<zvhost::DescriptorItem> items;
  for (DescriptorKeyID key : set.writeOrder) {
    const zv::ParamSlot* slot = set.find(key);
    if (!slot)
      continue;
    const double v = zv::slotValue(*slot, record.data());
    items.push_back(slot->kind == zv::SlotKind::Float ? zvhost::floatItem(key, v)
                                                      : zvhost::intItem(key, zv::truncateToInt32(v)));
  }
  Handle descriptor = zvhost::makeDescriptor(items);
  const bool ok = descriptor && zvhost::writeDescriptorFile(descriptor, argv[1]);
  zvhost::disposeHandle(descriptor);
  if (!ok) {
    std::fprintf(stderr, "zvbrivo4_defaults: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
