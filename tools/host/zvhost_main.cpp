// zvhost: runs a filter module on an image file the way a host application
// does, and writes the result. The filter's message boxes appear on standard
// error; the result code is printed on standard output.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "platform/win/msgbox.h"
#include "tools/cli_arguments.h"
#include "tools/host/child_time_limit.h"
#include "tools/host/default_time_limit.h"
#include "tools/host/filter_host.h"
#include "tools/host/module_info.h"
#include "zvutils/guarded_main.h"
#include "zvutils/call_threads.h"

namespace {

// The time limit of the run under way, if any.
std::atomic<const zvhost::ChildTimeLimit*> gRunLimit{nullptr};

}  // namespace

// The filter module's boxes (it has its own copy of the box layer) come here. Those that
// follow the end of its program at the time limit are not shown: the filter takes an ended
// program for a crash and asks for a report, where the host says what happened.
extern "C" __attribute__((visibility("default"))) int zvwinProcessMessageBox(void* owner, const char* text,
                                                                           const char* caption, unsigned type) {
  // Null outside runFilter, so boxes raised while the module loads or shows its About are
  // displayed normally.
  const zvhost::ChildTimeLimit* limit = gRunLimit.load();
  // The caller still needs an answer, so it gets the box's first button without anything being
  // shown.
  if (limit && limit->endedAProgram()) return zvwin::firstButton(type);
  return zvwin::showOnStandardError({owner, text ? text : "", caption ? caption : "", type});
}
// The function name above cannot be built from the constant, so this stops the build if the two
// drift apart.
static_assert(std::string_view(zvwin::kProcessMessageBoxSymbol) == "zvwinProcessMessageBox");

namespace {

// The ranges in this text are typed by hand: a change to kMaxRowPad, the --mode range or the
// default time limit has to be repeated here.
void usage() {
  std::fprintf(stdout,
               "usage: zvhost --plugin MODULE --in IMAGE [--out IMAGE] [options]\n"
               "  --about              call About only\n"
               "  --info               print the module's property list only\n"
               "  --no-parameters      skip the Parameters selector (repeat the last filter)\n"
               "  --play FILE          play back a recorded descriptor\n"
               "  --dialog | --no-dialog  playback with or without the filter's dialog (default: with)\n"
               "  --record FILE        keep the descriptor the filter recorded\n"
               "  --icc FILE           pass this profile instead of the image's own\n"
               "  --no-icc             offer no profile\n"
               "  --rect L,T,R,B       filter rectangle inside the image (default: the whole image)\n"
               "  --row-pad N          extra bytes (0..65536) in every row handed to the filter\n"
               "  --mode N             image mode (0..32767) to announce\n"
               "  --no-big             offer only 16-bit rectangles\n"
               "  --background         the layer has no transparency (alpha is ignored)\n"
               "  --layer              the image is a layer: its alpha is the transparency, fully opaque without one\n"
               "  --locked-transparency  the layer's transparency may not be changed\n"
               "  --transparency FILE  the layer's transparency: the first channel of a grey image of the same size\n"
               "  --layer-mask FILE    the layer's mask: the first channel of an image of the same size and depth\n"
               "  --out-layer-mask FILE  write the layer mask after the run (as a grey RGB image)\n"
               "  --time-limit SECONDS  once a run takes longer, end the programs the filter started, and\n"
               "                       those it starts later, with all they started; the run then fails\n"
               "                       (0: never; default 1800 for a run nobody sees: a playback without\n"
               "                       the dialog, or no display for the window; else never)\n");
}

constexpr int kMaxRowPad = 65536;
// One week, 604800 seconds.
constexpr int kMaxTimeLimitSeconds = 7 * 24 * 3600;
// 64 MiB, or 67108864 bytes; readFileBytes gets it as the limit for an --icc file.
constexpr std::uint64_t kMaxProfileBytes = 64u << 20;

// A rectangle as "L,T,R,B": four whole numbers 0..kMaxImageSide.
bool parseRect(std::string_view text, VRect* rect) {
  int v[4];
  for (int i = 0; i < 4; ++i) {
    // The first three numbers end at a comma and the fourth takes the rest of the text, so
    // anything after a further comma reaches parseInteger as part of that number.
    const std::size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos ||
        !zvcli::parseInteger(std::string(text.substr(0, comma)), 0, int(zvhost::kMaxImageSide), &v[i]))
      return false;
    text.remove_prefix(i < 3 ? comma + 1 : comma);
  }
  *rect = VRect{v[1], v[0], v[3], v[2]};
  // VRect starts with top, so the values are swapped in pairs: "10,20,110,220" gives top 20, left
  // 10, bottom 220, right 110. On a bad number the caller's rectangle is left as it was.
  return true;
}

// An empty rectangle stands for the whole image; any other lies inside it.
bool rectFits(const VRect& r, const zvhost::HostImage& image) {
  // Right and bottom lie one past the last pixel: on a 100x80 image 0,0,100,80 fits and 0,0,101,80
  // does not. Negative sides need no test because parseRect accepts none.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return true;
  return r.left < r.right && r.top < r.bottom && r.right <= image.width && r.bottom <= image.height;
}

// Returns the exit code of the refusal, which run() hands straight back.
int badOption(const std::string& option, const char* value) {
  return zv::refuseCommandLine("zvhost", ("bad value '" + std::string(value) + "' for " + option).c_str());
}

// The order matters: options first, then the module, the image, its extra planes, the profile and
// the descriptor, and last the run. Each step returns on failure, so the filter does not start
// with half its input. Nothing is written to the output files before the filter has returned.
int run(int argc, char** argv) {
  std::string plugin, in, out, play, recordPath, iccPath, layerMaskPath, outLayerMaskPath, transparencyPath;
  bool infoOnly = false;
  bool aboutOnly = false, withParameters = true, dialog = true, noIcc = false, background = false, layer = false;
  // 0 cannot stand for "not given", since --time-limit 0 asks for no limit.
  int timeLimitSeconds = -1;  // not given
  zvhost::FilterHost host;
  // A reference into the host: options stored through s take effect without being handed over
  // later.
  zvhost::HostSettings& s = host.settings();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument and moves i past it, so the loop does not read the value as an
    // option. It ends the process itself because a lambda cannot return from run(); no module is
    // loaded at that point.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) std::exit(zv::refuseCommandLine("zvhost", ("option " + a + " needs a value").c_str()));
      return argv[++i];
    };
    // Acts as soon as it is reached, so a bad option placed before it is refused first.
    if (a == "-h" || a == "--help") {
      usage();
      return zv::kExitDone;
    }
    // A repeated option overwrites the earlier value, so the last one counts.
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
      const char* value = next();
      if (!parseRect(value, &s.filterRect)) return badOption(a, value);
    } else if (a == "--row-pad") {
      const char* value = next();
      int pad = 0;
      if (!zvcli::parseInteger(value, 0, kMaxRowPad, &pad)) return badOption(a, value);
      // One value pads both the rows the filter reads and the rows it writes.
      s.extraInRowBytes = s.extraOutRowBytes = pad;
    } else if (a == "--mode") {
      const char* value = next();
      int mode = 0;
      if (!zvcli::parseInteger(value, 0, 32767, &mode)) return badOption(a, value);
      // 32767 is the largest int16, so the accepted range survives the cast.
      s.imageMode = static_cast<int16>(mode);
    }
    else if (a == "--time-limit") {
      const char* value = next();
      if (!zvcli::parseInteger(value, 0, kMaxTimeLimitSeconds, &timeLimitSeconds)) return badOption(a, value);
    }
    else if (a == "--no-big") s.bigDocument = false;
    else if (a == "--background") background = true;
    else if (a == "--layer") layer = true;
    else if (a == "--locked-transparency") s.transparencyLocked = true;
    else if (a == "--transparency") transparencyPath = next();
    else if (a == "--layer-mask") layerMaskPath = next();
    else if (a == "--out-layer-mask") outLayerMaskPath = next();
    else {
      return zv::refuseCommandLine("zvhost", ("unknown option " + a).c_str());
    }
  }
  // --about and --info work without an image, but both need the module.
  if (plugin.empty() || (!aboutOnly && !infoOnly && in.empty()))
    return zv::refuseCommandLine("zvhost", plugin.empty() ? "no --plugin MODULE" : "no --in IMAGE");
  if (layer && background) return zv::refuseCommandLine("zvhost", "--layer and --background contradict each other");
  std::string error;
  // Comes before loadModule: the list is read from the file, so none of the module's code runs.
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
  // About needs no image, so it ends here, before one is read.
  if (aboutOnly) {
    int16 r = host.about();
    std::printf("result: %d\n", r);
    return r == 0 ? 0 : 1;
  }
  if (!zvhost::readImage(in, &host.image(), &error)) {
    std::fprintf(stderr, "zvhost: %s\n", error.c_str());
    return 2;
  }
  // doc is the host's own image. The planes added below are what the filter works on, and after
  // the run doc shows its result.
  zvhost::HostImage& doc = host.image();
  // Tested here because the image size is not known while the options are parsed.
  if (!rectFits(s.filterRect, doc)) {
    std::fprintf(stderr, "zvhost: the filter rectangle must lie inside the %dx%d image\n", doc.width, doc.height);
    return 2;
  }
  if (background) {
    doc.hasTransparency = false;
    doc.transparency.clear();
  }
  // A layer of a document always has a transparency; a file without alpha is fully opaque.
  if (layer && !doc.hasTransparency) doc.addLayerPlanes(true, false, doc.bytesPerChannel == 1 ? 255u : 32768u);
  if (!transparencyPath.empty()) {
    zvhost::HostImage plane;
    if (!zvhost::readImage(transparencyPath, &plane, &error)) {
      std::fprintf(stderr, "zvhost: %s\n", error.c_str());
      return 2;
    }
    // Only the size has to match; a different depth is converted next.
    if (plane.width != doc.width || plane.height != doc.height) {
      std::fprintf(stderr, "zvhost: the transparency must match the image in size: the image is %dx%d, %s is %dx%d\n",
                   doc.width, doc.height, transparencyPath.c_str(), plane.width, plane.height);
      return 2;
    }
    // Has to come before the copy, which moves doc.bytesPerChannel bytes per sample and needs both
    // images at the same depth.
    zvhost::changeDepth(&plane, doc.bytesPerChannel);
    // Makes sure plane 3, behind the three colour planes, exists before the loop writes to it.
    doc.addLayerPlanes(true, false, 0);
    for (std::int32_t y = 0; y < doc.height; ++y)
      for (std::int32_t x = 0; x < doc.width; ++x)
        std::memcpy(doc.samplePtr(x, y, 3), plane.samplePtr(x, y, 0), std::size_t(doc.bytesPerChannel));
  }
  if (!layerMaskPath.empty()) {
    zvhost::HostImage mask;
    if (!zvhost::readImage(layerMaskPath, &mask, &error)) {
      std::fprintf(stderr, "zvhost: %s\n", error.c_str());
      return 2;
    }
    // Unlike the transparency, a mask is not converted, so its depth must match as well.
    if (mask.width != doc.width || mask.height != doc.height || mask.bytesPerChannel != doc.bytesPerChannel) {
      std::fprintf(stderr, "zvhost: the layer mask must match the image in size and depth\n");
      return 2;
    }
    // Set aside and put back after addLayerPlanes, which is called with a fill of 0, so that the
    // alpha loaded or filled in above is kept.
    std::vector<std::uint8_t> transparency = doc.transparency;
    doc.addLayerPlanes(doc.hasTransparency, true, 0);
    doc.transparency = transparency;
    // The mask is the last plane, whether or not a transparency comes before it; planeCount() - 1
    // therefore finds it in both cases.
    for (std::int32_t y = 0; y < doc.height; ++y)
      for (std::int32_t x = 0; x < doc.width; ++x)
        std::memcpy(doc.samplePtr(x, y, doc.planeCount() - 1), mask.samplePtr(x, y, 0),
                    std::size_t(doc.bytesPerChannel));
  }
  // A result the output file cannot hold is refused before anybody works on it.
  if (!out.empty() && !zvhost::formatCanHold(out, doc, &error)) {
    std::fprintf(stderr, "zvhost: %s\n", error.c_str());
    return 2;
  }
  if (noIcc) s.canUseICCProfiles = false;
  if (!iccPath.empty()) {
    std::vector<std::uint8_t> icc;
    std::string why;
    // why carries the reason, such as a file larger than kMaxProfileBytes.
    if (!zvhost::readFileBytes(iccPath, &icc, kMaxProfileBytes, &why)) {
      std::fprintf(stderr, "zvhost: cannot read the profile %s: %s\n", iccPath.c_str(), why.c_str());
      return 2;
    }
    host.setProfile(icc);
  }
  if (!play.empty()) {
    std::string why;
    Handle d = zvhost::readDescriptorFile(play.c_str(), &why);
    if (!d) {
      std::fprintf(stderr, "zvhost: cannot read descriptor %s: %s\n", play.c_str(), why.c_str());
      return 2;
    }
    host.setPlayback(d, dialog);
    // The handle belongs to this function, which frees it once setPlayback has returned.
    zvhost::disposeHandle(d);
    withParameters = false;  // a played step keeps its recorded parameters
  }
  // Only a missing option is replaced; an explicit 0 stays 0. The choice depends on whether
  // somebody can see the run: a playback, its dialog and the display all count.
  if (timeLimitSeconds < 0)
    timeLimitSeconds = zvhost::defaultTimeLimitSeconds(!play.empty(), dialog, zvhost::displayEnvironment());
  bool timedOut = false;
  int16 result = 0;
  {
    // Lives in a block of its own so that the limit covers the filter run and not the file work
    // before or after it.
    zvhost::ChildTimeLimit limit{std::chrono::seconds(timeLimitSeconds)};
    // From here on zvwinProcessMessageBox can ask whether the limit has ended a program.
    gRunLimit = &limit;
    result = host.runFilter(withParameters);
    // Cleared while limit still exists; otherwise a later box would read a destroyed object.
    gRunLimit = nullptr;
    // Copied out because limit is gone after the block, while the answer is needed below.
    timedOut = limit.endedAProgram();
  }
  // A run the limit cut short failed, whatever the filter answered: what it left is
  // not the work asked for.
  if (timedOut && result == 0) result = userCanceledErr;
  std::printf("result: %d\n", result);
  if (timedOut)
    std::fprintf(stderr,
                 "zvhost: the filter's program gave no answer within %d s (--time-limit) and was ended; "
                 "the image is left as it was\n",
                 timeLimitSeconds);
  if (!host.lastAdvanceError().empty()) std::fprintf(stderr, "zvhost: %s\n", host.lastAdvanceError().c_str());
  // Does not depend on result: a descriptor recorded before the filter failed is still written.
  if (!recordPath.empty() && host.recordedDescriptor() &&
      !zvhost::writeDescriptorFile(host.recordedDescriptor(), recordPath.c_str())) {
    std::fprintf(stderr, "zvhost: cannot write %s\n", recordPath.c_str());
    return zv::kExitFailed;
  }
  // Without --out the filter runs and its result code is printed, but no image is saved.
  if (result == 0 && !out.empty() && !zvhost::writeImage(out, host.image(), &error)) {
    std::fprintf(stderr, "zvhost: %s\n", error.c_str());
    return zv::kExitFailed;
  }
  // The mask may also come from the image file itself; if there is none, the option does nothing.
  if (result == 0 && !outLayerMaskPath.empty() && doc.hasLayerMask) {
    zvhost::HostImage mask;
    mask.allocate(doc.width, doc.height, doc.bytesPerChannel);
    // The same sample goes into all three colour channels, which makes the picture grey.
    for (std::int32_t y = 0; y < doc.height; ++y)
      for (std::int32_t x = 0; x < doc.width; ++x)
        for (int c = 0; c < 3; ++c)
          std::memcpy(mask.samplePtr(x, y, c), doc.samplePtr(x, y, doc.planeCount() - 1),
                      std::size_t(doc.bytesPerChannel));
    if (!zvhost::writeImage(outLayerMaskPath, mask, &error)) {
      std::fprintf(stderr, "zvhost: %s\n", error.c_str());
      return zv::kExitFailed;
    }
  }
  // The exit code tells only success from failure; the filter's own number is on the "result:"
  // line.
  return result == 0 ? zv::kExitDone : zv::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before anything else, ahead of the module being loaded in run().
  zv::holdProgramThreads();
  return zv::runGuardedMain("zvhost", [&] { return run(argc, argv); });
}
