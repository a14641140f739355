// Backing-file folder of the exchange blocks.
#include "plugin/ipc/shm_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/win/system.h"

namespace zv::ipc {

namespace {

// Turns a block name into a file path below a base folder of the user and a folder named by the
// boot time. Creating goes through prepareShmFolder, which makes and checks both folders, the
// outer one first, and then clears other entries from the base folder; lookup and removal form the
// same path and create nothing. A failure travels as an empty string with an optional reason, so a
// caller tests for empty before it uses a path.
bool validName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool bootFolderName(std::string* stamp) {
  std::uint64_t boot = 0;
  if (!zvwin::bootTime(&boot)) return false;
  *stamp = bootStampText(boot);
  return true;
}

// Creates a folder of ours when missing and checks what is there.
const char* makeOwnFolder(const std::string& path) {
  // EEXIST is no failure: another process may have made the folder first. The mode given here
  // applies only to a new folder, so an existing one gets its mode from the check below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return "cannot create the exchange folder";
  return checkOwnFolder(path, ::geteuid());
}

}  // namespace

std::string shmBaseFolder() {
  std::string tmp = zvwin::tempPath();
  if (tmp.size() > 1024) tmp.resize(1024);
  return tmp + "/boost_interprocess_" + zvwin::userName();
}

// The shift takes byte i, lowest first, so the text runs opposite to the usual way of writing the
// number: 0x0123456789ABCDEF gives "EFCDAB8967452301".
std::string bootStampText(std::uint64_t bootTime) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 8; ++i) {
    unsigned byte = static_cast<unsigned>(bootTime >> (8 * i)) & 0xFF;
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

const char* checkOwnFolder(const std::string& path, uid_t uid) {
  struct stat st;
  // lstat looks at the entry itself; stat would follow a link and report its target, and the link
  // test below could never hold.
  if (::lstat(path.c_str(), &st) != 0) return "the exchange folder is missing";
  if (S_ISLNK(st.st_mode)) return "the exchange folder is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "the exchange folder is not a folder";
  if (st.st_uid != uid) return "the exchange folder belongs to another user";
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return "cannot protect the exchange folder";
  return nullptr;
}

std::string prepareShmFolder(std::string* why) {
  std::string stamp;
  if (!bootFolderName(&stamp)) {
    if (why) *why = "the boot time is unknown";
    return {};
  }
  std::string base = shmBaseFolder();
  if (const char* err = makeOwnFolder(base)) {
    if (why) *why = std::string(err) + ": " + base;
    return {};
  }
  std::string boot = base + "/" + stamp;
  if (const char* err = makeOwnFolder(boot)) {
    if (why) *why = std::string(err) + ": " + boot;
    return {};
  }
  // Remove what earlier boots left; links are removed, never followed, and
  // nothing outside the base folder is touched. Stop at the first failure.
  if (DIR* dir = ::opendir(base.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      // The dot test also skips "." and "..", which would lead remove_all to the base folder
      // itself and its parent. Skipping the current stamp keeps the blocks now in use.
      if (name.empty() || name[0] == '.' || name == stamp) continue;
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::path(base) / name, ec);
      if (ec) break;
    }
    ::closedir(dir);
  }
  return boot;
}

std::string shmFilePath(const std::string& name, bool prepare, std::string* why) {
  if (!validName(name)) {
    if (why) *why = "invalid block name";
    return {};
  }
  if (prepare) {
    std::string boot = prepareShmFolder(why);
    return boot.empty() ? std::string() : boot + "/" + name;
  }
  std::string stamp;
  if (!bootFolderName(&stamp)) {
    if (why) *why = "the boot time is unknown";
    return {};
  }
  std::string base = shmBaseFolder();
  struct stat st;
  if (::lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    if (why) *why = "no usable exchange folder";
    return {};
  }
  return base + "/" + stamp + "/" + name;
}

bool removeShmFile(const std::string& name) {
  std::string path = shmFilePath(name, false, nullptr);
  if (path.empty()) return true;  // no folder, so no file
  // ENOENT counts as success, so removing a block twice still returns true.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace zv::ipc
