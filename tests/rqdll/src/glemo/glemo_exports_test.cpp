// The edge-smoothing export built from its source with the static libraries, so that the
// primitive layer's test switch reaches its primitives: a failed primitive fails the call.
#include "rqdll/src/glemo/glemo_exports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/rqdll/src/glemo/glemo_call.h"
#include "tests/support/failed_primitive.h"
#include "tests/support/host_photo.h"

namespace {

// A primitive failing at the start, in the middle or at the end of the run fails the call,
// with the destination as it was or wholly written.
TEST(GlemoExport, AFailedPrimitiveFailsTheCall) {
  const HostPicture src = loadHostPhoto("astronaut.png", PS_RGB8, 120, 80, 48, 40);
  ASSERT_GT(src.width, 0);
  HostPicture dst(PS_RGB8, src.width, src.height);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x5A);
  const std::vector<unsigned char> before = dst.bytes;
  zvtest::glemo::Settings s;
  s.accent = 1;
  s.texture = 0.3f;
  zvtest::FailedPrimitiveRun r;
  r.reset = [&] { std::copy(before.begin(), before.end(), dst.bytes.begin()); };
  r.run = [&] {
    PSJob job = zvtest::glemo::jobFor(src, dst);
    return zvtest::glemo::call(&zvGlemoRGB2, job, s);
  };
  r.output = [&] { return dst.bytes; };
  r.answerFor = zvtest::convertedAnswer;
  zvtest::expectFailedPrimitivesFail(r);
}

}  // namespace
