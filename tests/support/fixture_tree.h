// Fixture trees for the tests that scan a source tree: files given by their path in the
// tree and their text, written with the folders on their paths under a test's temporary
// folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace zvtest {

using TreeFiles = std::vector<std::pair<const char*, const char*>>;  // path, text

inline void writeTree(const TempFolder& root, const TreeFiles& files) {
  for (const auto& [path, text] : files) {
    const std::filesystem::path p = std::filesystem::path(root.path) / path;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
}

}  // namespace zvtest
