// Preset fields, the attribute sets of each format generation and the x 1000 value
// encoding shared by every product's preset files.
// The parameter sets come first: they have a member named like Qt's "slots" macro, so
// their value rules are reached here, ahead of the macro.
#include "plugin/params/param_sets.h"

#include "ui/preset_item.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <QIcon>
#include <QListWidget>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include "ui/save_preset_dialog.h"

namespace {

// Converts preset items between XML attributes and a raw record of 8-byte parameter slots. Reading
// turns text into a number with presetIntValue or presetRealValue, and setReadValue passes it
// through the range rule before setValue stores it; writing goes back through value and the text
// functions. The schema supplies the slots, attribute names and ranges, so the code holds no
// product's parameter list. The account base URL is one string shared by the whole process and
// must be set before setFromEntries builds a WEBURL from it.
QString& accountUrl() {
  static QString url;
  return url;
}

}  // namespace

// %g keeps six significant digits: 0.25 becomes "250", while 0.123456789 becomes "123.457" and
// reads back as 0.123457.
QString presetRealText(double value) { return QString::asprintf("%g", value * 1000.0); }

// Widened before multiplying, since 3,000,000 x 1000 no longer fits an int.
QString presetIntText(int value) { return QString::number(static_cast<qint64>(value) * 1000); }

double presetRealValue(QStringView text, bool scaled) {
  bool ok = false;
  const double v = text.toDouble(&ok);  // always the C locale
  // Missing or malformed text, infinity and NaN all read as 0, so no such value reaches a record.
  if (!ok || !std::isfinite(v))
    return 0.0;
  return scaled ? v / 1000.0 : v;
}

int presetIntValue(QStringView text, bool scaled) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok, 10);
  if (!ok)
    return 0;
  const qint64 r = scaled ? v / 1000 : v;  // integer division truncates toward zero
  // The range is checked after the division: a scaled "2500000000" gives 2,500,000 and passes,
  // though the text itself exceeds an int.
  if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
    return 0;
  return static_cast<int>(r);
}

void setPresetAccountUrl(const QString& base) { accountUrl() = base; }
QString presetAccountUrl() { return accountUrl(); }

// A list given here takes the item in and owns it; without one the caller must delete it. The
// record size is read from the schema parameter before the move empties it, so record must stay
// declared ahead of m_schema.
PresetItem::PresetItem(std::shared_ptr<const PresetSchema> schema, QListWidget* list)
    : QListWidgetItem(QIcon(QStringLiteral(":/resources/document.png")), QString(), list, kItemType),
      record(schema->recordSize, '\0'),
      m_schema(std::move(schema)) {}

PresetItem::~PresetItem() = default;

void PresetItem::setRecord(const piParam* source) {
  // The source must hold at least record.size() bytes, because the length comes from this item's
  // record.
  if (source)
    std::memcpy(record.data(), source, static_cast<size_t>(record.size()));
}

double PresetItem::value(const PresetParam& param) const {
  // Slot 3 starts at byte 24. An int fills only the first four bytes of its slot, but the check
  // asks for all eight. memcpy avoids any alignment demand on the buffer.
  const int offset = 8 * param.slot;
  if (offset < 0 || offset + 8 > record.size())
    return 0.0;
  if (param.isInt) {
    std::int32_t v;
    std::memcpy(&v, record.constData() + offset, sizeof v);
    return v;
  }
  double v;
  std::memcpy(&v, record.constData() + offset, sizeof v);
  return v;
}

void PresetItem::setValue(const PresetParam& param, double v) {
  const int offset = 8 * param.slot;
  if (offset < 0 || offset + 8 > record.size())
    return;
  if (param.isInt) {
    // Out-of-range values and NaN would make the conversion undefined.
    std::int32_t i = 0;
    // The cast drops the fraction, so 2.9 is stored as 2; infinities and NaN keep the 0 set above.
    if (std::isfinite(v))
      i = static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    std::memcpy(record.data() + offset, &i, sizeof i);
  } else {
    std::memcpy(record.data() + offset, &v, sizeof v);
  }
}

void PresetItem::setReadValue(const PresetParam& param, double v) {
  setValue(param, zv::clampParamValue(v, param.minimum, param.maximum, param.defaultValue));
}

PresetLayout PresetSchema::layoutOf(int format) const {
  // The thresholds are tested from newest to oldest, so the first match wins. The check for format
  // > 0 below keeps 0, the result for a missing "Version", out of the unscaled layout.
  if (format >= currentFrom)
    return PresetLayout::Current;
  if (format >= scaledNamesFrom)
    return PresetLayout::ElementNamesScaled;
  if (format >= unscaledNamesFrom && format > 0)
    return PresetLayout::ElementNamesUnscaled;
  return PresetLayout::Refused;
}

void PresetItem::setFromDialog(const ZvSavePresetDialog& dialog) { setFromEntries(dialog.presetEntries()); }

void PresetItem::setFromEntries(const PresetEntries& e) {
  AUTHOR = e.createdBy.simplified();
  AuthorID = e.accountId;
  // Without an account id WEBURL keeps its earlier value. The base is joined as it stands, so it
  // must bring its own trailing slash.
  if (!AuthorID.isEmpty())
    WEBURL = presetAccountUrl() + AuthorID + QLatin1Char('/');
  DESCRIPTION = e.description;
  GoodFor = e.goodFor;
  AlsoGoodFor = e.alsoGoodFor;
  for (auto it = e.own.cbegin(); it != e.own.cend(); ++it)
    extra.insert(it.key(), it.value());
  presetType = e.presetType;
}

void PresetItem::readAttributes(const QXmlStreamAttributes& a) {
  NAME = a.value(QLatin1String("NAME")).toString();
  AUTHOR = a.value(QLatin1String("AUTHOR")).toString();
  AuthorID = a.value(QLatin1String("AuthorID")).toString();
  WEBURL = a.value(QLatin1String("WEBURL")).toString();
  DESCRIPTION = a.value(QLatin1String("DESCRIPTION")).toString();
  // These counters are plain numbers in the file, unlike the parameters, hence the false for
  // scaling.
  SEQNUM = presetIntValue(a.value(QLatin1String("SEQNUM")), false);
  modifiable = presetIntValue(a.value(QLatin1String("Mod")), false) != 0;
  THUMBURL = a.value(QLatin1String("THUMBURL")).toString();
  CreationDate = a.value(QLatin1String("CreationDate")).toString();
  if (m_schema->readsGoodFor)
    GoodFor = a.value(QLatin1String("GoodFor")).toString();
  // AlsoGoodFor is written but deliberately not read back.
  MyRating = presetIntValue(a.value(QLatin1String("MyRating")), false);
  SharedRating = presetIntValue(a.value(QLatin1String("SharedRating")), false);
  CATEGORY = a.value(QLatin1String("CATEGORY")).toString();
  for (const QString& own : m_schema->ownAttributes)
    extra.insert(own, a.value(own).toString());
}

void PresetItem::readParameters(const QXmlStreamAttributes& a) {
  // Each schema parameter is written on every call, with absent attributes as 0 before the range
  // rule, so a later call fully replaces an earlier one.
  for (const PresetParam& p : m_schema->params) {
    const QStringView text = a.value(p.attribute);
    setReadValue(p, p.isInt || p.readAsInt ? presetIntValue(text) : presetRealValue(text));
  }
}

// Old formats look parameters up by code instead of attribute. NAME is not read here; the reader
// takes it from the element's name.
void PresetItem::readOldAttributes(const QXmlStreamAttributes& a, bool scaled) {
  AUTHOR = a.value(QLatin1String("AUTHOR")).toString();
  DESCRIPTION = a.value(QLatin1String("DESCRIPTION")).toString();
  modifiable = presetIntValue(a.value(QLatin1String("Mod")), false) != 0;
  for (const PresetParam& p : m_schema->params) {
    const QStringView text = a.value(p.code);
    // readAsInt drops the fraction even for a parameter stored as a double: a scaled "1500" gives
    // 1 with it and 1.5 without.
    setReadValue(p, p.isInt || p.readAsInt ? presetIntValue(text, scaled) : presetRealValue(text, scaled));
  }
  // Runs after the loop above so that the fixed values override what was read, and uses setValue,
  // so no range is applied to them.
  for (const auto& [slot, v] : m_schema->elementNameFixedValues)
    for (const PresetParam& p : m_schema->params)
      if (p.slot == slot)
        setValue(p, v);
}

// The two generations differ only in scale: "500" is 0.5 here and 500 in readAttributesV2.
void PresetItem::readAttributesV3(const QXmlStreamAttributes& a) { readOldAttributes(a, true); }

void PresetItem::readAttributesV2(const QXmlStreamAttributes& a) { readOldAttributes(a, false); }

// Must run while the preset's start tag is still open, so before writeParameters, which begins a
// child element.
void PresetItem::writeAttributes(QXmlStreamWriter& w) const {
  w.writeAttribute(QStringLiteral("NAME"), NAME);
  w.writeAttribute(QStringLiteral("AUTHOR"), AUTHOR);
  w.writeAttribute(QStringLiteral("AuthorID"), AuthorID);
  w.writeAttribute(QStringLiteral("WEBURL"), WEBURL);
  w.writeAttribute(QStringLiteral("DESCRIPTION"), DESCRIPTION);
  w.writeAttribute(QStringLiteral("SEQNUM"), QString::number(SEQNUM));
  // Whatever the item was, the written file is a user preset.
  w.writeAttribute(QStringLiteral("Mod"), QStringLiteral("1"));
  w.writeAttribute(QStringLiteral("THUMBURL"), QString());
  w.writeAttribute(QStringLiteral("CreationDate"), CreationDate);
  w.writeAttribute(QStringLiteral("GoodFor"), GoodFor);
  w.writeAttribute(QStringLiteral("AlsoGoodFor"), AlsoGoodFor);
  w.writeAttribute(QStringLiteral("MyRating"), QString::number(MyRating));
  w.writeAttribute(QStringLiteral("SharedRating"), QString::number(SharedRating));
  w.writeAttribute(QStringLiteral("CATEGORY"), CATEGORY);
  for (const QString& own : m_schema->ownAttributes)
    w.writeAttribute(own, extra.value(own));
}

void PresetItem::writeParameters(QXmlStreamWriter& w) const {
  w.writeStartElement(QStringLiteral("Parameters"));
  for (const PresetParam& p : m_schema->params) {
    const double v = value(p);
    // The int travels through a double without loss, as a double holds each 32-bit integer
    // exactly: 7 is written as "7000".
    w.writeAttribute(p.attribute, p.isInt ? presetIntText(static_cast<int>(v)) : presetRealText(v));
  }
  w.writeEndElement();
}
