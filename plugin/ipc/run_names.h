// Block names of one filter run. Every run of a shim gets blocks of its own: the
// product's names followed by "." and a tag of the run ("<host process id>-<count>"),
// handed to the program it starts through the environment entry ZV_EXCHANGE_RUN. Two
// runs of one product at once (two hosts, or several scripts on one temporary folder)
// then never open, replace or remove each other's blocks. A program started without
// the entry opens the product's names as they are.
#pragma once

#include <string>

#include "plugin/params/product.h"

namespace zv::ipc {

inline constexpr const char* kRunTagVariable = "ZV_EXCHANGE_RUN";

struct RunBlockNames {
  std::string param, pixels, profile;
};

// The blocks of a run; an empty tag gives the product's names.
RunBlockNames runBlockNames(zv::Product product, const std::string& tag);

// A tag no other run of this process or of another live process uses.
std::string newRunTag();

// The tag in ZV_EXCHANGE_RUN; empty when there is none. False when the entry is there
// but is no tag (the program must not guess then).
bool runTagFromEnvironment(std::string* tag);

// The blocks of the run the environment names, for a program serving product. False,
// with "PROGRAM: ZV_EXCHANGE_RUN does not name a filter run" on standard error, when the
// entry holds no tag, and with a line of its own when the run is not one of the process
// that started this program (the run's host is the program's parent).
bool runBlockNamesFromEnvironment(zv::Product product, const char* program, RunBlockNames* names);

// True when text has the form of a tag: digits, "-", digits.
bool isRunTag(const std::string& text);

// Removes the blocks of the product's runs whose host process has ended (a run that
// crashed leaves its blocks behind); the blocks of live runs stay.
void removeEndedRunBlocks(zv::Product product);

}  // namespace zv::ipc
