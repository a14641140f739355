// One preset in memory (a list entry of the presets panel) and the description of a
// product's preset files: its element name, version text, record size and the table
// of parameter attributes that fill the record. The framework reads and writes every
// product's files through that description.
#pragma once

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QListWidgetItem>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "ui/preset_entries.h"
#include "ui/zv_owner.h"

class QListWidget;
class QXmlStreamAttributes;
class QXmlStreamWriter;
class ZvSavePresetDialog;

// One record slot as a preset file carries it: the attribute of the current format,
// the short code of the older formats, the slot (byte offset 8 * slot), whether the
// slot holds a 32-bit integer (else a double), and the parameter's range and default:
// values read from a file are held to the range.
struct PresetParam {
  QString attribute;
  QString code;
  int slot = 0;
  bool isInt = false;
  double minimum = -std::numeric_limits<double>::infinity();
  double maximum = std::numeric_limits<double>::infinity();
  double defaultValue = 0.0;
  // A double slot whose file text is parsed as an integer and divided as one
  // (truncating toward zero) before it is stored.
  bool readAsInt = false;
};

// How the presets of one format generation (the first digit of "Version") are laid out.
enum class PresetLayout {
  Refused,               // not read: the user is told the format does not fit
  ElementNamesUnscaled,  // several presets per file, named by their elements, short codes as stored
  ElementNamesScaled,    // the same with every value x 1000
  Current,               // one preset, attributes on its element, values x 1000 in "Parameters"
};

struct PresetSchema {
  QString productElement{};  // e.g. "ZelvoBrivo"
  QString versionText{};     // written as the product element's "Version"
  int recordSize = 0;      // bytes of the parameter record
  std::vector<PresetParam> params{};  // in the order written
  // Preset attributes of the product's own, written after the common ones and kept
  // as texts in PresetItem::extra.
  QStringList ownAttributes{};
  // Generations from currentFrom on are read in the current layout, those from
  // scaledNamesFrom in the scaled element-name layout, those from unscaledNamesFrom in
  // the unscaled one; older ones are refused.
  int currentFrom = 4;
  int scaledNamesFrom = 3;
  int unscaledNamesFrom = 1;
  // Slots that the element-name layouts do not carry, with the value their presets hold.
  std::vector<std::pair<int, double>> elementNameFixedValues{};
  // Whether "GoodFor" is read back (it is always written).
  bool readsGoodFor = true;

  PresetLayout layoutOf(int format) const;
};

class PresetItem : public QListWidgetItem {
public:
  static constexpr int kItemType = 32;

  // Appends the item to list when one is given.
  explicit PresetItem(std::shared_ptr<const PresetSchema> schema, QListWidget* list = nullptr);
  ~PresetItem() override;

  const QString& name() const { return NAME; }
  const QString& description() const { return DESCRIPTION; }

  // Copies the save dialog's entries (author, id, description, categories).
  void setFromDialog(const ZvSavePresetDialog& dialog);
  void setFromEntries(const PresetEntries& entries);

  // Current format: the preset attributes and the parameters (values x 1000).
  void readAttributes(const QXmlStreamAttributes& attributes);
  void readParameters(const QXmlStreamAttributes& attributes);
  // Format 3 (x 1000) and formats 1 and 2 (unscaled): attributes on the preset element.
  void readAttributesV3(const QXmlStreamAttributes& attributes);
  void readAttributesV2(const QXmlStreamAttributes& attributes);
  void writeAttributes(QXmlStreamWriter& writer) const;
  void writeParameters(QXmlStreamWriter& writer) const;

  const PresetSchema& schema() const { return *m_schema; }
  const std::shared_ptr<const PresetSchema>& schemaPtr() const { return m_schema; }
  const piParam* params() const { return reinterpret_cast<const piParam*>(record.constData()); }
  // Copies recordSize bytes of a record into the item.
  void setRecord(const piParam* source);
  // Slot value as a double (integer slots widened) and its store (integer slots take
  // the value truncated toward zero in their first four bytes).
  double value(const PresetParam& param) const;
  void setValue(const PresetParam& param, double v);

  QByteArray record;  // recordSize bytes, zero at first
  std::unique_ptr<QPixmap> thumbnail;
  int format = 0;
  QString NAME;
  QString AUTHOR;
  QString AuthorID;
  QString WEBURL;
  QString DESCRIPTION;
  int SEQNUM = 0;
  bool modifiable = false;
  QString THUMBURL;
  QString CreationDate;
  QString GoodFor;
  QString AlsoGoodFor;
  int MyRating = 0;
  int SharedRating = 0;
  QString CATEGORY;
  QString filePath;
  QMap<QString, QString> extra;  // the product's own preset attributes
  // Never stored: 1 when the record is to be kept relative to the image's noise.
  int presetType = 0;

private:
  void readOldAttributes(const QXmlStreamAttributes& attributes, bool scaled);
  // Stores a value read from a file, held to the parameter's range.
  void setReadValue(const PresetParam& param, double v);

  std::shared_ptr<const PresetSchema> m_schema;
};

// Value encoding of preset files: a real times 1000 in printf's "%g" (six significant
// digits), an integer times 1000 in decimal.
QString presetRealText(double value);
QString presetIntText(int value);
// Reading back: a real / 1000, an integer / 1000 truncating toward zero; a missing or
// unparsable text gives 0. Unscaled forms for the oldest files.
double presetRealValue(QStringView text, bool scaled = true);
int presetIntValue(QStringView text, bool scaled = true);
// The base address of the maker's account service used for WEBURL.
void setPresetAccountUrl(const QString& base);
QString presetAccountUrl();
