// Undo/redo history of parameter records.
#include "ui/param_history.h"

#include <algorithm>

// Keeps two stacks of byte copies, with the applied record on top of the undo stack. undo and redo
// move one record across and so keep the total, while push clears the redo stack first; redo
// therefore needs no capacity check.
ParamHistory::ParamHistory(ZvImageData* owner, int recordSize, int capacity)
    : m_capacity(std::max(0, capacity)), m_recordSize(std::max(0, recordSize)), m_owner(owner) {}

void ParamHistory::push(const piParam* record) {
  if (!record)
    return;
  QByteArray copy(reinterpret_cast<const char*>(record), m_recordSize);
  m_redo.clear();
  if (static_cast<int>(m_undo.size()) < m_capacity)
    m_undo.push_back(std::move(copy));
}

void ParamHistory::replaceCurrent(const piParam* record) {
  if (record && !m_undo.empty())
    m_undo.back() = QByteArray(reinterpret_cast<const char*>(record), m_recordSize);
}

bool ParamHistory::undo() {
  if (m_undo.size() < 2)
    return false;
  // With A and B pushed, this leaves A applied and B redoable, so status goes from 1 to 2.
  m_redo.push_back(std::move(m_undo.back()));
  m_undo.pop_back();
  return true;
}

bool ParamHistory::redo() {
  if (m_redo.empty())
    return false;
  m_undo.push_back(std::move(m_redo.back()));
  m_redo.pop_back();
  return true;
}

const piParam* ParamHistory::current() const {
  // The pointer borrows the stack's own bytes; replaceCurrent ends its validity.
  return m_undo.empty() ? nullptr : reinterpret_cast<const piParam*>(m_undo.back().constData());
}

int ParamHistory::status() const {
  return (m_undo.size() > 1 ? 1 : 0) | (m_redo.empty() ? 0 : 2);
}
