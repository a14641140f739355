// The per-product settings of the filter modules.
#include "plugin/shim/shim_products.h"

namespace zvshim {

namespace {

#define ZV_APP_PATHS "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"
#define ZV_BUTTONS " \"O.K.\" or \"Cancel\""
#define ZV_RETURN_PLUGIN "To return back to Photoshop, go to the plug-in and click" ZV_BUTTONS

// The registry keys keep the installer's names of the programs (with ".exe"); the
// programs themselves are the plain executables of the x64 names. An x86 module reads
// its own key (the installer's x86 program) and starts the x64 program of the folder
// that key names: on this system one program serves both modules.
#if defined(ZV_SHIM_X86)
#define ZV_PROGRAM_KEY(x64, x86) ZV_APP_PATHS x86
#else
#define ZV_PROGRAM_KEY(x64, x86) ZV_APP_PATHS x64
#endif
constexpr ShimProduct kProducts[] = {
    {zv::Product::Brivo, "ZB-Entry Brivo4", "zvbrivo4_x64", ZV_PROGRAM_KEY("zvbrivo4_x64.exe", "zvbrivo4.exe"), "Zelvo Labs Plug-in",
     "You are using Zelvo plug-in.", "To return back to Photoshop, go to Zelvo Plug-in and click" ZV_BUTTONS, false,
     "Zelvo Brivo 4 - exposure, details and color adjustment"},
    {zv::Product::Plenio, "ZB-Entry Plenio3", "zvplenio3_x64", ZV_PROGRAM_KEY("zvplenio3_x64.exe", "zvplenio3.exe"),
     "Zelvo Labs Plug-in", "You are using a Zelvo Labs plug-in.", ZV_RETURN_PLUGIN, false,
     "Zelvo Plenio 3 - image simplification"},
    {zv::Product::Finora, "ZB-Entry Finora2", "zvfinora2_x64", ZV_PROGRAM_KEY("zvfinora2_x64.exe", "zvfinora2.exe"),
     "Zelvo Labs Plugin", "You are using a Zelvo Labs plug-in.", ZV_RETURN_PLUGIN, false,
     "Zelvo Finora 2 - halo-free detail enhancement and sharpening"},
    {zv::Product::Glemo, "ZB-Entry Glemo3", "zvglemo3_x64", ZV_PROGRAM_KEY("zvglemo3_x64.exe", "zvglemo3.exe"), "Zelvo Labs Plug-in",
     "You are using a Zelvo Labs plug-in.", ZV_RETURN_PLUGIN, false, "Zelvo Glemo 3 - edge smoothing"},
    {zv::Product::Hushel, "ZB-Entry Hushel4", "zvhushel4_x64", ZV_PROGRAM_KEY("zvhushel4_x64.exe", "zvhushel4.exe"), nullptr,
     "You are using a Zelvo PS plug-in.", ZV_RETURN_PLUGIN, true, "Zelvo Hushel 4 - noise reduction"},
    {zv::Product::Koblet, "ZB-Entry Koblet4", "zvkoblet4_x64", ZV_PROGRAM_KEY("zvkoblet4_x64.exe", "zvkoblet4.exe"),
     "Zelvo Labs Plug-in", "You are using a Zelvo PS plug-in.", ZV_RETURN_PLUGIN, false,
     "Zelvo Koblet 4 - JPEG artefact removal"},
    {zv::Product::Matuk, "ZB-Entry Matuk2", "zvmatuk2_x64", ZV_PROGRAM_KEY("zvmatuk2_x64.exe", "zvmatuk2_x64.exe"), "Zelvo Matuk",
     "You are usingZelvo Matuk plug-in.", "To return Photoshop, go to Zelvo Matuk and click" ZV_BUTTONS, false,
     "Zelvo Matuk 2 - quick and easy masking"},
};

}  // namespace

const ShimProduct* shimProduct(zv::Product product) {
  for (const auto& p : kProducts)
    if (p.product == product) return &p;
  return nullptr;
}

}  // namespace zvshim
