// zvphoto_compare psnr CLEAN IMAGE   prints the PSNR of IMAGE against CLEAN (dB)
// zvphoto_compare colournoise CLEAN IMAGE
//                                    prints "fine colour noise M psnr P": the fine colour
//                                    noise IMAGE holds against CLEAN (testkit/
//                                    fine_colour_noise.h, levels) and its PSNR (dB)
// zvphoto_compare soften IN OUT      writes IN through the fixed 5 x 5 Gaussian (sigma
//                                    about 1), edges repeated: a slightly soft photograph
// zvphoto_compare starfield KIND OUT writes a star field: KIND 1, 2 or 3, points of that
//                                    side on black; 0, Gaussian spots on a faint sky
// zvphoto_compare stars KIND IMAGE   prints "saturation S light L": the median share of
//                                    the field's points' saturation and light that IMAGE
//                                    (a result of the field KIND) keeps
// zvphoto_compare starry PHOTO OUT   writes PHOTO at half its levels with a Gaussian spot
//                                    every 20 pixels: a star-rich photograph
// zvphoto_compare starry-kept PHOTO IMAGE  the same as stars for a result of starry PHOTO
// zvphoto_compare hot NOISY OUT      writes NOISY with a hot pixel every 24 pixels (every
//                                    channel 120 levels up)
// zvphoto_compare hot-one NOISY OUT  the same hot pixels 200 levels up in one channel
//                                    (red, green and blue in turn), as most hot pixels are
// zvphoto_compare hot-kept CLEAN HOT IMAGE  prints "hot H": the median share of the hot
//                                    pixels' excess over CLEAN (HOT: hot's output) that
//                                    IMAGE keeps
// The measurements behind the run command's demonstration settings (bench/demo_settings.sh).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/fine_colour_noise.h"
#include "testkit/soft_photo.h"
#include "testkit/hot_pixels.h"
#include "testkit/star_field.h"
#include "imageio/host_image.h"
#include "tools/hushel_cli/host_noise.h"
#include "zvutils/guarded_main.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: zvphoto_compare psnr|colournoise CLEAN IMAGE | zvphoto_compare soften IN OUT |\n"
               "       zvphoto_compare starfield KIND OUT | zvphoto_compare stars KIND IMAGE (KIND 0..3) |\n"
               "       zvphoto_compare starry PHOTO OUT | zvphoto_compare starry-kept PHOTO IMAGE |\n"
               "       zvphoto_compare hot NOISY OUT | zvphoto_compare hot-one NOISY OUT |\n"
               "       zvphoto_compare hot-kept CLEAN HOT IMAGE\n");
  return 2;
}

bool read(const char* path, zvhost::HostImage* image) {
  std::string error;
  if (zvhost::readImage(path, image, &error)) return true;
  std::fprintf(stderr, "zvphoto_compare: %s\n", error.c_str());
  return false;
}

bool write(const char* path, const zvhost::HostImage& image) {
  std::string error;
  if (zvhost::writeImage(path, image, &error)) return true;
  std::fprintf(stderr, "zvphoto_compare: %s\n", error.c_str());
  return false;
}

// The star-rich photograph of the tests: PHOTO at half its levels, a spot every 20 pixels.
zvtest::StarField starryPhoto(const zvhost::HostImage& photo) {
  zvtest::StarFieldSettings settings;
  settings.size = 0;
  settings.spacing = 20;
  return zvtest::drawStarsOverPhoto(photo, 0.5, settings);
}

// Prints what `image` (a result of the field) keeps of the field's points.
int printKept(const zvtest::StarField& field, const zvhost::HostImage& image) {
  if (image.width != field.image.width || image.height != field.image.height) {
    std::fprintf(stderr, "zvphoto_compare: the image is not the size of the field\n");
    return 1;
  }
  const zvtest::StarsKept kept = zvtest::starsKept(field, image);
  std::printf("saturation %.3f light %.3f\n", kept.saturation, kept.light);
  return 0;
}

int run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hot-kept" && argc == 5) {
    zvhost::HostImage clean, hot, result;
    if (!read(argv[2], &clean) || !read(argv[3], &hot) || !read(argv[4], &result)) return 1;
    if (hot.width != clean.width || hot.height != clean.height || result.width != clean.width ||
        result.height != clean.height || hot.bytesPerChannel != 1 || result.bytesPerChannel != 1) {
      std::fprintf(stderr, "zvphoto_compare: the images differ in size or are not 8-bit\n");
      return 1;
    }
    zvhost::HostImage scratch = clean;  // the hot pixels' places, as hot laid them
    std::printf("hot %.3f\n", zvtest::hotExcessKept(zvtest::addHotPixels(scratch), clean, hot, result));
    return 0;
  }
  if (argc != 4) return usage();
  zvhost::HostImage a, b;
  if (mode == "starry") return read(argv[2], &a) && write(argv[3], starryPhoto(a).image) ? 0 : 1;
  if (mode == "starry-kept") return read(argv[2], &a) && read(argv[3], &b) ? printKept(starryPhoto(a), b) : 1;
  if (mode == "hot" || mode == "hot-one") {
    if (!read(argv[2], &a)) return 1;
    if (a.bytesPerChannel != 1) {
      std::fprintf(stderr, "zvphoto_compare: %s takes 8-bit images\n", mode.c_str());
      return 1;
    }
    if (mode == "hot")
      zvtest::addHotPixels(a);
    else
      zvtest::addHotPixels(a, 24, 200, 5, true);
    return write(argv[3], a) ? 0 : 1;
  }
  if (mode == "psnr" || mode == "colournoise") {
    if (!read(argv[2], &a) || !read(argv[3], &b)) return 1;
    if (a.width != b.width || a.height != b.height || a.bytesPerChannel != b.bytesPerChannel) {
      std::fprintf(stderr, "zvphoto_compare: the images differ in size or depth\n");
      return 1;
    }
    if (mode == "psnr") {
      std::printf("%.2f\n", zvhushel::psnrOf(a, b));
      return 0;
    }
    if (a.bytesPerChannel != 1) {
      std::fprintf(stderr, "zvphoto_compare: colournoise takes 8-bit RGB images\n");
      return 1;
    }
    const zvtest::FineColourNoise<zvhost::HostImage> measure(a);
    std::printf("fine colour noise %.4f psnr %.3f\n", measure.of(b), zvhushel::psnrOf(a, b));
    return 0;
  }
  if (mode == "soften") {
    if (!read(argv[2], &a)) return 1;
    std::string error;
    if (!zvtest::softenPhoto(&a)) {
      std::fprintf(stderr, "zvphoto_compare: soften takes 8-bit RGB images\n");
      return 1;
    }
    if (!zvhost::writeImage(argv[3], a, &error)) {
      std::fprintf(stderr, "zvphoto_compare: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (mode == "starfield" || mode == "stars") {
    const std::string kind = argv[2];
    if (kind.size() != 1 || kind[0] < '0' || kind[0] > '3') return usage();
    zvtest::StarFieldSettings settings;
    settings.size = kind[0] - '0';
    settings.sky = settings.size == 0;
    const zvtest::StarField field = zvtest::drawStarField(settings);
    if (mode == "starfield") return write(argv[3], field.image) ? 0 : 1;
    return read(argv[3], &b) ? printKept(field, b) : 1;
  }
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain(argv[0], [&] { return run(argc, argv); });
}
