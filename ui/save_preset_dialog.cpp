// The save-preset dialog: fixed 400 x 320, modal, title bar only.
#include "ui/save_preset_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Check-box order; the grid puts them two to a row.
const char* const kCategories[6] = {"Architecture and Buildings", "Nature and Landscape", "People and Animals",
                                    "Flowers and Plants",         "Objects and Still Life", "Black and White"};
// Order of the good-for list.
const char* const kGoodFor[6] = {"Nature and Landscape", "People and Animals",     "Architecture and Buildings",
                                 "Flowers and Plants",   "Objects and Still Life", "Black and White"};

}  // namespace

// Built once, on the first call, in the order of kCategories, so an index into this list is also
// an index into m_checks; alsoGoodForBox() relies on that.
const QStringList& ZvSavePresetDialog::categories() {
  static const QStringList list = [] {
    QStringList l;
    for (const char* c : kCategories)
      l << QString::fromLatin1(c);
    return l;
  }();
  return list;
}

ZvSavePresetDialog::ZvSavePresetDialog() { setupUi(); }

void ZvSavePresetDialog::setupUi() {
  setFixedSize(400, 320);

  auto* layout = new QVBoxLayout(this);
  // The pattern asks for one ASCII letter, then up to 30 letters, digits, underscores or spaces:
  // 31 characters at most, and "9 Lives" does not match because of its first character.
  layout->addLayout(nameRow(QStringLiteral("[A-Za-z]{1}[A-Za-z0-9_ ]{0,30}")));
  layout->addLayout(createdByRow());

  auto* goodForLabel = new QLabel(tr("Good For:"), this);
  m_goodForBox = new QComboBox(this);
  m_goodForBox->setEditable(false);
  m_goodForBox->setFixedWidth(300);
  // Each entry shows the translated caption and carries the untranslated name as its item data.
  for (const char* g : kGoodFor)
    m_goodForBox->addItem(tr(g), QString::fromLatin1(g));
  m_goodForBox->setCurrentIndex(0);
  layout->addLayout(rightAligned(goodForLabel, m_goodForBox));

  // The group spans the dialog, so that two columns of check boxes show their captions
  // whole (the fields' 300 pixels hold only one of "Architecture and Buildings").
  auto* group = new QGroupBox(tr("Also Good For"), this);
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(6);
  QFont small = font();
  small.setPointSize(9);
  // Row is i / 2 and column i % 2, so index 3, "Flowers and Plants", lands in row 1, column 1. The
  // boxes belong to the group, which deletes them.
  for (int i = 0; i < 6; ++i) {
    m_checks[i] = new QCheckBox(tr(kCategories[i]), group);
    m_checks[i]->setFont(small);
    grid->addWidget(m_checks[i], i / 2, i % 2);
  }
  layout->addWidget(group);

  layout->addLayout(descriptionRow());
  layout->addStretch();
  layout->addWidget(makeOkCancel());

  retranslateUi();
}

// The lookup is exact and case-sensitive; an unknown or translated name gives index -1 and so
// null, which callers must check.
QCheckBox* ZvSavePresetDialog::alsoGoodForBox(const QString& category) const {
  const int i = categories().indexOf(category);
  return i >= 0 ? m_checks[i] : nullptr;
}

// The flag is set before reject(), so code that runs on the rejected signal already sees it.
void ZvSavePresetDialog::cancelClicked() {
  m_cancelled = true;
  reject();
}

// Copies the widgets' state into members before accept() ends the dialog; presetEntries() reads
// those members, not the widgets. Further categories are joined in check-box order, for example
// "People and Animals, Black and White", and none checked gives an empty text.
void ZvSavePresetDialog::okClicked() {
  takeEntries();
  m_goodFor = m_goodForBox->currentText();
  QStringList also;
  for (int i = 0; i < 6; ++i) {
    const QString name = QString::fromLatin1(kCategories[i]);
    if (m_checks[i]->isChecked() && name != m_goodFor)
      also << name;
  }
  m_alsoGoodFor = also.join(QStringLiteral(", "));
  accept();
}

// Extends the base dialog's entries. The two category texts are filled by okClicked(), so they are
// empty until OK was pressed.
PresetEntries ZvSavePresetDialog::presetEntries() const {
  PresetEntries e = ZvPresetEntryDialog::presetEntries();
  e.accountId = m_authorId;
  e.goodFor = m_goodFor;
  e.alsoGoodFor = m_alsoGoodFor;
  return e;
}
