// The presets panel, its thumbnail view and the pixel conversions that feed the
// engine's thumbnail runs.
#include "ui/zv_presets.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include "plugin/trace/zvtrace.h"
#include "ui/preset_file.h"
#include "ui/save_preset_dialog.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_image_data.h"
#include "ui/zv_owner.h"
#include "ui/zv_second_shortcut.h"
#include "zvutils/host_formats.h"

namespace {

// One chooser serves the whole process: setFileChooser replaces it and chooseFile reads it, so a
// change reaches panels that already exist. As a local static it is built on the first call,
// whatever the order in which other statics are set up.
ZvPresets::FileChooser& fileChooser() {
  static ZvPresets::FileChooser chooser;
  return chooser;
}

// The two helpers look texts up in different translation contexts: labels and tooltips under
// "Presets", message boxes under "ZvPresets". A text moved from one helper to the other no longer
// finds its translation.
QString presetsText(const char* text) { return QCoreApplication::translate("Presets", text); }
QString boxText(const char* text) { return QCoreApplication::translate("ZvPresets", text); }

// A Yes/No question; true when the answer is Yes.
bool answeredYes(const QString& text, QMessageBox::StandardButton defaultButton) {
  // Any answer other than Yes counts as a refusal, so callers only go ahead on an explicit Yes.
  zvui::BoxRequest box;
  box.kind = zvui::BoxKind::Question;
  box.text = text;
  box.buttons = QMessageBox::Yes | QMessageBox::No;
  box.defaultButton = defaultButton;
  return zvui::showBox(box) == QMessageBox::Yes;
}

// Whose a preset file is: a readable file without any element of the product's (up to
// where its XML may break off) was written by another product.
enum class FileOwner { Unreadable, OtherProduct, ThisProduct };

// Reads only as far as the first element named productElement. The comparison is case-sensitive,
// and an empty file that opens counts as OtherProduct because no such element is met.
FileOwner ownerOf(const QString& path, const QString& productElement) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return FileOwner::Unreadable;
  QXmlStreamReader xml(&file);
  // atEnd() also turns true after a parse error, so broken XML ends the loop instead of spinning.
  // A product element met before the break has already returned ThisProduct.
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == productElement)
      return FileOwner::ThisProduct;
  return FileOwner::OtherProduct;
}

}  // namespace

// Reverses the colour order and drops alpha: the source bytes 10, 20, 30, 255 become 30, 20, 10.
// Row lengths are in bytes and may exceed the pixels; padding at the end of a destination row is
// left untouched. The offset is widened to ptrdiff_t before the multiplication so that large
// images do not overflow int.
void qImageToRgb8(int width, int height, const unsigned char* src, int srcRowBytes, unsigned char* dst,
                  int dstRowBytes) {
  for (int y = 0; y < height; ++y) {
    const unsigned char* s = src + static_cast<std::ptrdiff_t>(y) * srcRowBytes;
    unsigned char* d = dst + static_cast<std::ptrdiff_t>(y) * dstRowBytes;
    for (int x = 0; x < width; ++x) {
      d[3 * x + 0] = s[4 * x + 2];
      d[3 * x + 1] = s[4 * x + 1];
      d[3 * x + 2] = s[4 * x + 0];
    }
  }
}

// Same reordering as the 8-bit version, with each sample scaled by 128: 0 stays 0, 128 becomes
// 16384 and 255 becomes 32640.
void qImageToRgb16(int width, int height, const unsigned char* src, int srcRowBytes, unsigned short* dst,
                   int dstRowBytes) {
  for (int y = 0; y < height; ++y) {
    const unsigned char* s = src + static_cast<std::ptrdiff_t>(y) * srcRowBytes;
    // dstRowBytes counts bytes, not samples, so the row offset is added to a byte pointer before
    // going back to shorts. It must be even to keep the samples aligned.
    auto* d = reinterpret_cast<unsigned short*>(reinterpret_cast<unsigned char*>(dst) +
                                                static_cast<std::ptrdiff_t>(y) * dstRowBytes);
    for (int x = 0; x < width; ++x) {
      d[3 * x + 0] = static_cast<unsigned short>(s[4 * x + 2] << 7);
      d[3 * x + 1] = static_cast<unsigned short>(s[4 * x + 1] << 7);
      d[3 * x + 2] = static_cast<unsigned short>(s[4 * x + 0] << 7);
    }
  }
}

// ---- thumbnail view ---------------------------------------------------------------

PresetThumb::PresetThumb(const QImage& image, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("thumbView"));
  m_thumbViewLabel_p = new QLabel(this);
  m_thumbViewLabel_p->setObjectName(QStringLiteral("m_thumbViewLabel_p"));
  // With a null image the view starts empty: scale() stays 1.0, imageSize() stays -1 x -1 and no
  // division by the size takes place.
  if (!image.isNull()) {
    m_width = image.width();
    m_height = image.height();
    // The smaller ratio wins, so the whole image fits. For 1200 x 600, sx is 0.2 and sy is 0.3,
    // giving 240 x 121: the limiting side takes the full 240, the other is truncated and gets one
    // pixel more, so even a very thin image keeps at least one. Images smaller than the view are
    // enlarged.
    const double sx = 240.0 / m_width;
    const double sy = 180.0 / m_height;
    m_scale = std::min(sx, sy);
    const QSize size = sx <= sy ? QSize(240, static_cast<int>(m_height * m_scale + 1))
                                : QSize(static_cast<int>(m_width * m_scale + 1), 180);
    m_pixmap = QPixmap(size);
    // A new pixmap has undefined contents; without the fill, transparent parts of the image would
    // show them.
    m_pixmap.fill(Qt::transparent);
    QPainter painter(&m_pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    // Painting has to be finished before the label takes the pixmap.
    painter.end();
    m_thumbViewLabel_p->setPixmap(m_pixmap);
  }
  resize(242, 182);
  setMinimumSize(240, 180);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_thumbViewLabel_p->setGeometry(0, 0, 240, 180);
  m_thumbViewLabel_p->setMinimumSize(138, 130);
  m_thumbViewLabel_p->setAlignment(Qt::AlignCenter);
}

// Changes only what the label shows. pixmap(), scale() and imageSize() go on describing the image
// given to the constructor.
void PresetThumb::showThumbnail(const QPixmap& pixmap) {
  m_thumbViewLabel_p->clear();
  m_thumbViewLabel_p->setPixmap(pixmap.copy());
}

// ---- panel ------------------------------------------------------------------------

ZvPresets::FileChooser ZvPresets::setFileChooser(FileChooser chooser) {
  // The old chooser is handed back so that a caller can put it back afterwards.
  FileChooser previous = std::move(fileChooser());
  fileChooser() = std::move(chooser);
  return previous;
}

// setupUi must come first, since setupConnections connects the widgets it creates. The panel does
// not delete thumbView, which may be null; highlight tests for that.
ZvPresets::ZvPresets(PresetThumb* thumbView, QWidget* parent, std::shared_ptr<const PresetSchema> schema)
    : QFrame(parent), m_schema(std::move(schema)), m_thumbView(thumbView) {
  setupUi();
  setupConnections();
}

// The list is a child widget, deleted later by the base class destructor, so its items can still
// be reached here. Each thumbnail's address is traced before it is freed.
ZvPresets::~ZvPresets() {
  for (int i = 0; i < m_list->count(); ++i) {
    PresetItem* item = presetAt(i);
    if (item && item->thumbnail) {
      TracePtr("ZQ-ZvPresets, pixmap_p", item->thumbnail.get());
      item->thumbnail.reset();
    }
  }
}

void ZvPresets::setupUi() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_title = new QLabel(this);
  layout->addWidget(m_title);
  layout->addSpacing(1);

  m_list = new QListWidget(this);
  m_list->setSpacing(3);
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // QListWidget reports itemEntered for a moving pointer only with mouse tracking on; without it,
  // hovering would neither highlight a row nor show its thumbnail.
  m_list->setMouseTracking(true);
  m_list->setMinimumSize(200, 200);
  // Fixes both the minimum and maximum width at 240, so of the 200 x 200 minimum just set only the
  // height still counts.
  m_list->setFixedWidth(240);
  m_list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_list->setToolTip(presetsText("Displays all installed presets. Click on a preset to apply it."));
  layout->addWidget(m_list);
  layout->addSpacing(5);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 2, 0, 5);
  row->setSpacing(2);
  // Under this system locale the buttons get no icon, which leaves their width of at most 58
  // pixels to the text.
  const bool textOnly = zvui::systemLocaleName() == QLatin1String("ja_JP");
  // Each call adds its button at the right end of the row, so the order of the calls is the order
  // on screen. The labels are set later by retranslateUi.
  auto makeButton = [&](const char* icon) {
    auto* b = new QPushButton(this);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setMaximumSize(58, 24);
    QFont f = b->font();
    f.setPointSize(7);
    b->setFont(f);
    if (!textOnly) {
      b->setIcon(QIcon(QString::fromLatin1(icon)));
      b->setIconSize(QSize(16, 16));
    }
    row->addWidget(b);
    return b;
  };
  m_saveButton = makeButton(":/resources/presetAdd.png");
  m_deleteButton = makeButton(":/resources/presetDelete.png");
  m_importButton = makeButton(":/resources/presetImport.png");
  m_exportButton = makeButton(":/resources/presetExport.png");
  // Nothing is selected yet. From here on updateDeleteButton decides, once a preset has been
  // applied.
  m_deleteButton->setEnabled(false);
  layout->addLayout(row);
  // Needs the title and all four buttons to exist, so it stays last.
  retranslateUi();
}

void ZvPresets::setupConnections() {
  connect(m_list, &QListWidget::itemClicked, this, &ZvPresets::doPresetClicked);
  connect(m_list, &QListWidget::itemEntered, this, &ZvPresets::doPresetEntered);
  connect(m_saveButton, &QPushButton::clicked, this, &ZvPresets::doSavePreset);
  connect(m_deleteButton, &QPushButton::clicked, this, &ZvPresets::doDeletePreset);
  // The Delete key on the list works the button: the same question, and nothing for a
  // preset the button may not delete.
  addSecondShortcut(m_deleteButton, QKeySequence(QKeySequence::Delete), this);
  connect(m_importButton, &QPushButton::clicked, this, &ZvPresets::doImportPreset);
  connect(m_exportButton, &QPushButton::clicked, this, &ZvPresets::doExportPreset);
}

void ZvPresets::retranslateUi() {
  setWindowTitle(presetsText("Presets"));
  m_title->setText(presetsText("Presets"));
  m_saveButton->setText(presetsText("Save"));
  m_deleteButton->setText(presetsText("Delete"));
  m_importButton->setText(presetsText("Import"));
  m_exportButton->setText(presetsText("Export"));
}

// Neither pointer is owned, and either may be null: the code here tests them before use and leaves
// out the step that needs them.
void ZvPresets::setOwner(ZvOwner* owner, ZvPresetsHost* host) {
  m_owner = owner;
  m_host = host;
}

void ZvPresets::setImageData(ZvImageData* imageData) { m_imageData = imageData; }

void ZvPresets::setPresetMenu(QMenu* menu, QWidget* anchor) {
  m_menu_p = menu;
  m_menuAnchor = anchor;
}

// Returns null for a row out of range and for a row that is not a preset. The type test is what
// justifies the static_cast, so loops over the list should go through here.
PresetItem* ZvPresets::presetAt(int row) const {
  QListWidgetItem* item = m_list->item(row);
  return item && item->type() == PresetItem::kItemType ? static_cast<PresetItem*>(item) : nullptr;
}

int ZvPresets::loadPresets(const QString& folder, const QString& productElement) {
  m_folder = folder;
  // The schema is shared and const, so a different product element goes into a private copy. Other
  // holders of the old schema do not see the change.
  if (productElement != m_schema->productElement) {
    auto schema = std::make_shared<PresetSchema>(*m_schema);
    schema->productElement = productElement;
    m_schema = std::move(schema);
  }
  QStringList folders{folder};
  // Canonical paths are compared so that a user folder that is the install folder under another
  // spelling or through a link does not list every preset twice.
  if (!m_userFolder.isEmpty() && QDir(m_userFolder).exists() &&
      QFileInfo(m_userFolder).canonicalFilePath() != QFileInfo(folder).canonicalFilePath())
    folders << m_userFolder;
  PresetReader reader(m_schema, m_list, this);
  int count = 0;
  for (const QString& each : folders) {
    const QDir dir(each);
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.zpp")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
      // count adds up presets while the name list grows by one per file, so the two can differ
      // when a file holds several presets or none.
      count += reader.readFile(dir.filePath(name));
      m_loadedFileNames << name;
    }
  }
  return count;
}

// Although const, this may create the user folder on disk. The result is empty when no folder has
// been set at all, which doSavePreset allows for.
QString ZvPresets::saveFolder() const {
  const QFileInfo install(m_folder);
  if ((install.isDir() && install.isWritable()) || m_userFolder.isEmpty())
    return m_folder;
  if (!QDir().mkpath(m_userFolder))
    return m_folder;
  return m_userFolder;
}

// The divisors are twice the 240 x 180 view, so a reduced image keeps enough detail to be scaled
// down smoothly. 1920 x 1080 gives max(4.0, 3.0) = 4; 1000 x 600 gives 2.08, cut to 2; 400 x 300
// gives 0.83, cut to 0 and raised to 1.
int ZvPresets::thumbnailFactor(int width, int height) {
  const int f = static_cast<int>(std::max(width / 480.0, height / 360.0));
  return std::max(1, f);
}

// Runs the engine once for each preset that has no thumbnail yet, on one reduced copy of the
// display image. Presets already done are skipped, so calling it after a save or an import costs
// only the new rows. Without image data it returns early and does not emit preProcDone.
void ZvPresets::generateThumbnails(bool showProgress) {
  if (!m_imageData || !m_imageData->displayImage())
    return;
  int f = thumbnailFactor(m_imageData->width(), m_imageData->height());
  // f is passed by address, so makeThumbImage can change it; procThumbData later gets the value it
  // holds after this call.
  std::unique_ptr<QImage> source = m_imageData->makeThumbImage(240, 180, m_thumbMaxDecimation, &f);
  if (!source || source->isNull())
    return;
  // Gives four bytes per pixel in the order the conversions expect, whatever format the source
  // had.
  QImage image = source->convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  const bool sixteen = m_imageData->pixelType() == PS_RGB16;
  // 8-bit rows are padded to an even length: a width of 101 needs 303 bytes and gets 304, while
  // 100 needs exactly 300. 16-bit rows take 6 bytes per pixel and are even already.
  const int rowBytes = sixteen ? 6 * w : ((3 * w + 1) & ~1);
  // 16-bit rows are kept in shorts so that they are aligned for the engine.
  std::vector<unsigned short> src((static_cast<size_t>(rowBytes) * h + 1) / 2);
  // src is filled once, before the loop. Each result goes to dst and from there back into image,
  // which can be overwritten because src holds its own copy of the pixels.
  std::vector<unsigned short> dst(src.size());
  if (sixteen)
    qImageToRgb16(w, h, image.constBits(), static_cast<int>(image.bytesPerLine()), src.data(), rowBytes);
  else
    qImageToRgb8(w, h, image.constBits(), static_cast<int>(image.bytesPerLine()),
                 reinterpret_cast<unsigned char*>(src.data()), rowBytes);

  const int count = m_list->count();
  if (showProgress && m_owner)
    m_owner->setStatusText(tr("Generating preset thumbnails ..."));
  for (int i = 0; i < count; ++i) {
    PresetItem* item = presetAt(i);
    if (!item || item->thumbnail)
      continue;
    QByteArray record = item->record;
    const int done = m_imageData->procThumbData(reinterpret_cast<const piParam*>(record.constData()), src.data(),
                                                dst.data(), w, h, rowBytes, f);
    if (done == 1) {
      if (sixteen)
        rgb16ToQImage(w, h, dst.data(), rowBytes, image.bits(), static_cast<int>(image.bytesPerLine()));
      else
        rgb8ToQImage(w, h, reinterpret_cast<const unsigned char*>(dst.data()), rowBytes, image.bits(),
                     static_cast<int>(image.bytesPerLine()));
    }
    // A set thumbnail also marks the preset as done for later calls. The aspect ratio is kept, so
    // a 300 x 150 result becomes 240 x 120.
    item->thumbnail = std::make_unique<QPixmap>(
        QPixmap::fromImage(image.scaled(240, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    item->setToolTip(item->DESCRIPTION);
    if (showProgress && m_owner)
      m_owner->showProgress(i, count);
  }
  // Skipped rows report no progress, so the closing call brings the display to its end even when
  // the last rows had thumbnails. The signal does not depend on an owner being set.
  if (showProgress) {
    if (m_owner)
      m_owner->showProgress(count, count);
    emit preProcDone();
  }
}

// A row that is not a preset still goes to the host but sends no signal, as it has no record to
// pass on.
void ZvPresets::applyItem(QListWidgetItem* item) {
  if (!item)
    return;
  if (m_host)
    m_host->applyPreset(item);
  if (item->type() == PresetItem::kItemType)
    emit presetApplied(static_cast<PresetItem*>(item)->record);
}

void ZvPresets::updateDeleteButton() {
  QListWidgetItem* current = m_list->currentItem();
  const bool user = current && current->type() == PresetItem::kItemType &&
                    static_cast<PresetItem*>(current)->modifiable;
  m_deleteButton->setEnabled(user);
}

void ZvPresets::highlight(QListWidgetItem* entered) {
  // All rows are reset first, so at most one stays lit; a null item just clears the highlight. If
  // the entered preset has no thumbnail, the view keeps what it last showed.
  for (int i = 0; i < m_list->count(); ++i)
    m_list->item(i)->setBackground(QBrush(QColor(88, 88, 88)));
  if (!entered)
    return;
  entered->setBackground(QBrush(QColor(150, 150, 150)));
  if (entered->type() == PresetItem::kItemType && m_thumbView) {
    auto* item = static_cast<PresetItem*>(entered);
    if (item->thumbnail)
      m_thumbView->showThumbnail(*item->thumbnail);
  }
}

void ZvPresets::doPresetClicked(QListWidgetItem* item) {
  applyItem(item);
  updateDeleteButton();
}

void ZvPresets::doPresetEntered(QListWidgetItem* item) { highlight(item); }

void ZvPresets::keyPressEvent(QKeyEvent* event) {
  // hasFocus() is true only when the panel itself has the focus, not its list or a button. Keys
  // that a child leaves unhandled arrive here and stop, instead of going on to the window.
  if (!hasFocus()) {
    event->accept();  // consumed without effect
    return;
  }
  if (event->key() == Qt::Key_Return) {
    if (QListWidgetItem* current = m_list->currentItem()) {
      applyItem(current);
      updateDeleteButton();
    }
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

// Acts on release because by then the press has moved the list's current row, so the newly reached
// preset is applied. The row is highlighted by hand, since itemEntered comes from the pointer.
void ZvPresets::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    if (QListWidgetItem* current = m_list->currentItem()) {
      doPresetEntered(current);
      applyItem(current);
      updateDeleteButton();
    }
    event->accept();
    return;
  }
  QFrame::keyReleaseEvent(event);
}

void ZvPresets::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    retranslateUi();
  QFrame::changeEvent(event);
}

void ZvPresets::showMessage(const QString& text) const {
  zvui::BoxRequest box;
  box.kind = zvui::BoxKind::Information;
  box.text = text;
  zvui::showBox(box);
}

// An empty result means that nothing was chosen; import and export both stop on it.
QString ZvPresets::chooseFile(const FileRequest& r) const {
  if (fileChooser())
    return fileChooser()(r);
  return r.save ? QFileDialog::getSaveFileName(nullptr, r.caption, r.folder, r.filter)
                : QFileDialog::getOpenFileName(nullptr, r.caption, r.folder, r.filter);
}

int ZvPresets::execWithoutSpaceToggle(QDialog& dialog) {
  // Space typed into the dialog must not switch the view behind it.
  if (m_host)
    m_host->setSpaceToggleAllowed(false);
  zvui::execDialog(dialog);
  if (m_host)
    m_host->setSpaceToggleAllowed(true);
  return dialog.result();
}

// The outputs are written only when the dialog was accepted; on false they are left as they were.
bool ZvPresets::askPresetEntries(QString* name, PresetEntries* entries) {
  ZvSavePresetDialog dialog;
  execWithoutSpaceToggle(dialog);
  if (dialog.cancelled() || dialog.result() != QDialog::Accepted)
    return false;
  *name = dialog.presetName();
  *entries = dialog.presetEntries();
  return true;
}

void ZvPresets::storeRecord(PresetItem* item) {
  if (m_owner)
    item->setRecord(m_owner->currentParams());
}

void ZvPresets::doSavePreset() {
  // Each pass shows the dialog again. An empty name or the name of a predefined preset leads to
  // another pass; cancelling or refusing to overwrite ends the save.
  for (;;) {
    QString typed;
    PresetEntries entries;
    if (!askPresetEntries(&typed, &entries))
      return;

    // Trims the ends and reduces inner runs of white space to one space, so "  My   look " is
    // listed as "My look" and its file is called My_look.zpp.
    const QString name = typed.simplified();
    if (name.isEmpty()) {
      showMessage(boxText("<p>The preset name is empty. Please enter a preset name."));
      continue;
    }
    QString base = name;
    base.replace(QLatin1Char(' '), QLatin1Char('_'));

    // A new name goes to the end. An overwritten preset is hidden and the new item inserted at its
    // row, pushing the old one down, so a later search by name meets the new item first.
    int row = m_list->count();
    bool again = false;
    for (int i = 0; i < m_list->count(); ++i) {
      PresetItem* old = presetAt(i);
      if (!old || old->NAME != name)
        continue;
      if (old->modifiable) {
        if (!answeredYes(boxText("<p>The preset name already exists. Do you want to overwrite it?"),
                         QMessageBox::Yes))
          return;
        old->setHidden(true);
        row = i;
      } else {
        showMessage(boxText("<p>The preset name you entered is a predefined preset. Please use another name."));
        again = true;
      }
      break;
    }
    // The flag is needed because a continue inside the search would only go on with the inner
    // loop.
    if (again)
      continue;

    auto* item = new PresetItem(m_schema);
    // The list owns the item from here on, so no later path has to delete it.
    m_list->insertItem(row, item);
    item->setText(name);
    item->NAME = name;
    item->CreationDate = QDate::currentDate().toString(Qt::ISODate);
    item->modifiable = true;
    item->MyRating = 1;
    item->SharedRating = 1;
    item->CATEGORY = QStringLiteral("MyZelvo");
    item->setFromEntries(entries);
    // The entries and the record must both be in the item before writeFile puts it on disk.
    storeRecord(item);
    // Without a folder the file goes to the working folder, never to the root.
    const QString folder = saveFolder();
    item->filePath = (folder.isEmpty() ? QString() : folder + QDir::separator()) + base + QStringLiteral(".zpp");
    if (!PresetWriter(this).writeFile(item->filePath, *item))
      showMessage(boxText("<h3>Save Preset Failed</h3><p>Failed to save the preset."));
    generateThumbnails(false);
    return;
  }
}

void ZvPresets::doDeletePreset() {
  std::printf("Presets::doDeletePreset called\n");
  std::fflush(stdout);
  QListWidgetItem* current = m_list->currentItem();
  if (!current || current->type() != PresetItem::kItemType)
    return;
  auto* item = static_cast<PresetItem*>(current);
  if (!item->modifiable) {
    showMessage(boxText("<h3>Delete Preset Failed</h3><p>You cannot delete a predefined preset."));
    return;
  }
  // A file of the older formats may hold several presets: removing it would take the
  // others still listed with it, so such a file stays.
  bool shared = false;
  // Hidden rows do not count. An overwritten preset stays in the list, hidden, often with the same
  // file path as its successor, and would otherwise block deleting that successor.
  for (int i = 0; i < m_list->count(); ++i) {
    PresetItem* other = presetAt(i);
    if (other && other != item && !other->isHidden() && other->filePath == item->filePath)
      shared = true;
  }
  if (shared) {
    showMessage(boxText("<h3>Delete Preset Failed</h3><p>Failed to delete the file."));
    return;
  }
  // The file goes for good: one click beside Save must not take a preset unasked.
  if (!answeredYes(boxText("<p>Do you want to delete the preset \"%1\"?").arg(item->NAME.toHtmlEscaped()),
                   QMessageBox::No))
    return;
  // The row is hidden only after the file is gone, so a failed removal leaves the preset listed.
  // Hiding instead of removing keeps the other row numbers unchanged.
  if (!QFile::remove(item->filePath)) {
    showMessage(boxText("<h3>Delete Preset Failed</h3><p>Failed to delete the file."));
    return;
  }
  item->setHidden(true);
  m_deleteButton->setEnabled(false);
}

void ZvPresets::doImportPreset() {
  FileRequest request;
  request.caption = tr("Open Preset File");
  request.folder = QDir::homePath();
  request.filter = QStringLiteral("*.zpp");
  const QString source = chooseFile(request);
  if (source.isEmpty())
    return;
  // The file keeps its own name in the save folder. A file already there is never overwritten; the
  // import stops instead.
  const QString target = QDir(saveFolder()).filePath(QFileInfo(source).fileName());
  if (QFileInfo::exists(target)) {
    // The folder is shared with the other products: another product's file (the chosen
    // one may be the very file there) is not this product's preset that already exists.
    if (ownerOf(source, m_schema->productElement) == FileOwner::OtherProduct)
      showMessage(boxText("<p>This preset file belongs to another product."));
    else
      showMessage(boxText("<p>The preset file already exists."));
    return;
  }
  // The presets are read from the chosen file before it is copied, and the rows from firstRow on
  // are the ones just added.
  const int firstRow = m_list->count();
  const int added = PresetReader(m_schema, m_list, this).readFile(source);
  // A file that holds no preset of this product is not copied: it would only give
  // the same error at every start. One of another product says so; a file of this
  // product that could not be taken has said why.
  if (added == 0) {
    const FileOwner owner = ownerOf(source, m_schema->productElement);
    if (owner == FileOwner::Unreadable)
      showMessage(boxText("<p>Cannot read the preset file."));
    else if (owner == FileOwner::OtherProduct)
      showMessage(boxText("<p>This preset file belongs to another product."));
    return;
  }
  generateThumbnails(false);

  QFile in(source);
  QFile out(target);
  // The target is opened only once the source is open, since opening for writing creates the file
  // and would leave an empty one behind. Neither uses text mode, so the bytes are copied
  // unchanged.
  if (!in.open(QIODevice::ReadOnly)) {
    presetErrorLine(QStringLiteral("Error: Cannot read file %1: %2").arg(source, in.errorString()));
  } else if (!out.open(QIODevice::WriteOnly)) {
    presetErrorLine(QStringLiteral("Error: Cannot write file %1: %2").arg(target, out.errorString()));
  } else {
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) != bytes.size())
      presetErrorLine(QStringLiteral("Error: Cannot write file %1: %2").arg(target, out.errorString()));
  }
  // The new presets now point to the copy, so deleting one later removes that and not the file the
  // user picked.
  for (int i = firstRow; i < m_list->count(); ++i)
    if (PresetItem* item = presetAt(i))
      item->filePath = target;
}

void ZvPresets::doExportPreset() {
  FileRequest request;
  request.save = true;
  request.caption = tr("Save File");
  request.folder = QDir::homePath();
  request.filter = tr("Zelvo Preset files (*.zpp)");
  const QString answer = chooseFile(request);
  QListWidgetItem* current = m_list->currentItem();
  if (answer.isEmpty() || !current || current->type() != PresetItem::kItemType)
    return;
  // The file is written from the item in the list, not copied from the file it was read from.
  PresetWriter(this).writeFile(answer + QStringLiteral(".zpp"), *static_cast<PresetItem*>(current));
}

void ZvPresets::doSnap1() { std::printf("Presets::doSnap1 called\n"); }
void ZvPresets::doSnap2() { std::printf("Presets::doSnap2 called\n"); }
void ZvPresets::doRecall1() { std::printf("Presets::doRecall1 called\n"); }
void ZvPresets::doRecall2() { std::printf("Presets::doRecall2 called\n"); }
void ZvPresets::doToggle() { std::printf("Presets::doToggle called\n"); }
void ZvPresets::doImportFromInternet() { std::printf("Presets::doImportFromInternet called\n"); }

void ZvPresets::popupPresetMenu() {
  if (!m_menu_p || !m_menuAnchor)
    return;
  // popup() takes screen coordinates, hence the mapping from the anchor's own.
  m_menu_p->popup(m_menuAnchor->mapToGlobal(QPoint(m_menuAnchor->width() / 2, m_menuAnchor->height() / 2)));
}

void ZvPresets::setupInfoPane() {
  // m_infoFrame shows whether the pane exists: a second call does nothing, and clearPresetInfo and
  // showPresetInfo do nothing until it is built.
  if (m_infoFrame)
    return;
  auto* title = new QLabel(tr("Preset Info"), this);
  m_infoTitle = title;
  m_infoFrame = new QFrame(this);
  m_infoFrame->setFixedSize(240, 150);
  m_infoFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* grid = new QGridLayout(m_infoFrame);
  grid->setSpacing(3);
  m_infoName = new QLabel(m_infoFrame);
  m_infoAuthor = new QLabel(m_infoFrame);
  m_infoCategory = new QLabel(m_infoFrame);
  m_infoText = new QTextEdit(m_infoFrame);
  m_infoText->setReadOnly(true);
  m_infoText->setFixedSize(220, 48);
  m_infoText->setFrameStyle(QFrame::NoFrame);
  grid->addWidget(new QLabel(tr("Name:"), m_infoFrame), 0, 0);
  grid->addWidget(m_infoName, 0, 1);
  grid->addWidget(new QLabel(tr("Created By:"), m_infoFrame), 1, 0);
  grid->addWidget(m_infoAuthor, 1, 1);
  grid->addWidget(new QLabel(tr("Category:"), m_infoFrame), 2, 0);
  grid->addWidget(m_infoCategory, 2, 1);
  grid->addWidget(new QLabel(tr("Description:"), m_infoFrame), 3, 0, 1, 2);
  grid->addWidget(m_infoText, 4, 0, 1, 2);
  // setupUi installed a vertical layout, so the pane lands below the row of buttons.
  if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
    box->addWidget(title);
    box->addWidget(m_infoFrame);
  }
}

void ZvPresets::clearPresetInfo() {
  if (!m_infoFrame)
    return;
  m_infoName->clear();
  m_infoAuthor->clear();
  m_infoCategory->clear();
  m_infoText->clear();
}

void ZvPresets::showPresetInfo(PresetItem* item) {
  if (!m_infoFrame || !item)
    return;
  m_infoName->setText(item->NAME);
  m_infoAuthor->setText(item->AUTHOR);
  m_infoCategory->setText(item->GoodFor);
  // Set as plain text, so any markup in a description is shown as typed.
  m_infoText->setPlainText(item->DESCRIPTION);
}
