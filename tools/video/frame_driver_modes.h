// The zvvideo modes over the per-frame drivers: `single2x` enlarges every frame by the
// single-frame 2x driver in place (the frame's quarter doubled), `sharpen` runs the RGB
// sharpener on every frame. Their settings come from --set NAME=VALUE over defaults.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

using SettingList = std::vector<std::pair<std::string, std::string>>;

// Settings of a mode, by name, with their values (defaults, then overrides).
struct NamedValue {
  const char* name;
  double value;
  double minimum, maximum;
};

// Overrides `table` from `given` in order; false with *error for an unknown name, a value
// that is not a number or one outside its range.
bool applySettings(const SettingList& given, std::vector<NamedValue>& table, std::string* error);
double settingValue(const std::vector<NamedValue>& table, const std::string& name);
// "    MODE: name=default ..." and a newline: a mode's line of --help.
std::string settingsHelpLine(const std::string& mode, const std::vector<NamedValue>& table);

// Defaults of the modes: single2x sigmaA (phase (0, 0)), sigma (the other phases), ownWeight,
// amount, sharpenSigma, edgeGain, clampTwice; sharpen amount, epsilon, sigma, edgeGain,
// chromaBlur, guideSigma, guideWeight.
std::vector<NamedValue> single2xDefaults();
std::vector<NamedValue> sharpenDefaults();

// Every frame doubled (8-bit or 16-bit driver by the frames' depth; the strengths sigmaA
// and sigma are 8-bit levels, scaled by 128 for 16-bit frames). Throws
// std::runtime_error when the driver refuses a frame.
std::vector<RgbFrame> single2xFrames(const std::vector<RgbFrame>& frames, const std::vector<NamedValue>& settings);
// Every frame sharpened in place of a copy.
std::vector<RgbFrame> sharpenFrames(const std::vector<RgbFrame>& frames, const std::vector<NamedValue>& settings);

}  // namespace zvvideo
