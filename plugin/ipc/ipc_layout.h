// Layouts and names of the shared-memory exchange between a shim and its
// user-interface program: the Info block, the parameter blocks of every product,
// the masking product's parameter block, the status byte, the error codes, and
// the sizes of the pixel, mask and profile blocks. All integers little-endian;
// the layouts are checked below so that 32- and 64-bit builds agree.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "plugin/params/product.h"

// ---------------------------------------------------------------- error codes

inline constexpr int CZVIPC_MEMALLOC_FAILURE = -1000;
inline constexpr int CZVIPC_NO_INFO = -1001;
inline constexpr int CZVIPC_UNLOCK_FAILURE = -1002;
inline constexpr int CZVIPC_SHM_OPEN_NOT_READY = -1004;
inline constexpr int CZVIPC_NEWALLOC_FAILURE = -1006;

// ---------------------------------------------------------------- status byte

enum IpcStatus : std::uint8_t {
  IPC_STATUS_OK = 0,
  IPC_STATUS_CANCELLED = 1,
  IPC_STATUS_ERROR = 2,
  IPC_STATUS_PENDING = 255,
};

// ---------------------------------------------------------------- Info block

// The companion block of every data block: its element count and the
// interprocess recursive lock. Aligned to 8 in both builds: the count is read and
// written as one 64-bit atomic, which a 32-bit build only aligns to 4 by itself.
struct alignas(8) ShmInfo {
  std::uint64_t count;      // elements of the data block
  std::int32_t state;       // 0 free, 1 held; changed only by compare-exchange
  std::uint32_t recursion;  // holder's recursion count
  std::uint32_t holder;     // holder's thread id, kShmNoHolder when free
  std::uint8_t pad[4];
};
inline constexpr std::uint32_t kShmNoHolder = 0xFFFFFFFFu;
static_assert(sizeof(ShmInfo) == 24);
static_assert(offsetof(ShmInfo, count) == 0 && offsetof(ShmInfo, state) == 8);
static_assert(offsetof(ShmInfo, recursion) == 12 && offsetof(ShmInfo, holder) == 16);
// The lock's fields change in two processes of either word size at once: every
// atomic on them must be a plain instruction, never a lock inside one process.
static_assert(alignof(ShmInfo) == 8 && std::atomic_ref<std::uint64_t>::required_alignment <= alignof(ShmInfo));
static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free &&
              std::atomic_ref<std::int32_t>::is_always_lock_free &&
              std::atomic_ref<std::uint32_t>::is_always_lock_free);

// Guard bytes written behind every data block.
inline constexpr std::size_t kShmGuardBytes = 16;
inline constexpr std::uint8_t kShmGuardValue = 8;

// ---------------------------------------------------------------- parameter blocks

inline constexpr std::size_t kIpcMessageChars = 258;

// Parameter block with a product record of N bytes.
template <std::size_t N>
struct alignas(8) IpcParamBlock {
  static_assert(N % 8 == 0, "records are made of 8-byte slots");
  std::uint8_t showDialog;  // 1 show the window, 0 process silently
  std::uint8_t status;      // IpcStatus
  char message[kIpcMessageChars];
  std::int32_t width;
  std::int32_t height;
  std::int32_t rowBytes;         // of the pixel block
  std::int32_t bytesPerChannel;  // 1 or 2
  std::uint8_t pad0[4];
  alignas(8) std::uint8_t piParam[N];
  std::int32_t iccSize;  // bytes of the source profile, 0 when none
  std::uint8_t pad1[4];

  static constexpr std::size_t kRecordSize = N;
};

using BrivoIpcParamBlock = IpcParamBlock<160>;   // adjustment
using PlenioIpcParamBlock = IpcParamBlock<144>;  // simplification
using FinoraIpcParamBlock = IpcParamBlock<144>;  // detail
using HushelIpcParamBlock = IpcParamBlock<80>;   // noise reduction
using KobletIpcParamBlock = IpcParamBlock<80>;   // JPEG artefacts
using GlemoIpcParamBlock = IpcParamBlock<72>;    // edge smoothing

template <std::size_t N>
constexpr bool ipcParamBlockLayoutOk() {
  using B = IpcParamBlock<N>;
  return alignof(B) == 8 && offsetof(B, showDialog) == 0 && offsetof(B, status) == 1 && offsetof(B, message) == 2 &&
         offsetof(B, width) == 260 && offsetof(B, height) == 264 && offsetof(B, rowBytes) == 268 &&
         offsetof(B, bytesPerChannel) == 272 && offsetof(B, piParam) == 280 && offsetof(B, iccSize) == 280 + N &&
         sizeof(B) == (284 + N + 7) / 8 * 8 && sizeof(B::message) == 258;
}
static_assert(ipcParamBlockLayoutOk<160>() && sizeof(BrivoIpcParamBlock) == 448 &&
              offsetof(BrivoIpcParamBlock, iccSize) == 440);
static_assert(ipcParamBlockLayoutOk<144>() && sizeof(PlenioIpcParamBlock) == 432 &&
              offsetof(PlenioIpcParamBlock, iccSize) == 424);
static_assert(ipcParamBlockLayoutOk<80>() && sizeof(HushelIpcParamBlock) == 368 &&
              offsetof(HushelIpcParamBlock, iccSize) == 360);
static_assert(ipcParamBlockLayoutOk<72>() && sizeof(GlemoIpcParamBlock) == 360 &&
              offsetof(GlemoIpcParamBlock, iccSize) == 352);

// The masking product's record and parameter block.
struct alignas(8) MaskParams {
  std::int32_t mode;  // default 1
  std::uint8_t pad[4];
  double hardness;  // default 2.0
};
static_assert(sizeof(MaskParams) == 16 && alignof(MaskParams) == 8 && offsetof(MaskParams, hardness) == 8);

struct alignas(8) MaskIpcParamBlock {
  MaskParams params;
  std::uint8_t showDialog;
  std::uint8_t status;
  char message[kIpcMessageChars];
  std::int32_t width;
  std::int32_t height;
  std::int32_t colourRowBytes;  // width x 4
  std::int32_t maskRowBytes;    // width rounded up to a multiple of 4
  std::int32_t hasLayerMask;    // 1 layer mask, 0 transparency
};
static_assert(sizeof(MaskIpcParamBlock) == 296 && alignof(MaskIpcParamBlock) == 8);
static_assert(offsetof(MaskIpcParamBlock, showDialog) == 16 && offsetof(MaskIpcParamBlock, status) == 17 &&
              offsetof(MaskIpcParamBlock, message) == 18 && offsetof(MaskIpcParamBlock, width) == 276 &&
              offsetof(MaskIpcParamBlock, height) == 280 && offsetof(MaskIpcParamBlock, colourRowBytes) == 284 &&
              offsetof(MaskIpcParamBlock, maskRowBytes) == 288 && offsetof(MaskIpcParamBlock, hasLayerMask) == 292);

// Element size of a product's parameter block, and where its ICC size stands.
constexpr std::size_t ipcParamBlockSize(zv::Product p) {
  return p == zv::Product::Matuk ? sizeof(MaskIpcParamBlock) : (284 + zv::recordSize(p) + 7) / 8 * 8;
}
constexpr std::size_t ipcIccSizeOffset(zv::Product p) {
  return p == zv::Product::Matuk ? 0 : 280 + zv::recordSize(p);
}

// ---------------------------------------------------------------- block names

struct IpcBlockNames {
  const char* param;    // "_param"
  const char* pixels;   // "_rgb"   (masking: "_mask")
  const char* profile;  // "_srcIcc" (masking: "_argb", the colour block)
};

constexpr IpcBlockNames ipcBlockNames(zv::Product p) {
  switch (p) {
    case zv::Product::Brivo: return {"__zelvoBrivo_param", "__zelvoBrivo_rgb", "__zelvoBrivo_srcIcc"};
    case zv::Product::Plenio: return {"__zelvoPlenio_param", "__zelvoPlenio_rgb", "__zelvoPlenio_srcIcc"};
    case zv::Product::Finora: return {"__zelvoFinora_param", "__zelvoFinora_rgb", "__zelvoFinora_srcIcc"};
    // The noise-reduction profile block is spelt with a doubled letter on both sides.
    case zv::Product::Hushel: return {"__zelvoHushel_param", "__zelvoHushel_rgb", "__zelvoHushell_srcIcc"};
    case zv::Product::Koblet: return {"__zelvoKoblet_param", "__zelvoKoblet_rgb", "__zelvoKoblet_srcIcc"};
    case zv::Product::Glemo: return {"__zelvoGlemo_param", "__zelvoGlemo_rgb", "__zelvoGlemo_srcIcc"};
    case zv::Product::Matuk: return {"__zelvoMatuk_param", "__zelvoMatuk_mask", "__zelvoMatuk_argb"};
  }
  return {nullptr, nullptr, nullptr};
}

// ---------------------------------------------------------------- block sizes

// Row bytes of the pixel block: floor(w x 3 x bpc / 16) x 16 + 16; -1 when the
// width or sample size cannot be exchanged.
constexpr std::int32_t ipcRowBytes(std::int32_t width, std::int32_t bytesPerChannel) {
  if (width < 0 || (bytesPerChannel != 1 && bytesPerChannel != 2)) return -1;
  std::int64_t r = std::int64_t{width} * 3 * bytesPerChannel / 16 * 16 + 16;
  return r > INT32_MAX ? -1 : static_cast<std::int32_t>(r);
}

// Element count of the pixel block: the rows and 64 trailing bytes.
constexpr std::uint64_t ipcPixelBlockCount(std::int32_t rowBytes, std::int32_t height) {
  return std::uint64_t(std::uint32_t(rowBytes)) * std::uint64_t(std::uint32_t(height)) + 64;
}

// Element count of the profile block for a profile of iccSize bytes.
constexpr std::uint64_t ipcProfileBlockCount(std::int64_t iccSize) {
  return iccSize > 0 ? std::uint64_t(iccSize) + 100 : 16;
}

constexpr std::int32_t ipcMaskRowBytes(std::int32_t width) { return (width + 3) / 4 * 4; }
constexpr std::int32_t ipcColourRowBytes(std::int32_t width) { return width * 4; }

// ---------------------------------------------------------------- checks for readers

// Returns null when the figures of a parameter block fit the blocks as mapped,
// otherwise a short text naming the fault. Readers call these before touching
// any pixel, since the figures come from another process.
const char* ipcCheckPixels(std::int32_t width, std::int32_t height, std::int32_t rowBytes,
                           std::int32_t bytesPerChannel, std::uint64_t pixelBlockCount);
const char* ipcCheckProfile(std::int32_t iccSize, std::uint64_t profileBlockCount);
const char* ipcCheckMask(std::int32_t width, std::int32_t height, std::int32_t colourRowBytes,
                         std::int32_t maskRowBytes, std::uint64_t maskBlockCount,
                         std::uint64_t colourBlockCount);

// ---------------------------------------------------------------- message field

// The message as text, never reading past the field.
inline std::string ipcMessageText(const char (&message)[kIpcMessageChars]) {
  return std::string(message, ::strnlen(message, kIpcMessageChars));
}

// Writes a message, cut to fit with its terminator.
inline void setIpcMessage(char (&message)[kIpcMessageChars], const char* text) {
  std::size_t n = text ? ::strnlen(text, kIpcMessageChars - 1) : 0;
  if (n) std::memcpy(message, text, n);
  message[n] = '\0';
}
