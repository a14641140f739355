// Each engine library against its public header, as the programs bind it: every name the
// header declares, or a header of the tree it includes (the engine base's exports),
// resolves in the loaded library file, and every name the library exports is declared
// there. The programs' pointer types come from these declarations, so a name missing on
// either side is a program that builds and then fails to bind. (rqdll_public_header_links.*
// links a C program against each library alone for the same reason.)
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include "tools/std_regex.h"
#include <set>
#include <sstream>
#include <string>

#include "tests/support/engine_library.h"
#include "tests/support/param_names.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text without comments and preprocessor lines (the export macro's own definition
// among them).
std::string declarationsText(const std::string& text) {
  static const std::regex comments(R"(//[^\n]*|/\*[\s\S]*?\*/)");
  static const std::regex directives(R"((^|\n)[ \t]*#[^\n]*)");
  return std::regex_replace(std::regex_replace(text, comments, ""), directives, "$1");
}

// Names of the functions the text declares as exports.
std::set<std::string> exportedDeclarations(const std::string& text) {
  static const std::regex declaration(R"(ZV_EXPORT\s+[^;{(]*?\b(\w+)\s*\()");
  std::set<std::string> names;
  const std::string plain = declarationsText(text);
  for (std::sregex_iterator it(plain.begin(), plain.end(), declaration), end; it != end; ++it)
    names.insert((*it)[1]);
  return names;
}

// The export declarations of a header of the tree and of the tree's headers it includes.
void collectDeclarations(const std::string& header, std::set<std::string>& seen, std::set<std::string>& names) {
  if (!seen.insert(header).second) return;
  const std::string text = readFile(std::string(ZV_SOURCE_DIR) + "/" + header);
  const std::set<std::string> own = exportedDeclarations(text);
  names.insert(own.begin(), own.end());
  static const std::regex include(R"(#include\s+\"([^\"]+)\")");
  for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
    const std::string path = (*it)[1];
    if (std::ifstream(std::string(ZV_SOURCE_DIR) + "/" + path)) collectDeclarations(path, seen, names);
  }
}

struct PublicHeader {
  const char* name;
  const char* library;  // file name in the engines' folder
  const char* header;   // from the tree's root
};
void PrintTo(const PublicHeader& row, std::ostream* out) { *out << row.header; }

const PublicHeader kHeaders[] = {
    {"adjustment", "libzvibrivo40.so", "rqdll/src/brivo/zvibrivo40.h"},
    {"noiseReduction", "libzvihushel41.so", "rqdll/src/hushel/zvihushel41.h"},
    {"detail", "libzvifinora20.so", "rqdll/src/finora/zvifinora20.h"},
    {"jpegArtefacts", "libzvikoblet40.so", "rqdll/src/koblet/zvikoblet40.h"},
    {"edgeSmoothing", "libzviglemo30.so", "rqdll/src/glemo/zviglemo30.h"},
    {"masking", "libzvimatuk20.so", "rqdll/src/matuk/zvimatuk20.h"},
};

class EnginePublicHeader : public ::testing::TestWithParam<PublicHeader> {
protected:
  std::string libraryFile() const { return std::string(ZV_ENGINE_DIR) + "/" + GetParam().library; }
};

// What the header offers, its included headers of the tree with it (the engine base's
// groups): a C caller sees all of them.
TEST_P(EnginePublicHeader, EveryDeclaredNameResolvesInTheLibrary) {
  std::set<std::string> seen, declared;
  collectDeclarations(GetParam().header, seen, declared);
  ASSERT_FALSE(declared.empty()) << GetParam().header;
  void* handle = dlopen(libraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const std::string& name : declared) EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
  dlclose(handle);
}

TEST_P(EnginePublicHeader, EveryExportedNameIsDeclared) {
  std::set<std::string> seen, declared;
  collectDeclarations(GetParam().header, seen, declared);
  const std::set<std::string> exported = zvtest::exportedNames(libraryFile().c_str());
  ASSERT_FALSE(exported.empty()) << libraryFile();
  for (const std::string& name : exported) EXPECT_TRUE(declared.count(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Libraries, EnginePublicHeader, ::testing::ValuesIn(kHeaders), zvtest::ParamName());

// The reading itself, on a fixture text: declarations with pointer results, macro argument
// lists and several lines are found; comments, the macro's definition and plain
// declarations are not.
TEST(EnginePublicHeaderReading, FindsExactlyTheExportDeclarations) {
  const std::string text =
      "#define ZV_EXPORT extern \"C\" __attribute__((visibility(\"default\")))\n"
      "// ZV_EXPORT int commentedOut(int);\n"
      "/* ZV_EXPORT int alsoCommentedOut(int); */\n"
      "ZV_EXPORT int zvPlain(int a) noexcept;\n"
      "ZV_EXPORT RezHandle* zvPointerResult(int a,\n"
      "                                     int b) noexcept;\n"
      "ZV_EXPORT const unsigned char*\n"
      "    zvSplitResult(SETTINGS) noexcept;\n"
      "int notExported(int a);\n"
      "struct Record { int (*callback)(int); };\n";
  EXPECT_EQ(exportedDeclarations(text), (std::set<std::string>{"zvPlain", "zvPointerResult", "zvSplitResult"}));
}

}  // namespace
