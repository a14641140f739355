// Preset files: value encoding, element names, every format generation read from small
// files built here, the written document and its round trip, broken files and the
// presets folder.
#include "ui/preset_file.h"

#include <algorithm>

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QXmlStreamAttributes>
#include <gtest/gtest.h>

#include "platform/win/registry.h"
#include "presets_test_env.h"
#include "tests/support/param_names.h"
#include "ui/brivo/brivo_product.h"

namespace {

// Builds small preset documents, reads them into a list widget with PresetReader and compares the
// resulting PresetItem rows, or writes an item with PresetWriter and checks the text and the way
// back. A schema ties each parameter's long attribute name to its short code and range, and tests
// look values up by code. Formats 1 to 3 keep short codes on the preset element, while format 4
// keeps long names on a Parameters element inside it. Formats 3 and 4 store values a thousandfold,
// the older ones as they are. The last tests cover the presets folder and its lookup in the
// registry.
const PresetParam& param(const char* code) {
  for (const PresetParam& p : adjustmentPresetSchema()->params)
    if (p.code == QLatin1String(code))
      return p;
  static PresetParam none;
  ADD_FAILURE() << "no parameter " << code;
  return none;
}

// The cast is unchecked and relies on the list holding only PresetItem rows. A row out of range
// gives null, so tests check the count first.
PresetItem* itemAt(QListWidget& list, int row) { return static_cast<PresetItem*>(list.item(row)); }

// Wraps the body in the root, company and product elements. The product name is used in both the
// opening and the closing tag, so another product's file is just as well formed.
QByteArray doc(const QByteArray& version, const QByteArray& body, const QByteArray& product = "ZelvoBrivo") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><ZelvoLabs><" + product + " Version=\"" + version +
         "\">" + body + "</" + product + "></ZelvoLabs></root>\n";
}

// `presets` presets whose Parameters elements each hold `count` attributes beyond the
// ones the product knows.
QByteArray presetsWithExtra(int presets, int count) {
  // Builds the attribute text once and shares it between the presets. With Regions, each
  // Parameters element ends up with count + 1 attributes.
  QByteArray attributes;
  for (int i = 0; i < count; ++i)
    attributes += " x" + QByteArray::number(i) + "=\"" + QByteArray::number(i % 10) + "\"";
  QByteArray body;
  for (int p = 0; p < presets; ++p) {
    // The number keeps the presets apart, and the first is A0. Element and NAME can be the same
    // because these names are already valid in XML.
    const QByteArray name = "A" + QByteArray::number(p);
    body += "<" + name + " NAME=\"" + name + "\" Mod=\"1\"><Parameters Regions=\"4000\"" + attributes + "/></" + name + ">";
  }
  return doc("4.0.3", body);
}

QByteArray parametersWithExtra(int count) { return presetsWithExtra(1, count); }

// A one-preset file padded by a comment to `bytes` bytes.
QByteArray paddedTo(qsizetype bytes) {
  QByteArray text = doc("4.0.3", "<A NAME=\"A\" Mod=\"1\"><Parameters Regions=\"4000\"/></A>");
  const QByteArray open = "<!-- ", close = " -->";
  // The comment marks take nine bytes, five before and four after, and the filling takes up the
  // rest. `bytes` must therefore be at least the document's length plus nine, or the result comes
  // out longer than asked. A comment after the root element is legal XML.
  text.append(open + QByteArray(bytes - text.size() - open.size() - close.size(), 'x') + close);
  return text;
}

class PresetFileTest : public ::testing::Test {
protected:
  QString file(const char* name) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(name)); }
  int read(const QString& path) {
    // Each call makes a new reader but adds to the same m_list, so a test that reads in a loop
    // clears the list first to find its preset at row 0.
    PresetReader reader(adjustmentPresetSchema(), &m_list);
    return reader.readFile(path);
  }
  QTemporaryDir m_dir;
  QListWidget m_list;
};

// ---- value encoding ---------------------------------------------------------------

struct RealCase {
  double value;
  const char* text;
};
class PresetRealText : public ::testing::TestWithParam<RealCase> {};
TEST_P(PresetRealText, IsThousandfoldInGeneralNotation) {
  EXPECT_EQ(presetRealText(GetParam().value).toStdString(), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetRealText,
                         ::testing::Values(RealCase{0.15, "150"}, RealCase{0.02, "20"}, RealCase{25, "25000"},
                                           RealCase{-0.0125, "-12.5"}, RealCase{0, "0"}, RealCase{1.0 / 3, "333.333"},
                                           RealCase{1e-8, "1e-05"}, RealCase{1234.5678, "1.23457e+06"}),
                         zvtest::ParamName());

struct IntCase {
  const char* text;
  int scaled;
  int unscaled;
};
class PresetIntValue : public ::testing::TestWithParam<IntCase> {};
TEST_P(PresetIntValue, TruncatesTowardZeroAndGivesZeroForJunk) {
  EXPECT_EQ(presetIntValue(QString::fromLatin1(GetParam().text)), GetParam().scaled);
  EXPECT_EQ(presetIntValue(QString::fromLatin1(GetParam().text), false), GetParam().unscaled);
}
// Scaling divides by 1000 and drops the rest, so 1999 gives 1 and -1999 gives -1, not -2. The text
// must be a whole number that fits an int: "1.5" and 99999999999999 both give 0, scaled or not.
INSTANTIATE_TEST_SUITE_P(Cases, PresetIntValue,
                         ::testing::Values(IntCase{"1000", 1, 1000}, IntCase{"1999", 1, 1999}, IntCase{"999", 0, 999},
                                           IntCase{"1500", 1, 1500}, IntCase{"-1999", -1, -1999}, IntCase{"", 0, 0},
                                           IntCase{"abc", 0, 0}, IntCase{"1.5", 0, 0},
                                           IntCase{"99999999999999", 0, 0}), zvtest::ParamName());

TEST(PresetRealValue, ParsesWithPointAndGivesZeroForJunk) {
  EXPECT_DOUBLE_EQ(presetRealValue(u"150"), 0.15);
  EXPECT_DOUBLE_EQ(presetRealValue(u"-12.5"), -0.0125);
  EXPECT_DOUBLE_EQ(presetRealValue(u"0.5", false), 0.5);
  // A comma makes the whole text junk; it isn't read as 1 up to the comma.
  EXPECT_EQ(presetRealValue(u"1,5"), 0.0);
  // A NaN compares false with every limit and could slip through a range check, so it has to
  // become 0 here.
  EXPECT_EQ(presetRealValue(u"nan"), 0.0);
  EXPECT_EQ(presetRealValue(u""), 0.0);
}

// ---- names and formats ------------------------------------------------------------

struct NameCase {
  const char* name;
  const char* element;
};
class PresetElementName : public ::testing::TestWithParam<NameCase> {};
TEST_P(PresetElementName, IsAValidXmlName) {
  EXPECT_EQ(presetElementName(QString::fromUtf8(GetParam().name)).toStdString(), GetParam().element);
}
// Each character that a name can't hold becomes one underscore, so two spaces give two. A first
// character that is allowed only later in a name, such as a digit or a hyphen, is kept and gets an
// underscore in front. The colon is replaced too, since XML namespaces use it to split off a
// prefix.
INSTANTIATE_TEST_SUITE_P(Cases, PresetElementName,
                         ::testing::Values(NameCase{"Soft Glow", "Soft_Glow"}, NameCase{"Two  spaces", "Two__spaces"},
                                           NameCase{"Café noir", "Café_noir"}, NameCase{"1st try", "_1st_try"},
                                           NameCase{"A&B (x)'s", "A_B__x__s"}, NameCase{"-x.y", "_-x.y"},
                                           NameCase{"", "_"}, NameCase{"a:b", "a_b"}), zvtest::ParamName());

struct FormatCase {
  const char* version;
  int format;
};
class PresetFormatOf : public ::testing::TestWithParam<FormatCase> {};
TEST_P(PresetFormatOf, ReadsTheFirstCharacterOnly) {
  EXPECT_EQ(presetFormatOf(QString::fromLatin1(GetParam().version)), GetParam().format);
}
// Only one digit counts, so "10.2" is format 1 and not 10. Anything but a digit in front, even a
// space, gives 0, which the reader turns down as not compatible.
INSTANTIATE_TEST_SUITE_P(Cases, PresetFormatOf,
                         ::testing::Values(FormatCase{"4.0.3", 4}, FormatCase{"10.2", 1}, FormatCase{"3", 3},
                                           FormatCase{"9.9", 9}, FormatCase{"0.1", 0}, FormatCase{"", 0},
                                           FormatCase{"v4", 0}, FormatCase{" 4", 0}), zvtest::ParamName());

// ---- reading each generation ------------------------------------------------------

TEST_F(PresetFileTest, OldestFormatsReadUnscaledCodesOnThePresetElement) {
  // "10.2" belongs here because its first digit makes it format 1.
  for (const char* version : {"1.0", "2.5", "10.2"}) {
    // Reads add to the list, so without this row 0 would still be the preset of the version
    // before.
    m_list.clear();
    const QString path = file("old.zpp");
    // There is no NAME attribute, so the name comes from the element with underscores turned into
    // spaces. LAEQ 0.5 must come back as 0.5; scaling it would give 0.0005.
    ASSERT_TRUE(writeText(path, doc(version, "<Soft_Glow AUTHOR=\"Ann\" DESCRIPTION=\"warm\" Mod=\"1\" MODE=\"1\" "
                                             "LAEQ=\"0.5\" LAEQS=\"4\" HUE=\"-0.05\" NM=\"1\"/>")));
    ASSERT_EQ(read(path), 1) << version;
    PresetItem* item = itemAt(m_list, 0);
    EXPECT_EQ(item->NAME, QStringLiteral("Soft Glow"));
    EXPECT_EQ(item->text(), QStringLiteral("Soft Glow"));
    EXPECT_EQ(item->AUTHOR, QStringLiteral("Ann"));
    EXPECT_EQ(item->DESCRIPTION, QStringLiteral("warm"));
    EXPECT_TRUE(item->modifiable);
    // The comparison adds 1 for "2.5", giving format 2, and 0 for the other two, giving format 1.
    EXPECT_EQ(item->format, 1 + (version[0] == '2'));
    EXPECT_EQ(item->filePath, path);
    EXPECT_EQ(item->value(param("MODE")), 1);
    EXPECT_DOUBLE_EQ(item->value(param("LAEQ")), 0.5);
    EXPECT_DOUBLE_EQ(item->value(param("LAEQS")), 4);
    EXPECT_DOUBLE_EQ(item->value(param("HUE")), -0.05);
    EXPECT_EQ(item->value(param("NM")), 1);
    EXPECT_EQ(item->value(param("DK")), 0);  // missing
    EXPECT_TRUE(item->CATEGORY.isEmpty());
    EXPECT_EQ(item->MyRating, 0);
  }
}

TEST_F(PresetFileTest, WindowsLineEndsReadAlike) {
  const QString path = file("crlf.zpp");
  QByteArray text = doc("4.0.3", "<P NAME=\"Crlf\" Mod=\"1\">\n<Parameters Regions=\"4000\"/>\n</P>\n");
  // Changes every line end of the document, those of the XML declaration and the outer elements
  // included.
  text.replace("\n", "\r\n");
  ASSERT_TRUE(writeText(path, text));
  ASSERT_EQ(read(path), 1);
  EXPECT_EQ(itemAt(m_list, 0)->NAME, QStringLiteral("Crlf"));
  EXPECT_DOUBLE_EQ(itemAt(m_list, 0)->value(param("LAEQS")), 4);
}

// The cap on attributes counts only those of tags: '=' in comments, CDATA and quoted
// values, and attributes up to the cap, read as before.
TEST_F(PresetFileTest, EqualsSignsOutsideTagsAndAttributesUpToTheCapRead) {
  const QString path = file("many.zpp");
  const QByteArray signs(9000, '=');
  QByteArray text = parametersWithExtra(4000);
  // The comment and the CDATA section hold 9000 signs each, far more than the roughly 4000 real
  // attributes. A count of bare signs would refuse this file.
  text.replace("<root>", "<!-- " + signs + " --><root><![CDATA[" + signs + "]]>");
  text.replace("NAME=\"A\"", "NAME=\"A\" DESCRIPTION=\"" + signs + "\"");
  ASSERT_TRUE(writeText(path, text));
  ASSERT_EQ(read(path), 1);
  EXPECT_DOUBLE_EQ(itemAt(m_list, 0)->value(param("LAEQS")), 4);
}

// The file caps stand far above what presets need: two presets near the element cap
// (of the third format, which holds many presets a file), and a file of a whole
// megabyte, read.
TEST_F(PresetFileTest, FilesUpToTheFileCapsRead) {
  const QString many = file("many.zpp"), long_ = file("long.zpp");
  QByteArray extra;
  // With MODE each preset has 4001 attributes, so the file holds just over 8000 and must still be
  // read. Three presets of about 3000 each are refused among the broken files below.
  for (int i = 0; i < 4000; ++i)
    extra += " x" + QByteArray::number(i) + "=\"1\"";
  ASSERT_TRUE(writeText(many, doc("3", "<A MODE=\"1000\"" + extra + "/><B MODE=\"1000\"" + extra + "/>")));
  // 1 << 20 is 1048576 bytes, the largest size that is read; one byte more is refused below.
  ASSERT_TRUE(writeText(long_, paddedTo(1 << 20)));
  EXPECT_EQ(read(many), 2);
  EXPECT_EQ(read(long_), 1);
}

TEST_F(PresetFileTest, FormatThreeFileYieldsEveryPresetScaled) {
  const QString path = file("three.zpp");
  // Whole-number parameters lose their fraction after the division, so MODE 1500 becomes 1 and NM
  // 999 becomes 0. Real ones keep it: HUE -12.5 becomes -0.0125. The double underscore in
  // Deep__Shadows has to come back as two spaces.
  ASSERT_TRUE(writeText(path, doc("3.1", "<Soft_Glow MODE=\"1500\" LAEQS=\"4000\" Mod=\"0\"/>"
                                         "<Deep__Shadows LSD=\"150\" DG=\"2000\"/>"
                                         "<Hue_Shift_A HUE=\"-12.5\" NM=\"999\"/>")));
  ASSERT_EQ(read(path), 3);
  ASSERT_EQ(m_list.count(), 3);
  EXPECT_EQ(itemAt(m_list, 0)->NAME, QStringLiteral("Soft Glow"));
  EXPECT_EQ(itemAt(m_list, 1)->NAME, QStringLiteral("Deep  Shadows"));
  EXPECT_EQ(itemAt(m_list, 2)->NAME, QStringLiteral("Hue Shift A"));
  EXPECT_EQ(itemAt(m_list, 0)->value(param("MODE")), 1);
  EXPECT_DOUBLE_EQ(itemAt(m_list, 0)->value(param("LAEQS")), 4);
  EXPECT_FALSE(itemAt(m_list, 0)->modifiable);
  EXPECT_DOUBLE_EQ(itemAt(m_list, 1)->value(param("LSD")), 0.15);
  EXPECT_DOUBLE_EQ(itemAt(m_list, 1)->value(param("DG")), 2);
  EXPECT_DOUBLE_EQ(itemAt(m_list, 2)->value(param("HUE")), -0.0125);
  EXPECT_EQ(itemAt(m_list, 2)->value(param("NM")), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(itemAt(m_list, i)->format, 3);
}

TEST_F(PresetFileTest, CurrentFormatReadsAttributesAndTheLastParametersElement) {
  const QString path = file("cur.zpp");
  // The element name plays no part here because NAME is given. The second Parameters element wins:
  // Processing_Mode goes from 1 to 0 and Regions from 1 to 4.
  ASSERT_TRUE(writeText(
      path, doc("4.0.3",
                "<Any_Element NAME=\"Bright Day\" AUTHOR=\"Bo\" AuthorID=\"b1\" WEBURL=\"u\" DESCRIPTION=\"d\" "
                "SEQNUM=\"7\" Mod=\"0\" THUMBURL=\"t\" CreationDate=\"2020-01-02\" GoodFor=\"g\" AlsoGoodFor=\"x, y\" "
                "MyRating=\"3\" SharedRating=\"4\" CATEGORY=\"c\">"
                "<Parameters Processing_Mode=\"1500\" Regions=\"1000\"/>"
                "<Parameters Processing_Mode=\"0\" Regions=\"4000\" Contrast=\"abc\"/></Any_Element>")));
  ASSERT_EQ(read(path), 1);
  PresetItem* item = itemAt(m_list, 0);
  EXPECT_EQ(item->NAME, QStringLiteral("Bright Day"));
  EXPECT_EQ(item->text(), QStringLiteral("Bright Day"));
  EXPECT_EQ(item->AuthorID, QStringLiteral("b1"));
  EXPECT_EQ(item->SEQNUM, 7);
  EXPECT_FALSE(item->modifiable);
  EXPECT_EQ(item->THUMBURL, QStringLiteral("t"));
  EXPECT_TRUE(item->AlsoGoodFor.isEmpty());  // written, never read
  EXPECT_EQ(item->MyRating, 3);
  EXPECT_EQ(item->SharedRating, 4);
  EXPECT_EQ(item->format, 4);
  EXPECT_EQ(item->value(param("MODE")), 0);
  EXPECT_DOUBLE_EQ(item->value(param("LAEQS")), 4);
  // LK is the code for Contrast, whose text "abc" is no number and so reads as 0.
  EXPECT_EQ(item->value(param("LK")), 0);
  // No Hue attribute was given, so the value is 0 as well.
  EXPECT_EQ(item->value(param("HUE")), 0);
}

// A preset file is outside input: every value it gives is held to its parameter's
// range, so a damaged or hand-edited preset cannot blank the image.
struct OutOfRangeCase {
  const char* label;
  const char* version;
  const char* attribute;  // of that format generation
  const char* text;
  const char* code;
  double stored;
};
class PresetOutOfRange : public PresetFileTest, public ::testing::WithParamInterface<OutOfRangeCase> {};
TEST_P(PresetOutOfRange, IsHeldToTheParametersRange) {
  const OutOfRangeCase& c = GetParam();
  const QString path = file("range.zpp");
  const QByteArray value = QByteArray(c.attribute) + "=\"" + c.text + "\"";
  // Format 4 needs the value on a Parameters element inside the preset; the older formats carry it
  // on the preset element itself.
  const QByteArray body = QByteArray(c.version) == "4.0.3"
                              ? "<P NAME=\"P\" Mod=\"1\"><Parameters " + value + "/></P>"
                              : "<P " + value + "/>";
  ASSERT_TRUE(writeText(path, doc(c.version, body)));
  ASSERT_EQ(read(path), 1);
  EXPECT_DOUBLE_EQ(itemAt(m_list, 0)->value(param(c.code)), c.stored);
}
// Scaling comes first, then the range: Highlight 5000 is 5 and is held to 0.2, and Processing_Mode
// 7000 is 7 and is held to 1. The format 2 radius is not scaled, so 1000 itself is cut to 50. A
// Boost that is no number counts as 0 and is then raised to its minimum of 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetOutOfRange,
    ::testing::Values(OutOfRangeCase{"highlightAboveRange", "4.0.3", "Highlight", "5000", "LHT", 0.2},
                      OutOfRangeCase{"shadowAboveRange", "4.0.3", "Shadow", "1000", "LSD", 0.2},
                      OutOfRangeCase{"contrastFarBelow", "4.0.3", "Contrast", "-1e12", "LK", -4},
                      OutOfRangeCase{"regionsZero", "4.0.3", "Regions", "0", "LAEQS", 1},
                      OutOfRangeCase{"boostNotANumber", "4.0.3", "Boost", "nan", "DG", 0.25},
                      OutOfRangeCase{"hueInfinite", "4.0.3", "Hue", "inf", "HUE", 0},
                      OutOfRangeCase{"modeSeven", "4.0.3", "Processing_Mode", "7000", "MODE", 1},
                      OutOfRangeCase{"hushelNegative", "4.0.3", "use_Zelvo_Hushel", "-3000", "NM", 0},
                      OutOfRangeCase{"formatThreeHighlight", "3", "LHT", "900", "LHT", 0.2},
                      OutOfRangeCase{"formatTwoRadius", "2.0", "DS", "1000", "DS", 50}),
    zvtest::ParamName());

// A current-format preset without a Parameters element reads as one whose attributes are
// all missing: every value 0 held to its parameter's range (the regions count becomes 1).
TEST_F(PresetFileTest, PresetWithoutParametersHoldsEveryValueToItsRange) {
  const QString path = file("bare.zpp");
  ASSERT_TRUE(writeText(path, doc("4.1", "<Soft_Glow MODE=\"15\"/>")));
  ASSERT_EQ(read(path), 1);
  // Takes the limits from the schema, so a parameter added there is checked here too.
  for (const PresetParam& p : adjustmentPresetSchema()->params) {
    const double v = itemAt(m_list, 0)->value(p);
    EXPECT_GE(v, p.minimum) << p.attribute.toStdString();
    EXPECT_LE(v, p.maximum) << p.attribute.toStdString();
  }
  EXPECT_DOUBLE_EQ(itemAt(m_list, 0)->value(param("LAEQS")), 1);
}

// Files that add nothing: the list keeps what it had, and the reason is one line on
// standard error or one message, never both, never neither (except a foreign file).
struct BrokenCase {
  const char* label;
  QByteArray content;  // empty: no file at all
  const char* stderrStart;
  int boxes;
};
class PresetBrokenFile : public PresetFileTest, public ::testing::WithParamInterface<BrokenCase> {};
TEST_P(PresetBrokenFile, AddsNothingAndSaysWhy) {
  const BrokenCase& c = GetParam();
  const QString good = file("good.zpp");
  // Puts one good preset in the list first, so the test can tell a read that adds nothing from one
  // that clears the list.
  ASSERT_TRUE(writeText(good, doc("3", "<Kept MODE=\"1000\"/>")));
  ASSERT_EQ(read(good), 1);
  const QString path = file("broken.zpp");
  if (!c.content.isEmpty()) {
    ASSERT_TRUE(writeText(path, c.content));
  }
  // Must exist before the read, so that a message shown during it is recorded.
  BoxRecorder boxes;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read(path), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(m_list.count(), 1);
  EXPECT_EQ(itemAt(m_list, 0)->NAME, QStringLiteral("Kept"));
  // Reading a broken file must not touch the good one beside it either.
  EXPECT_EQ(readText(good), doc("3", "<Kept MODE=\"1000\"/>"));
  EXPECT_EQ(static_cast<int>(boxes.boxes.size()), c.boxes);
  if (c.boxes) {
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("<p>Cannot import preset. \nThe preset format is not "
                                                  "compatible with the plug-in."));
  }
  if (*c.stderrStart) {
    // The line has to begin with the reason and the file's path. What follows the colon is left
    // open, since its wording depends on the cause.
    const std::string start = std::string(c.stderrStart) + path.toStdString() + ": ";
    EXPECT_EQ(err.rfind(start, 0), 0u) << err;
    // Exactly one line end, so the parse error isn't reported a second time further up.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  } else {
    EXPECT_EQ(err, "");
  }
}
// The old-format text is cut at 110 bytes, after the complete preset A and before the end of B's
// tag. A must not be added on its own, so the reader can't hand over presets until the whole file
// has parsed. The current-format cut at 120 bytes falls inside the Parameters tag. A file of
// another product is passed over without a word, unlike one whose version gives format 0, which
// brings up the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetBrokenFile,
    ::testing::Values(
        BrokenCase{"missing", QByteArray(), "Error: Cannot read file ", 0},
        BrokenCase{"truncated_current",
                   doc("4.0.3", "<A NAME=\"A\" Mod=\"1\"><Parameters Processing_Mode=\"1000\"/></A>").left(120),
                   "Error: Failed to parse file ", 0},
        BrokenCase{"truncated_old", doc("3", "<A MODE=\"1000\"/><B MODE=\"1000\"/>").left(110),
                   "Error: Failed to parse file ", 0},
        BrokenCase{"not_xml", QByteArray("this is no preset\n"), "Error: Failed to parse file ", 0},
        // The stream reader's check of each attribute against the others took minutes.
        BrokenCase{"two_hundred_thousand_attributes", parametersWithExtra(200000), "Error: Failed to parse file ", 0},
        BrokenCase{"one_attribute_over_the_cap", parametersWithExtra(4096), "Error: Failed to parse file ", 0},
        // Each element under its cap, the file over its own: the per-element square added
        // up to seconds.
        BrokenCase{"three_presets_near_the_cap", presetsWithExtra(3, 3000), "Error: Failed to parse file ", 0},
        BrokenCase{"fifty_presets_at_the_cap", presetsWithExtra(50, 4090), "Error: Failed to parse file ", 0},
        BrokenCase{"a_byte_over_a_megabyte", paddedTo((1 << 20) + 1), "Error: Failed to parse file ", 0},
        // What an unsanitised preset name would give: the file is refused as a whole.
        BrokenCase{"bad_element_name", doc("4.0.3", "<1st_try NAME=\"1st try\"><Parameters/></1st_try>"),
                   "Error: Failed to parse file ", 0},
        BrokenCase{"empty_version", doc("", "<A MODE=\"1\"/>"), "", 1},
        BrokenCase{"letter_version", doc("v4", "<A MODE=\"1\"/>"), "", 1},
        BrokenCase{"zero_version", doc("0.9", "<A MODE=\"1\"/>"), "", 1},
        BrokenCase{"other_product", doc("4.0.3", "<A NAME=\"A\"><Parameters/></A>", "ZelvoHushel"), "", 0}),
    zvtest::ParamName());

// ---- writing ----------------------------------------------------------------------

PresetItem* fullItem(QListWidget* list) {
  // The list given as parent owns the item and deletes it, so callers keep only a plain pointer
  // and must not use it after the list is gone.
  auto* item = new PresetItem(adjustmentPresetSchema(), list);
  item->NAME = QStringLiteral("Soft Glow");
  item->AUTHOR = QStringLiteral("Ann & Bo");
  item->AuthorID = QStringLiteral("ann7");
  item->WEBURL = QStringLiteral("https://example.invalid/ann7/");
  item->DESCRIPTION = QStringLiteral("Two lines\n<warm> \"light\"");
  // The line break, angle brackets and quotes all need escaping inside an attribute, so this text
  // shows whether the writer does it.
  item->SEQNUM = 12;
  // Set against what the writer puts out, as is THUMBURL below, so the tests can see that neither
  // is copied from the item.
  item->modifiable = false;
  item->THUMBURL = QStringLiteral("thumb");
  item->CreationDate = QStringLiteral("2024-05-06");
  item->GoodFor = QStringLiteral("People and Animals");
  item->AlsoGoodFor = QStringLiteral("Black and White");
  item->MyRating = 5;
  item->SharedRating = -2;
  item->CATEGORY = QStringLiteral("MyZelvo");
  // Each step changes the sign and grows by 1.7, giving 0.15, -0.255, 0.4335 and so on. The values
  // soon leave many ranges, which the round trip needs to see them held on reading. Whole-number
  // parameters get 1, but v still moves on.
  double v = 0.15;
  for (const PresetParam& p : adjustmentPresetSchema()->params) {
    item->setValue(p, p.isInt ? 1 : v);
    v = -v * 1.7;
  }
  return item;
}

TEST_F(PresetFileTest, WrittenDocumentHasTheCurrentLayout) {
  QListWidget scratch;
  PresetItem* item = fullItem(&scratch);
  const QString path = file("out.zpp");
  ASSERT_TRUE(PresetWriter().writeFile(path, *item));
  const QString text = QString::fromUtf8(readText(path));
  const QStringList lines = text.split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 9);
  EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_EQ(lines[1], QStringLiteral("<root>"));
  EXPECT_EQ(lines[2], QStringLiteral("    <ZelvoLabs>"));
  EXPECT_EQ(lines[3], QStringLiteral("        <ZelvoBrivo Version=\"4.0.3\">"));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral(
      "            <Soft_Glow NAME=\"Soft Glow\" AUTHOR=\"Ann &amp; Bo\" AuthorID=\"ann7\" WEBURL=")))
      << lines[4].toStdString();
  // Mod is 1 and THUMBURL is blank although the item says otherwise. Finding these on the same
  // line as the start of the tag also shows that the line break in DESCRIPTION was escaped; a raw
  // one would push the rest down.
  EXPECT_TRUE(lines[4].contains(QStringLiteral(" SEQNUM=\"12\" Mod=\"1\" THUMBURL=\"\" CreationDate=\"2024-05-06\" "
                                               "GoodFor=\"People and Animals\" AlsoGoodFor=\"Black and White\" "
                                               "MyRating=\"5\" SharedRating=\"-2\" CATEGORY=\"MyZelvo\">")))
      << lines[4].toStdString();
  // The first parameter is a whole number and so gives 1000. The next two take the second and
  // third steps of the series, -0.255 and 0.4335, as -255 and 433.5. The item's values are written
  // as they are, not held to a range.
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral(
      "                <Parameters Processing_Mode=\"1000\" Adaptive_Exposure=\"-255\" Regions=\"433.5\" ")))
      << lines[5].toStdString();
  EXPECT_TRUE(lines[5].endsWith(QStringLiteral(" use_Zelvo_Hushel=\"1000\"/>"))) << lines[5].toStdString();
  EXPECT_EQ(lines[6], QStringLiteral("            </Soft_Glow>"));
  EXPECT_EQ(lines[7], QStringLiteral("        </ZelvoBrivo>"));
  EXPECT_EQ(lines[8], QStringLiteral("    </ZelvoLabs>"));
}

TEST_F(PresetFileTest, RoundTripKeepsEveryReadField) {
  QListWidget scratch;
  // The second name can't be an element name as it stands, with its leading digit, ampersand and
  // double space, so only the NAME attribute can bring it back whole. The third checks letters
  // beyond ASCII.
  for (const char* name : {"Soft Glow", "1 & 2's  best", "Café"}) {
    PresetItem* item = fullItem(&scratch);
    item->NAME = QString::fromUtf8(name);
    const QString path = file("rt.zpp");
    ASSERT_TRUE(PresetWriter().writeFile(path, *item)) << name;
    // Deletes the rows of the pass before, so `back` must be fetched anew each time.
    m_list.clear();
    ASSERT_EQ(read(path), 1) << name;
    PresetItem* back = itemAt(m_list, 0);
    EXPECT_EQ(back->NAME, item->NAME);
    EXPECT_EQ(back->text(), item->NAME);
    EXPECT_EQ(back->AUTHOR, item->AUTHOR);
    EXPECT_EQ(back->AuthorID, item->AuthorID);
    EXPECT_EQ(back->WEBURL, item->WEBURL);
    EXPECT_EQ(back->DESCRIPTION, item->DESCRIPTION);
    EXPECT_EQ(back->SEQNUM, item->SEQNUM);
    EXPECT_TRUE(back->modifiable);  // an exported predefined preset comes back as a user preset
    EXPECT_TRUE(back->THUMBURL.isEmpty());
    EXPECT_EQ(back->CreationDate, item->CreationDate);
    EXPECT_EQ(back->GoodFor, item->GoodFor);
    EXPECT_TRUE(back->AlsoGoodFor.isEmpty());
    EXPECT_EQ(back->MyRating, item->MyRating);
    EXPECT_EQ(back->SharedRating, item->SharedRating);
    EXPECT_EQ(back->CATEGORY, item->CATEGORY);
    EXPECT_EQ(back->format, 4);
    // Values come back held to their parameters' ranges.
    for (const PresetParam& p : adjustmentPresetSchema()->params) {
      const double expected = std::clamp(item->value(p), p.minimum, p.maximum);
      // The file keeps six significant digits, so large values are compared with a tolerance
      // relative to their size; below 1 it stays at 1e-5.
      EXPECT_NEAR(back->value(p), expected, 1e-5 * std::max(1.0, std::abs(expected))) << p.attribute.toStdString();
    }
  }
}

// Another product: its own element, version, record and preset attribute.
TEST_F(PresetFileTest, AnotherProductsDescriptionRoundTripsAndStaysApart) {
  auto schema = std::make_shared<PresetSchema>();
  schema->productElement = QStringLiteral("ZelvoHushel");
  schema->versionText = QStringLiteral("4.1.0");
  schema->recordSize = 24;
  schema->params = {{QStringLiteral("Strength"), QStringLiteral("ST"), 0, false},
                    {QStringLiteral("Mode"), QStringLiteral("MD"), 2, true}};
  // Attributes listed here are written after CATEGORY and come back through the item's `extra`
  // map.
  schema->ownAttributes = {QStringLiteral("MaskKind")};
  QListWidget scratch;
  auto* item = new PresetItem(schema, &scratch);
  EXPECT_EQ(item->record.size(), 24);
  item->NAME = QStringLiteral("Quiet");
  item->extra.insert(QStringLiteral("MaskKind"), QStringLiteral("soft"));
  // 0.375 is exact in binary and is written as 375, so nothing is lost and the records can be
  // compared byte for byte at the end.
  item->setValue(schema->params[0], 0.375);
  item->setValue(schema->params[1], 2);
  const QString path = file("hushel.zpp");
  ASSERT_TRUE(PresetWriter().writeFile(path, *item));
  const QString text = QString::fromUtf8(readText(path));
  EXPECT_TRUE(text.contains(QStringLiteral("<ZelvoHushel Version=\"4.1.0\">")));
  EXPECT_TRUE(text.contains(QStringLiteral("CATEGORY=\"\" MaskKind=\"soft\">")));
  EXPECT_TRUE(text.contains(QStringLiteral("<Parameters Strength=\"375\" Mode=\"2000\"/>")));
  // The fixture reads with the adjustment schema, whose product element differs, so the file adds
  // nothing and is no error.
  EXPECT_EQ(read(path), 0);  // not a preset of the adjustment product
  EXPECT_EQ(m_list.count(), 0);
  QListWidget back;
  ASSERT_EQ(PresetReader(schema, &back).readFile(path), 1);
  // This name hides the fixture's read() for the rest of the test.
  auto* read = static_cast<PresetItem*>(back.item(0));
  EXPECT_EQ(read->extra.value(QStringLiteral("MaskKind")), QStringLiteral("soft"));
  EXPECT_DOUBLE_EQ(read->value(schema->params[0]), 0.375);
  EXPECT_EQ(read->value(schema->params[1]), 2);
  // Compares the whole 24-byte record, so a byte changed outside the two parameters would show as
  // well.
  EXPECT_EQ(read->record, item->record);
}

TEST_F(PresetFileTest, FailedWriteSaysSoAndLeavesNothing) {
  QListWidget scratch;
  PresetItem* item = fullItem(&scratch);
  // The parent folders don't exist and the writer is not expected to create them, so opening the
  // file fails.
  const QString path = file("no/such/folder/x.zpp");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(PresetWriter().writeFile(path, *item));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Error: Cannot write file " + path.toStdString() + ": ", 0), 0u) << err;
  EXPECT_FALSE(QFile::exists(path));
}

// ---- presets folder ---------------------------------------------------------------

struct FolderCase {
  const char* install;
  const char* folder;
};
class PresetsFolderFor : public ::testing::TestWithParam<FolderCase> {};
TEST_P(PresetsFolderFor, AppendsPresetsDirectlyAndUsesSlashes) {
  EXPECT_EQ(presetsFolderFor(QString::fromLatin1(GetParam().install)).toStdString(), GetParam().folder);
}
// The folder name is joined on without a separator, so the install path has to end in one:
// "/opt/zelvo" gives "/opt/zelvoPresets". Backslashes become slashes throughout.
INSTANTIATE_TEST_SUITE_P(Cases, PresetsFolderFor,
                         ::testing::Values(FolderCase{"C:\\Program Files\\Zelvo\\", "C:/Program Files/Zelvo/Presets"},
                                           FolderCase{"/opt/zelvo/", "/opt/zelvo/Presets"},
                                           FolderCase{"/opt/zelvo", "/opt/zelvoPresets"}, FolderCase{"", "Presets"}),
                         zvtest::ParamName());

TEST(PresetsFolderFromRegistry, ReadsTheDefaultValueOfTheInstallKey) {
  QTemporaryDir dir;
  const QByteArray old = qgetenv("ZV_REGISTRY_FILE");
  // Keeps the registry in a file inside the temporary folder. It has to be set before the first
  // lookup, which relies on the key not being there yet.
  qputenv("ZV_REGISTRY_FILE", QDir(dir.path()).filePath(QStringLiteral("reg.txt")).toLocal8Bit());
  const char* key = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Brivo 4\\InstallPath";
  // A starting text that no lookup returns, to show that the failed call still fills in the plain
  // "Presets".
  QString folder = QStringLiteral("unset");
  EXPECT_FALSE(presetsFolderFromRegistry(key, &folder));
  EXPECT_EQ(folder, QStringLiteral("Presets"));
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h, nullptr), ERROR_SUCCESS);
  const char install[] = "D:\\Apps\\Zelvo Brivo 4\\";
  // The size includes the terminating zero, as REG_SZ data should, and that zero must not end up
  // in the folder name.
  ASSERT_EQ(RegSetValueEx(h, "", REG_SZ, reinterpret_cast<const BYTE*>(install), sizeof install), ERROR_SUCCESS);
  RegCloseKey(h);
  EXPECT_TRUE(presetsFolderFromRegistry(key, &folder));
  EXPECT_EQ(folder, QStringLiteral("D:/Apps/Zelvo Brivo 4/Presets"));
  // Null means the variable was not set before, so it is removed, and later tests don't go on
  // using a file in the deleted folder.
  if (old.isNull())
    qunsetenv("ZV_REGISTRY_FILE");
  else
    qputenv("ZV_REGISTRY_FILE", old);
}

}  // namespace
