// The exports of one product's filter module; the product comes from the build
// (ZV_SHIM_PRODUCT names a zv::Product), all behaviour from the shared entry.
#include <cstdint>

#include "plugin/shim/filter_entry.h"
#include "plugin/shim/run_program.h"

#ifndef ZV_SHIM_PRODUCT
#error "ZV_SHIM_PRODUCT must name the module's product"
#endif

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

#if !defined(ZV_PIPL_NAME) || !defined(ZV_PIPL_EVENT) || !defined(ZV_PIPL_SCOPE)
#error "the module's property list needs ZV_PIPL_NAME, ZV_PIPL_EVENT and ZV_PIPL_SCOPE"
#endif

#if ZV_PIPL_MASKING
#define ZV_PIPL_FILTER_CASES \
  "fici: 1 1 0x0E\nfici: 1 1 0x0E\nfici: 1 1 0x0E\nfici: 1 1 0x0E\nfici: 1 1 0x0E\nfici: 1 1 0x0E\nfici: 1 1 0x0E\n"
#else
#define ZV_PIPL_FILTER_CASES ""
#endif

// The module's property list, read by a host from the file without running any
// code: one "key: value" line per property, in the ".zvpipl" section.
__attribute__((section(".zvpipl"), used)) static const char kPropertyList[] =
    "kind: 8BFM\n"
    "name: " ZV_PIPL_NAME "\n"
    "category: Zelvo Labs\n"
    "version: 4.0\n"
    "entry: PluginMain\n"
    "code: x64\n"
    "modes: RGB\n"
    "enable: in (PSHOP_ImageMode, RGBMode, RGB48Mode)\n"
    "maxSize: 1000000 1000000\n"
    "flly: 0x80\n"
    "event: " ZV_PIPL_EVENT " " ZV_PIPL_EVENT "\n"
    "terminology: 16000\n"
    "scope: " ZV_PIPL_SCOPE "\n" ZV_PIPL_FILTER_CASES;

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
