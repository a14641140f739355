// zvvideo's command line (see video_options.h).
#include "tools/video/video_options.h"

#include <cstdio>
#include "tools/std_regex.h"

#include "tools/cli_arguments.h"

namespace zvvideo {

namespace {

// Fills VideoOptions from the command line and takes apart the two small notations used in file
// arguments, pan inputs and numbered PNG names. parseVideoOptions stops at the first bad option
// with a message in *error, so after a false return the options may be half filled. parsePanInput
// and framePath need only the string they are given and can be called in any order.
constexpr int kMaxSide = 65536;

bool parseSize(const std::string& text, int* width, int* height) {
  const auto x = text.find('x');
  return x != std::string::npos && zvcli::parseInteger(text.substr(0, x), 1, kMaxSide, width) &&
         zvcli::parseInteger(text.substr(x + 1), 1, kMaxSide, height);
}

}  // namespace

bool parseVideoOptions(const std::vector<std::string>& args, VideoOptions* options, std::string* error) {
  zvcli::CommandLine line;
  if (!zvcli::splitCommandLine(args, &line, error)) return false;
  if (line.help) {
    options->help = true;
    return true;
  }
  for (const auto& [name, value] : line.options) {
    bool ok = true;
    if (name == "--frames") ok = zvcli::parseInteger(value, 1, 1000000, &options->frames);
    else if (name == "--depth") ok = zvcli::parseInteger(value, 8, 16, &options->depth) && (options->depth == 8 || options->depth == 16);
    else if (name == "--size") ok = parseSize(value, &options->width, &options->height);
    else if (name == "--grain") ok = zvcli::parseInteger(value, 0, 255, &options->grain);
    else if (name == "--noise") ok = zvcli::parseNumber(value, &options->noise) && options->noise >= 0.0;
    else if (name == "--field-order") {
      ok = value == "top" || value == "bottom";
      options->fieldOrder = value == "top" ? 0 : 1;
    }
    else if (name == "--set") {
      // Only the first '=' splits: a=b=c gives the name a and the value b=c, and a= gives an empty
      // value. An empty name is refused.
      const auto eq = value.find('=');
      ok = eq != std::string::npos && eq > 0;
      if (ok) options->settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else {
      *error = "unknown option " + name;
      return false;
    }
    if (!ok) {
      *error = "bad value for " + name + ": " + value;
      return false;
    }
  }
  if (line.files.size() != 3) {
    *error = "expected MODE INPUT OUTPUT";
    return false;
  }
  options->quiet = line.quiet;
  options->mode = line.files[0];
  options->input = line.files[1];
  options->output = line.files[2];
  return true;
}

bool parsePanInput(const std::string& input, PanInput* pan, std::string* error) {
  // Here *error stays untouched, which is how a caller tells another kind of input from a
  // malformed pan.
  if (input.rfind("pan:", 0) != 0) return false;
  std::string rest = input.substr(4);
  // The greedy first group leaves only the last pair as motion: a:1,2:3,4 gives the photograph
  // a:1,2 moving by 3,4.
  static const std::regex motion(R"(^(.*):(-?[0-9]+),(-?[0-9]+)$)");
  std::smatch m;
  if (std::regex_match(rest, m, motion)) {
    if (!zvcli::parseInteger(m[2].str(), -1000, 1000, &pan->dx) || !zvcli::parseInteger(m[3].str(), -1000, 1000, &pan->dy)) {
      *error = "bad pan motion in " + input;
      return false;
    }
    // The matches point into rest, so the motion has to be read before this assignment.
    rest = m[1].str();
  }
  if (rest.empty()) {
    *error = "a pan needs a photograph: pan:PHOTO[:DX,DY]";
    return false;
  }
  pan->photo = rest;
  return true;
}

bool framePath(const std::string& pattern, int k, std::string* path) {
  static const std::regex shape(R"(^[^%]*%(0[0-9])?d[^%]*\.png$)");
  if (!std::regex_match(pattern, shape)) return false;
  // The expression admits a single int conversion of width 9 at most, and an int prints in at most
  // 11 characters, so the 32 spare bytes are enough.
  std::vector<char> text(pattern.size() + 32);
  std::snprintf(text.data(), text.size(), pattern.c_str(), k);
  *path = text.data();
  return true;
}

}  // namespace zvvideo
