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

struct ZvProductInfo {
  zv::Product product;               // exchange block names and record size
  const char* programName;           // "zvbrivo4_x64": messages on standard error
  const char* applicationName;       // settings application name, "zelvobrivo4"
  const char* version;               // "4.0.3"
  const char* translationPrefix;     // "zvbrivo_" (catalogues in ":/translations")
  const char* errorCaption;          // caption of the start-up error boxes, "Brivo"
  const char* standaloneCaption;     // caption of the image-file boxes, "ZelvoBrivo"
  const char* loadFailedText;        // image file not loadable
  const char* saveFailedCaption;     // image file not saved
  const char* windowTitle;           // "Zelvo Brivo 4"
  const char* installKey;            // registry key of the install folder (HKLM)
  const char* presetsCaption;        // caption of "Cannot find preset folder.  Please re-install."
  const char* guideCaption;          // caption of "Cannot find User's Guide"
  const char* okToolTip;
  const char* cancelToolTip;
  const char* aboutTitle;
  const char* aboutText;             // rich text of the About box
  const char* supportPath;           // pages of the maker's site
  const char* productPath;
  const char* galleryPath;
  const char* forumPath;
  const char* tutorialPath;
  const char* updateFile;            // "/updates/zvbrivo4.txt"
  const char* engineOverrideVariable;  // tests: names an engine file used instead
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
