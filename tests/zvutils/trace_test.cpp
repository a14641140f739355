// The inert trace back-end answers as a switched-off trace.
#include "zvutils/trace.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceStubs, AnswerAsASwitchedOffTrace) {
  const unsigned char pixels[12] = {};
  const struct {
    const char* name;
    int result, expected;
  } cases[] = {
      {"setTrace", setTrace(3, "/tmp"), 0},
      {"setTraceNull", setTrace(0, nullptr), 0},
      {"getTraceMask", getTraceMask(), 0},
      {"resetTraceMask", resetTraceMask(), 1},
      {"dllTraceText", dllTraceText("a", "b"), 0},
      {"dllTraceInt", dllTraceInt("ippStaticInit", 7), 0},
      {"dllTracePtr", dllTracePtr("p", pixels), 0},
      {"dllTracePGM", dllTracePGM(pixels, 2, 2, 2, 1, 0), 0},
      {"dllTracePPM", dllTracePPM(pixels, 2, 2, 6, 3, 0, 0), 0},
      {"onProcessDetach", onProcessDetach(), 1},
      {"dllTraceOpen", dllTraceOpen(), 0},
      {"dllTraceClose", dllTraceClose(), 0},
      {"dllTraceFlush", dllTraceFlush(), 0},
      {"dllTraceCounter", dllTraceCounter(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

}  // namespace
