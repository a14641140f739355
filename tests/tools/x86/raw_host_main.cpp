// zvrawhost: the host program's filter run for tests that drive a module of either
// word size: the document is a raw host image file (tests/support/raw_host_image.h)
// instead of a PNG or TIFF, so the 32-bit build needs no image library. The run is
// FilterHost's, as in zvhost: the filter's message boxes appear on standard error,
// the result code on standard output ("result: N"), exit 0 when the filter answered
// 0, 1 when it failed, 2 for bad arguments or files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "tests/support/raw_host_image.h"
#include "tools/cli_arguments.h"
#include "tools/host/filter_host.h"
#include "zvutils/guarded_main.h"

namespace {

constexpr int kMaxRowPad = 65536;

void usage() {
  std::fprintf(stderr,
               "usage: zvrawhost --plugin MODULE --in RAW [--out RAW] [options]\n"
               "  --play FILE          play back a recorded descriptor\n"
               "  --dialog | --no-dialog  playback with or without the filter's dialog (default: with)\n"
               "  --record FILE        keep the descriptor the filter recorded\n"
               "  --row-pad N          extra bytes (0..65536) in every row handed to the filter\n");
}

int run(int argc, char** argv) {
  std::string plugin, in, out, play, recordPath;
  bool dialog = true;
  zvhost::FilterHost host;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc && a != "--dialog" && a != "--no-dialog") {
      usage();
      return 2;
    }
    if (a == "--plugin") plugin = argv[++i];
    else if (a == "--in") in = argv[++i];
    else if (a == "--out") out = argv[++i];
    else if (a == "--play") play = argv[++i];
    else if (a == "--record") recordPath = argv[++i];
    else if (a == "--dialog") dialog = true;
    else if (a == "--no-dialog") dialog = false;
    else if (a == "--row-pad") {
      int pad = 0;
      if (!zvcli::parseInteger(argv[++i], 0, kMaxRowPad, &pad)) {
        std::fprintf(stderr, "zvrawhost: bad value '%s' for --row-pad\n", argv[i]);
        return 2;
      }
      host.settings().extraInRowBytes = host.settings().extraOutRowBytes = pad;
    } else {
      usage();
      return 2;
    }
  }
  if (plugin.empty() || in.empty()) {
    usage();
    return 2;
  }
  std::string error;
  if (!host.loadModule(plugin, &error)) {
    std::fprintf(stderr, "zvrawhost: cannot load %s: %s\n", plugin.c_str(), error.c_str());
    return 2;
  }
  if (!zvtest::readRawImage(in, &host.image(), &error)) {
    std::fprintf(stderr, "zvrawhost: %s\n", error.c_str());
    return 2;
  }
  bool withParameters = true;
  if (!play.empty()) {
    Handle d = zvhost::readDescriptorFile(play.c_str());
    if (!d) {
      std::fprintf(stderr, "zvrawhost: cannot read descriptor %s\n", play.c_str());
      return 2;
    }
    host.setPlayback(d, dialog);
    zvhost::disposeHandle(d);
    withParameters = false;  // a played step keeps its recorded parameters
  }
  const int16 result = host.runFilter(withParameters);
  std::printf("result: %d\n", result);
  if (!host.lastAdvanceError().empty()) std::fprintf(stderr, "zvrawhost: %s\n", host.lastAdvanceError().c_str());
  if (!recordPath.empty() && host.recordedDescriptor() &&
      !zvhost::writeDescriptorFile(host.recordedDescriptor(), recordPath.c_str())) {
    std::fprintf(stderr, "zvrawhost: cannot write %s\n", recordPath.c_str());
    return 2;
  }
  if (result == 0 && !out.empty() && !zvtest::writeRawImage(out, host.image(), &error)) {
    std::fprintf(stderr, "zvrawhost: %s\n", error.c_str());
    return 2;
  }
  return result == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvrawhost", [&] { return run(argc, argv); });
}
