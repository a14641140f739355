// zvhost: runs a filter module on an image file the way a host application
// does, and writes the result. The filter's message boxes appear on standard
// error; the result code is printed on standard output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "tools/host/filter_host.h"
#include "tools/host/module_info.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: zvhost --plugin MODULE --in IMAGE [--out IMAGE] [options]\n"
               "  --about              call About only\n"
               "  --info               print the module's property list only\n"
               "  --no-parameters      skip the Parameters selector (repeat the last filter)\n"
               "  --play FILE          play back a recorded descriptor\n"
               "  --dialog | --no-dialog  playback with or without the filter's dialog (default: with)\n"
               "  --record FILE        keep the descriptor the filter recorded\n"
               "  --icc FILE           pass this profile instead of the image's own\n"
               "  --no-icc             offer no profile\n"
               "  --rect L,T,R,B       filter rectangle (default: the whole image)\n"
               "  --row-pad N          extra bytes in every row handed to the filter\n"
               "  --mode N             image mode to announce\n"
               "  --no-big             offer only 16-bit rectangles\n"
               "  --background         the layer has no transparency (alpha is ignored)\n"
               "  --locked-transparency  the layer's transparency may not be changed\n"
               "  --layer-mask FILE    the layer's mask: the first channel of an image of the same size and depth\n"
               "  --out-layer-mask FILE  write the layer mask after the run (as a grey RGB image)\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin, in, out, play, recordPath, iccPath, layerMaskPath, outLayerMaskPath;
  bool infoOnly = false;
  bool aboutOnly = false, withParameters = true, dialog = true, noIcc = false, background = false;
  zvhost::FilterHost host;
  zvhost::HostSettings& s = host.settings();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--plugin") plugin = next();
    else if (a == "--in") in = next();
    else if (a == "--out") out = next();
    else if (a == "--about") aboutOnly = true;
    else if (a == "--info") infoOnly = true;
    else if (a == "--no-parameters") withParameters = false;
    else if (a == "--play") play = next();
    else if (a == "--dialog") dialog = true;
    else if (a == "--no-dialog") dialog = false;
    else if (a == "--record") recordPath = next();
    else if (a == "--icc") iccPath = next();
    else if (a == "--no-icc") noIcc = true;
    else if (a == "--rect") {
      VRect r{};
      if (std::sscanf(next(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4) {
        usage();
        return 2;
      }
      s.filterRect = r;
    } else if (a == "--row-pad") s.extraInRowBytes = s.extraOutRowBytes = std::atoi(next());
    else if (a == "--mode") s.imageMode = static_cast<int16>(std::atoi(next()));
    else if (a == "--no-big") s.bigDocument = false;
    else if (a == "--background") background = true;
    else if (a == "--locked-transparency") s.transparencyLocked = true;
    else if (a == "--layer-mask") layerMaskPath = next();
    else if (a == "--out-layer-mask") outLayerMaskPath = next();
    else {
      usage();
      return 2;
    }
  }
  if (plugin.empty() || (!aboutOnly && !infoOnly && in.empty())) {
    usage();
    return 2;
  }
  std::string error;
  if (infoOnly) {
    zvhost::ModuleProperties properties;
    if (!zvhost::readModuleProperties(plugin, &properties, &error)) {
      std::fprintf(stderr, "zvhost: %s\n", error.c_str());
      return 2;
    }
    for (const auto& [key, value] : properties) std::printf("%s: %s\n", key.c_str(), value.c_str());
    return 0;
  }
  if (!host.loadModule(plugin, &error)) {
    std::fprintf(stderr, "zvhost: cannot load %s: %s\n", plugin.c_str(), error.c_str());
    return 2;
  }
  if (aboutOnly) {
    int16 r = host.about();
    std::printf("result: %d\n", r);
    return r == 0 ? 0 : 1;
  }
  if (!zvhost::readImage(in, &host.image(), &error)) {
    std::fprintf(stderr, "zvhost: %s\n", error.c_str());
    return 2;
  }
  zvhost::HostImage& doc = host.image();
  if (background) {
    doc.hasTransparency = false;
    doc.transparency.clear();
  }
  if (!layerMaskPath.empty()) {
    zvhost::HostImage mask;
    if (!zvhost::readImage(layerMaskPath, &mask, &error)) {
      std::fprintf(stderr, "zvhost: %s\n", error.c_str());
      return 2;
    }
    if (mask.width != doc.width || mask.height != doc.height || mask.bytesPerChannel != doc.bytesPerChannel) {
      std::fprintf(stderr, "zvhost: the layer mask must match the image in size and depth\n");
      return 2;
    }
    std::vector<std::uint8_t> transparency = doc.transparency;
    doc.addLayerPlanes(doc.hasTransparency, true, 0);
    doc.transparency = transparency;
    for (std::int32_t y = 0; y < doc.height; ++y)
      for (std::int32_t x = 0; x < doc.width; ++x)
        std::memcpy(doc.samplePtr(x, y, doc.planeCount() - 1), mask.samplePtr(x, y, 0),
                    std::size_t(doc.bytesPerChannel));
  }
  if (noIcc) s.canUseICCProfiles = false;
  if (!iccPath.empty()) {
    std::vector<std::uint8_t> icc;
    if (!zvhost::readFileBytes(iccPath, &icc)) {
      std::fprintf(stderr, "zvhost: cannot read %s\n", iccPath.c_str());
      return 2;
    }
    host.setProfile(icc);
  }
  if (!play.empty()) {
    Handle d = zvhost::readDescriptorFile(play.c_str());
    if (!d) {
      std::fprintf(stderr, "zvhost: cannot read descriptor %s\n", play.c_str());
      return 2;
    }
    host.setPlayback(d, dialog);
    zvhost::disposeHandle(d);
    withParameters = false;  // a played step keeps its recorded parameters
  }
  int16 result = host.runFilter(withParameters);
  std::printf("result: %d\n", result);
  if (!host.lastAdvanceError().empty()) std::fprintf(stderr, "zvhost: %s\n", host.lastAdvanceError().c_str());
  if (!recordPath.empty() && host.recordedDescriptor() &&
      !zvhost::writeDescriptorFile(host.recordedDescriptor(), recordPath.c_str())) {
    std::fprintf(stderr, "zvhost: cannot write %s\n", recordPath.c_str());
    return 2;
  }
  if (result == 0 && !out.empty() && !zvhost::writeImage(out, host.image(), &error)) {
    std::fprintf(stderr, "zvhost: %s\n", error.c_str());
    return 2;
  }
  if (result == 0 && !outLayerMaskPath.empty() && doc.hasLayerMask) {
    zvhost::HostImage mask;
    mask.allocate(doc.width, doc.height, doc.bytesPerChannel);
    for (std::int32_t y = 0; y < doc.height; ++y)
      for (std::int32_t x = 0; x < doc.width; ++x)
        for (int c = 0; c < 3; ++c)
          std::memcpy(mask.samplePtr(x, y, c), doc.samplePtr(x, y, doc.planeCount() - 1),
                      std::size_t(doc.bytesPerChannel));
    if (!zvhost::writeImage(outLayerMaskPath, mask, &error)) {
      std::fprintf(stderr, "zvhost: %s\n", error.c_str());
      return 2;
    }
  }
  return result == 0 ? 0 : 1;
}
