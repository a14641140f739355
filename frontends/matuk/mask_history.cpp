// The mask undo ring: slot bookkeeping, row copies and the changed-rectangle scan.
#include "frontends/matuk/mask_history.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace matuk {

// Keeps copies of the mask in a ring walked by three indices: oldest_, current_ and newest_. push
// advances current_ and makes it the newest, while undo and redo move it between the other two and
// copy that slot back. The slot at oldest_ is a marker that undo never loads, so the first push
// after a reset goes to slot 1. changedBox compares the plane with the current slot, so it has to
// run before the change is pushed.
MaskHistory::MaskHistory(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  // Rounds the row up to a multiple of 4 bytes: width 10 gives 12.
  const std::int64_t stride = (std::int64_t(width_) + 3) / 4 * 4;
  const std::int64_t bytes = stride * height_;
  if (stride > INT32_MAX || bytes > std::int64_t(PTRDIFF_MAX) / 2) throw std::bad_alloc();
  rowStride_ = int(stride);
  for (int i = kFirst; i <= kLast; ++i) slots_[i].reset(new std::uint8_t[std::size_t(std::max<std::int64_t>(bytes, 1))]);
}

void MaskHistory::reset() { oldest_ = current_ = newest_ = 0; }

int MaskHistory::status() const {
  if (oldest_ == current_) return 0;
  // Undo needs a state between the marker and current_: with oldest_ 0 and current_ 1 there is
  // none, with current_ 2 there is one.
  return (current_ != next(oldest_) ? 1 : 0) | (newest_ != current_ ? 2 : 0);
}

void MaskHistory::push(const QImage& mask) {
  current_ = next(current_);
  // On the eighth push after a reset current_ wraps from 7 to 0 and meets oldest_, which moves to
  // 1; the state in slot 1 is then out of reach.
  if (current_ == oldest_) oldest_ = next(oldest_);
  newest_ = current_;
  store(mask);
}

bool MaskHistory::undo(QImage& mask) {
  if ((status() & 1) == 0) return false;
  current_ = previous(current_);
  load(mask);
  return true;
}

bool MaskHistory::redo(QImage& mask) {
  if ((status() & 2) == 0) return false;
  current_ = next(current_);
  load(mask);
  return true;
}

bool MaskHistory::fits(const QImage& mask) const {
  return current_ >= kFirst && current_ <= kLast && height_ > 0 && mask.width() == width_ &&
         mask.height() == height_ && mask.depth() == 8;
}

void MaskHistory::store(const QImage& mask) {
  if (!fits(mask)) return;
  for (int r = 0; r < height_; ++r)
    std::memcpy(slots_[current_].get() + std::ptrdiff_t(r) * rowStride_, mask.constScanLine(r), std::size_t(width_));
}

void MaskHistory::load(QImage& mask) const {
  if (!fits(mask)) return;
  for (int r = 0; r < height_; ++r) std::memcpy(mask.scanLine(r), slotRow(current_, r), std::size_t(width_));
}

QRect MaskHistory::changedBox(QRect& out, const QImage& mask, QPoint hint) const {
  out = QRect();
  if (!fits(mask) || width_ <= 0) return out;
  const int hx = std::clamp(hint.x(), 0, width_ - 1), hy = std::clamp(hint.y(), 0, height_ - 1);
  int leftMin = width_, rightMax = 0;
  // Differences from the left up to the hint column and from the right down to it; every
  // tested row widens the running extent.
  const auto rowChanged = [&](int r) {
    const std::uint8_t* now = mask.constScanLine(r);
    const std::uint8_t* was = slotRow(current_, r);
    // These start values mean that no difference was found on that side of the hint column.
    int left = hx + 1, right = hx - 1;
    for (int x = 0; x <= hx; ++x)
      if (now[x] != was[x]) {
        left = x;
        break;
      }
    for (int x = width_ - 1; x >= hx; --x)
      if (now[x] != was[x]) {
        right = x;
        break;
      }
    leftMin = std::min(leftMin, left);
    rightMax = std::max(rightMax, right);
    return left != hx + 1 || right != hx - 1;
  };
  int top = 0, bottom = height_ - 1;
  for (int r = hy; r >= 0; --r)
    if (!rowChanged(r)) {
      top = r + 1;
      break;
    }
  for (int r = hy; r < height_; ++r)
    if (!rowChanged(r)) {
      bottom = r - 1;
      break;
    }
  const int left = std::clamp(leftMin, 0, width_ - 1);
  // An unchanged hint row gives top = hy + 1 and bottom = hy - 1, which ends here with the null
  // rectangle.
  if (rightMax < left || bottom < top) return out;
  out = QRect(QPoint(left, top), QPoint(rightMax, bottom)).normalized();
  return out;
}

}  // namespace matuk
