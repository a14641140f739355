// The four slider products' descriptions, one table row a product: every text is given
// and has the form of what it names (a swapped or forgotten text shows here), the record
// sizes of the exchange, the default record and the preset files agree, the preset rows
// lie in the record, and no two products share a name the system tells them apart by.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "frontends/finora/finora_window.h"
#include "frontends/glemo/glemo_window.h"
#include "frontends/hushel/hushel_window.h"
#include "frontends/koblet/koblet_window.h"
#include "tests/support/param_names.h"
#include "ui/preset_item.h"

namespace {

struct ProductCase {
  const char* name;
  const ZvProductInfo& (*info)();
};

const ProductCase kProducts[] = {
    {"finora", &finora::productInfo},
    {"glemo", &glemo::productInfo},
    {"hushel", &hushel::productInfo},
    {"koblet", &koblet::productInfo},
};

using Text = const char* ZvProductInfo::*;

// A text member and the start and end every product's text of it has ("" for any).
struct TextForm {
  const char* member;
  Text text;
  std::string_view prefix;
  std::string_view suffix;
};

const TextForm kTexts[] = {
    {"programName", &ZvProductInfo::programName, "zv", "_x64"},
    {"applicationName", &ZvProductInfo::applicationName, "zelvo", ""},
    {"version", &ZvProductInfo::version, "", ""},
    {"translationPrefix", &ZvProductInfo::translationPrefix, "zv", "_"},
    {"errorCaption", &ZvProductInfo::errorCaption, "", ""},
    {"standaloneCaption", &ZvProductInfo::standaloneCaption, "Zelvo", ""},
    {"loadFailedText", &ZvProductInfo::loadFailedText, "Cannot load image for ", " Plug-in will terminate."},
    {"saveFailedCaption", &ZvProductInfo::saveFailedCaption, "", "Image Saving Failed!!"},
    {"windowTitle", &ZvProductInfo::windowTitle, "Zelvo ", ""},
    {"installKey", &ZvProductInfo::installKey, "SOFTWARE\\Wow6432Node\\Zelvo Labs\\", "\\InstallPath"},
    {"presetsCaption", &ZvProductInfo::presetsCaption, "", ""},
    {"guideCaption", &ZvProductInfo::guideCaption, "", ""},
    {"okToolTip", &ZvProductInfo::okToolTip, "(Ctrl-Enter) Close ", " and apply the result."},
    {"cancelToolTip", &ZvProductInfo::cancelToolTip, "(Esc) Cancel ", " and do not save changes."},
    {"aboutTitle", &ZvProductInfo::aboutTitle, "About Zelvo ", ""},
    {"aboutText", &ZvProductInfo::aboutText, "<h3>Zelvo ", "</p>"},
    {"supportPath", &ZvProductInfo::supportPath, "/", ""},
    {"productPath", &ZvProductInfo::productPath, "/", ""},
    {"galleryPath", &ZvProductInfo::galleryPath, "/keyword/", ""},
    {"forumPath", &ZvProductInfo::forumPath, "/", "/"},
    {"tutorialPath", &ZvProductInfo::tutorialPath, "/tutorials/", "/"},
    {"updateFile", &ZvProductInfo::updateFile, "/updates/", ".txt"},
    {"engineOverrideVariable", &ZvProductInfo::engineOverrideVariable, "ZV", "_ENGINE"},
};

class ProductDescription : public ::testing::TestWithParam<ProductCase> {};

TEST_P(ProductDescription, EveryTextIsGivenInItsForm) {
  const ZvProductInfo& info = GetParam().info();
  for (const TextForm& form : kTexts) {
    SCOPED_TRACE(form.member);
    const char* text = info.*form.text;
    ASSERT_NE(text, nullptr);
    const std::string_view t(text);
    EXPECT_FALSE(t.empty());
    EXPECT_TRUE(t.starts_with(form.prefix)) << t;
    EXPECT_TRUE(t.ends_with(form.suffix)) << t;
  }
  // The About box names the version the program reports.
  EXPECT_NE(std::string_view(info.aboutText).find(std::string("V") + info.version), std::string_view::npos);
  EXPECT_GT(info.resizeDelayMs, 0);
}

TEST_P(ProductDescription, RecordSizesAgree) {
  const ZvProductInfo& info = GetParam().info();
  ASSERT_NE(info.defaultRecord, nullptr);
  ASSERT_NE(info.presetSchema, nullptr);
  const int size = int(zv::recordSize(info.product));
  EXPECT_EQ(info.defaultRecord().size(), size);
  const auto schema = info.presetSchema();
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(schema->recordSize, size);
  EXPECT_EQ(schema->versionText, QLatin1String(info.version));
}

TEST_P(ProductDescription, PresetRowsLieInTheRecordEachOnce) {
  const auto schema = GetParam().info().presetSchema();
  ASSERT_FALSE(schema->params.empty());
  std::set<int> taken;
  std::set<QString> attributes, codes;
  for (const PresetParam& p : schema->params) {
    SCOPED_TRACE(p.code.toStdString());
    EXPECT_GE(p.slot, 0);
    EXPECT_LE(8 * (p.slot + 1), schema->recordSize);
    EXPECT_TRUE(taken.insert(p.slot).second);
    EXPECT_TRUE(attributes.insert(p.attribute).second);
    EXPECT_TRUE(codes.insert(p.code).second);
    EXPECT_LE(p.minimum, p.defaultValue);
    EXPECT_GE(p.maximum, p.defaultValue);
  }
  EXPECT_EQ(int(taken.size()) * 8, schema->recordSize);
}

TEST_P(ProductDescription, EngineNamesItsLibraryAndExports) {
  const ZvProductInfo& info = GetParam().info();
  ASSERT_NE(info.engineSpec, nullptr);
  const ZvEngineSpec spec = info.engineSpec();
  EXPECT_TRUE(spec.baseName.startsWith(QLatin1String("zvi"))) << spec.baseName.toStdString();
  ASSERT_FALSE(spec.exports.isEmpty());
  std::set<QString> exports(spec.exports.begin(), spec.exports.end());
  EXPECT_EQ(exports.size(), std::size_t(spec.exports.size()));
  // Every product's preview converts through the engine's colour export.
  EXPECT_EQ(spec.exports.back(), QLatin1String("PSImageICC2QImage"));
}

INSTANTIATE_TEST_SUITE_P(Products, ProductDescription, ::testing::ValuesIn(kProducts), zvtest::ParamName());

// Names that tell the products apart: the program, its settings, catalogues, engine
// override, window, install key, pages and update file, and the engine library.
TEST(ProductDescriptions, NoTwoProductsShareAName) {
  const Text distinct[] = {&ZvProductInfo::programName,   &ZvProductInfo::applicationName,
                           &ZvProductInfo::translationPrefix, &ZvProductInfo::windowTitle,
                           &ZvProductInfo::installKey,    &ZvProductInfo::productPath,
                           &ZvProductInfo::galleryPath,   &ZvProductInfo::tutorialPath,
                           &ZvProductInfo::updateFile,    &ZvProductInfo::engineOverrideVariable};
  for (Text text : distinct) {
    std::set<std::string> seen;
    for (const ProductCase& p : kProducts)
      EXPECT_TRUE(seen.insert(p.info().*text).second) << p.name << ": " << p.info().*text;
  }
  std::set<QString> libraries;
  std::set<zv::Product> products;
  for (const ProductCase& p : kProducts) {
    EXPECT_TRUE(libraries.insert(p.info().engineSpec().baseName).second) << p.name;
    EXPECT_TRUE(products.insert(p.info().product).second) << p.name;
  }
}

}  // namespace
