// A program's side of one exchange run: the parameter block of the run the environment
// names, the data blocks (pixels and profile, or mask and colours), their locks taken with
// bounded tries, the figures of the parameter block checked against the blocks as mapped,
// and one answer on every way out: data blocks unlocked, the message, the status, the
// parameter block unlocked last. One template serves both parameter-block layouts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/ipc/czvipc.h"
#include "plugin/ipc/ipc_layout.h"
#include "plugin/ipc/run_names.h"

namespace zv::ipc {

// Tries of a lock, 1 ms apart, before a program gives up on a block: the filter programs'
// parameter block, and every other block; and the message then.
inline constexpr int kParamLockTries = 2000;
inline constexpr int kPixelLockTries = 20000;
inline constexpr const char* kBlockHeldText = "IPC memory is locked by another process";
bool lockBounded(CZVIPCBase& block, int tries);

// Null when the figures of the parameter block describe rows inside the data blocks
// (first and second opened), else the fault to answer.
template <std::size_t N>
const char* figureFault(const IpcParamBlock<N>& pb, std::uint64_t pixelCount, std::uint64_t profileCount) {
  if (pb.bytesPerChannel != 1 && pb.bytesPerChannel != 2)
    return "Unsupported image type";
  if (const char* fault = ipcCheckPixels(pb.width, pb.height, pb.rowBytes, pb.bytesPerChannel, pixelCount))
    return fault;
  return ipcCheckProfile(pb.iccSize, profileCount);
}
const char* figureFault(const MaskIpcParamBlock& pb, std::uint64_t maskCount, std::uint64_t colourCount);

enum class ParamLock { Taken, Held, NoInfo };

template <class ParamBlock>
class ExchangeSession {
public:
  // The parameter block of the run the environment names; null, said on standard error
  // (startHint says where the program is started from), without names or a block.
  static std::unique_ptr<ExchangeSession> open(zv::Product product, const char* program, const char* startHint);
  // A session left without an answer answers an error, unless its block had no Info.
  ~ExchangeSession();
  ExchangeSession(const ExchangeSession&) = delete;
  ExchangeSession& operator=(const ExchangeSession&) = delete;

  ParamBlock& params() const { return *m_param->data(); }
  const RunBlockNames& names() const { return m_names; }

  // Bounded tries; a block without Info ends the tries at once and is not answered later.
  ParamLock lockParams(int tries);
  // Opens a data block of bytes (throws as CZVIPC does); the session owns it.
  CZVIPC<std::uint8_t>& openData(const std::string& name);
  bool lockData(CZVIPC<std::uint8_t>& block, int tries);
  // The data blocks' locks released (the answer does it too).
  void unlockData();
  // figureFault over the first two data blocks.
  const char* figureFault() const { return zv::ipc::figureFault(params(), m_data.at(0)->count(), m_data.at(1)->count()); }

  // The answer: data blocks unlocked, the message (if any) with its terminator, the
  // status, the parameter block unlocked.
  void answer(IpcStatus status, const char* message);
  bool answered() const { return m_answered; }

private:
  ExchangeSession(RunBlockNames names, std::unique_ptr<CZVIPC<ParamBlock>> param)
      : m_names(std::move(names)), m_param(std::move(param)) {}

  RunBlockNames m_names;
  std::unique_ptr<CZVIPC<ParamBlock>> m_param;
  std::vector<std::unique_ptr<CZVIPC<std::uint8_t>>> m_data;
  std::vector<bool> m_dataLocked;
  bool m_paramLocked = false;
  bool m_answered = false;
  bool m_answerable = true;
};

}  // namespace zv::ipc
