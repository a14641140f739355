// Test support: installs a revision of the engine base settings, or an allocation default
// of images, for the life of a scope (a test, a fixture) and puts the one that was
// installed before back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "zvutils/base_revision.h"

namespace zvtest {

class BaseRevisionScope {
public:
  explicit BaseRevisionScope(const zv::BaseRevision& rev) : saved_(zv::baseRevision()) {
    zv::installBaseRevision(rev);
  }
  ~BaseRevisionScope() { zv::installBaseRevision(saved_); }
  BaseRevisionScope(const BaseRevisionScope&) = delete;
  BaseRevisionScope& operator=(const BaseRevisionScope&) = delete;

private:
  zv::BaseRevision saved_;
};

class ImgAllocDefaultScope {
public:
  explicit ImgAllocDefaultScope(zv::ImgAlloc policy) : saved_(zv::baseSettings().imgAllocDefault) {
    zv::setImgAllocDefault(policy);
  }
  ~ImgAllocDefaultScope() { zv::setImgAllocDefault(saved_); }
  ImgAllocDefaultScope(const ImgAllocDefaultScope&) = delete;
  ImgAllocDefaultScope& operator=(const ImgAllocDefaultScope&) = delete;

private:
  zv::ImgAlloc saved_;
};

// Fixture base of tables that run with the second revision installed, as in the
// noise-reduction and masking libraries.
class SecondRevisionTest : public ::testing::Test {
private:
  BaseRevisionScope revision_{zv::kBaseRev2};
};

// Fixture base of tables that run with the masking library's settings: the second
// revision and guarded images by default.
class MaskingSettingsTest : public ::testing::Test {
private:
  BaseRevisionScope revision_{zv::kBaseRev2};
  ImgAllocDefaultScope guarded_{zv::ImgAlloc::Guarded};
};

}  // namespace zvtest
