// zvbrivo4_defaults [--product NAME] FILE [KEY=VALUE...]: writes a recorded-step
// descriptor holding a product's default parameters (the adjustment product's unless
// NAME, e.g. finora, names another), in the order the filter records them, with any
// parameter named by its four-character scripting key (e.g. klq_=0.5) set to VALUE.
// A host plays it back without the dialog to run the filter with no window.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "plugin/params/param_sets.h"
#include "zvutils/guarded_main.h"

namespace {

const char kUsage[] =
    "usage: zvbrivo4_defaults [--product NAME] FILE [KEY=VALUE...]\n"
    "  writes to FILE the recorded-step descriptor of a product's default parameters\n"
    "  --product NAME  brivo (default), plenio, finora, hushel, koblet, glemo or matuk\n"
    "  KEY=VALUE       a parameter by its four-character scripting key, e.g. klq_=0.5\n";

int run(int argc, char** argv) {
  if (zv::answerHelp(argc, argv, kUsage)) return zv::kExitDone;
  zv::Product product = zv::Product::Brivo;
  if (argc >= 3 && std::strcmp(argv[1], "--product") == 0) {
    const struct {
      const char* name;
      zv::Product product;
    } names[] = {{"brivo", zv::Product::Brivo},   {"plenio", zv::Product::Plenio}, {"finora", zv::Product::Finora},
                 {"hushel", zv::Product::Hushel}, {"koblet", zv::Product::Koblet}, {"glemo", zv::Product::Glemo},
                 {"matuk", zv::Product::Matuk}};
    bool known = false;
    for (const auto& n : names)
      if (std::strcmp(n.name, argv[2]) == 0) {
        product = n.product;
        known = true;
      }
    if (!known) {
      return zv::refuseCommandLine("zvbrivo4_defaults", (std::string("unknown product ") + argv[2]).c_str());
    }
    argc -= 2;
    argv += 2;
  }
  if (argc < 2) return zv::refuseCommandLine("zvbrivo4_defaults", "no FILE");
  // A FILE starting with "-" is an option this program does not know.
  if (argv[1][0] == '-') return zv::refuseCommandLine("zvbrivo4_defaults", (std::string("unknown option ") + argv[1]).c_str());
  const zv::ProductParamSet& set = zv::paramSet(product);
  std::vector<unsigned char> record(set.recordSize);
  zv::LoadDefaultParams(set, record.data());
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    char* end = nullptr;
    const double value = std::strlen(arg) > 5 && arg[4] == '=' ? std::strtod(arg + 5, &end) : 0.0;
    char code[5] = {};
    std::memcpy(code, arg, std::strlen(arg) >= 4 ? 4 : std::strlen(arg));
    const zv::ParamSlot* slot = end && *end == '\0' && std::isfinite(value) ? set.find(zvFourCC(code)) : nullptr;
    if (!slot) {
      std::fprintf(stderr, "zvbrivo4_defaults: not a parameter setting: %s\n", arg);
      return 2;
    }
    zv::setSlotValue(*slot, record.data(), value);
  }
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

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvbrivo4_defaults", [&] { return run(argc, argv); });
}
