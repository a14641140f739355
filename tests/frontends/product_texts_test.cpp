// Every text of the six products' descriptions, written out per product: the texts the
// frame makes from a product's name and version, and those a product gives itself, come
// out exactly as the programs have always shown them (null where a product has none).
#include <gtest/gtest.h>

#include <string>

#include "frontends/finora/finora_window.h"
#include "frontends/glemo/glemo_window.h"
#include "frontends/hushel/hushel_window.h"
#include "frontends/koblet/koblet_window.h"
#include "frontends/matuk/matuk_product.h"
#include "tests/support/param_names.h"
#include "ui/brivo/brivo_product.h"

namespace {

// The texts expected of one product. Each field starts as null, so a name left out of a product's
// initialiser below becomes the demand that the product gives no such text, not a skipped check.
// The designated initialisers must follow the order of these declarations, so moving a field here
// means moving it in the rows that set it. A field added here is compared only once it also has a
// row in kMembers.
struct Texts {
  const char* programName = nullptr;
  const char* applicationName = nullptr;
  // The version also stands inside aboutText as literal characters, so a new release changes both:
  // for finora "2.0.4" here and "V2.0.4" in the heading there.
  const char* version = nullptr;
  const char* translationPrefix = nullptr;
  const char* errorCaption = nullptr;
  const char* standaloneCaption = nullptr;
  const char* loadFailedText = nullptr;
  const char* saveFailedCaption = nullptr;
  const char* windowTitle = nullptr;
  // Kept apart from applicationName because the two can differ: finora expects "zelvofinora2" here
  // but "zelvofinora" there. Matuk leaves it out and so must have null.
  const char* untitledBoxTitle = nullptr;
  const char* installKey = nullptr;
  const char* presetsCaption = nullptr;
  const char* guideCaption = nullptr;
  const char* okToolTip = nullptr;
  const char* cancelToolTip = nullptr;
  const char* aboutTitle = nullptr;
  // Long values are written as two adjacent literals that the language joins without a separator.
  // The space that ends the first piece is part of the expected text, and losing it in rewrapping
  // makes the comparison fail.
  const char* aboutText = nullptr;
  const char* supportPath = nullptr;
  const char* productPath = nullptr;
  const char* galleryPath = nullptr;
  const char* forumPath = nullptr;
  const char* tutorialPath = nullptr;
  const char* updateFile = nullptr;
  const char* engineOverrideVariable = nullptr;
};

// Ties one expected text to the description's member it is held against. Pointers to members let a
// single loop walk both structs. As the two pointers belong to different classes, exchanging them
// does not compile.
struct Member {
  // Used only to label a failure, since the checks in the loop read the same for whichever member
  // is at hand.
  const char* name;
  const char* Texts::*expected;
  const char* ZvProductInfo::*actual;
};

// Builds a row from a single token, so the label, the expected field and the actual member cannot
// drift apart. This needs the field to have the same name in Texts and in ZvProductInfo; a name
// missing from either stops the build.
#define ZV_TEXT_MEMBER(m) {#m, &Texts::m, &ZvProductInfo::m}
// The list that decides what is compared. It covers the fields of Texts one for one; without its
// row here, a field could hold a wrong text in the table below and the test would still pass.
const Member kMembers[] = {
    ZV_TEXT_MEMBER(programName),    ZV_TEXT_MEMBER(applicationName),   ZV_TEXT_MEMBER(version),
    ZV_TEXT_MEMBER(translationPrefix), ZV_TEXT_MEMBER(errorCaption),   ZV_TEXT_MEMBER(standaloneCaption),
    ZV_TEXT_MEMBER(loadFailedText), ZV_TEXT_MEMBER(saveFailedCaption), ZV_TEXT_MEMBER(windowTitle),
    ZV_TEXT_MEMBER(untitledBoxTitle),
    ZV_TEXT_MEMBER(installKey),     ZV_TEXT_MEMBER(presetsCaption),    ZV_TEXT_MEMBER(guideCaption),
    ZV_TEXT_MEMBER(okToolTip),      ZV_TEXT_MEMBER(cancelToolTip),     ZV_TEXT_MEMBER(aboutTitle),
    ZV_TEXT_MEMBER(aboutText),      ZV_TEXT_MEMBER(supportPath),       ZV_TEXT_MEMBER(productPath),
    ZV_TEXT_MEMBER(galleryPath),    ZV_TEXT_MEMBER(forumPath),         ZV_TEXT_MEMBER(tutorialPath),
    ZV_TEXT_MEMBER(updateFile),     ZV_TEXT_MEMBER(engineOverrideVariable),
};
#undef ZV_TEXT_MEMBER

// One test parameter: the product's label, the function that yields its description, and the texts
// wanted from it.
struct ProductTexts {
  const char* name;
  // Held as a function and called in the test body, so building this table during static
  // initialisation does not call into a product's code.
  const ZvProductInfo& (*info)();
  Texts texts;
};

// Values are spelled out whole instead of being put together from name and version, as a rule
// repeated here would hide an error in the same rule in the frame. The rows do differ in form:
// hushel's tool tips say "Zelvo plug-in" where finora's say "Zelvo Finora", and brivo's forumPath
// is "/forum" where finora's is "/forum/". Do not even them out, for the comparison is exact to
// the character.
const ProductTexts kProducts[] = {
    {"brivo", &brivo::productInfo,
     {.programName = "zvbrivo4_x64",
      .applicationName = "zelvobrivo4",
      .version = "4.0.3",
      .translationPrefix = "zvbrivo_",
      .errorCaption = "Brivo",
      .standaloneCaption = "ZelvoBrivo",
      .loadFailedText = "Cannot load image for Zelvo Wexa. Plug-in will terminate.",
      .saveFailedCaption = "Brivo Image Saving Failed!!",
      .windowTitle = "Zelvo Brivo 4",
      .untitledBoxTitle = "zelvobrivo4",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Brivo 4\\InstallPath",
      .presetsCaption = "Brivo 4",
      .guideCaption = "Brivo",
      .okToolTip = "(Ctrl-Enter) Close Zelvo Brivo and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo Brivo and do not save changes.",
      .aboutTitle = "About Zelvo Brivo",
      .aboutText = "<h3>Zelvo Brivo V4.0.3</h3><p>Zelvo Brivo adjusts exposure, detail, colour and noise of "
                   "photographs in one pass. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/brivo",
      .galleryPath = "/gallery?product=brivo",
      .forumPath = "/forum",
      .tutorialPath = "/brivo/tutorials",
      .updateFile = "/updates/zvbrivo4.txt",
      .engineOverrideVariable = "ZVBRIVO4_ENGINE"}},
    {"finora", &finora::productInfo,
     {.programName = "zvfinora2_x64",
      .applicationName = "zelvofinora",
      .version = "2.0.4",
      .translationPrefix = "zvfinora_",
      .errorCaption = "Finora",
      .standaloneCaption = "ZelvoFinora",
      .loadFailedText = "Cannot load image for Zelvo Finora. Plug-in will terminate.",
      .saveFailedCaption = "Finora Image Saving Failed!!",
      .windowTitle = "Zelvo Finora 2",
      .untitledBoxTitle = "zelvofinora2",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Finora 2\\InstallPath",
      .presetsCaption = "Finora 2",
      .guideCaption = "Finora",
      .okToolTip = "(Ctrl-Enter) Close Zelvo Finora and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo Finora and do not save changes.",
      .aboutTitle = "About Zelvo Finora",
      .aboutText = "<h3>Zelvo Finora V2.0.4</h3><p>Zelvo Finora enhances small, medium and large details without "
                   "halos. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/finora",
      .galleryPath = "/keyword/finora",
      .forumPath = "/forum/",
      .tutorialPath = "/tutorials/finora/",
      .updateFile = "/updates/zvfinora2.txt",
      .engineOverrideVariable = "ZVFINORA2_ENGINE"}},
    {"glemo", &glemo::productInfo,
     {.programName = "zvglemo3_x64",
      .applicationName = "zelvoglemo3",
      .version = "3.0.1",
      .translationPrefix = "zvglemo_",
      .errorCaption = "ZelvoGlemo",
      .standaloneCaption = "ZelvoGlemo",
      .loadFailedText = "Cannot load image for Zelvo Wexa. Plug-in will terminate.",
      .saveFailedCaption = "Image Saving Failed!!",
      .windowTitle = "Zelvo Glemo 3",
      .untitledBoxTitle = "zelvoglemo3",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Glemo 3\\InstallPath",
      .presetsCaption = "Glemo 3",
      .guideCaption = "Glemo",
      .okToolTip = "(Ctrl-Enter) Close Zelvo Glemo and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo Glemo and do not save changes.",
      .aboutTitle = "About Zelvo Glemo",
      .aboutText = "<h3>Zelvo Glemo V3.0.1</h3><p>Zelvo Glemo smooths noise and jagged edges while keeping edges "
                   "and the texture you choose. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/glemo",
      .galleryPath = "/keyword/glemo",
      .forumPath = "/forum/",
      .tutorialPath = "/tutorials/glemo/",
      .updateFile = "/updates/zvglemo3.txt",
      .engineOverrideVariable = "ZVGLEMO3_ENGINE"}},
    {"hushel", &hushel::productInfo,
     {.programName = "zvhushel4_x64",
      .applicationName = "zelvohushel4",
      .version = "4.1.0",
      .translationPrefix = "zvhushel_",
      .errorCaption = "ZelvoHushel4",
      .standaloneCaption = "ZelvoHushel4",
      .loadFailedText = "Cannot load image for Zelvo Wexa. Plug-in will terminate.",
      .saveFailedCaption = "Image Saving Failed!!",
      .windowTitle = "Zelvo Hushel 4",
      .untitledBoxTitle = "zelvohushel4",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Hushel 4\\InstallPath",
      .presetsCaption = "ZelvoHushel4",
      .guideCaption = "ZelvoHushel4",
      .okToolTip = "(Ctrl-Enter) Close Zelvo plug-in and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo plug-in and do not save changes.",
      .aboutTitle = "About Zelvo Hushel",
      .aboutText = "<h3>Zelvo Hushel V4.1.0</h3><p>Zelvo Hushel removes noise from photographs while keeping their "
                   "detail. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/hushel",
      .galleryPath = "/keyword/hushel",
      .forumPath = "/forum/",
      .tutorialPath = "/tutorials/hushel/",
      .updateFile = "/updates/zelvohushel4_x64.txt",
      .engineOverrideVariable = "ZVHUSHEL4_ENGINE"}},
    {"koblet", &koblet::productInfo,
     {.programName = "zvkoblet4_x64",
      .applicationName = "zelvokoblet4",
      .version = "4.0.0",
      .translationPrefix = "zvkoblet_",
      .errorCaption = "Koblet",
      .standaloneCaption = "ZelvoKoblet",
      .loadFailedText = "Cannot load image for Zelvo Koblet. Plug-in will terminate.",
      .saveFailedCaption = "Koblet Image Saving Failed!!",
      .windowTitle = "Zelvo Koblet 4",
      .untitledBoxTitle = "zelvokoblet4",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Koblet 4\\InstallPath",
      .presetsCaption = "Koblet 4",
      .guideCaption = "Koblet",
      .okToolTip = "(Ctrl-Enter) Close Zelvo Koblet and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo Koblet and do not save changes.",
      .aboutTitle = "About Zelvo Koblet",
      .aboutText = "<h3>Zelvo Koblet V4.0.0</h3><p>Zelvo Koblet removes the blocks and ringing of JPEG compression "
                   "and realigns color with edges. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/koblet",
      .galleryPath = "/keyword/koblet",
      .forumPath = "/forum/",
      .tutorialPath = "/tutorials/koblet/",
      .updateFile = "/updates/zvkoblet4.txt",
      .engineOverrideVariable = "ZVKOBLET4_ENGINE"}},
    // No image files, presets or OK/Cancel tool tips, and fewer pages in its menu.
    {"matuk", &matuk::productInfo,
     {.programName = "zvmatuk2_x64",
      .applicationName = "zelvomatuk",
      .version = "2.0.4",
      .translationPrefix = "zvmatuk2_",
      .errorCaption = "Matuk",
      .standaloneCaption = "Matuk",
      .windowTitle = "Zelvo Matuk2",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Matuk 2\\InstallPath",
      .guideCaption = "Matuk",
      .aboutTitle = "About Zelvo Matuk",
      .aboutText = "<h3>Zelvo Matuk 2.0.4</h3><p>Cuts an object out of its background: mark what to keep, what to "
                   "cut and where the edge lies, and Matuk computes the mask.</p>",
      .supportPath = "/support",
      .productPath = "/products/matuk",
      .updateFile = "/updates/zelvomatuk.txt",
      .engineOverrideVariable = "ZVMATUK2_ENGINE"}},
};

// Needs no set-up or shared state: the parameter holds plain pointers to literals and a function,
// which stay valid for the whole run.
class ProductTextsTest : public ::testing::TestWithParam<ProductTexts> {};

// Walks kMembers for one product and takes one of two paths per member: null expected means null
// is required, otherwise the characters must match. For matuk, okToolTip takes the first path and
// windowTitle the second.
TEST_P(ProductTextsTest, EveryTextIsTheOneTheProgramShows) {
  const ZvProductInfo& info = GetParam().info();
  for (const Member& m : kMembers) {
    // Lives until the end of this pass of the loop, so a failure names just the member being
    // compared.
    SCOPED_TRACE(m.name);
    const char* expected = GetParam().texts.*m.expected;
    const char* actual = info.*m.actual;
    // Null and empty are different answers: where null is expected, a description that gives ""
    // fails, because the pointer itself is tested.
    if (!expected) {
      // The streamed value is evaluated only when the check fails, and then actual is not null, so
      // printing it is valid.
      EXPECT_EQ(actual, nullptr) << actual;
      continue;
    }
    // Must be fatal, since building a std::string from null is undefined. It ends the test for
    // this product, leaving its later members unchecked, while the other products still run as
    // tests of their own.
    ASSERT_NE(actual, nullptr);
    // Both sides become std::string because EXPECT_EQ on two char pointers would compare
    // addresses, and equal texts may lie at different ones.
    EXPECT_EQ(std::string(actual), std::string(expected));
  }
}

// Makes one test per row of kProducts, so a further product needs only its row there. The
// generated names must be unique within the suite, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Products, ProductTextsTest, ::testing::ValuesIn(kProducts), zvtest::ParamName());

}  // namespace
