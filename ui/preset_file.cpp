// The preset file reader (every format generation) and writer (current format).
#include "ui/preset_file.h"

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include "plugin/registry/cregistry.h"
#include "ui/zv_dialogs.h"

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }

bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
         c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining;
}

// The stream reader checks each attribute of an element against all before it, so an
// element of many attributes costs their square (200,000 took minutes). No preset
// writes more than a few hundred; a file with an element past this is refused.
constexpr int kMaxPresetAttributes = 4096;
// The square is paid per element: fifty elements at the cap took seconds. A preset
// file holds one preset of a hundred attributes at most and a few kilobytes of text,
// so a whole file past either of these is refused before it is parsed.
constexpr int kMaxFileAttributes = 2 * kMaxPresetAttributes;
constexpr qint64 kMaxPresetFileBytes = qint64(1) << 20;

// Counts the attributes of each tag and of the whole file as the file's bytes go by
// (the '=' outside quoted values of a tag; comments and CDATA sections are skipped),
// across reads.
class AttributeCounter {
public:
  // False once a tag has more than kMaxPresetAttributes or the file more than
  // kMaxFileAttributes.
  bool add(const char* data, qint64 size) {
    for (qint64 i = 0; i < size; ++i) {
      const char c = data[i];
      switch (m_state) {
        case State::Text:
          if (c == '<') {
            m_state = State::TagStart;
            m_count = 0;
            m_opening.clear();
          }
          break;
        case State::TagStart:
          m_opening += c;
          if (m_opening == "!--" || m_opening == "![CDATA[") {
            m_closing = m_opening == "!--" ? "-->" : "]]>";
            std::memset(m_last, 0, sizeof m_last);
            m_state = State::Skip;
          } else if (!QByteArray("!--").startsWith(m_opening) && !QByteArray("![CDATA[").startsWith(m_opening)) {
            m_state = State::Tag;
            if (!inTag(c))
              return false;
          }
          break;
        case State::Tag:
          if (!inTag(c))
            return false;
          break;
        case State::Quoted:
          if (c == m_quote)
            m_state = State::Tag;
          break;
        case State::Skip:
          m_last[0] = m_last[1];
          m_last[1] = m_last[2];
          m_last[2] = c;
          if (std::memcmp(m_last, m_closing, 3) == 0)
            m_state = State::Text;
          break;
      }
    }
    return true;
  }
  bool tooManyInFile() const { return m_total > kMaxFileAttributes; }

private:
  enum class State { Text, TagStart, Tag, Quoted, Skip };
  bool inTag(char c) {
    if (c == '"' || c == '\'') {
      m_state = State::Quoted;
      m_quote = c;
    } else if (c == '>') {
      m_state = State::Text;
    } else if (c == '=') {
      return ++m_count <= kMaxPresetAttributes && ++m_total <= kMaxFileAttributes;
    }
    return true;
  }
  State m_state = State::Text;
  int m_count = 0;
  int m_total = 0;
  char m_quote = 0;
  QByteArray m_opening;
  const char* m_closing = "";
  char m_last[3] = {};
};

// False, with the reason, when the file is too long or an element of it or the whole
// file has too many attributes; the file is read up to the first of these.
bool attributeCountsAllowed(QFile* file, QString* reason) {
  AttributeCounter counter;
  char chunk[65536];
  qint64 got = 0, total = 0;
  bool allowed = true, tooLong = false;
  while (allowed && (got = file->read(chunk, sizeof chunk)) > 0) {
    total += got;
    tooLong = total > kMaxPresetFileBytes;
    allowed = !tooLong && counter.add(chunk, got);
  }
  if (tooLong)
    *reason = QStringLiteral("the file is longer than %1 bytes").arg(kMaxPresetFileBytes);
  else if (counter.tooManyInFile())
    *reason = QStringLiteral("the file has more than %1 attributes").arg(kMaxFileAttributes);
  else if (!allowed)
    *reason = QStringLiteral("an element has more than %1 attributes").arg(kMaxPresetAttributes);
  return allowed;
}

}  // namespace

int presetFormatOf(QStringView version) {
  if (version.isEmpty())
    return 0;
  const QChar c = version.front();
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

QString presetElementName(const QString& name) {
  QString out = name;
  out.replace(QLatin1Char(' '), QLatin1Char('_'));
  for (QChar& c : out)
    if (!isNameChar(c) || c.isSurrogate())
      c = QLatin1Char('_');
  if (out.isEmpty() || !isNameStart(out.front()))
    out.prepend(QLatin1Char('_'));
  return out;
}

QString presetsFolderFor(const QString& installFolder) {
  QString folder = installFolder + QStringLiteral("Presets");
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return folder;
}

bool installFolderFromRegistry(const char* installKey, QString* folder) {
  CRegistry reg;
  const bool opened = reg.Open(installKey, HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE);
  const char* value = opened ? reg.GetEntry("").AsString() : nullptr;
  if (folder)
    *folder = QString::fromUtf8(value ? value : "");
  return opened;
}

bool presetsFolderFromRegistry(const char* installKey, QString* folder) {
  QString install;
  const bool opened = installFolderFromRegistry(installKey, &install);
  if (folder)
    *folder = presetsFolderFor(install);
  return opened;
}

QString userPresetsFolder(const char* installKey) {
  QStringList parts = QString::fromUtf8(installKey ? installKey : "").split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  if (!parts.isEmpty())
    parts.removeLast();  // the value's name, "InstallPath"
  while (parts.size() > 2)
    parts.removeFirst();
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  for (const QString& part : parts)
    folder += QLatin1Char('/') + part;
  return folder + QStringLiteral("/Presets");
}

void presetErrorLine(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

PresetReader::PresetReader(std::shared_ptr<const PresetSchema> schema, QListWidget* list, ZvPresets* panel)
    : m_schema(std::move(schema)), m_list(list), m_panel(panel) {}

int PresetReader::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    presetErrorLine(QStringLiteral("Error: Cannot read file %1: %2").arg(path, file.errorString()));
    return 0;
  }
  QString tooMany;
  if (!attributeCountsAllowed(&file, &tooMany)) {
    presetErrorLine(QStringLiteral("Error: Failed to parse file %1: %2").arg(path, tooMany));
    return 0;
  }
  if (file.error() != QFileDevice::NoError || !file.seek(0)) {
    presetErrorLine(QStringLiteral("Error: Cannot read file %1: %2").arg(path, file.errorString()));
    return 0;
  }
  // Items of this file are taken back on failure, so that a broken file adds nothing
  // half-read (a preset without its parameters would apply an all-zero record).
  const int firstRow = m_list ? m_list->count() : 0;
  auto dropAdded = [&] {
    if (!m_list)
      return;
    while (m_list->count() > firstRow)
      delete m_list->takeItem(m_list->count() - 1);
  };

  m_xml.setDevice(&file);
  int count = 0;
  bool refused = false;
  while (!m_xml.atEnd()) {
    m_xml.readNext();
    if (!m_xml.isStartElement() || m_xml.name() != m_schema->productElement)
      continue;
    const int format = presetFormatOf(m_xml.attributes().value(QLatin1String("Version")));
    const PresetLayout layout = m_schema->layoutOf(format);
    if (layout == PresetLayout::Refused) {
      zvui::BoxRequest box;
      box.kind = zvui::BoxKind::Information;
      box.text = QCoreApplication::translate("ZvPresets", "<p>Cannot import preset. \nThe preset format is not compatible with the plug-in.");
      zvui::showBox(box);
      refused = true;
      break;
    }
    count += readPresets(path, format);
    if (layout == PresetLayout::Current)
      m_xml.readNext();
  }
  const bool parseError = !refused && m_xml.hasError();
  const QString parseText = m_xml.errorString();
  m_xml.setDevice(nullptr);
  const bool deviceError = file.error() != QFileDevice::NoError;
  const QString deviceText = file.errorString();
  file.close();
  if (parseError)
    presetErrorLine(QStringLiteral("Error: Failed to parse file %1: %2").arg(path, parseText));
  else if (deviceError)
    presetErrorLine(QStringLiteral("Error: Cannot read file %1: %2").arg(path, deviceText));
  if (refused || parseError || deviceError) {
    dropAdded();
    return 0;
  }
  return count;
}

int PresetReader::readPresets(const QString& path, int version) {
  const PresetLayout layout = m_schema->layoutOf(version);
  int count = 0;
  for (;;) {
    m_xml.readNext();
    if (m_xml.atEnd())
      break;
    if (!m_xml.isStartElement())
      continue;
    auto* item = new PresetItem(m_schema, m_list);
    if (layout == PresetLayout::Current) {
      item->readAttributes(m_xml.attributes());
      item->setText(item->NAME);
      // A preset without a Parameters element reads as one without attributes: each
      // value 0, held to its range.
      item->readParameters(QXmlStreamAttributes());
      readParametersElement(item);
    } else {
      QString name = m_xml.name().toString();
      name.replace(QLatin1Char('_'), QLatin1Char(' '));
      item->NAME = name;
      item->setText(name);
      if (layout == PresetLayout::ElementNamesScaled)
        item->readAttributesV3(m_xml.attributes());
      else
        item->readAttributesV2(m_xml.attributes());
    }
    item->format = version;
    item->filePath = path;
    if (!m_list)
      delete item;  // nobody to hold it: counted only
    ++count;
  }
  return count;
}

void PresetReader::readParametersElement(PresetItem* item) {
  for (;;) {
    m_xml.readNext();
    if (m_xml.atEnd())
      break;
    if (m_xml.isStartElement() && m_xml.name() == QLatin1String("Parameters"))
      item->readParameters(m_xml.attributes());
  }
}

PresetWriter::PresetWriter(ZvPresets* panel) : m_panel(panel) {}

bool PresetWriter::writeFile(const QString& path, const PresetItem& item) {
  // Written beside the target and renamed over it at the end: a failed write never
  // leaves a damaged preset in place of a good one.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    presetErrorLine(QStringLiteral("Error: Cannot write file %1: %2").arg(path, file.errorString()));
    return false;
  }
  m_xml.setDevice(&file);
  m_xml.setAutoFormatting(true);
  m_xml.setAutoFormattingIndent(4);
  m_xml.writeStartDocument();
  m_xml.writeStartElement(QStringLiteral("root"));
  m_xml.writeStartElement(QStringLiteral("ZelvoLabs"));
  writePreset(item);
  m_xml.writeEndDocument();
  const bool xmlError = m_xml.hasError();
  m_xml.setDevice(nullptr);
  if (xmlError || file.error() != QFileDevice::NoError || !file.commit()) {
    presetErrorLine(QStringLiteral("Error: Cannot write file %1: %2").arg(path, file.errorString()));
    return false;
  }
  return true;
}

void PresetWriter::writePreset(const PresetItem& item) {
  const PresetSchema& schema = item.schema();
  m_xml.writeStartElement(schema.productElement);
  m_xml.writeAttribute(QStringLiteral("Version"), schema.versionText);
  m_xml.writeStartElement(presetElementName(item.NAME));
  item.writeAttributes(m_xml);
  item.writeParameters(m_xml);
  m_xml.writeEndElement();
  m_xml.writeEndElement();
}
