// What the framework needs of a product's main window: its current parameter record,
// a way to hand it a record from the history, the progress display and the widget
// whose screen selects the monitor profile. The main window implements it.
#pragma once

#include <QMetaType>
#include <QString>

class QWidget;

// A product's parameter record: a fixed run of 8-byte slots whose size depends on the
// product. The framework only copies records; the product reads and writes the slots.
struct piParam;

// Signals carry the record by pointer; the record type stays opaque to Qt.
Q_DECLARE_OPAQUE_POINTER(const piParam*)
Q_DECLARE_METATYPE(const piParam*)

class ZvOwner {
public:
  virtual ~ZvOwner() = default;
  // The record currently applied (recordSize bytes of the product).
  virtual const piParam* currentParams() const = 0;
  // Takes a record into the parameter map and the sliders without announcing changes.
  virtual void setParams(const piParam* record) = 0;
  // Engine progress; see ZvProgressDisplay for the usual body.
  virtual void showProgress(int done, int total) = 0;
  virtual void setStatusText(const QString& text) { (void)text; }
  // The window whose screen gives the monitor profile; may be null.
  virtual QWidget* ownerWidget() = 0;
};

// The user pointer handed to the engine with progressProc. Always pass this, never a
// window's own this: the ZvOwner part of a window need not start at its address.
inline void* progressUser(ZvOwner* owner) { return static_cast<void*>(owner); }
