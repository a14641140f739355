// The noise-reduction program's presets panel: the framework's panel with an
// information pane above the list (name, author, camera, ISO, image type, description
// of the preset under the mouse), saving through the noise save-preset dialog with the
// record kept absolute or relative to the image's noise estimate, and imports that are
// copied into the presets folder whether or not they hold a noise preset.
#pragma once

#include "frontends/hushel/hushel_record.h"
#include "ui/zv_presets.h"

class QFrame;
class QLabel;
class QTextEdit;

namespace hushel {

class ZvPresets : public ::ZvPresets {
  Q_OBJECT

public:
  ZvPresets(PresetThumb* thumbView, QWidget* parent, std::shared_ptr<const PresetSchema> schema);

  // The estimate a relative preset is made against (the window's, kept up to date).
  void setNoiseEstimate(const NoiseEstimate* estimate) { m_estimate = estimate; }

  void setupInfoPane() override;
  void clearPresetInfo() override;
  void showPresetInfo(PresetItem* item) override;

  QFrame* infoFrame() const { return m_infoFrame; }
  // The five value labels (name, created by, camera, ISO, image type) and the description.
  QLabel* infoValue(int row) const { return m_values[row]; }
  QTextEdit* infoDescription() const { return m_description; }

public slots:
  void doDeletePreset() override;
  void doImportPreset() override;
  void doPresetEntered(QListWidgetItem* item) override;

protected:
  bool askPresetEntries(QString* name, PresetEntries* entries) override;
  void storeRecord(PresetItem* item) override;

private:
  const NoiseEstimate* m_estimate = nullptr;
  QLabel* m_heading = nullptr;
  QFrame* m_infoFrame = nullptr;
  QLabel* m_values[5] = {};
  QTextEdit* m_description = nullptr;
};

}  // namespace hushel
