// Command line of zvvideo:
//   zvvideo MODE [--frames N] [--depth 8|16] [--size WxH] [--grain G] [--noise S]
//           [--field-order top|bottom] [-q] [--set NAME=VALUE]... INPUT OUTPUT
// INPUT: a video file, a .y4m file, or pan:PHOTO[:DX,DY]; OUTPUT: a .y4m file or a PNG
// name pattern with one %d (e.g. out%04d.png).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zvvideo {

struct VideoOptions {
  bool help = false;
  std::string mode;
  std::string input;
  std::string output;
  int frames = 0;  // 0: all (a pan: 10)
  int depth = 8;
  int width = 0;   // --size; 0: the input's
  int height = 0;
  int grain = 0;
  double noise = 0.0;
  int fieldOrder = -1;  // --field-order: 0 top field first, 1 bottom field first, -1 the file's
  bool quiet = false;   // -q: no progress and no totals on standard error
  std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE, in order
};

// A pan input: the photograph and the motion a frame.
struct PanInput {
  std::string photo;
  int dx = 1;
  int dy = 1;
};

bool parseVideoOptions(const std::vector<std::string>& args, VideoOptions* options, std::string* error);
// True (with *pan set) when input names a pan; false for any other input. *error is set
// when it names a pan badly.
bool parsePanInput(const std::string& input, PanInput* pan, std::string* error);
// The file name of frame k from a PNG pattern; false when the pattern has not exactly one
// %d or %0Nd conversion (and no other %) or does not end in ".png".
bool framePath(const std::string& pattern, int k, std::string* path);

}  // namespace zvvideo
