// Undo/redo history of parameter records. The last undo record is the one applied; the
// first one (the state at start) is never undone. Records are copied by value.
#pragma once

#include <vector>

#include <QByteArray>

#include "ui/zv_owner.h"

class ZvImageData;

class ParamHistory {
public:
  static constexpr int kDefaultCapacity = 1000;

  ParamHistory(ZvImageData* owner, int recordSize, int capacity = kDefaultCapacity);

  // Copies the record, empties the redo stack and appends the copy unless the undo
  // stack is full (then the copy is dropped).
  void push(const piParam* record);
  // Replaces the record currently applied (the start state when nothing was pushed
  // since), e.g. once a start record was converted; nothing without one.
  void replaceCurrent(const piParam* record);
  // Moves the last undo record to the redo stack when at least two are held.
  bool undo();
  // Moves the last redo record back onto the undo stack when there is one.
  bool redo();

  // The record currently applied (last undo record), or null.
  const piParam* current() const;
  // Bit 0: more than one undo record; bit 1: redo record present.
  int status() const;

  int undoCount() const { return static_cast<int>(m_undo.size()); }
  int redoCount() const { return static_cast<int>(m_redo.size()); }
  int capacity() const { return m_capacity; }
  int recordSize() const { return m_recordSize; }
  ZvImageData* owner() const { return m_owner; }

private:
  std::vector<QByteArray> m_undo;
  std::vector<QByteArray> m_redo;
  int m_capacity;
  int m_recordSize;
  ZvImageData* m_owner;
};
