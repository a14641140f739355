// zvvideo's single2x and sharpen modes (see frame_driver_modes.h).
#include "tools/video/frame_driver_modes.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "drivers/sharpen_drivers.h"
#include "drivers/upscale_2x_drivers.h"
#include "tools/cli_arguments.h"

namespace zvvideo {

// Holds the settings of the 2x upscaling and sharpening modes as tables of named values with
// ranges, lets given text override the defaults, and runs frames through the drivers with the
// result. The frame functions look each setting up by name, so their table must hold all the names
// of the matching defaults function. Each frame is processed on its own into a new one, and a
// driver result other than 1 throws, which drops the frames finished so far.
bool applySettings(const SettingList& given, std::vector<NamedValue>& table, std::string* error) {
  for (const auto& setting : given) {
    const std::string& name = setting.first;
    const std::string& text = setting.second;
    auto it = std::find_if(table.begin(), table.end(), [&](const NamedValue& v) { return name == v.name; });
    if (it == table.end()) {
      *error = "no setting " + name;
      return false;
    }
    double v = 0.0;
    // Both ends of the range are accepted. Settings before the failing one are already written, so
    // after a false return the table may be partly changed.
    if (!zvcli::parseNumber(text, &v) || v < it->minimum || v > it->maximum) {
      *error = "setting " + name + " takes a number in [" + std::to_string(it->minimum) + ", " +
               std::to_string(it->maximum) + "]: " + text;
      return false;
    }
    // A name given twice keeps its last value.
    it->value = v;
  }
  return true;
}

double settingValue(const std::vector<NamedValue>& table, const std::string& name) {
  for (const NamedValue& v : table)
    if (name == v.name) return v.value;
  throw std::invalid_argument("no setting " + name);
}

std::string settingsHelpLine(const std::string& mode, const std::vector<NamedValue>& table) {
  std::string text = "    " + mode + ":";
  for (const NamedValue& v : table) {
    char value[32];
    // %g drops trailing zeros, so a default of 6.0 is shown as 6 and 0.02 stays 0.02.
    std::snprintf(value, sizeof value, "%g", v.value);
    text += std::string(" ") + v.name + "=" + value;
  }
  return text + "\n";
}

std::vector<NamedValue> single2xDefaults() {
  // Each row is the name, the default, the minimum and the maximum: sigma starts at 6 and takes 0
  // to 100.
  return {{"sigmaA", 0.0, 0.0, 100.0},     {"sigma", 6.0, 0.0, 100.0},      {"ownWeight", 0.2, 0.0, 10.0},
          {"amount", 1.0, 0.0, 10.0},      {"sharpenSigma", 1.0, 0.0, 10.0}, {"edgeGain", 2.0, 0.0, 20.0},
          {"clampTwice", 1.0, 0.0, 1.0}};
}

std::vector<NamedValue> sharpenDefaults() {
  return {{"amount", 3.0, 0.0, 10.0},   {"epsilon", 0.01, 0.0, 1.0},    {"sigma", 1.0, 0.0, 10.0},
          {"edgeGain", 2.0, 0.0, 20.0}, {"chromaBlur", 0.0, 0.0, 10.0}, {"guideSigma", 0.0, 0.0, 10.0},
          {"guideWeight", 0.02, 0.0, 1.0}};
}

std::vector<RgbFrame> single2xFrames(const std::vector<RgbFrame>& frames, const std::vector<NamedValue>& settings) {
  // Strengths are given in 8-bit levels; the 16-bit driver weighs 16-bit differences.
  const float scale = !frames.empty() && frames.front().depth == 16 ? 128.0f : 1.0f;
  // Only the two sigmas are scaled: at 16 bits the default sigma of 6 becomes 768. The scale comes
  // from the first frame alone, so all frames of one call must share its depth.
  const float sigmaA = float(settingValue(settings, "sigmaA")) * scale;
  const float sigma = float(settingValue(settings, "sigma")) * scale;
  const float own = float(settingValue(settings, "ownWeight"));
  const float sigmas[4] = {sigmaA, sigma, sigma, sigma};
  const float ownWeights[4] = {own, own, own, own};
  const drivers::Upscale2xSettings s{sigmas,
                                     ownWeights,
                                     float(settingValue(settings, "amount")),
                                     float(settingValue(settings, "sharpenSigma")),
                                     float(settingValue(settings, "edgeGain")),
                                     int(settingValue(settings, "clampTwice")),
                                     0};
  std::vector<RgbFrame> out;
  for (const RgbFrame& f : frames) {
    RgbFrame big(2 * f.width, 2 * f.height, f.depth);
    // The driver enlarges in place, so the input goes into the top left quarter of the big frame.
    // Rows are copied one at a time because the strides differ: for a frame 4 pixels wide, row 1
    // moves from sample 12 to sample 24.
    for (int y = 0; y < f.height; ++y)
      std::copy_n(&f.samples[std::size_t(y) * f.width * 3], std::size_t(f.width) * 3, &big.samples[std::size_t(y) * big.width * 3]);
    int done = 0;
    if (f.depth == 8) {
      // Frames keep 8-bit samples in 16-bit elements as well, so the byte driver works on a
      // narrowed copy that is widened back afterwards.
      std::vector<unsigned char> bytes(big.samples.begin(), big.samples.end());
      done = drivers::upscale2xInPlaceRGB(bytes.data(), big.width, big.height, s);
      std::copy(bytes.begin(), bytes.end(), big.samples.begin());
    } else {
      std::vector<short> samples(big.samples.begin(), big.samples.end());
      done = drivers::upscale2xInPlaceRGB16(samples.data(), big.width, big.height, s);
      std::copy(samples.begin(), samples.end(), big.samples.begin());
    }
    if (done != 1) throw std::runtime_error("the 2x driver refused a frame");
    out.push_back(std::move(big));
  }
  return out;
}

std::vector<RgbFrame> sharpenFrames(const std::vector<RgbFrame>& frames, const std::vector<NamedValue>& settings) {
  drivers::SharpenSettings s;
  s.amount = settingValue(settings, "amount");
  s.epsilon = settingValue(settings, "epsilon");
  // One sigma serves both axes, here and for the chroma blur and the guide, so the smoothing has
  // no preferred direction.
  s.sigmaX = s.sigmaY = settingValue(settings, "sigma");
  s.edgeGain = settingValue(settings, "edgeGain");
  s.chromaBlurSigmaX = s.chromaBlurSigmaY = settingValue(settings, "chromaBlur");
  s.guideSigmaX = s.guideSigmaY = settingValue(settings, "guideSigma");
  s.guideWeight = settingValue(settings, "guideWeight");
  std::vector<RgbFrame> out;
  for (const RgbFrame& f : frames) {
    // The sharpener overwrites its buffer, so it gets a copy and the caller's frame stays
    // unchanged.
    RgbFrame g = f;
    int done = 0;
    if (f.depth == 8) {
      std::vector<unsigned char> bytes(g.samples.begin(), g.samples.end());
      done = drivers::sharpenRgb(0, bytes.data(), 3 * g.width, g.width, g.height, s);
      std::copy(bytes.begin(), bytes.end(), g.samples.begin());
    } else {
      // The row stride is in bytes: three samples of two bytes make 6 per pixel, against 3 in the
      // 8-bit branch. No buffer is needed here, as the samples already have the width the driver
      // reads.
      done = drivers::sharpenRgb(1, g.samples.data(), 6 * g.width, g.width, g.height, s);
    }
    if (done != 1) throw std::runtime_error("the sharpener refused a frame");
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace zvvideo
