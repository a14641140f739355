// On-demand computation of a frame and its sources (see frame.h).
#include "frames/frame.h"

#include <utility>

#include "frames/frame_codes.h"

namespace {

// Sets the frame's time back to empty unless dismissed: a computation that fails or
// throws must not leave the frame claiming the time it was asked for.
class EmptyOnExit {
public:
  explicit EmptyOnExit(int32_t& time) : time_(time) {}
  ~EmptyOnExit() {
    if (armed_) time_ = TIME_NONE;
  }
  EmptyOnExit(const EmptyOnExit&) = delete;
  EmptyOnExit& operator=(const EmptyOnExit&) = delete;
  void dismiss() { armed_ = false; }

private:
  int32_t& time_;
  bool armed_ = true;
};

}  // namespace

int Frame::computeFrame() { return REZ_NOT_IMPLEMENTED; }

SourceContent sourceContent(const FrameList& list, int count, int centre) {
  const auto held = [&](int i) { return i < list.count && list.frames[i] != nullptr && list.frames[i]->time >= 0; };
  if (!held(centre)) return SourceContent::CentreMissing;
  for (int i = 0; i < count; ++i)
    if (!held(i)) return SourceContent::NeighbourMissing;
  return SourceContent::All;
}

int Frame::computeAt(int32_t t) {
  if (withinTolerance(t, time, tolerance)) return 0;
  if (t == TIME_NONE) {  // not a time: nothing can exist for it
    time = TIME_NONE;
    return 0;
  }
  time = t;
  EmptyOnExit guard(time);
  if (sources != nullptr && depend != nullptr) {
    const int rc = computeSources(t);
    if (rc != 0) return rc;
  }
  const int rc = computeFrame();
  if (rc == REZ_NO_FRAME) return 0;
  if (rc != 0) return rc;
  guard.dismiss();
  return 0;
}

int Frame::computeSources(int32_t t) {
  const int rc = depend->computeTimes(t);
  if (rc != 0) return rc;
  const int needed = depend->count;
  const int last = sources->count - 1;
  if (needed < 0 || needed > DependTimes::kCapacity || sources->count > FrameList::kCapacity ||
      needed > sources->count) {
    return REZ_OUT_OF_RANGE;
  }
  Frame** list = sources->frames;
  for (int i = 0; i <= last; ++i) {
    if (list[i] == nullptr) return REZ_OUT_OF_RANGE;
  }
  for (int i = 0; i < needed; ++i) {
    const int32_t need = depend->times[i];
    if (withinTolerance(need, list[i]->time, tolerance)) continue;  // already holds it

    int holder = -1;
    for (int j = i + 1; j <= last && holder < 0; ++j) {
      if (withinTolerance(need, list[j]->time, tolerance)) holder = j;
    }
    if (holder >= 0) {  // a later entry holds it: move it here, compute nothing
      std::swap(list[i], list[holder]);
      continue;
    }

    if (!list[i]->empty() && i < last) {
      // Keep this entry's content for a later position; overwrite the entry that
      // matters least instead.
      std::swap(list[i], list[overwriteCandidate(i)]);
    }
    const int rc = list[i]->computeAt(need);
    if (rc != 0) return rc;
  }
  return 0;
}

// Among the entries after position: the first empty one, else the one whose content lies
// farthest outside the needed window (the earlier one on ties).
int Frame::overwriteCandidate(int position) const {
  const int64_t first = depend->times[0];
  const int64_t lastNeeded = depend->times[depend->count - 1];
  int chosen = position + 1;
  int64_t farthest = TIME_NONE;
  for (int j = position + 1; j < sources->count; ++j) {
    const Frame* f = sources->frames[j];
    if (f->empty()) return j;
    const int64_t below = first - f->time;
    const int64_t above = f->time - lastNeeded;
    const int64_t distance = below > above ? below : above;
    if (distance > farthest) {
      farthest = distance;
      chosen = j;
    }
  }
  return chosen;
}

int Frame::invalidate() {
  time = TIME_NONE;
  if (sources != nullptr) {
    for (int i = 0; i < sources->count && i < FrameList::kCapacity; ++i) {
      if (sources->frames[i] != nullptr) sources->frames[i]->invalidate();
    }
  }
  return 0;
}
