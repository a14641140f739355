// A stand-in for a product's user-interface program in the tests: built under
// the program's file name, it opens the exchange blocks of its product and
// answers as ZV_FAKEUI_MODE says:
//   invert         inverts the pixels, sets the record's slot at offset 8 to
//                  0.5 + show-dialog flag, answers 0
//   cancel         answers 1
//   error:TEXT     answers 2 with TEXT
//   status:N       answers N
//   silent-exit    opens the blocks and ends without answering
//   exit           ends at once without touching anything
//   detach         starts a helper that leaves the session (setsid) and ignores the request
//                  to end, logs its number as "helper", and ends at once without answering
//   late-exit      ends without answering after a short while
//   wait           never answers (until ended from outside)
//   stop           stops itself (SIGSTOP) with the blocks open, as a program halted
//                  from outside: it neither answers nor acts on a request to end
//   answer-and-wait  (masking) answers like invert, then keeps running
//   cut-pixels     cuts the pixel block's file to nothing, then answers like invert
//                  (its own writes land in its zero pages)
//   regrow-pixels  cuts the pixel block's file and makes it as long again (all
//                  zeros), then answers like invert
//   cut-params     cuts the parameter block's file to nothing and waits a little
//                  without answering
// The masking program inverts the mask plane instead and sets the hardness to
// 3.5 before any answer; it releases its blocks before it writes the status.
// What it found is written to ZV_FAKEUI_LOG as "key=value" lines.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "plugin/ipc/czvipc.h"
#include "plugin/ipc/run_names.h"
#include "plugin/ipc/shm_folder.h"

namespace {

std::FILE* gLog = nullptr;

void logLine(const char* key, const std::string& value) {
  if (gLog) std::fprintf(gLog, "%s=%s\n", key, value.c_str());
}

// The file of a block of this run.
std::string blockFile(const std::string& name) {
  std::string why;
  return zv::ipc::shmFilePath(name, false, &why);
}

// Cuts a block's file to the given length.
void cutFile(const std::string& name, off_t length) {
  if (::truncate(blockFile(name).c_str(), length) != 0) logLine("error", "cannot cut " + name);
}

template <class Block>
int run(zv::Product product, const std::string& mode) {
  std::string tag;
  if (!zv::ipc::runTagFromEnvironment(&tag)) return 3;
  const zv::ipc::RunBlockNames names = zv::ipc::runBlockNames(product, tag);
  CZVIPC<Block> param(names.param.c_str(), 0);
  Block* pb = param.data();
  param.lock();
  CZVIPC<std::uint8_t> pixels(names.pixels.c_str(), 0);
  pixels.lock();
  CZVIPC<std::uint8_t> profile(names.profile.c_str(), 0);
  double slot8 = 0;
  std::memcpy(&slot8, pb->piParam + 8, 8);
  logLine("show", std::to_string(pb->showDialog));
  logLine("status", std::to_string(pb->status));
  logLine("width", std::to_string(pb->width));
  logLine("height", std::to_string(pb->height));
  logLine("rowBytes", std::to_string(pb->rowBytes));
  logLine("bpc", std::to_string(pb->bytesPerChannel));
  logLine("iccSize", std::to_string(pb->iccSize));
  logLine("profileCount", std::to_string(profile.count()));
  logLine("pixelCount", std::to_string(pixels.count()));
  logLine("slot8", std::to_string(slot8));
  if (pb->iccSize > 0) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", profile.data()[0]);
    logLine("iccFirst", hex);
  }
  // Bytes behind the rows of the pixel block: the first padding byte and the tail.
  if (pb->rowBytes > pb->width * 3 * pb->bytesPerChannel)
    logLine("padByte", std::to_string(pixels.data()[pb->width * 3 * pb->bytesPerChannel]));
  logLine("guardsOk", pixels.memVerify() && param.memVerify() ? "1" : "0");
  if (gLog) std::fflush(gLog);

  if (mode == "wait") {
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
  }
  if (mode == "stop") {
    ::raise(SIGSTOP);
    return 0;
  }
  if (mode == "silent-exit") return 0;
  if (mode == "late-exit") {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
  }
  if (mode == "cut-params") {
    cutFile(names.param, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return 0;
  }
  if (mode == "cut-pixels") cutFile(names.pixels, 0);
  if (mode == "regrow-pixels") {
    const off_t bytes = off_t(pixels.mappedBytes());
    cutFile(names.pixels, 0);
    cutFile(names.pixels, bytes);
  }
  if (mode == "invert" || mode.ends_with("-pixels")) {
    int samples = pb->width * 3;
    for (int y = 0; y < pb->height; ++y) {
      std::uint8_t* row = pixels.data() + std::size_t(y) * std::size_t(pb->rowBytes);
      for (int i = 0; i < samples; ++i) {
        if (pb->bytesPerChannel == 1) {
          row[i] = static_cast<std::uint8_t>(255 - row[i]);
        } else {
          std::uint16_t v;
          std::memcpy(&v, row + 2 * i, 2);
          v = static_cast<std::uint16_t>(32768 - v);
          std::memcpy(row + 2 * i, &v, 2);
        }
      }
    }
    double answer = 0.5 + pb->showDialog;
    std::memcpy(pb->piParam + 8, &answer, 8);
    __atomic_store_n(&pb->status, std::uint8_t{IPC_STATUS_OK}, __ATOMIC_RELEASE);
  } else if (mode == "cancel") {
    __atomic_store_n(&pb->status, std::uint8_t{IPC_STATUS_CANCELLED}, __ATOMIC_RELEASE);
  } else if (mode.rfind("error:", 0) == 0) {
    setIpcMessage(pb->message, mode.c_str() + 6);
    __atomic_store_n(&pb->status, std::uint8_t{IPC_STATUS_ERROR}, __ATOMIC_RELEASE);
  } else if (mode.rfind("status:", 0) == 0) {
    __atomic_store_n(&pb->status, static_cast<std::uint8_t>(std::atoi(mode.c_str() + 7)), __ATOMIC_RELEASE);
  }
  pixels.unlock();
  param.unlock();
  return 0;
}

std::string hexBytes(const std::uint8_t* p, int n) {
  std::string text;
  char hex[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", p[i]);
    text += hex;
  }
  return text;
}

int runMask(const std::string& mode) {
  std::string tag;
  if (!zv::ipc::runTagFromEnvironment(&tag)) return 3;
  const zv::ipc::RunBlockNames names = zv::ipc::runBlockNames(zv::Product::Matuk, tag);
  CZVIPC<MaskIpcParamBlock> param(names.param.c_str(), 0);
  MaskIpcParamBlock* pb = param.data();
  CZVIPC<std::uint8_t> mask(names.pixels.c_str(), 0);
  CZVIPC<std::uint8_t> colour(names.profile.c_str(), 0);
  mask.lock();
  colour.lock();
  logLine("show", std::to_string(pb->showDialog));
  logLine("status", std::to_string(pb->status));
  logLine("width", std::to_string(pb->width));
  logLine("height", std::to_string(pb->height));
  logLine("colourRowBytes", std::to_string(pb->colourRowBytes));
  logLine("maskRowBytes", std::to_string(pb->maskRowBytes));
  logLine("hasLayerMask", std::to_string(pb->hasLayerMask));
  logLine("maskCount", std::to_string(mask.count()));
  logLine("colourCount", std::to_string(colour.count()));
  logLine("mode", std::to_string(pb->params.mode));
  logLine("hardness", std::to_string(pb->params.hardness));
  logLine("maskRow0", hexBytes(mask.data(), pb->width));
  logLine("colour0", hexBytes(colour.data(), 4));
  logLine("guardsOk", mask.memVerify() && colour.memVerify() && param.memVerify() ? "1" : "0");
  if (gLog) std::fflush(gLog);
  if (mode == "wait") {
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
  }
  if (mode == "silent-exit") return 0;
  pb->params.hardness = 3.5;
  std::uint8_t status = IPC_STATUS_OK;
  if (mode == "invert" || mode == "answer-and-wait") {
    for (int y = 0; y < pb->height; ++y)
      for (int x = 0; x < pb->width; ++x) {
        std::uint8_t& m = mask.data()[std::size_t(y) * std::size_t(pb->maskRowBytes) + std::size_t(x)];
        m = static_cast<std::uint8_t>(255 - m);
      }
  } else if (mode == "cancel") {
    status = IPC_STATUS_CANCELLED;
  } else if (mode.rfind("error:", 0) == 0) {
    setIpcMessage(pb->message, mode.c_str() + 6);
    status = IPC_STATUS_ERROR;
  } else if (mode.rfind("status:", 0) == 0) {
    status = static_cast<std::uint8_t>(std::atoi(mode.c_str() + 7));
  }
  mask.unlock();
  colour.unlock();
  __atomic_store_n(&pb->status, status, __ATOMIC_RELEASE);
  if (mode == "answer-and-wait")
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* logPath = std::getenv("ZV_FAKEUI_LOG");
  if (logPath) gLog = std::fopen(logPath, "w");
  const char* modeText = std::getenv("ZV_FAKEUI_MODE");
  std::string mode = modeText ? modeText : "invert";
  char cwd[4096] = "";
  if (!::getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  logLine("pid", std::to_string(::getpid()));
  logLine("argc", std::to_string(argc));
  logLine("cwd", cwd);
  if (gLog) std::fflush(gLog);
  if (mode == "exit") return 3;
  if (mode == "detach") {
    const pid_t helper = ::fork();
    if (helper == 0) {
      ::setsid();
      ::signal(SIGTERM, SIG_IGN);
      ::alarm(120);  // never left behind for long, whatever the outcome
      for (;;) ::pause();
    }
    logLine("helper", std::to_string(helper));
    if (gLog) std::fclose(gLog);
    return 3;
  }
  std::string name = argv[0];
  name = name.substr(name.find_last_of('/') + 1);
  int rc = 1;
  try {
    if (name == "zvbrivo4_x64") rc = run<BrivoIpcParamBlock>(zv::Product::Brivo, mode);
    else if (name == "zvhushel4_x64") rc = run<HushelIpcParamBlock>(zv::Product::Hushel, mode);
    else if (name == "zvglemo3_x64") rc = run<GlemoIpcParamBlock>(zv::Product::Glemo, mode);
    else if (name == "zvmatuk2_x64") rc = runMask(mode);
    else logLine("error", "unknown program " + name);
  } catch (int code) {
    logLine("error", std::to_string(code));
  } catch (const std::exception& e) {
    logLine("error", e.what());
  }
  if (gLog) std::fclose(gLog);
  return rc;
}
