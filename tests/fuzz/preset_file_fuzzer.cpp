// Preset files of the adjustment product (XML, every format generation, chosen by the
// file's "Version"): a file adds presets or nothing, each value held to its
// parameter's range, and a preset read back is written out again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QListWidget>
#include <QString>

#include "tests/fuzz/fuzz_input_file.h"
#include "ui/preset_file.h"
#include "ui/brivo/brivo_product.h"
#include "ui/zv_dialogs.h"
#include "ui/preset_item.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(*argc, *argv);
  // A file that cannot be read is answered with a box: answered at once, never shown.
  zvui::setBoxHandler([](const zvui::BoxRequest&) { return QMessageBox::Ok; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = zvfuzz::writeInputFile("preset.zpp", data, size);
  QListWidget list;
  const auto schema = adjustmentPresetSchema();
  PresetReader reader(schema, &list);
  const int added = reader.readFile(QString::fromStdString(path));
  if (added != list.count()) __builtin_trap();
  for (int row = 0; row < list.count(); ++row) {
    auto* item = static_cast<PresetItem*>(list.item(row));
    for (const PresetParam& p : schema->params) {
      const double v = item->value(p);
      if (std::isnan(v) || v < p.minimum || v > p.maximum) __builtin_trap();
    }
    PresetWriter writer;
    writer.writeFile(QString::fromStdString(zvfuzz::privateFolder() + "/written.zpp"), *item);
  }
  return 0;
}
