// The save-preset dialogs' common rows and captions.
#include "ui/zv_preset_entry_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextEdit>

// Builds the caption and field rows of a save-preset dialog and copies what was typed into strings
// when takeEntries is called. The getters read those copies, not the controls, so later typing
// does not alter them. Captions start without text: retranslateUi fills them, and must run once
// after the rows are built as well as on a language change.
QLineEdit* ZvPresetEntryDialog::textField(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(30);
  edit->setFixedWidth(300);
  return edit;
}

QString ZvPresetEntryDialog::text(const char* source) {
  return QCoreApplication::translate("ZvSavePresetDialog", source);
}

QLabel* ZvPresetEntryDialog::caption(Row row, QWidget* field) {
  // Kept under its row number, by which retranslateUi finds the matching text.
  m_captions[row] = new QLabel(this);
  m_captions[row]->setBuddy(field);
  return m_captions[row];
}

QHBoxLayout* ZvPresetEntryDialog::nameRow(const QString& namePattern) {
  m_nameEdit = textField(this);
  // The edit owns the validator. Text that could still grow into a match is accepted while typing,
  // so the field can hold an unfinished name.
  m_nameEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(namePattern), m_nameEdit));
  return rightAligned(caption(NameRow, m_nameEdit), m_nameEdit);
}

QHBoxLayout* ZvPresetEntryDialog::createdByRow() {
  m_createdByEdit = textField(this);
  return rightAligned(caption(CreatedByRow, m_createdByEdit), m_createdByEdit);
}

QHBoxLayout* ZvPresetEntryDialog::descriptionRow(Qt::Alignment fieldAlign) {
  m_descriptionEdit = new QTextEdit(this);
  m_descriptionEdit->setFixedSize(300, 50);
  return rightAligned(caption(DescriptionRow, m_descriptionEdit), m_descriptionEdit, Qt::AlignTop, fieldAlign);
}

void ZvPresetEntryDialog::takeEntries() {
  // All three rows must have been built, since their edits are null before that.
  m_presetName = m_nameEdit->text();
  m_createdBy = m_createdByEdit->text();
  m_description = m_descriptionEdit->toPlainText();
}

PresetEntries ZvPresetEntryDialog::presetEntries() const {
  // The name is not among the entries; callers get it from presetName.
  PresetEntries e;
  e.createdBy = m_createdBy;
  e.description = m_description;
  return e;
}

void ZvPresetEntryDialog::retranslateUi() {
  // The macro only marks the texts for extraction; text() translates them at each call. Their
  // order must follow Row.
  static const char* const kCaptions[RowCount] = {QT_TRANSLATE_NOOP("ZvSavePresetDialog", "Preset Name:"),
                                                  QT_TRANSLATE_NOOP("ZvSavePresetDialog", "Created By:"),
                                                  QT_TRANSLATE_NOOP("ZvSavePresetDialog", "Description:")};
  setWindowTitle(text("Save Preset"));
  for (int row = 0; row < RowCount; ++row)
    if (m_captions[row])  // built by the product's dialog
      m_captions[row]->setText(text(kCaptions[row]));
}
