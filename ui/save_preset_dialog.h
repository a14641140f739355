// The dialog that asks for the name and descriptive data of a new user preset: name,
// author, main category, further categories and a description. It only collects
// text; the panel checks the name and writes the file.
#pragma once

#include <QDialog>
#include <QString>

#include "ui/preset_entries.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;

class ZvSavePresetDialog : public QDialog {
  Q_OBJECT

public:
  ZvSavePresetDialog();

  const QString& presetName() const { return m_presetName; }
  const QString& description() const { return m_description; }
  const QString& createdBy() const { return m_createdBy; }
  const QString& authorId() const { return m_authorId; }
  const QString& goodFor() const { return m_goodFor; }
  const QString& alsoGoodFor() const { return m_alsoGoodFor; }
  bool cancelled() const { return m_cancelled; }
  // What a new preset takes from the dialog.
  PresetEntries presetEntries() const;

  // The controls, for the panel's tests and for scripting the dialog.
  QLineEdit* nameEdit() const { return m_nameEdit; }
  QLineEdit* createdByEdit() const { return m_createdByEdit; }
  QComboBox* goodForBox() const { return m_goodForBox; }
  QTextEdit* descriptionEdit() const { return m_descriptionEdit; }
  // The check box of a category (untranslated name), or null.
  QCheckBox* alsoGoodForBox(const QString& category) const;

  // The categories in check-box order (untranslated).
  static const QStringList& categories();

public slots:
  void cancelClicked();
  void okClicked();

protected:
  void changeEvent(QEvent* event) override;

private:
  void setupUi();
  void retranslateUi();

  QLabel* m_nameLabel = nullptr;
  QLabel* m_createdByLabel = nullptr;
  QLabel* m_descriptionLabel = nullptr;
  QLineEdit* m_nameEdit = nullptr;
  QLineEdit* m_createdByEdit = nullptr;
  QComboBox* m_goodForBox = nullptr;
  QCheckBox* m_checks[6] = {};
  QTextEdit* m_descriptionEdit = nullptr;

  QString m_presetName;
  QString m_description;
  QString m_createdBy;
  QString m_authorId;
  QString m_goodFor;
  QString m_alsoGoodFor;
  bool m_cancelled = false;
};
