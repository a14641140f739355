// The noise presets panel: its information pane, the save hooks (noise dialog, record
// made absolute or relative) and import with the copy into the presets folder.
#include "frontends/hushel/hushel_presets.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "frontends/hushel/hushel_save_preset_dialog.h"
#include "ui/preset_file.h"
#include "ui/zv_owner.h"

namespace hushel {

ZvPresets::ZvPresets(PresetThumb* thumbView, QWidget* parent, std::shared_ptr<const PresetSchema> schema)
    : ::ZvPresets(thumbView, parent, std::move(schema)) {
  // Every thumbnail is a centre crop at full resolution.
  setThumbnailMaxDecimation(1);
  setupInfoPane();
}

void ZvPresets::setupInfoPane() {
  if (m_infoFrame)
    return;
  m_heading = new QLabel(tr("Preset Info"), this);
  m_infoFrame = new QFrame(this);
  m_infoFrame->setFixedSize(240, 170);
  m_infoFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* grid = new QGridLayout(m_infoFrame);
  grid->setAlignment(Qt::AlignLeft);
  grid->setSpacing(3);
  const QString captions[5] = {tr("Name:"), tr("Created By:"), tr("Camera:"), tr("ISO:"), tr("Image Type:")};
  for (int row = 0; row < 5; ++row) {
    grid->addWidget(new QLabel(captions[row], m_infoFrame), row, 0);
    m_values[row] = new QLabel(m_infoFrame);
    grid->addWidget(m_values[row], row, 1);
  }
  grid->addWidget(new QLabel(tr("Description:"), m_infoFrame), 5, 0, 1, 2);
  m_description = new QTextEdit(m_infoFrame);
  m_description->setReadOnly(true);
  m_description->setFixedSize(220, 48);
  m_description->setFrameStyle(QFrame::NoFrame);
  m_description->setBackgroundRole(QPalette::Window);
  grid->addWidget(m_description, 6, 0, 1, 2);
  // Above the list: the pane describes the preset the list points at.
  if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
    column->insertWidget(0, m_heading);
    column->insertWidget(1, m_infoFrame);
  }
}

void ZvPresets::clearPresetInfo() {
  for (QLabel* value : m_values)
    value->clear();
  m_description->clear();
}

void ZvPresets::showPresetInfo(PresetItem* item) {
  if (!item)
    return;
  const QString texts[5] = {item->NAME, item->AUTHOR, item->extra.value(QStringLiteral("CAMERA")),
                            item->extra.value(QStringLiteral("ISO")), item->extra.value(QStringLiteral("IMAGETYPE"))};
  for (int row = 0; row < 5; ++row)
    m_values[row]->setText(texts[row]);
  m_description->setPlainText(item->DESCRIPTION);
}

void ZvPresets::doPresetEntered(QListWidgetItem* item) {
  ::ZvPresets::doPresetEntered(item);
  if (item && item->type() == PresetItem::kItemType)
    showPresetInfo(static_cast<PresetItem*>(item));
}

void ZvPresets::doDeletePreset() {
  QListWidgetItem* current = list()->currentItem();
  ::ZvPresets::doDeletePreset();
  if (current && current->isHidden())
    clearPresetInfo();
}

bool ZvPresets::askPresetEntries(QString* name, PresetEntries* entries) {
  ZvSavePresetDialog dialog;
  if (execWithoutSpaceToggle(dialog) != QDialog::Accepted)
    return false;
  *name = dialog.presetName();
  *entries = dialog.presetEntries();
  return true;
}

// The window's record with mode 0 (absolute), or that record made relative to the
// current estimate (mode 1).
void ZvPresets::storeRecord(PresetItem* item) {
  if (!owner())
    return;
  Record absolute;
  std::memcpy(static_cast<void*>(&absolute), owner()->currentParams(), sizeof absolute);
  absolute.mode = kModeAbsolute;
  if (item->presetType != kPresetTypeRelative) {
    item->setRecord(reinterpret_cast<const piParam*>(&absolute));
    return;
  }
  Record relative;
  toRelativeParams(absolute, &relative, m_estimate ? *m_estimate : NoiseEstimate{});
  item->setRecord(reinterpret_cast<const piParam*>(&relative));
}

void ZvPresets::doImportPreset() {
  FileRequest request;
  request.caption = tr("Open Preset File");
  request.folder = QStringLiteral("/Users");
  request.filter = QStringLiteral("*.zpp");
  const QString source = chooseFile(request);
  if (source.isEmpty())
    return;
  const QString fileName = QFileInfo(source).fileName();
  if (loadedFileNames().contains(fileName)) {
    showMessage(tr("<p>The preset file already exists."));
    return;
  }
  const QString target = QDir(saveFolder()).filePath(fileName);
  const int firstRow = list()->count();
  PresetReader(schemaPtr(), list(), this).readFile(source);
  noteLoadedFile(fileName);
  // The entries name the copy, never the chosen file: deleting one of them later must
  // not remove a file outside the presets folder.
  for (int row = firstRow; row < list()->count(); ++row)
    if (PresetItem* item = presetAt(row))
      item->filePath = target;
  generateThumbnails(false);

  // Copied even without a noise preset in it, as the user asked for the import.
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    presetErrorLine(QStringLiteral("Error: Cannot read file %1: %2").arg(source, in.errorString()));
    return;
  }
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    presetErrorLine(QStringLiteral("Error: Cannot write file %1: %2").arg(target, out.errorString()));
    return;
  }
  const QByteArray bytes = in.readAll();
  if (out.write(bytes) != bytes.size())
    presetErrorLine(QStringLiteral("Error: Cannot write file %1: %2").arg(target, out.errorString()));
}

}  // namespace hushel
