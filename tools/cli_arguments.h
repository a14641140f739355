// Command lines of the engine drivers: "-h"/"--help" and "-q"/"--quiet" switches, the
// driver's own switches (options without a value), every other "--name value" pair in
// order, and the rest as file names; numbers must be the whole text, and real numbers
// finite (an engine argument of inf or nan is never meant).
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zvcli {

struct CommandLine {
  bool help = false;   // the rest is not read once help is asked for
  bool quiet = false;
  std::vector<std::pair<std::string, std::string>> options;  // "--name", value
  std::set<std::string> switches;                            // the given ones of `knownSwitches`
  std::vector<std::string> files;
};

// False with *error set when an option has no value. `knownSwitches` ("--name") take none.
inline bool splitCommandLine(const std::vector<std::string>& args, CommandLine* line, std::string* error,
                             const std::set<std::string>& knownSwitches = {}) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      line->help = true;
      return true;
    }
    if (arg == "-q" || arg == "--quiet") {
      line->quiet = true;
    } else if (knownSwitches.count(arg)) {
      line->switches.insert(arg);
    } else if (arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
      line->files.push_back(arg);
    } else if (i + 1 >= args.size()) {
      *error = "option " + arg + " needs a value";
      return false;
    } else {
      line->options.emplace_back(arg, args[i + 1]);
      ++i;
    }
  }
  return true;
}

inline bool parseNumber(const std::string& text, double* value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin || *end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

inline bool parseNumber(const std::string& text, float* value) {
  double v = 0.0;
  if (!parseNumber(text, &v) || !std::isfinite(float(v))) return false;
  *value = float(v);
  return true;
}

inline bool parseInteger(const std::string& text, int* value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, *value);
  return r.ec == std::errc() && r.ptr == end;
}

// A whole number in [minimum, maximum]; *value is left alone otherwise.
inline bool parseInteger(const std::string& text, int minimum, int maximum, int* value) {
  int v = 0;
  if (!parseInteger(text, &v) || v < minimum || v > maximum) return false;
  *value = v;
  return true;
}

}  // namespace zvcli
