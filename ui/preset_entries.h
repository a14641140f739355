// What the save dialog of a product gives a new preset: the descriptive texts the user
// typed and the product's own attributes. The dialog knows this record, not the preset
// item that is filled from it.
#pragma once

#include <QMap>
#include <QString>

struct PresetEntries {
  QString createdBy;
  QString accountId;
  QString description;
  QString goodFor;
  QString alsoGoodFor;
  QMap<QString, QString> own;  // the product's own preset attributes
  int presetType = 0;
};
