// Per-run block names and the removal of blocks whose run has ended.
#include "plugin/ipc/run_names.h"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "plugin/ipc/ipc_layout.h"
#include "plugin/ipc/shm_folder.h"
#include "platform/win/process.h"

namespace zv::ipc {

namespace {

bool allDigits(const std::string& s, std::size_t from, std::size_t to) {
  if (from >= to || to - from > 10) return false;
  for (std::size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The process id at the start of a tag ("<pid>-<count>..."), 0 when there is none.
pid_t tagProcess(const std::string& rest) {
  const std::size_t dash = rest.find('-');
  if (dash == std::string::npos || !allDigits(rest, 0, dash)) return 0;
  const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
  return pid > 0 && pid <= 0x3FFFFFFF ? pid_t(pid) : 0;
}

}  // namespace

RunBlockNames runBlockNames(zv::Product product, const std::string& tag) {
  const IpcBlockNames base = ipcBlockNames(product);
  const std::string suffix = tag.empty() ? std::string() : "." + tag;
  return {base.param + suffix, base.pixels + suffix, base.profile + suffix};
}

std::string newRunTag() {
  static std::atomic<unsigned> count{0};
  return std::to_string(::getpid()) + "-" + std::to_string(count.fetch_add(1) + 1);
}

bool isRunTag(const std::string& text) {
  const std::size_t dash = text.find('-');
  return dash != std::string::npos && allDigits(text, 0, dash) && allDigits(text, dash + 1, text.size());
}

bool runTagFromEnvironment(std::string* tag) {
  tag->clear();
  const char* value = std::getenv(kRunTagVariable);
  if (!value) return true;
  if (!isRunTag(value)) return false;
  *tag = value;
  return true;
}

bool runBlockNamesFromEnvironment(zv::Product product, const char* program, RunBlockNames* names) {
  std::string tag;
  if (!runTagFromEnvironment(&tag)) {
    std::fprintf(stderr, "%s: %s does not name a filter run\n", program, kRunTagVariable);
    return false;
  }
  // Only the program a run started opens its blocks: another program given the tag (stray,
  // or forged) would take the run's answer or its locks from it.
  if (!tag.empty() && tagProcess(tag) != ::getppid()) {
    std::fprintf(stderr, "%s: %s names a run of another process, not of the one that started this program\n", program,
                 kRunTagVariable);
    return false;
  }
  *names = runBlockNames(product, tag);
  return true;
}

void removeEndedRunBlocks(zv::Product product) {
  std::string why;
  const std::string folder = prepareShmFolder(&why);
  if (folder.empty()) return;  // creating the blocks will say why
  const IpcBlockNames base = ipcBlockNames(product);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    for (const char* prefix : {base.param, base.pixels, base.profile}) {
      const std::string start = std::string(prefix) + ".";
      if (name.compare(0, start.size(), start) != 0) continue;
      const pid_t pid = tagProcess(name.substr(start.size()));
      if (pid > 0 && !zvwin::isProcessAlive(pid)) ::unlink((folder + "/" + name).c_str());
      break;
    }
  }
  ::closedir(dir);
}

}  // namespace zv::ipc
