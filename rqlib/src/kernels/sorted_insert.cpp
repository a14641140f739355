// Sorted row insertion (see sorted_insert.h): stretches of a row, each first checked for a
// sample where the candidate's error is below an entry's, then each entry rewritten once
// from the entry above it, the candidate and itself (what the passes from the last entry
// up leave in it).
#include "sorted_insert.h"

#include <algorithm>
#include <limits>

#include "platform/ipp/ipp_simd.h"

namespace vk {
namespace {

constexpr int kStretch = 64;  // samples checked at once before the selects

template <class T>
ZV_FORCE_INLINE T maskOf(T e, T entry) {
  return T(-T(e < entry));
}

// Entry j after the insertion, from the entries before it: the one above where the
// candidate's error is below that one's (it moved down), else the candidate where its
// error is below entry j's, else entry j as it was. Entries j - 1 and j are read as they
// were, so the entries are rewritten from the last up.
template <class T>
ZV_FORCE_INLINE void settleRow(const T* __restrict e, const T* __restrict above, const T* __restrict entry,
                               const T* __restrict aboveSample, const T* __restrict take, T* __restrict dst, int len) {
  for (int x = 0; x < len; ++x) {
    const T movedDown = maskOf(e[x], above[x]), entered = maskOf(e[x], entry[x]);
    const T a = aboveSample[x], t = take[x], d = dst[x];
    const T inner = T((t & entered) | (d & T(~entered)));
    dst[x] = T((a & movedDown) | (inner & T(~movedDown)));
  }
}

// The first entry: the candidate where its error is below the entry's.
template <class T>
ZV_FORCE_INLINE void enterRow(const T* __restrict e, const T* __restrict entry, const T* __restrict take,
                              T* __restrict dst, int len) {
  for (int x = 0; x < len; ++x) {
    const T m = maskOf(e[x], entry[x]), t = take[x], d = dst[x];
    dst[x] = T((t & m) | (d & T(~m)));
  }
}

template <class T>
ZV_FORCE_INLINE void settleErrorRow(const T* __restrict e, const T* __restrict above, T* __restrict entry, int len) {
  for (int x = 0; x < len; ++x) {
    const T movedDown = maskOf(e[x], above[x]), a = above[x], low = std::min(e[x], entry[x]);
    entry[x] = T((a & movedDown) | (low & T(~movedDown)));
  }
}

template <class T>
ZV_FORCE_INLINE void lowerRow(const T* __restrict e, T* __restrict entry, int len) {
  for (int x = 0; x < len; ++x) entry[x] = std::min(e[x], entry[x]);
}

template <class T>
ZV_FORCE_INLINE void maskRow(const T* __restrict e, const T* __restrict entry, unsigned char* __restrict mask,
                             int len) {
  for (int x = 0; x < len; ++x) mask[x] = (unsigned char)(-(unsigned char)(e[x] < entry[x]));
}

template <class T>
ZV_FORCE_INLINE bool below(const T* __restrict e, const T* __restrict entry, int len) {
  unsigned char any = 0;
  for (int x = 0; x < len; ++x) any |= (unsigned char)(e[x] < entry[x]);
  return any != 0;
}

// The stretch of len samples from x0; e: the candidate's errors of the stretch.
template <class T, int P>
ZV_FORCE_INLINE void insertStretch(const SortedRow<T, P>& r, const T* e, int n, unsigned char* mask, int x0, int len) {
  bool enters = false;
  for (int j = n - 1; j >= 0 && !enters; --j) enters = below(e, r.errors[j] + x0, len);
  if (!enters) {
    std::fill(mask + x0, mask + x0 + len, (unsigned char)0);
    return;
  }
  for (int j = n - 1; j >= 1; --j) {
    const T* above = r.errors[j - 1] + x0;
    T* ej = r.errors[j] + x0;
    for (int p = 0; p < P; ++p)
      settleRow(e, above, ej, r.companions[j - 1][p] + x0, r.companion[p] + x0, r.companions[j][p] + x0, len);
    settleErrorRow(e, above, ej, len);
  }
  T* e0 = r.errors[0] + x0;
  for (int p = 0; p < P; ++p) enterRow(e, e0, r.companion[p] + x0, r.companions[0][p] + x0, len);
  maskRow(e, e0, mask + x0, len);
  lowerRow(e, e0, len);
}

// A row's last, shorter stretch through a full one of copies: there the loops run in
// vectors instead of one sample at a time (the tiles' rows end in such a stretch). The
// padding's candidate error is the largest sample, below no entry, so the padding
// changes nothing and the copies come back as the row's own stretch would leave them.
template <class T, int P>
ZV_FORCE_INLINE void insertShortStretch(const SortedRow<T, P>& r, int n, unsigned char* mask, int x0, int len) {
  bool enters = false;
  for (int j = n - 1; j >= 0 && !enters; --j) enters = below(r.error + x0, r.errors[j] + x0, len);
  if (!enters) {
    std::fill(mask + x0, mask + x0 + len, (unsigned char)0);
    return;
  }
  T error[kStretch], companion[P][kStretch], errors[kSortedRowEntries][kStretch];
  T companions[kSortedRowEntries][P][kStretch];
  unsigned char stretchMask[kStretch];
  const auto load = [len](const T* src, T* dst, T pad) {
    std::copy(src, src + len, dst);
    std::fill(dst + len, dst + kStretch, pad);
  };
  SortedRow<T, P> t;  // entries from n on are never read
  load(r.error + x0, error, std::numeric_limits<T>::max());
  t.error = error;
  for (int p = 0; p < P; ++p) {
    load(r.companion[p] + x0, companion[p], T(0));
    t.companion[p] = companion[p];
  }
  for (int j = 0; j < n; ++j) {
    load(r.errors[j] + x0, errors[j], T(0));
    t.errors[j] = errors[j];
    for (int p = 0; p < P; ++p) {
      load(r.companions[j][p] + x0, companions[j][p], T(0));
      t.companions[j][p] = companions[j][p];
    }
  }
  insertStretch(t, t.error, n, stretchMask, 0, kStretch);
  for (int j = 0; j < n; ++j) {
    std::copy(errors[j], errors[j] + len, r.errors[j] + x0);
    for (int p = 0; p < P; ++p) std::copy(companions[j][p], companions[j][p] + len, r.companions[j][p] + x0);
  }
  std::copy(stretchMask, stretchMask + len, mask + x0);
}

// A row's last, shorter stretch in a row of a full stretch or more: the row's last full
// stretch again, in place, with the candidate's error the largest sample over the part
// already inserted (below no entry there, so it changes nothing) and that part's mask
// put back. Only the error and the mask are copied, where the padded stretch copies every
// entry in and out.
template <class T, int P>
ZV_FORCE_INLINE void insertOverlappedStretch(const SortedRow<T, P>& r, int n, unsigned char* mask, int x0, int width) {
  const int at = width - kStretch, done = x0 - at;
  T error[kStretch];
  unsigned char kept[kStretch];
  std::fill(error, error + done, std::numeric_limits<T>::max());
  std::copy(r.error + x0, r.error + width, error + done);
  std::copy(mask + at, mask + x0, kept);
  insertStretch(r, error, n, mask, at, kStretch);
  std::copy(kept, kept + done, mask + at);
}

template <class T, int P>
ZV_FORCE_INLINE void insertRow(const SortedRow<T, P>& r, int n, unsigned char* mask, int width) {
  int x0 = 0;
  for (; x0 + kStretch <= width; x0 += kStretch) insertStretch(r, r.error + x0, n, mask, x0, kStretch);
  if (x0 < width) {
    if (x0 > 0)
      insertOverlappedStretch(r, n, mask, x0, width);
    else
      insertShortStretch(r, n, mask, x0, width - x0);
  }
}

}  // namespace

#define ZV_SORTED_ROW(T, P)                                                                              \
  ZV_SIMD_CLONES void insertSortedRow(const SortedRow<T, P>& row, int n, unsigned char* mask, int width) { \
    insertRow<T, P>(row, n, mask, width);                                                              \
  }
ZV_SORTED_ROW(unsigned char, 1)
ZV_SORTED_ROW(unsigned char, 2)
ZV_SORTED_ROW(unsigned char, 3)
ZV_SORTED_ROW(unsigned char, 4)
ZV_SORTED_ROW(short, 1)
ZV_SORTED_ROW(short, 2)
ZV_SORTED_ROW(short, 3)
#undef ZV_SORTED_ROW

}  // namespace vk
