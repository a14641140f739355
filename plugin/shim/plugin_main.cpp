// The exports of one product's filter module; the product comes from the build
// (ZV_SHIM_PRODUCT names a zv::Product), all behaviour from the shared entry.
#include <cstdint>

#include "plugin/shim/filter_entry.h"
#include "plugin/shim/run_program.h"

#ifndef ZV_SHIM_PRODUCT
#error "ZV_SHIM_PRODUCT must name the module's product"
#endif

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

ZV_EXPORT void PluginMain(int16 selector, void* filterRecord, std::intptr_t* data, int16* result) {
  static const zvshim::ShimProduct* product = zvshim::shimProduct(zv::Product::ZV_SHIM_PRODUCT);
  if (!product) {
    if (result) *result = filterBadParameters;
    return;
  }
  zvshim::pluginMain(*product, selector, filterRecord, data, result);
}

// The wait dialog's procedure, exported as the dialog resource expects.
ZV_EXPORT std::intptr_t DissolveProc(void* dialog, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  return zvshim::DissolveProc(static_cast<zvshim::HWND>(dialog), message, wParam, lParam);
}
