// The exchange session's steps, instantiated for both parameter-block layouts: the
// filter programs' (one per record size) and the masking program's.
#include "plugin/ipc/exchange_session.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "plugin/trace/zvtrace.h"

namespace zv::ipc {

// Any nonzero result, a missing Info block included, counts as a failed try and is followed by a
// sleep, so 20000 tries last at least 20 seconds. The caller must unlock after true.
bool lockBounded(CZVIPCBase& block, int tries) {
  for (int i = 0; i < tries; ++i) {
    if (block.lock() == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Figures are widened to 64 bits before 4 * w is formed, so a huge width cannot overflow. Width 5
// and height 2 with row bytes 20 and 8 need 40 colour bytes and 16 mask bytes.
const char* figureFault(const MaskIpcParamBlock& pb, std::uint64_t maskCount, std::uint64_t colourCount) {
  const std::int64_t w = pb.width, h = pb.height, cb = pb.colourRowBytes, mb = pb.maskRowBytes;
  if (w < 1 || h < 1 || cb < 4 * w || mb < w)
    return "IPC memory verify fail";
  // Both row sizes and the height are positive by now, so the unsigned casts keep their values.
  if (std::uint64_t(cb) * std::uint64_t(h) > colourCount || std::uint64_t(mb) * std::uint64_t(h) > maskCount)
    return "IPC memory verify fail";
  return nullptr;
}

template <class ParamBlock>
std::unique_ptr<ExchangeSession<ParamBlock>> ExchangeSession<ParamBlock>::open(zv::Product product,
                                                                               const char* program,
                                                                               const char* startHint) {
  // The shim names its run's blocks through the environment (plugin/ipc/run_names.h).
  RunBlockNames names;
  if (!runBlockNamesFromEnvironment(product, program, &names))
    return nullptr;
  // Started by hand without a shim: no blocks to open, nothing to answer.
  std::unique_ptr<CZVIPC<ParamBlock>> param;
  // Count 0 opens an existing block. The constructor throws integer codes as well as library
  // exceptions, hence the catch-all.
  try {
    param = std::make_unique<CZVIPC<ParamBlock>>(names.param.c_str(), 0);
  } catch (...) {
    std::fprintf(stderr, "%s: no exchange blocks to read (%s)\n", program, startHint);
    return nullptr;
  }
  // params() dereferences the mapping unchecked, so a session must not exist without at least one
  // element.
  if (param->count() < 1 || !param->data()) {
    std::fprintf(stderr, "%s: the parameter block is empty\n", program);
    return nullptr;
  }
  return std::unique_ptr<ExchangeSession>(new ExchangeSession(std::move(names), std::move(param)));
}

// Runs before the members are destroyed, so the parameter block is still mapped when the answer is
// written.
template <class ParamBlock>
ExchangeSession<ParamBlock>::~ExchangeSession() {
  if (!m_answered && m_answerable)
    answer(IPC_STATUS_ERROR, "the program ended without an answer");
}

// Tells a missing Info block from a held lock, which lockBounded cannot; only the former stops the
// tries early and silences the destructor.
template <class ParamBlock>
ParamLock ExchangeSession<ParamBlock>::lockParams(int tries) {
  for (int i = 0; i < tries; ++i) {
    const int rc = m_param->lock();
    if (rc == CZVIPC_NO_INFO) {
      TraceText("ZQ-Main(), get param from IPC", "shared memory is empty!!");
      m_answerable = false;
      return ParamLock::NoInfo;
    }
    if (rc == 0) {
      m_paramLocked = true;
      return ParamLock::Taken;
    }
    TraceText("ZQ-Main(), get param from IPC", "lock failure");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ParamLock::Held;
}

// If opening throws, neither vector has grown, so their indexes stay paired. The returned
// reference survives later calls because the vector holds pointers. Opening order matters:
// figureFault() takes blocks 0 and 1.
template <class ParamBlock>
CZVIPC<std::uint8_t>& ExchangeSession<ParamBlock>::openData(const std::string& name) {
  m_data.push_back(std::make_unique<CZVIPC<std::uint8_t>>(name.c_str(), 0));
  m_dataLocked.push_back(false);
  return *m_data.back();
}

template <class ParamBlock>
bool ExchangeSession<ParamBlock>::lockData(CZVIPC<std::uint8_t>& block, int tries) {
  for (std::size_t i = 0; i < m_data.size(); ++i)
    if (m_data[i].get() == &block) {
      // The lock is recursive: taking it again would need a second unlock, but unlockData releases
      // each block once.
      if (!m_dataLocked[i])
        m_dataLocked[i] = lockBounded(block, tries);
      return m_dataLocked[i];
    }
  return false;
}

template <class ParamBlock>
void ExchangeSession<ParamBlock>::unlockData() {
  for (std::size_t i = 0; i < m_data.size(); ++i)
    if (m_dataLocked[i]) {
      m_data[i]->unlock();
      m_dataLocked[i] = false;
    }
}

// A null message leaves the field as it was. The parameter lock is released only if lockParams
// took it.
template <class ParamBlock>
void ExchangeSession<ParamBlock>::answer(IpcStatus status, const char* message) {
  // The host reads the blocks once the status changes: they are free before it does.
  unlockData();
  ParamBlock& pb = params();
  if (message)
    setIpcMessage(pb.message, message);
  // The release store keeps the message write ahead of the status, so a reader that acquires the
  // new status also sees the text.
  __atomic_store_n(&pb.status, static_cast<std::uint8_t>(status), __ATOMIC_RELEASE);
  m_answered = true;
  if (m_paramLocked)
    m_param->unlock();
  m_paramLocked = false;
}

// The member templates are defined in this file, so a parameter block with a new record size needs
// its own line here to link. Products with equal record sizes share one.
template class ExchangeSession<MaskIpcParamBlock>;
template class ExchangeSession<IpcParamBlock<144>>;
template class ExchangeSession<IpcParamBlock<160>>;
template class ExchangeSession<IpcParamBlock<80>>;
template class ExchangeSession<IpcParamBlock<72>>;

}  // namespace zv::ipc
