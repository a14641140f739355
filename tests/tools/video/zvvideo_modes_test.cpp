// zvvideo's modes as --help describes them: each takes or refuses --size, --grain and
// --field-order, and takes the sample depths it works on, before any input is read (an
// option taken lets the run go on to the input, which here is missing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the zvvideo program on an input path that is never created and judges from its stderr
// whether a mode accepted an option. Each table row becomes one test of five runs: one for each of
// three options, then one for each of two sample depths. Acceptance and refusal both end in exit
// code 2, so only the message tells them apart: a complaint about the unreadable input means the
// option got through, a complaint naming the mode means it did not.
struct ModeRow {
  std::string name;
  bool takesSize;
  bool takesGrain;
  bool takesFieldOrder;
  int depth;  // the only sample depth the mode takes; 0: 8 and 16
};

class ZvvideoModes : public ::testing::TestWithParam<ModeRow> {};

TEST_P(ZvvideoModes, TakesItsOptionsAndDepths) {
  const ModeRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  // Nothing here writes this path, so a run whose options are accepted still stops at opening its
  // input.
  const std::string missing = folder.path + "/missing.y4m";
  const auto stderrOf = [&](const std::vector<std::string>& options) {
    std::vector<std::string> argv{ZVVIDEO, row.name};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"--frames", "2", missing, folder.path + "/out.y4m"});
    const zvtest::CapturedRun run = zvtest::runCapturing(argv, folder.path);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void
    // and this lambda returns the text.
    EXPECT_EQ(2, run.exitCode) << run.err;
    return run.err;
  };
  const std::string notRead = "cannot read " + missing;
  const auto expectTaken = [&](bool taken, const std::vector<std::string>& options, const std::string& option) {
    const std::string err = stderrOf(options);
    const std::string refusal = "mode " + row.name + " does not take " + option;
    // Both texts are matched word for word as substrings, so rewording either message in the
    // program means changing it here too.
    EXPECT_NE(std::string::npos, err.find(taken ? notRead : refusal)) << option << ": " << err;
  };
  expectTaken(row.takesSize, {"--size", "64x48"}, "--size");
  expectTaken(row.takesGrain, {"--grain", "4"}, "--grain");
  expectTaken(row.takesFieldOrder, {"--field-order", "bottom"}, "--field-order");
  for (const int depth : {8, 16}) {
    const std::string err = stderrOf({"--depth", std::to_string(depth)});
    // A row depth of 0 makes the needed depth equal the one being tried, so both runs must reach
    // the input. For filter16, trying 8 needs 16 and expects the advice to set --depth 16, while
    // trying 16 expects the unreadable input.
    const int needed = row.depth == 0 ? depth : row.depth;
    const std::string said = needed == depth ? notRead
                                             : "mode " + row.name + " takes " + std::to_string(needed) +
                                                   "-bit frames: set --depth " + std::to_string(needed);
    EXPECT_NE(std::string::npos, err.find(said)) << "--depth " << depth << ": " << err;
  }
}

// The name is passed to the program as its mode argument, so it must be spelled as on the command
// line. The flags follow in the order size, grain, field order.
INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoModes,
                         ::testing::Values(ModeRow{"convert", true, true, false, 0},
                                           ModeRow{"single2x", false, false, false, 0},
                                           ModeRow{"sharpen", false, false, false, 0},
                                           ModeRow{"tempfilt", false, false, false, 0},
                                           ModeRow{"filter", false, false, false, 8},
                                           ModeRow{"filter-argb", false, false, false, 8},
                                           ModeRow{"filter16", false, false, false, 16},
                                           ModeRow{"di", false, false, true, 8},
                                           ModeRow{"di-core", false, false, true, 8},
                                           ModeRow{"di-argb", false, false, true, 8},
                                           ModeRow{"rez2x", true, true, false, 0},
                                           ModeRow{"rezdi", true, false, true, 0},
                                           ModeRow{"rezdi2x", true, true, true, 0},
                                           ModeRow{"sr2x", false, false, false, 8},
                                           ModeRow{"sr2x-blur", false, false, false, 8},
                                           ModeRow{"sr2x-argb", false, false, false, 8},
                                           ModeRow{"sr2x-luma", false, false, false, 8}),
                         zvtest::ParamName());

}  // namespace
