// The opening side of the shared-memory exchange, as a program started by a filter
// module sees it: the Info and data files of the parameter, pixel and profile blocks
// (or the masking product's mask and colour blocks) and every figure in them come from
// another process. Opening checks the blocks against their mappings; the figures are
// checked against the blocks before any pixel is read; then the rows are read as the
// program reads them (display conversion of the pixels, the profile's transform).
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "plugin/ipc/czvipc.h"
#include "plugin/ipc/ipc_layout.h"
#include "plugin/ipc/shm_folder.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "ui/zv_image_data.h"
#include "zvutils/icc_transform.h"

namespace {

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// Plants a block's Info and data files as the other process left them.
void plantBlock(FuzzedDataProvider& in, const char* name, std::size_t elementSize) {
  std::string why;
  const std::string dataPath = zv::ipc::shmFilePath(name, true, &why);
  const std::string infoPath = zv::ipc::shmFilePath(std::string(name) + "Info", true, &why);
  if (dataPath.empty() || infoPath.empty()) std::abort();
  // The Info block: its element count, mostly near what the data holds.
  const std::size_t dataBytes = in.ConsumeIntegralInRange<std::size_t>(0, 2 * elementSize + 1024);
  std::vector<std::uint8_t> info(sizeof(ShmInfo), 0);
  ShmInfo counts{};
  counts.count = in.ConsumeBool() ? in.ConsumeIntegral<std::uint64_t>()
                                  : (dataBytes > kShmGuardBytes ? (dataBytes - kShmGuardBytes) / elementSize : 0) +
                                        in.ConsumeIntegralInRange<int>(-1, 1);
  counts.holder = kShmNoHolder;
  std::memcpy(info.data(), &counts, sizeof counts);
  info.resize(in.ConsumeIntegralInRange<std::size_t>(sizeof(ShmInfo) - 8, sizeof(ShmInfo) + 8));
  std::vector<std::uint8_t> data = in.ConsumeBytes<std::uint8_t>(dataBytes);
  if (in.ConsumeBool() && data.size() >= kShmGuardBytes)
    std::fill(data.end() - kShmGuardBytes, data.end(), kShmGuardValue);
  writeFile(infoPath, info);
  writeFile(dataPath, data);
}

std::uint64_t touch(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

void openAdjustment(FuzzedDataProvider& in) {
  const IpcBlockNames names = ipcBlockNames(zv::Product::Brivo);
  plantBlock(in, names.param, sizeof(BrivoIpcParamBlock));
  plantBlock(in, names.pixels, 1);
  plantBlock(in, names.profile, 1);
  auto param = std::make_unique<CZVIPC<BrivoIpcParamBlock>>(names.param, 0);
  if (param->count() < 1 || !param->data()) return;
  const BrivoIpcParamBlock* pb = param->data();
  auto pixels = std::make_unique<CZVIPC<std::uint8_t>>(names.pixels, 0);
  if (!pixels->memVerify()) return;
  auto profile = std::make_unique<CZVIPC<std::uint8_t>>(names.profile, 0);
  const int width = pb->width, height = pb->height, rowBytes = pb->rowBytes, bpc = pb->bytesPerChannel;
  if (ipcCheckPixels(width, height, rowBytes, bpc, pixels->count())) return;
  if (ipcCheckProfile(pb->iccSize, profile->count())) return;
  std::vector<std::uint8_t> display(std::size_t(width) * 4 * std::size_t(height));
  if (bpc == 1)
    rgb8ToQImage(width, height, pixels->data(), rowBytes, display.data(), width * 4);
  else
    rgb16ToQImage(width, height, reinterpret_cast<const unsigned short*>(pixels->data()), rowBytes, display.data(),
                  width * 4);
  if (pb->iccSize > 0) zv::IccTransform(profile->data(), pb->iccSize, nullptr, 0, zv::IccTransform::Samples::Rgb8);
  touch(reinterpret_cast<const std::uint8_t*>(pb->message), sizeof pb->message);
}

void openMasking(FuzzedDataProvider& in) {
  const IpcBlockNames names = ipcBlockNames(zv::Product::Matuk);
  plantBlock(in, names.param, sizeof(MaskIpcParamBlock));
  plantBlock(in, names.pixels, 1);
  plantBlock(in, names.profile, 1);
  auto param = std::make_unique<CZVIPC<MaskIpcParamBlock>>(names.param, 0);
  if (param->count() < 1 || !param->data()) return;
  const MaskIpcParamBlock* pb = param->data();
  auto mask = std::make_unique<CZVIPC<std::uint8_t>>(names.pixels, 0);
  auto colour = std::make_unique<CZVIPC<std::uint8_t>>(names.profile, 0);
  if (!mask->memVerify() || !colour->memVerify()) return;
  if (ipcCheckMask(pb->width, pb->height, pb->colourRowBytes, pb->maskRowBytes, mask->count(), colour->count()))
    return;
  for (int y = 0; y < pb->height; ++y) {
    touch(mask->data() + std::size_t(y) * std::size_t(pb->maskRowBytes), std::size_t(pb->width));
    touch(colour->data() + std::size_t(y) * std::size_t(pb->colourRowBytes), std::size_t(pb->width) * 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The blocks live below $TMP: a folder of this process alone.
  ::setenv("TMP", zvfuzz::privateFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  try {
    if (in.ConsumeBool())
      openMasking(in);
    else
      openAdjustment(in);
  } catch (int) {
    // The exchange's own failure codes (a block that cannot be opened).
  } catch (const std::exception&) {
    // The interprocess library's (a file that cannot be mapped).
  }
  return 0;
}
