// The debug trace's log file as tests read it back: the whole text of zvtrace_log.txt in a
// trace folder, and how often an entry's text occurs in it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace zvtest {

// The log of the trace folder (empty when there is none).
inline std::string traceLogText(const std::string& folder) {
  std::ifstream in(folder + "/zvtrace_log.txt", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Occurrences of what in text, overlapping ones counted.
inline int occurrencesOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace zvtest
