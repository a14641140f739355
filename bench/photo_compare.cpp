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
// The measurements behind the run command's demonstration settings (bench/demo_settings.sh).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/fine_colour_noise.h"
#include "testkit/soft_photo.h"
#include "testkit/star_field.h"
#include "imageio/host_image.h"
#include "tools/hushel_cli/host_noise.h"
#include "zvutils/guarded_main.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: zvphoto_compare psnr|colournoise CLEAN IMAGE | zvphoto_compare soften IN OUT |\n"
               "       zvphoto_compare starfield KIND OUT | zvphoto_compare stars KIND IMAGE (KIND 0..3)\n");
  return 2;
}

bool read(const char* path, zvhost::HostImage* image) {
  std::string error;
  if (zvhost::readImage(path, image, &error)) return true;
  std::fprintf(stderr, "zvphoto_compare: %s\n", error.c_str());
  return false;
}

int run(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string mode = argv[1];
  zvhost::HostImage a, b;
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
    std::string error;
    if (mode == "starfield") {
      if (zvhost::writeImage(argv[3], field.image, &error)) return 0;
      std::fprintf(stderr, "zvphoto_compare: %s\n", error.c_str());
      return 1;
    }
    if (!read(argv[3], &b)) return 1;
    if (b.width != field.image.width || b.height != field.image.height) {
      std::fprintf(stderr, "zvphoto_compare: the image is not the size of the star field\n");
      return 1;
    }
    const zvtest::StarsKept kept = zvtest::starsKept(field, b);
    std::printf("saturation %.3f light %.3f\n", kept.saturation, kept.light);
    return 0;
  }
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain(argv[0], [&] { return run(argc, argv); });
}
