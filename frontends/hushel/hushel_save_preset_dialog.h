// The noise-reduction program's save-preset dialog: the new preset's name, whether its
// values are kept absolute or relative to the image's noise estimate, the author and
// the shooting conditions it suits (camera, ISO, image type), and a description. It
// only collects text; the presets panel checks the name and writes the file.
#pragma once

#include <QDialog>
#include <QString>

#include "ui/preset_item.h"

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTextEdit;

namespace hushel {

inline constexpr int kPresetTypeAbsolute = 0;
inline constexpr int kPresetTypeRelative = 1;

class ZvSavePresetDialog : public QDialog {
  Q_OBJECT

public:
  // Created By starts with the program's "NAME" setting when it is not empty.
  ZvSavePresetDialog();

  // Empty until OK was pressed.
  QString presetName() const { return m_presetName; }
  QString description() const { return m_description; }
  QString createdBy() const { return m_createdBy; }
  QString accountId() const { return m_accountId; }
  QString camera() const { return m_camera; }
  QString iso() const { return m_iso; }
  QString imageType() const { return m_imageType; }
  QString alsoGoodFor() const { return m_alsoGoodFor; }
  int presetType() const { return m_presetType; }

  // What a preset item takes from the dialog: the image type is also what the preset
  // is good for; "CAMERA", "ISO" and "IMAGETYPE" are the product's own attributes.
  PresetEntries presetEntries() const;

  // The controls, for tests.
  QLineEdit* nameEdit() const { return m_nameEdit; }
  QLineEdit* createdByEdit() const { return m_createdByEdit; }
  QLineEdit* cameraEdit() const { return m_cameraEdit; }
  QComboBox* isoBox() const { return m_isoBox; }
  QComboBox* imageTypeBox() const { return m_imageTypeBox; }
  QTextEdit* descriptionEdit() const { return m_descriptionEdit; }
  QGroupBox* presetTypeBox() const { return m_typeBox; }
  QRadioButton* relativeButton() const { return m_relative; }
  QRadioButton* absoluteButton() const { return m_absolute; }
  QDialogButtonBox* buttonBox() const { return m_buttons; }

public slots:
  void cancelClicked();
  void okClicked();
  // Choosing the last item ("Other, please specify") clears the box for typing.
  void enterISO(int idx);
  void enterImageType(int idx);

protected:
  void changeEvent(QEvent* event) override;

private:
  void setupUi();
  void retranslateUi();

  QLabel* m_nameLabel = nullptr;
  QLabel* m_createdByLabel = nullptr;
  QLabel* m_descriptionLabel = nullptr;
  QLineEdit* m_nameEdit = nullptr;
  QGroupBox* m_typeBox = nullptr;
  QRadioButton* m_relative = nullptr;
  QRadioButton* m_absolute = nullptr;
  QLineEdit* m_createdByEdit = nullptr;
  QLineEdit* m_cameraEdit = nullptr;
  QComboBox* m_isoBox = nullptr;
  QComboBox* m_imageTypeBox = nullptr;
  QTextEdit* m_descriptionEdit = nullptr;
  QDialogButtonBox* m_buttons = nullptr;

  QString m_presetName;
  QString m_description;
  QString m_createdBy;
  QString m_accountId;
  QString m_camera;
  QString m_iso;
  QString m_imageType;
  QString m_alsoGoodFor;
  int m_presetType = kPresetTypeAbsolute;
};

}  // namespace hushel
