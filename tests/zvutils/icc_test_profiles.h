// Profiles the colour tests build with Little CMS: sRGB, a wide-gamut RGB (wide
// primaries, gamma 2.2), a linear-light sRGB and a grey profile (no RGB transform can be
// built to it), each as the bytes of an ICC file, plus reference transforms made with the
// library's own defaults (with its cache), independent of the code under test.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace zvtest {

using ProfileBytes = std::vector<unsigned char>;

inline ProfileBytes profileBytes(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  ProfileBytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

inline cmsHPROFILE rgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma) {
  cmsCIExyY d65;
  cmsWhitePointFromTemp(&d65, 6504);
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(curve);
  return p;
}

inline const ProfileBytes& srgbProfile() {
  static const ProfileBytes bytes = profileBytes(cmsCreate_sRGBProfile());
  return bytes;
}
inline const ProfileBytes& wideProfile() {
  static const ProfileBytes bytes =
      profileBytes(rgbProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 2.2));
  return bytes;
}
inline const ProfileBytes& linearProfile() {
  static const ProfileBytes bytes =
      profileBytes(rgbProfile({{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}, 1.0));
  return bytes;
}
inline const ProfileBytes& greyProfile() {
  static const ProfileBytes bytes = [] {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profileBytes(p);
  }();
  return bytes;
}

// The library's own RGB transform between two profiles (null bytes: sRGB).
class ReferenceTransform {
public:
  ReferenceTransform(const ProfileBytes* src, const ProfileBytes* dst, bool eightBit) {
    cmsHPROFILE s = src ? cmsOpenProfileFromMem(src->data(), cmsUInt32Number(src->size()))
                        : cmsCreate_sRGBProfile();
    cmsHPROFILE d = dst ? cmsOpenProfileFromMem(dst->data(), cmsUInt32Number(dst->size()))
                        : cmsCreate_sRGBProfile();
    const cmsUInt32Number format = eightBit ? TYPE_RGB_8 : TYPE_RGB_16;
    transform_ = cmsCreateTransform(s, format, d, format, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(s);
    cmsCloseProfile(d);
  }
  ~ReferenceTransform() {
    if (transform_) cmsDeleteTransform(transform_);
  }
  ReferenceTransform(const ReferenceTransform&) = delete;
  ReferenceTransform& operator=(const ReferenceTransform&) = delete;
  bool valid() const { return transform_ != nullptr; }
  void rgb8(const std::uint8_t in[3], std::uint8_t out[3]) const { cmsDoTransform(transform_, in, out, 1); }
  void rgb16(const std::uint16_t in[3], std::uint16_t out[3]) const {
    cmsDoTransform(transform_, in, out, 1);
  }

private:
  cmsHTRANSFORM transform_ = nullptr;
};

}  // namespace zvtest
