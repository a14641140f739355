// Where the backing files of the exchange blocks live. Both sides form the same
// path: $TMP (else the system temporary path) + "/boost_interprocess_" + user
// name, then a folder named by the boot time, then the block name. Creating or
// opening a block prepares the folders (mode 0700, refusing a base folder that is
// a symbolic link or belongs to someone else, so nobody else can read or plant an
// exchange) and deletes what earlier boots left in the base folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace zv::ipc {

// The base folder by the rule (not created).
std::string shmBaseFolder();

// 16 upper-case hex digits of the 8 bytes of the boot time, least significant
// byte first, high nibble first within each byte.
std::string bootStampText(std::uint64_t bootTime);

// Null when path is a real folder (not a link) owned by uid; otherwise why not.
// A folder of ours that others may enter is narrowed to mode 0700.
const char* checkOwnFolder(const std::string& path, uid_t uid);

// Creates and checks the base and boot folders and removes the entries of earlier
// boots. Returns the boot folder, or empty with *why set.
std::string prepareShmFolder(std::string* why);

// The file of a block: with prepare, after prepareShmFolder; without, only the
// path (empty when the base folder is unsafe or the boot time unknown).
std::string shmFilePath(const std::string& name, bool prepare, std::string* why);

// Removes a block's file by name, creating nothing. True when it is gone.
bool removeShmFile(const std::string& name);

}  // namespace zv::ipc
