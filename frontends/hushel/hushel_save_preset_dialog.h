// The noise-reduction program's save-preset dialog: the new preset's name, whether its
// values are kept absolute or relative to the image's noise estimate, the author and
// the shooting conditions it suits (camera, ISO, image type), and a description. It
// only collects text; the presets panel checks the name and writes the file.
#pragma once

#include <QString>

#include "ui/zv_preset_entry_dialog.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace hushel {

inline constexpr int kPresetTypeAbsolute = 0;
inline constexpr int kPresetTypeRelative = 1;

class ZvSavePresetDialog : public ZvPresetEntryDialog {
  Q_OBJECT

public:
  // Created By starts with the program's "NAME" setting when it is not empty.
  ZvSavePresetDialog();

  // Empty until OK was pressed.
  const QString& accountId() const { return m_accountId; }
  const QString& camera() const { return m_camera; }
  const QString& iso() const { return m_iso; }
  const QString& imageType() const { return m_imageType; }
  const QString& alsoGoodFor() const { return m_alsoGoodFor; }
  int presetType() const { return m_presetType; }

  // What a preset item takes from the dialog: the image type is also what the preset
  // is good for; "CAMERA", "ISO" and "IMAGETYPE" are the product's own attributes.
  PresetEntries presetEntries() const override;

  // The controls, for tests.
  QLineEdit* cameraEdit() const { return m_cameraEdit; }
  QComboBox* isoBox() const { return m_isoBox; }
  QComboBox* imageTypeBox() const { return m_imageTypeBox; }
  QGroupBox* presetTypeBox() const { return m_typeBox; }
  QRadioButton* relativeButton() const { return m_relative; }
  QRadioButton* absoluteButton() const { return m_absolute; }

public slots:
  void okClicked() override;
  // Choosing the last item ("Other, please specify") clears the box for typing.
  void enterISO(int idx);
  void enterImageType(int idx);

private:
  void setupUi();

  QGroupBox* m_typeBox = nullptr;
  QRadioButton* m_relative = nullptr;
  QRadioButton* m_absolute = nullptr;
  QLineEdit* m_cameraEdit = nullptr;
  QComboBox* m_isoBox = nullptr;
  QComboBox* m_imageTypeBox = nullptr;

  QString m_accountId;
  QString m_camera;
  QString m_iso;
  QString m_imageType;
  QString m_alsoGoodFor;
  int m_presetType = kPresetTypeAbsolute;
};

}  // namespace hushel
