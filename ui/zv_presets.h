// The presets panel: the list of the presets found in the product's presets folder,
// applied on a click, with a thumbnail of each preset's effect shown in a separate
// view while the pointer is over it, and Save, Delete, Import and Export.
#pragma once

#include <functional>
#include <memory>

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "ui/preset_item.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QDialog;
class QTextEdit;
class ZvImageData;
class ZvOwner;

// 32-bit display pixels (B, G, R, A in memory) to host rows: R, G, B bytes, or 16-bit
// R, G, B samples holding the 8-bit value shifted left by 7.
void qImageToRgb8(int width, int height, const unsigned char* src, int srcRowBytes, unsigned char* dst,
                  int dstRowBytes);
void qImageToRgb16(int width, int height, const unsigned char* src, int srcRowBytes, unsigned short* dst,
                   int dstRowBytes);

// What the panel needs of its window beyond ZvOwner: applying a preset and the flag
// that lets the Space key switch between original and preview.
class ZvPresetsHost {
public:
  virtual ~ZvPresetsHost() = default;
  virtual void applyPreset(QListWidgetItem* item) = 0;
  virtual void setSpaceToggleAllowed(bool allowed) = 0;
  virtual bool spaceToggleAllowed() const = 0;
};

// The view that shows a preset's thumbnail (240 x 180 area).
class PresetThumb : public QFrame {
  Q_OBJECT

public:
  PresetThumb(const QImage& image, QWidget* parent = nullptr);

  // Clears the label and shows a copy of pixmap.
  void showThumbnail(const QPixmap& pixmap);
  QLabel* label() const { return m_thumbViewLabel_p; }
  double scale() const { return m_scale; }
  QSize imageSize() const { return QSize(m_width, m_height); }
  const QPixmap& pixmap() const { return m_pixmap; }

private:
  double m_scale = 1.0;
  int m_width = -1;
  int m_height = -1;
  QLabel* m_thumbViewLabel_p = nullptr;
  QPixmap m_pixmap;
};

class ZvPresets : public QFrame {
  Q_OBJECT

public:
  // How a file dialog is asked; tests answer through setFileChooser.
  struct FileRequest {
    bool save = false;
    QString caption;
    QString folder;
    QString filter;
  };
  using FileChooser = std::function<QString(const FileRequest&)>;
  // Installs a chooser (empty: the toolkit's file dialogs) and returns the previous one.
  static FileChooser setFileChooser(FileChooser chooser);

  ZvPresets(PresetThumb* thumbView, QWidget* parent, std::shared_ptr<const PresetSchema> schema);
  ~ZvPresets() override;

  // The window (its record, status text and progress) and its image data.
  void setOwner(ZvOwner* owner, ZvPresetsHost* host);
  void setImageData(ZvImageData* imageData);

  // Lists the "*.zpp" files of folder (sorted without regard to case) into the list,
  // then those of the user's own folder (see setUserFolder); returns the number of
  // presets read.
  int loadPresets(const QString& folder, const QString& productElement);
  // The user's own presets folder: listed after the install folder's, and where saved
  // and imported presets go when the install folder cannot be written.
  void setUserFolder(const QString& folder) { m_userFolder = folder; }
  const QString& userFolder() const { return m_userFolder; }
  // Where a new preset file goes: the presets folder when it is a folder that can be
  // written, else the user's own folder (made when missing; the presets folder when
  // there is no user folder or it cannot be made).
  QString saveFolder() const;

  // Thumbnail reduction for a display image: integer part of max(w / 480, h / 360), at least 1.
  static int thumbnailFactor(int width, int height);

  QListWidget* list() const { return m_list; }
  PresetItem* presetAt(int row) const;
  const QString& folder() const { return m_folder; }
  QPushButton* saveButton() const { return m_saveButton; }
  QPushButton* deleteButton() const { return m_deleteButton; }
  QPushButton* importButton() const { return m_importButton; }
  QPushButton* exportButton() const { return m_exportButton; }
  PresetThumb* thumbView() const { return m_thumbView; }
  // An optional menu popped up by popupPresetMenu at the centre of anchor.
  void setPresetMenu(QMenu* menu, QWidget* anchor);

  // Largest decimation of the thumbnails' source image (2 unless a product sets it).
  void setThumbnailMaxDecimation(int maxDecimation) { m_thumbMaxDecimation = maxDecimation; }
  // File names (without folder) of the preset files read so far.
  const QStringList& loadedFileNames() const { return m_loadedFileNames; }

  virtual void generateThumbnails(bool showProgress);
  virtual void setupInfoPane();
  virtual void clearPresetInfo();
  virtual void showPresetInfo(PresetItem* item);

signals:
  void preProcDone();
  // The record of a preset just applied (after the window's applyPreset).
  void presetApplied(const QByteArray& record);

public slots:
  void doSnap1();
  void doSnap2();
  void doRecall1();
  void doRecall2();
  void popupPresetMenu();
  void doSavePreset();
  virtual void doDeletePreset();
  void doToggle();
  virtual void doImportPreset();
  void doImportFromInternet();
  void doExportPreset();
  void doPresetClicked(QListWidgetItem* item);
  virtual void doPresetEntered(QListWidgetItem* item);

protected:
  // Runs the product's save dialog; false when it was not accepted. name is the name
  // as typed, entries what the new preset takes from the dialog.
  virtual bool askPresetEntries(QString* name, PresetEntries* entries);
  // Puts the record a new preset keeps into item (default: the window's record).
  virtual void storeRecord(PresetItem* item);
  // Runs dialog modally with the window's Space switch off; returns its result.
  int execWithoutSpaceToggle(QDialog& dialog);

  ZvOwner* owner() const { return m_owner; }
  const std::shared_ptr<const PresetSchema>& schemaPtr() const { return m_schema; }
  QString chooseFile(const FileRequest& request) const;
  void showMessage(const QString& text) const;
  void noteLoadedFile(const QString& fileName) { m_loadedFileNames << fileName; }

  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  void setupUi();
  void setupConnections();
  void retranslateUi();
  void applyItem(QListWidgetItem* item);
  void updateDeleteButton();
  void highlight(QListWidgetItem* item);

  std::shared_ptr<const PresetSchema> m_schema;
  ZvOwner* m_owner = nullptr;
  ZvPresetsHost* m_host = nullptr;
  ZvImageData* m_imageData = nullptr;
  PresetThumb* m_thumbView;
  QLabel* m_title = nullptr;
  QListWidget* m_list = nullptr;
  QPushButton* m_saveButton = nullptr;
  QPushButton* m_deleteButton = nullptr;
  QPushButton* m_importButton = nullptr;
  QPushButton* m_exportButton = nullptr;
  QString m_folder;
  QString m_userFolder;
  QStringList m_loadedFileNames;
  int m_thumbMaxDecimation = 2;
  QMenu* m_menu_p = nullptr;
  QWidget* m_menuAnchor = nullptr;
  // Info pane (built only by products that want it).
  QWidget* m_infoTitle = nullptr;
  QFrame* m_infoFrame = nullptr;
  QLabel* m_infoName = nullptr;
  QLabel* m_infoAuthor = nullptr;
  QLabel* m_infoCategory = nullptr;
  QTextEdit* m_infoText = nullptr;
};
