// Reading and writing preset files (".zpp", XML): root / ZelvoLabs / product element
// with its "Version" / preset element / "Parameters". The product's schema decides how
// each format generation (the first character of "Version") is read or whether it is
// refused; the current one is written. File errors go as one line to standard error.
#pragma once

#include <memory>

#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "ui/preset_item.h"

class QListWidget;
class ZvPresets;

// Format generation of a "Version" text: its first character as a digit, else 0.
int presetFormatOf(QStringView version);
// The preset element's name: NAME with each space made "_", then made a valid XML
// name (other characters that a name cannot hold become "_", and "_" goes in front
// when the first cannot start one). Names that are already valid stay unchanged.
QString presetElementName(const QString& name);
// The presets folder: the install folder directly followed by "Presets", with every
// backslash turned into a slash.
QString presetsFolderFor(const QString& installFolder);
// The install folder: the default value of installKey under the machine root. False
// when the key cannot be opened; folder is then empty.
bool installFolderFromRegistry(const char* installKey, QString* folder);
// The presets folder of the install folder read from installKey. False when the key
// cannot be opened; folder is then "Presets" alone.
bool presetsFolderFromRegistry(const char* installKey, QString* folder);
// The user's own presets folder of a product: "<vendor>/<product>/Presets" (the two
// names before the last part of installKey) under the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). Saved presets go there when the install
// folder's presets folder cannot be written, as in an installation.
QString userPresetsFolder(const char* installKey);
// One line on standard error (local 8-bit encoding).
void presetErrorLine(const QString& line);

class PresetReader {
public:
  PresetReader(std::shared_ptr<const PresetSchema> schema, QListWidget* list, ZvPresets* panel = nullptr);

  // Reads one file into the list; returns the number of presets added. A file that
  // cannot be read or parsed, or whose format is not supported, adds nothing.
  int readFile(const QString& path);
  int readPresets(const QString& path, int version);
  void readParametersElement(PresetItem* item);

private:
  QXmlStreamReader m_xml;
  std::shared_ptr<const PresetSchema> m_schema;
  QListWidget* m_list;
  ZvPresets* m_panel;
};

class PresetWriter {
public:
  explicit PresetWriter(ZvPresets* panel = nullptr);

  // Writes the whole document for one preset, replacing the file only once it is
  // completely written; true on success.
  bool writeFile(const QString& path, const PresetItem& item);
  void writePreset(const PresetItem& item);

private:
  QXmlStreamWriter m_xml;
  ZvPresets* m_panel;
};
