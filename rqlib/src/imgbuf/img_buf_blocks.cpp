// Block reads, field write-back and phase merges (see img_buf_blocks.h). Each read is one
// platform plane copy (a doubled row step for field rows) followed by in-place
// replication; the merges are plain row loops.
#include "img_buf_blocks.h"

#include <algorithm>
#include <cstddef>

#include "img_ipp_dispatch.h"
#include "zvutils/ipp_status.h"

namespace {

// One axis of the block geometry: the first frame index read, how many are read, and the
// margins before and after them; count <= 0 when the block misses the frame.
struct AxisSpan {
  long long first = 0;
  long long count = 0;
  // Only the leading margin is kept. The trailing one is whatever remains of the block, and
  // blockGeometry derives it after the bottom rule may have shortened the count.
  long long before = 0;
};

// Clips the leading end first, then the trailing end. With a frame length of 100 and length 8,
// start -3 gives before 3, first 0, count 5, and start 97 gives first 97, count 3. Start 120 gives
// count -20, which the caller must treat as a miss. The 64-bit start keeps -start and length +
// start from overflowing for extreme int positions.
AxisSpan axisSpan(long long start, int length, int frameLength) {
  AxisSpan a;
  a.count = length;
  if (start < 0) {
    a.before = -start;
    a.count = length + start;
    start = 0;
  }
  a.first = start;
  if (start + a.count > frameLength) a.count = frameLength - start;
  return a;
}

template <class T>
const T* sampleAt(const T* base, long long step, int x, long long y) {
  // The step counts bytes while x counts samples, so the row offset is applied to a byte pointer
  // before the cast back to T. The 64-bit y and step keep the product from overflowing int on
  // large planes.
  return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(base) + y * step) + x;
}

template <class T>
T* sampleAt(T* base, long long step, int x, long long y) {
  return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(base) + y * step) + x;
}

}  // namespace

BlockGeometry blockGeometry(int x, int y, int bw, int bh, int frameWidth, int frameHeight, BlockBottom bottomRule) {
  if (bw <= 0 || bh <= 0 || frameWidth <= 0 || frameHeight <= 0) return BlockGeometry{};
  const AxisSpan cols = axisSpan(x, bw, frameWidth);
  AxisSpan rows = axisSpan(y, bh, frameHeight);
  // A miss has to be caught before the bottom rule below, whose minimum of one row would otherwise
  // turn an empty span into a row to read.
  if (cols.count <= 0 || rows.count <= 0) return BlockGeometry{};
  // Only a real overhang gives up the last row. In a frame of 100 rows, y = 90 with bh = 10 fits
  // and reads all ten rows, y = 95 reads rows 95 to 98 and leaves a bottom margin of 6, and y = 99
  // still reads row 99.
  if (bottomRule == BlockBottom::AboveLastRow && rows.first + (bh - rows.before) > frameHeight) {
    // The overhang stops above the frame's last row; one row at least, so that the
    // replicated row is always one that was read.
    rows.count = std::max<long long>(1, frameHeight - rows.first - 1);
  }
  BlockGeometry g;
  g.x0 = static_cast<int>(cols.first);
  g.y0 = static_cast<int>(rows.first);
  g.left = static_cast<int>(cols.before);
  g.top = static_cast<int>(rows.before);
  g.insideWidth = static_cast<int>(cols.count);
  g.insideHeight = static_cast<int>(rows.count);
  // Taking the trailing margins as remainders makes left + insideWidth + right equal bw, and top +
  // insideHeight + bottom equal bh, whichever rule shortened the span.
  g.right = bw - g.left - g.insideWidth;
  g.bottom = bh - g.top - g.insideHeight;
  return g;
}

template <class T>
bool getBlock(const ImgBuf<T, 1>& src, int x, int y, ImgBuf<T, 1>& target) {
  if (src.empty() || target.empty()) return false;
  const BlockGeometry g =
      blockGeometry(x, y, target.width(), target.height(), src.width(), src.height(), BlockBottom::AboveLastRow);
  if (!g.overlaps()) return false;
  ImgPlane<T> t = target.plane();
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(src.plane().row(g.y0) + g.x0, src.step, t.row(g.top) + g.left, t.step,
                                            IppiSize{g.insideWidth, g.insideHeight}));
  // The margins are replicated from target's own copied samples, so this must follow the copy.
  // fillBorders throws when margins leave no valid row or column; the overlaps() test above
  // guarantees at least one of each.
  target.fillBorders(g.top, g.bottom, g.left, g.right);
  return true;
}

BlockGeometry fieldBlockGeometry(int x, int y, int o, int bw, int bh, int frameWidth, int frameHeight) {
  // bw and frameWidth are not tested here because the blockGeometry call below rejects them. An o
  // that is too large is caught later, when first reaches frameHeight.
  if (o < 0 || bh <= 0 || frameHeight <= 0) return BlockGeometry{};
  // Columns as in a frame block (one row stands for the field's rows here).
  BlockGeometry g = blockGeometry(x, 0, bw, 1, frameWidth, 1, BlockBottom::LastRow);
  if (!g.overlaps()) return BlockGeometry{};
  int top = 0;
  long long rows = bh;
  long long frameRow = y;
  if (frameRow < 0) {
    // Half the rows above the frame are field rows of this field (division toward zero).
    top = static_cast<int>(std::min<long long>(-frameRow / 2, bh));
    // The division truncates toward zero, matching top. For y = -5 and bh = 8, two lines go to the
    // top margin and six remain, read from frame row o; for y = -1 nothing is lost.
    rows = bh + frameRow / 2;
    frameRow = 0;
  }
  const long long first = frameRow + o;
  if (rows <= 0 || first >= frameHeight) return BlockGeometry{};
  // The last line sits at first + 2 * (rows - 1) and must stay below frameHeight. With frameHeight
  // 480, first 471 and 8 rows it would be row 485, so rows becomes 8 / 2 + 1 = 5, covering 471,
  // 473, 475, 477 and 479.
  if (frameHeight < first + 2 * rows - 1) rows = (frameHeight - first - 1) / 2 + 1;
  // Replaces the row part of the one-row geometry; the column part from blockGeometry stays as it
  // is.
  g.y0 = static_cast<int>(first);
  g.top = top;
  g.insideHeight = static_cast<int>(rows);
  g.bottom = bh - g.insideHeight - top;
  return g;
}

template <class T>
bool getFieldBlock(const T* src, int srcStep, int frameWidth, int frameHeight, int x, int y, int o,
                   ImgBuf<T, 1>& target) {
  if (src == nullptr || target.empty()) return false;
  const BlockGeometry g = fieldBlockGeometry(x, y, o, target.width(), target.height(), frameWidth, frameHeight);
  if (!g.overlaps()) return false;
  ImgPlane<T> t = target.plane();
  // Doubling the source step makes the copy skip the other field's rows, while target's rows are
  // filled one after another. The caller must supply a plane that really covers frameWidth x
  // frameHeight at srcStep.
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(sampleAt(src, srcStep, g.x0, g.y0), 2 * srcStep, t.row(g.top) + g.left, t.step,
                                            IppiSize{g.insideWidth, g.insideHeight}));
  target.fillBorders(g.top, g.bottom, g.left, g.right);
  return true;
}

template <class T>
bool writeFieldPair(const ImgBuf<T, 1>& cur, const ImgBuf<T, 1>& miss, int px, int py, T* out, int outStep,
                    int frameHeight, int x, int y, int w, int h, int p) {
  if (out == nullptr || px < 0 || py < 0 || x < 0 || y < 0 || p < 0) return false;
  const long long H = frameHeight;
  // Lines of this field from row y + p that end above the frame's last two rows.
  const long long linesAbove = std::max<long long>(0, (H - y - p - 3) / 2 + 1);
  // h counts output rows of both fields together, so each line image supplies half; an odd h loses
  // its last row.
  long long currentLines = h / 2;
  // The test looks at the row the last missing line would take. With H = 100, y = 90, p = 0 and h
  // = 16, eight lines would reach row 105, so four are kept: current lines at 90 to 96, missing
  // lines at 91 to 97.
  if (y + 2 * currentLines + p - 1 > H - 2) currentLines = linesAbove;
  long long missingLines = currentLines;
  if (y + 2 * currentLines + p > H - 2) missingLines = linesAbove;

  // Never read past either line image.
  const long long width = std::min<long long>({w, cur.width() - px, miss.width() - px});
  currentLines = std::min<long long>(currentLines, cur.height() - py);
  missingLines = std::min<long long>(missingLines, miss.height() - py);
  // Having no column to write counts as success, not as a refusal.
  if (width <= 0) return true;

  const long long fieldStep = 2LL * outStep;
  // The two images are guarded separately, so one can be written when the other has no lines left
  // after py. The guard also keeps an empty size away from the copy, which refuses it.
  if (currentLines > 0 && !cur.empty()) {
    zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(cur.plane().row(py) + px, cur.step, sampleAt(out, outStep, x, y + p),
                                              static_cast<int>(fieldStep), IppiSize{static_cast<int>(width), static_cast<int>(currentLines)}));
  }
  if (missingLines > 0 && !miss.empty()) {
    zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(miss.plane().row(py) + px, miss.step, sampleAt(out, outStep, x, y + p + 1LL),
                                              static_cast<int>(fieldStep), IppiSize{static_cast<int>(width), static_cast<int>(missingLines)}));
  }
  return true;
}

template <class T>
int mergePolyphase(const ImgBuf<T, 1>& p00, const ImgBuf<T, 1>& p01, const ImgBuf<T, 1>& p10,
                   const ImgBuf<T, 1>& p11, ImgBuf<T, 1>& target) {
  const int w = p00.width();
  const int h = p00.height();
  // All sizes are tested before the first write, so a refusal leaves target untouched. A larger
  // target is accepted and keeps its samples beyond the merged area.
  if (target.width() < 2LL * w || target.height() < 2LL * h) return 0;
  for (const ImgBuf<T, 1>* phase : {&p01, &p10, &p11}) {
    if (phase->width() < w || phase->height() < h) return 0;
  }
  if (w == 0 || h == 0) return 1;
  for (int i = 0; i < h; ++i) {
    const T* a = p00.row(i);
    const T* b = p01.row(i);
    const T* c = p10.row(i);
    const T* d = p11.row(i);
    T* even = target.row(2 * i);
    T* odd = target.row(2 * i + 1);
    // For i = 1 and j = 2, the four phases fill row 2 columns 4 and 5 from a and b, then row 3
    // columns 4 and 5 from c and d.
    for (int j = 0; j < w; ++j) {
      even[2 * j] = a[j];
      even[2 * j + 1] = b[j];
      odd[2 * j] = c[j];
      odd[2 * j + 1] = d[j];
    }
  }
  return 1;
}

template <class T>
int mergePolyphaseBlock(const ImgBuf<T, 1>& p00, const ImgBuf<T, 1>& p01, const ImgBuf<T, 1>& p10,
                        const ImgBuf<T, 1>& p11, int px, int py, ImgBuf<T, 1>& target, int x, int y, int w,
                        int h) {
  const long long TW = target.width();
  const long long TH = target.height();
  if (x < 0 || y < 0 || 2LL * x >= TW || 2LL * y >= TH) return 0;
  // Block samples before a phase's first sample do not exist and are skipped.
  const int j0 = px < 0 ? -px : 0;
  const int i0 = py < 0 ? -py : 0;
  const ImgBuf<T, 1>* phases[2][2] = {{&p00, &p01}, {&p10, &p11}};  // [row parity][column parity]
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) {
      const ImgBuf<T, 1>& phase = *phases[r][c];
      // Block samples whose phase sample exists and whose target position lies inside.
      const long long cols = std::min<long long>({w, phase.width() - px, (TW - c + 1) / 2 - x});
      // (TH - r + 1) / 2 counts the target rows of parity r: a height of 7 has four even rows and
      // three odd ones. Subtracting y turns that into a limit for i, and it may leave one parity
      // with nothing to write.
      const long long rows = std::min<long long>({h, phase.height() - py, (TH - r + 1) / 2 - y});
      for (long long i = i0; i < rows; ++i) {
        const T* in = phase.row(static_cast<int>(py + i)) + px;
        T* o = target.row(static_cast<int>(2 * (y + i) + r)) + 2LL * x + c;
        // Skipped leading samples still take up their place: with px = -2 the loop starts at j =
        // 2, reading phase column 0 into target column 2 * (x + 2) + c. Samples of the other
        // phases in between are left alone.
        for (long long j = j0; j < cols; ++j) o[2 * j] = in[j];
      }
    }
  }
  return 1;
}

// The header only declares these templates, so a sample type links only if it is instantiated
// here. A new block template needs its own entry in this list.
#define IMGBUF_BLOCK_INSTANCES(T)                                                                              \
  template bool getBlock(const ImgBuf<T, 1>&, int, int, ImgBuf<T, 1>&);                                        \
  template bool getFieldBlock(const T*, int, int, int, int, int, int, ImgBuf<T, 1>&);                          \
  template bool writeFieldPair(const ImgBuf<T, 1>&, const ImgBuf<T, 1>&, int, int, T*, int, int, int, int, int, \
                               int, int);                                                                      \
  template int mergePolyphase(const ImgBuf<T, 1>&, const ImgBuf<T, 1>&, const ImgBuf<T, 1>&,                   \
                              const ImgBuf<T, 1>&, ImgBuf<T, 1>&);                                             \
  template int mergePolyphaseBlock(const ImgBuf<T, 1>&, const ImgBuf<T, 1>&, const ImgBuf<T, 1>&,              \
                                   const ImgBuf<T, 1>&, int, int, ImgBuf<T, 1>&, int, int, int, int);

IMGBUF_BLOCK_INSTANCES(unsigned char)
IMGBUF_BLOCK_INSTANCES(short)
