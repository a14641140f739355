// Undo ring of the masking program: whole copies of the mask plane in 8 slots (at most 7
// reachable states, so at most 6 undo steps in a row), and the rectangle in which the
// plane now differs from the last stored state, found by scanning out from a row the
// change is known to cross (where a brush stroke ended).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>

namespace matuk {

class MaskHistory {
public:
  // All eight slots are allocated here (never while painting); std::bad_alloc when they
  // cannot be had. A negative size counts as 0.
  MaskHistory(int width, int height);

  // Forgets every state (the slot contents stay).
  void reset();
  // 0 when nothing is stored beyond the first state; bit 0: undo possible, bit 1: redo possible.
  int status() const;
  // Stores the plane as the newest state; drops the redo states and, when the ring is
  // full, the oldest state.
  void push(const QImage& mask);
  // Steps back (forward) and loads that state into the plane; false, nothing changed, when
  // there is no such state.
  bool undo(QImage& mask);
  bool redo(QImage& mask);
  // Row copies between the plane and the current slot (width bytes a row). A plane of
  // another size than the ring's is neither stored nor loaded.
  void store(const QImage& mask);
  void load(QImage& mask) const;
  // The rectangle (inclusive edges) of the changed pixels connected to row `hint`.y through
  // changed rows; the null rectangle when the hint row is unchanged. Also written to `out`.
  QRect changedBox(QRect& out, const QImage& mask, QPoint hint) const;

  int width() const { return width_; }
  int height() const { return height_; }
  int rowStride() const { return rowStride_; }

  static constexpr int kFirst = 0, kLast = 7;

private:
  static int next(int i) { return i + 1 > kLast ? kFirst : i + 1; }
  static int previous(int i) { return i - 1 < kFirst ? kLast : i - 1; }
  bool fits(const QImage& mask) const;
  const std::uint8_t* slotRow(int slot, int row) const { return slots_[slot].get() + std::ptrdiff_t(row) * rowStride_; }

  int width_ = 0, height_ = 0;
  std::array<std::unique_ptr<std::uint8_t[]>, 32> slots_;
  int rowStride_ = 0;
  int oldest_ = 0, current_ = 0, newest_ = 0;
};

}  // namespace matuk
