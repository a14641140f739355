// The preset files of the detail, noise-reduction and edge-smoothing programs, through
// each program's own description: attribute order and value encoding, the round trip,
// which format generations each program reads and how, the noise product's own preset
// fields, other products' files and names that cannot be element names.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "tests/support/app_test_env.h"
#include "frontends/finora/finora_window.h"
#include "frontends/glemo/glemo_window.h"
#include "frontends/hushel/hushel_save_preset_dialog.h"
#include "frontends/hushel/hushel_window.h"
#include "tests/support/param_names.h"
#include "tests/support/text_file.h"
#include "ui/preset_file.h"

namespace {

// The case tables store this key rather than a schema pointer; the test bodies turn it into a
// schema through schemaOf when they run.
enum class Product { Detail, Noise, Edge };

// The switch has no default, so a compiler can warn when an enumerator is added without a case;
// the null return after it is reached only by a value outside the enum, and the callers here
// dereference the result unchecked.
std::shared_ptr<const PresetSchema> schemaOf(Product p) {
  switch (p) {
    case Product::Detail: return finora::detailPresetSchema();
    case Product::Noise: return hushel::noisePresetSchema();
    case Product::Edge: return glemo::edgeSmoothingPresetSchema();
  }
  return nullptr;
}

// Looks a slot up by its short code, such as "DR", not by the attribute name written to the file.
// The result points into schema.params, so the schema must outlive every use of it.
const PresetParam& param(const PresetSchema& schema, const char* code) {
  for (const PresetParam& p : schema.params)
    if (p.code == QLatin1String(code))
      return p;
  // Static because the function returns a reference, which must stay valid after the call.
  // ADD_FAILURE marks the test failed without leaving it, and unlike FAIL it may be used in a
  // function that returns a value, so the test carries on with this blank slot.
  static PresetParam none;
  ADD_FAILURE() << "no parameter " << code;
  return none;
}

// Wraps body in the two outer elements and the product's own element. The version is passed in,
// not taken from the schema, so a test can pretend to be any format generation. The body goes in
// verbatim and must already be well-formed XML.
QByteArray doc(const PresetSchema& schema, const QByteArray& version, const QByteArray& body) {
  const QByteArray product = schema.productElement.toLatin1();
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><ZelvoLabs><" + product + " Version=\"" + version +
         "\">" + body + "</" + product + "></ZelvoLabs></root>\n";
}

// The attributes of the first element named element, in document order.
QXmlStreamAttributes attributesOf(const QString& path, const QString& element) {
  QFile f(path);
  // A file that can't be opened gives an empty list, so the caller's comparison fails instead of
  // the helper.
  if (!f.open(QIODevice::ReadOnly))
    return {};
  QXmlStreamReader xml(&f);
  // atEnd() also turns true on a parse error, so a malformed file ends the loop and gives the
  // empty list below, the same as a file without that element.
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
      return xml.attributes();
  return {};
}

QStringList namesOf(const QXmlStreamAttributes& attributes) {
  QStringList names;
  for (const QXmlStreamAttribute& a : attributes)
    names << a.name().toString();
  return names;
}

// Shared base of the suites below: a folder for the files, and a list widget that receives what
// the reader finds. Each test gets a new fixture and so starts with an empty list; a test that
// loops over products has to clear the list itself before it looks at row 0 again.
class PresetVariantTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(m_dir));
    // Drops message boxes recorded earlier, so that the checks on shownBoxes() count only those of
    // the running test.
    clearBoxes();
  }
  QString file(const char* name) const { return QDir(m_dir).filePath(QString::fromLatin1(name)); }
  // Builds a new reader for each call, so nothing carries over between reads but the contents of
  // m_list. The result is the number of presets added, 0 when the file is refused or belongs to
  // another product.
  int read(Product p, const QString& path) { return PresetReader(schemaOf(p), &m_list).readFile(path); }
  // QListWidget::item gives null for a row that doesn't exist, and the callers dereference the
  // result at once, so the tests assert the number of presets read before they come here. The cast
  // relies on the list holding nothing but PresetItem objects.
  PresetItem* itemAt(int row) { return static_cast<PresetItem*>(m_list.item(row)); }
  // The temporary schema pointer lives until the end of the full expression, which keeps the
  // reference returned by param valid while value() runs.
  double valueAt(Product p, int row, const char* code) { return itemAt(row)->value(param(*schemaOf(p), code)); }

  QString m_dir = QString::fromStdString(freshFolder("presets"));
  QListWidget m_list;
};

// ---- the written "Parameters" element ---------------------------------------------------

struct OrderCase {
  const char* name;
  Product product;
  const char* version;
  // The complete list in file order; an extra, absent or moved attribute fails the case.
  QStringList attributes;
};

// Uses WithParamInterface because PresetVariantTest already derives from testing::Test;
// TestWithParam would bring in a second Test base. The other parameterised suites here do the
// same.
class PresetParameterOrder : public PresetVariantTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PresetParameterOrder, FollowsTheProductsTable) {
  const OrderCase& c = GetParam();
  // No slot is given a value, yet the full attribute list is expected, so the writer has to put
  // out untouched slots too.
  PresetItem item(schemaOf(c.product));
  item.NAME = QStringLiteral("Order");
  const QString path = file("order.zpp");
  ASSERT_TRUE(PresetWriter().writeFile(path, item));
  EXPECT_EQ(namesOf(attributesOf(path, QStringLiteral("Parameters"))), c.attributes);
  EXPECT_EQ(attributesOf(path, item.schema().productElement).value(QLatin1String("Version")).toString(),
            QLatin1String(c.version));
}

INSTANTIATE_TEST_SUITE_P(
    Products, PresetParameterOrder,
    ::testing::Values(
        OrderCase{"detail", Product::Detail, "2.0.4",
                  {"SmallDetails", "SmallBoost", "MediumDetails", "MediumBoost", "LargeDetails", "LargeBoost",
                   "Brightness", "Contrast", "Cyan-Red", "Magenta-Green", "Yellow-Blue", "ProtectShadow",
                   "ProtectHighlight", "Radius", "Strength", "Saturation", "SaturationBoost", "Hue"}},
        OrderCase{"noise", Product::Noise, "4.1.0",
                  {"Overall_Strength", "Reduce_Blur", "Recover_Detail", "Mode", "Adjust_Shadow", "Adjust_Highlight",
                   "Adjust_Red", "Adjust_Blue", "Add_Grain", "Clean_Color"}},
        OrderCase{"edge", Product::Edge, "3.0.1",
                  {"Strength", "Radius", "Threshold", "Sharpness", "Edge_Radius", "Accent", "Texture", "Boost",
                   "Texture_Size"}}),
    zvtest::ParamName());

// One slot written and read back: the text in the file and the value it gives.
struct RoundTripCase {
  const char* name;
  Product product;
  const char* code;
  double value;
  // Exact attribute text, which pins the factor of 1000 and the number of digits as well as the
  // value.
  const char* text;
  // Differs from value where the text loses digits or the slot is read as a whole number.
  double readBack;
};

class PresetRoundTrip : public PresetVariantTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(PresetRoundTrip, WritesTheTextAndReadsTheValue) {
  const RoundTripCase& c = GetParam();
  // Held in a local for the whole test, because p below refers into this schema.
  const auto schema = schemaOf(c.product);
  const PresetParam& p = param(*schema, c.code);
  PresetItem item(schema);
  item.NAME = QStringLiteral("Trip");
  item.setValue(p, c.value);
  const QString path = file("trip.zpp");
  ASSERT_TRUE(PresetWriter().writeFile(path, item));
  EXPECT_EQ(attributesOf(path, QStringLiteral("Parameters")).value(p.attribute).toString(), QLatin1String(c.text));
  ASSERT_EQ(read(c.product, path), 1);
  EXPECT_DOUBLE_EQ(itemAt(0)->value(p), c.readBack);
  EXPECT_EQ(itemAt(0)->NAME, QStringLiteral("Trip"));
}

// Values are stored times 1000: 0.85 is written as "850". The text keeps six significant digits,
// so a third becomes "333.333" and returns as 0.333333. The edge product's CIT and ELA lose their
// fraction on reading, not on writing: 7.9 is written as "7900" and comes back as 7, while its CTH
// keeps 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetRoundTrip,
    ::testing::Values(RoundTripCase{"detailRadius", Product::Detail, "DR", 0.85, "850", 0.85},
                      RoundTripCase{"detailStrength", Product::Detail, "DI", 0.05, "50", 0.05},
                      RoundTripCase{"detailHue", Product::Detail, "HUE", -0.3, "-300", -0.3},
                      RoundTripCase{"detailThirds", Product::Detail, "DK", 1.0 / 3, "333.333", 0.333333},
                      RoundTripCase{"noiseRelativeMode", Product::Noise, "RMD", 1, "1000", 1},
                      RoundTripCase{"noiseAbsoluteMode", Product::Noise, "RMD", 0, "0", 0},
                      RoundTripCase{"noiseStrength", Product::Noise, "MST", 0.5, "500", 0.5},
                      RoundTripCase{"noiseRelativeRatio", Product::Noise, "NRB", 2.75, "2750", 2.75},
                      RoundTripCase{"noiseGrain", Product::Noise, "AAG", 0.125, "125", 0.125},
                      RoundTripCase{"edgeStrength", Product::Edge, "CIT", 8, "8000", 8},
                      RoundTripCase{"edgeStrengthFraction", Product::Edge, "CIT", 7.9, "7900", 7},
                      RoundTripCase{"edgeRadius", Product::Edge, "CRD", 12, "12000", 12},
                      RoundTripCase{"edgeAccentFraction", Product::Edge, "ELA", 2.6, "2600", 2},
                      RoundTripCase{"edgeThreshold", Product::Edge, "CTH", 0.5, "500", 0.5},
                      RoundTripCase{"edgeBoost", Product::Edge, "TBT", 1.25, "1250", 1.25}),
    zvtest::ParamName());

// ---- reading each product's format generations --------------------------------------------

// One file of a product and what one slot of its first preset reads as.
struct ReadCase {
  const char* name;
  Product product;
  const char* version;
  // What goes inside the product element, in the layout that belongs to version.
  QByteArray body;
  const char* code;
  double value;
};

class PresetReadValue : public PresetVariantTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PresetReadValue, DecodesTheSlot) {
  const ReadCase& c = GetParam();
  const QString path = file("read.zpp");
  // The file is put together by hand, not by PresetWriter, so it can carry older versions, absent
  // attributes and malformed numbers.
  ASSERT_TRUE(zvtest::writeTextFile(path, doc(*schemaOf(c.product), c.version, c.body)));
  ASSERT_EQ(read(c.product, path), 1);
  EXPECT_DOUBLE_EQ(valueAt(c.product, 0, c.code), c.value);
  // Absent or unreadable numbers are replaced quietly; they neither reject the preset nor raise a
  // message box.
  EXPECT_TRUE(shownBoxes().empty());
}

const QByteArray kCurrent = "<P NAME=\"P\" Mod=\"1\"><Parameters %1/></P>";
// Works on a copy, since replace() changes the array it is called on and the template is shared by
// all the cases.
QByteArray current(const QByteArray& attributes) { return QByteArray(kCurrent).replace("%1", attributes); }

// The edge product shows how the generation decides the decoding. In generation two CIT "3500" is
// divided by 1000 and cut to 3, and CTH "750" gives 0.75; in generation one "3" and "0.5" are
// taken as they stand. Text that isn't an integer isn't rounded for a whole-number slot: Radius
// "8000.5" gives 4, not 8. Values aren't clamped either, so the detail Radius "3000" reads as 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetReadValue,
    ::testing::Values(
        ReadCase{"noiseModeTruncates", Product::Noise, "4.1.0", current("Mode=\"1999\""), "RMD", 1},
        ReadCase{"noiseModeMissing", Product::Noise, "4.1.0", current("Overall_Strength=\"400\""), "RMD", 0},
        ReadCase{"noiseLaterGeneration", Product::Noise, "5.0", current("Overall_Strength=\"400\""), "MST", 0.4},
        ReadCase{"noiseNotANumber", Product::Noise, "4.1.0", current("Overall_Strength=\"strong\""), "MST", 0},
        ReadCase{"edgeStrengthAsInteger", Product::Edge, "3.0.1", current("Strength=\"8500\""), "CIT", 8},
        ReadCase{"edgeThresholdAsReal", Product::Edge, "3.0.1", current("Threshold=\"500\""), "CTH", 0.5},
        ReadCase{"edgeRadiusNotAnInteger", Product::Edge, "3.0.1", current("Radius=\"8000.5\""), "CRD", 4},
        ReadCase{"edgeGenerationTwoScaled", Product::Edge, "2.0", "<Soft CIT=\"3500\" CTH=\"750\"/>", "CIT", 3},
        ReadCase{"edgeGenerationTwoThreshold", Product::Edge, "2.0", "<Soft CIT=\"3500\" CTH=\"750\"/>", "CTH", 0.75},
        ReadCase{"edgeGenerationOneThreshold", Product::Edge, "1.0", "<Soft CIT=\"3\" CTH=\"0.5\"/>", "CTH", 0.5},
        ReadCase{"edgeGenerationOneStrength", Product::Edge, "1.0", "<Soft CIT=\"3\" CTH=\"0.5\"/>", "CIT", 3},
        ReadCase{"edgeGenerationOneAccentNotInteger", Product::Edge, "1.0", "<Soft ELA=\"2.5\"/>", "ELA", 0},
        ReadCase{"detailWithoutRadius", Product::Detail, "2.0.4", current("Strength=\"50\""), "DR", 0},
        ReadCase{"detailStrength", Product::Detail, "2.0.4", current("Strength=\"50\""), "DI", 0.05},
        ReadCase{"detailOutOfRangeKept", Product::Detail, "2.0.4", current("Radius=\"3000\""), "DR", 3},
        ReadCase{"detailGenerationOneScaled", Product::Detail, "1.2", "<Old LB=\"-250\"/>", "LB", -0.25},
        ReadCase{"detailTenIsGenerationOne", Product::Detail, "10.0.0", "<Old HUE=\"-300\"/>", "HUE", -0.3}),
    zvtest::ParamName());

// In this old layout every child of the product element is a preset, with its slots as direct
// attributes. There is no NAME attribute here, so the name comes from the element name with
// underscores turned into spaces: Soft_Portrait becomes "Soft Portrait".
TEST_F(PresetVariantTest, DetailGenerationOneGivesEveryPresetWithoutDeblur) {
  const QString path = file("old.zpp");
  ASSERT_TRUE(zvtest::writeTextFile(path, doc(*schemaOf(Product::Detail), "1.0",
                                  "<Soft_Portrait AUTHOR=\"Ann\" Mod=\"1\" DK=\"500\" DI=\"700\" DR=\"1500\"/>"
                                  "<Crisp_Town DESCRIPTION=\"d\" Mod=\"0\" SK=\"-200\"/>")));
  ASSERT_EQ(read(Product::Detail, path), 2);
  ASSERT_EQ(m_list.count(), 2);
  EXPECT_EQ(itemAt(0)->NAME, QStringLiteral("Soft Portrait"));
  EXPECT_EQ(itemAt(1)->text(), QStringLiteral("Crisp Town"));
  EXPECT_TRUE(itemAt(0)->modifiable);
  EXPECT_FALSE(itemAt(1)->modifiable);
  EXPECT_DOUBLE_EQ(valueAt(Product::Detail, 0, "DK"), 0.5);
  EXPECT_DOUBLE_EQ(valueAt(Product::Detail, 1, "SK"), -0.2);
  // The first preset carries DI "700" and DR "1500", the second neither, and both must end up with
  // 0 and 0.85: the stored deblur values are ignored. The 0.85 belongs to this generation, as a
  // current file without Radius reads DR as 0.
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(valueAt(Product::Detail, row, "DI"), 0.0) << row;
    EXPECT_EQ(valueAt(Product::Detail, row, "DR"), 0.85) << row;
    EXPECT_EQ(itemAt(row)->format, 1);
    EXPECT_EQ(itemAt(row)->filePath, path);
  }
}

// The counterpart of the generation-one test above: with the current layout the reader stops after
// the first preset, even when a second well-formed one follows.
TEST_F(PresetVariantTest, ACurrentLayoutFileGivesExactlyOnePreset) {
  for (Product p : {Product::Detail, Product::Noise, Product::Edge}) {
    // Without this the preset of the previous product would still be in row 0 and the count below
    // would be wrong.
    m_list.clear();
    const auto schema = schemaOf(p);
    const QString path = file("two.zpp");
    // Uses the schema's own version text, so the file is in the current layout of whichever
    // product is being read.
    ASSERT_TRUE(zvtest::writeTextFile(path, doc(*schema, schema->versionText.toLatin1(),
                                    "<First NAME=\"First\" Mod=\"1\"><Parameters/></First>"
                                    "<Second NAME=\"Second\" Mod=\"1\"><Parameters/></Second>")));
    EXPECT_EQ(read(p, path), 1) << schema->productElement.toStdString();
    ASSERT_EQ(m_list.count(), 1);
    EXPECT_EQ(itemAt(0)->NAME, QStringLiteral("First"));
  }
}

// Which generations a product refuses: the box, and nothing added.
struct RefusalCase {
  const char* name;
  Product product;
  const char* version;
  // True when the reader must add nothing and show its message box; false when it must add one
  // preset and show none.
  bool refused;
};

class PresetGeneration : public PresetVariantTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PresetGeneration, IsReadOrRefusedWithTheBox) {
  const RefusalCase& c = GetParam();
  const QString path = file("gen.zpp");
  // One element without children: one preset in either layout.
  ASSERT_TRUE(zvtest::writeTextFile(path, doc(*schemaOf(c.product), c.version, "<Any NAME=\"Any\" Mod=\"1\"/>")));
  EXPECT_EQ(read(c.product, path), c.refused ? 0 : 1);
  EXPECT_EQ(m_list.count(), c.refused ? 0 : 1);
  // An assertion, not an expectation, because the block below indexes the first box and must not
  // run when there is none.
  ASSERT_EQ(shownBoxes().size(), c.refused ? 1u : 0u);
  if (c.refused) {
    EXPECT_EQ(shownBoxes()[0].text,
              QStringLiteral("<p>Cannot import preset. \nThe preset format is not compatible with the plug-in."));
  }
}

// The generation is the first character of the version, not the whole number before the dot.
// "10.0.0" therefore counts as generation one, which the detail product reads and the noise
// product refuses, and "v2" has no generation at all. Nothing is rounded: "3.9" is still three,
// too old for the noise product, which takes 4.0 and 9.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetGeneration,
    ::testing::Values(RefusalCase{"detailZero", Product::Detail, "0.9", true},
                      RefusalCase{"detailNoDigit", Product::Detail, "v2", true},
                      RefusalCase{"detailOne", Product::Detail, "1.0", false},
                      RefusalCase{"detailTen", Product::Detail, "10.0.0", false},
                      RefusalCase{"detailTwo", Product::Detail, "2.0.4", false},
                      RefusalCase{"noiseTen", Product::Noise, "10.0.0", true},
                      RefusalCase{"noiseThree", Product::Noise, "3.9", true},
                      RefusalCase{"noiseOne", Product::Noise, "1.0", true},
                      RefusalCase{"noiseFour", Product::Noise, "4.0", false},
                      RefusalCase{"noiseNine", Product::Noise, "9.1", false},
                      RefusalCase{"edgeZero", Product::Edge, "0.1", true},
                      RefusalCase{"edgeOne", Product::Edge, "1.0", false},
                      RefusalCase{"edgeTwo", Product::Edge, "2.5", false},
                      RefusalCase{"edgeThree", Product::Edge, "3.0.1", false}),
    zvtest::ParamName());

// Each program offered the others' files (and the adjustment product's): nothing, no box.
TEST_F(PresetVariantTest, AnotherProductsFileAddsNothingAndShowsNothing) {
  const Product all[] = {Product::Detail, Product::Noise, Product::Edge};
  // Covers the six pairs of different writer and reader. The list is never cleared in between, so
  // a single preset added by mistake would also fail the later counts.
  for (Product writer : all) {
    PresetItem item(schemaOf(writer));
    item.NAME = QStringLiteral("Foreign");
    const QString path = file("foreign.zpp");
    ASSERT_TRUE(PresetWriter().writeFile(path, item));
    for (Product reader : all) {
      if (reader == writer)
        continue;
      EXPECT_EQ(read(reader, path), 0);
      EXPECT_EQ(m_list.count(), 0);
    }
  }
  const QString brivo = file("brivo.zpp");
  // Version 4.0.3 has a generation the noise product would accept, so there it has to be the
  // element name that turns the file away.
  ASSERT_TRUE(zvtest::writeTextFile(brivo, "<root><ZelvoLabs><ZelvoBrivo Version=\"4.0.3\"><P NAME=\"B\"><Parameters/></P>"
                               "</ZelvoBrivo></ZelvoLabs></root>"));
  for (Product reader : all)
    EXPECT_EQ(read(reader, brivo), 0);
  // A foreign file is passed over in silence; the box about an incompatible format is kept for a
  // product's own files with a version it can't read.
  EXPECT_TRUE(shownBoxes().empty());
}

// A name typed anywhere but in the dialog (an imported file, an older program) may not
// be an element name; every product still writes a file that reads back.
TEST_F(PresetVariantTest, NamesThatAreNoElementNamesStillGiveReadableFiles) {
  for (Product p : {Product::Detail, Product::Noise, Product::Edge}) {
    // A leading digit, brackets and an ampersand, markup characters, and letters outside ASCII
    // with a space: together they test both the choice of an element name and the escaping of the
    // attribute text.
    for (const QString& name : {QStringLiteral("1st (night) & day"), QStringLiteral("<x>"), QStringLiteral("Ä ö")}) {
      m_list.clear();
      PresetItem item(schemaOf(p));
      item.NAME = name;
      const QString path = file("odd.zpp");
      ASSERT_TRUE(PresetWriter().writeFile(path, item));
      ASSERT_EQ(read(p, path), 1) << name.toStdString();
      // The name must come back character for character. The element name can't hold it, so the
      // NAME attribute has to.
      EXPECT_EQ(itemAt(0)->NAME, name);
    }
  }
}

// ---- the noise product's own preset fields ---------------------------------------------------

TEST_F(PresetVariantTest, NoisePresetKeepsCameraIsoAndImageTypeButNotWhatItIsGoodFor) {
  hushel::ZvSavePresetDialog dialog;
  // The stray spaces are deliberate: the author is expected below as "Ann Lee", trimmed and with
  // the inner run of spaces reduced to one.
  dialog.createdByEdit()->setText(QStringLiteral(" Ann  Lee "));
  dialog.cameraEdit()->setText(QStringLiteral("Body X"));
  // Typed as free text into the editable box, not picked by index; it must reach the file
  // unchanged.
  dialog.isoBox()->setEditText(QStringLiteral("25600"));
  dialog.imageTypeBox()->setCurrentIndex(2);
  dialog.descriptionEdit()->setPlainText(QStringLiteral("dim rooms"));
  // Calls the handler directly, so the dialog never has to be shown or run its own event loop. The
  // entries are fetched only after this.
  dialog.okClicked();

  PresetItem item(hushel::noisePresetSchema());
  item.NAME = QStringLiteral("Indoor");
  item.CATEGORY = QStringLiteral("MyZelvo");
  item.setFromEntries(dialog.presetEntries());
  // Checked on the item before it is written, since the reread item at the end has 0 here.
  EXPECT_EQ(item.presetType, hushel::kPresetTypeRelative);
  EXPECT_EQ(item.AUTHOR, QStringLiteral("Ann Lee"));
  const QString path = file("noise.zpp");
  ASSERT_TRUE(PresetWriter().writeFile(path, item));

  // "Indoor" is a valid element name, so the preset's element carries it and can be looked up by
  // it.
  const QXmlStreamAttributes written = attributesOf(path, QStringLiteral("Indoor"));
  // The three noise fields come last, after the fields that describe any preset. Empty ones such
  // as AlsoGoodFor are still written.
  EXPECT_EQ(namesOf(written), QStringList({"NAME", "AUTHOR", "AuthorID", "WEBURL", "DESCRIPTION", "SEQNUM", "Mod",
                                           "THUMBURL", "CreationDate", "GoodFor", "AlsoGoodFor", "MyRating",
                                           "SharedRating", "CATEGORY", "CAMERA", "ISO", "IMAGETYPE"}));
  // The image type chosen in the dialog is written twice, here and as IMAGETYPE. Only the latter
  // is read back: further down GoodFor is empty while the extra field holds "JPEG-Normal".
  EXPECT_EQ(written.value(QLatin1String("GoodFor")), QLatin1String("JPEG-Normal"));
  EXPECT_EQ(written.value(QLatin1String("AlsoGoodFor")), QLatin1String(""));
  EXPECT_EQ(written.value(QLatin1String("CAMERA")), QLatin1String("Body X"));
  EXPECT_EQ(written.value(QLatin1String("ISO")), QLatin1String("25600"));
  EXPECT_EQ(written.value(QLatin1String("IMAGETYPE")), QLatin1String("JPEG-Normal"));

  ASSERT_EQ(read(Product::Noise, path), 1);
  PresetItem* back = itemAt(0);
  // The noise fields have no members of their own in PresetItem; they are kept in its extra map
  // under their attribute names.
  EXPECT_EQ(back->extra.value(QStringLiteral("CAMERA")), QStringLiteral("Body X"));
  EXPECT_EQ(back->extra.value(QStringLiteral("ISO")), QStringLiteral("25600"));
  EXPECT_EQ(back->extra.value(QStringLiteral("IMAGETYPE")), QStringLiteral("JPEG-Normal"));
  EXPECT_TRUE(back->GoodFor.isEmpty());
  EXPECT_TRUE(back->AlsoGoodFor.isEmpty());
  EXPECT_EQ(back->DESCRIPTION, QStringLiteral("dim rooms"));
  EXPECT_EQ(back->presetType, 0);  // never stored
}

// The other two products read "GoodFor" back as the framework does.
TEST_F(PresetVariantTest, DetailAndEdgePresetsReadWhatTheyAreGoodFor) {
  for (Product p : {Product::Detail, Product::Edge}) {
    m_list.clear();
    PresetItem item(schemaOf(p));
    item.NAME = QStringLiteral("Good");
    item.GoodFor = QStringLiteral("People and Animals");
    const QString path = file("good.zpp");
    ASSERT_TRUE(PresetWriter().writeFile(path, item));
    ASSERT_EQ(read(p, path), 1);
    EXPECT_EQ(itemAt(0)->GoodFor, QStringLiteral("People and Animals"));
    // The camera field belongs to the noise product's schema, so the files of these two must not
    // contain it, not even as an empty attribute.
    EXPECT_FALSE(attributesOf(path, QStringLiteral("Good")).hasAttribute(QLatin1String("CAMERA")));
  }
}

}  // namespace
