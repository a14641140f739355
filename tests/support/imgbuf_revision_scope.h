// Test support: installs a behaviour record of the image buffer library for the life of
// a scope and puts the earlier one back afterwards; VideoRevisionTest is the fixture base
// of tables that run as the video library does.
#pragma once

#include <gtest/gtest.h>

#include "imgbuf/imgbuf_revision.h"

namespace zvtest {

class ImgBufRevisionScope {
public:
  explicit ImgBufRevisionScope(const ImgBufRevision& revision) : saved_(imgBufRevision()) {
    setImgBufRevision(revision);
  }
  ~ImgBufRevisionScope() { setImgBufRevision(saved_); }
  ImgBufRevisionScope(const ImgBufRevisionScope&) = delete;
  ImgBufRevisionScope& operator=(const ImgBufRevisionScope&) = delete;

private:
  ImgBufRevision saved_;
};

class VideoRevisionTest : public ::testing::Test {
private:
  ImgBufRevisionScope revision_{kImgBufVideo};
};

template <class Row>
class VideoRevisionTestWithParam : public ::testing::TestWithParam<Row> {
private:
  ImgBufRevisionScope revision_{kImgBufVideo};
};

}  // namespace zvtest
