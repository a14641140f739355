// The rows every save-preset dialog asks for: the new preset's name, its author and a
// description, with the captions that follow a language change (translation context
// "ZvSavePresetDialog"). A product's save-preset dialog places them among its own rows
// and adds what else its presets carry; the presets panel checks the name and writes
// the file.
#pragma once

#include <QString>

#include "ui/preset_entries.h"
#include "ui/zv_modal_dialog.h"

class QLabel;
class QLineEdit;
class QTextEdit;

class ZvPresetEntryDialog : public ZvModalDialog {
  Q_OBJECT

public:
  // Empty until OK was pressed.
  const QString& presetName() const { return m_presetName; }
  const QString& description() const { return m_description; }
  const QString& createdBy() const { return m_createdBy; }
  // What a new preset takes from the dialog: here its author and description.
  virtual PresetEntries presetEntries() const;

  // The controls, for tests and for scripting the dialog.
  QLineEdit* nameEdit() const { return m_nameEdit; }
  QLineEdit* createdByEdit() const { return m_createdByEdit; }
  QTextEdit* descriptionEdit() const { return m_descriptionEdit; }

protected:
  ZvPresetEntryDialog() = default;

  // "Preset Name:" before a 300-pixel edit of at most 30 characters that takes what
  // namePattern matches.
  QHBoxLayout* nameRow(const QString& namePattern);
  // "Created By:" before a 300-pixel edit of at most 30 characters.
  QHBoxLayout* createdByRow();
  // "Description:" (at the top) before a 300 x 50 text edit.
  QHBoxLayout* descriptionRow(Qt::Alignment fieldAlign = {});
  // OK: the name, author and description as typed.
  void takeEntries();
  // The title and the three captions.
  void retranslateUi() override;
  // A 300-pixel line edit of at most 30 characters.
  static QLineEdit* textField(QWidget* parent);
  // A text of the save-preset dialogs' translation context.
  static QString text(const char* source);

private:
  enum Row { NameRow = 0, CreatedByRow = 1, DescriptionRow = 2, RowCount = 3 };
  // A caption leading to its field, its text set by retranslateUi.
  QLabel* caption(Row row, QWidget* field);

  QLabel* m_captions[RowCount] = {};
  QLineEdit* m_nameEdit = nullptr;
  QLineEdit* m_createdByEdit = nullptr;
  QTextEdit* m_descriptionEdit = nullptr;
  QString m_presetName;
  QString m_description;
  QString m_createdBy;
};
