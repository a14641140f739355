// A product as the framework's program sees it: the names it runs under, its exchange
// blocks and record, its engine, the texts and links of its window, its preset files
// and the delay after which a resized window refreshes. One instance per product
// program; the framework's start-up and main window read everything product-specific
// from it.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "plugin/params/product.h"
#include "ui/zv_improc.h"

struct PresetSchema;

// Where a product's window departs from the framework's layout and behaviour.
struct ZvWindowVariant {
  bool presetThumbnailView = true;  // the preset thumbnail above the presets list
  bool luckyButton = true;          // "I Feel Lucky!" beside Reset All
  bool zoomFitButton = true;
  // Zoom in whole steps (100 %, 200 %, 300 %, 400 %) instead of factors of sqrt(2);
  // zoom-out then stops at 100 % and is disabled at 100 % and below.
  bool wholeZoomSteps = false;
  // Undo and Redo in an untitled 240 x 44 group box, captions under the icons, which
  // the product may extend (else a 240 x 32 bar, captions beside the icons).
  bool historyGroupBox = false;
  // An exchange block still locked by another process after the bounded tries ends the
  // run with status 2 (else the run goes on without the lock).
  bool heldLockFails = false;
};

// ZvProductInfo::defaultRecord of a product whose Record type gives its defaults.
template <class Record>
QByteArray defaultRecordOf() {
  const Record r = Record::defaults();
  return QByteArray(reinterpret_cast<const char*>(&r), int(sizeof r));
}

// A product's description. Most texts follow one rule from the product's name and
// version ("Zelvo Glemo 3", "/updates/zvglemo3.txt", "ZVGLEMO3_ENGINE"):
// completeProductInfo() makes every text a product leaves null, so a product gives only
// the texts that depart from the rule, and kZvNoText for a text it has none of.
struct ZvProductInfo {
  zv::Product product;               // exchange block names and record size
  const char* name;                  // "Brivo": the name its texts are made from
  const char* programName = nullptr;       // "zvbrivo4_x64": messages on standard error
  const char* applicationName = nullptr;   // settings application name, "zelvobrivo4"
  const char* version;               // "4.0.3"; its first number is the one in the names
  const char* translationPrefix = nullptr; // "zvbrivo_" (catalogues in ":/translations")
  const char* errorCaption = nullptr;      // caption of the start-up error boxes, "Brivo"
  const char* standaloneCaption = nullptr; // caption of the image-file boxes, "ZelvoBrivo"
  const char* loadFailedText = nullptr;    // image file not loadable
  const char* saveFailedCaption = nullptr; // image file not saved, "Brivo Image Saving Failed!!"
  const char* windowTitle = nullptr;       // "Zelvo Brivo 4"
  const char* untitledBoxTitle = nullptr;  // of the boxes that give no title, "zelvobrivo4"
  const char* installKey = nullptr;        // registry key of the install folder (HKLM)
  const char* presetsCaption = nullptr;    // caption of "Cannot find preset folder.  Please re-install."
  const char* guideCaption = nullptr;      // caption of "Cannot find User's Guide"
  const char* okToolTip = nullptr;
  const char* cancelToolTip = nullptr;
  const char* aboutTitle = nullptr;
  const char* aboutText = nullptr;         // rich text of the About box
  const char* aboutParagraph = nullptr;    // what the product does, inside the ruled About text
  const char* supportPath = nullptr;       // pages of the maker's site
  const char* productPath = nullptr;
  const char* galleryPath = nullptr;
  const char* forumPath = nullptr;
  const char* tutorialPath = nullptr;
  const char* updateFile = nullptr;        // "/updates/zvbrivo4.txt"
  const char* engineOverrideVariable = nullptr;  // tests: names an engine file used instead
  int resizeDelayMs;                 // refresh after the last resize event
  bool plusZoomsIn;                  // "+" zooms in like "="
  ZvEngineSpec (*engineSpec)();      // the product's engine and its exports
  std::shared_ptr<const PresetSchema> (*presetSchema)();
  QByteArray (*defaultRecord)();     // the record of standalone mode
  // While Space and a mouse press on the image both hold the original view, the view
  // buttons are ignored: the original stays until both are released.
  bool holdOriginalGuard = false;
  // Start-up highlights the first preset (and shows its thumbnail), with a dialog or not.
  bool highlightFirstPreset = false;
  // Zoom of the first preview (bounded to fit..4); 0 keeps the view's own.
  double startScale = 0.0;
  ZvWindowVariant window{};
  // The programs' window icon (null: ":/resources/myApp_icon.png").
  const char* windowIcon = nullptr;
};

// Given for a text the product has none of (a page its menu leaves out): the completed
// description holds null there.
inline constexpr char kZvNoText[] = "";

// The image-file load failure several products show, naming the suite rather than
// themselves.
inline constexpr const char* kZvSuiteLoadFailedText = "Cannot load image for Zelvo Wexa. Plug-in will terminate.";

// `given` with every null text made by the rule from its name and version (texts kept
// for the life of the program), and every kZvNoText made null.
ZvProductInfo completeProductInfo(ZvProductInfo given);
