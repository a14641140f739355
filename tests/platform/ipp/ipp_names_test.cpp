// Every primitive the code outside platform/ uses is declared under its full name, written
// out in a header under platform/, so that a search for the name finds its declaration.
// A name pasted together by a macro (ippi##op##_##suf##_C1R) is written nowhere and fails.
// The scan reads the tree's sources with comments and literals left out; fixture trees in
// a temporary folder show what counts as a use and as a declaration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool isSource(const fs::path& p) {
  static const std::set<std::string> endings{".h", ".hpp", ".c", ".cc", ".cpp"};
  return endings.count(p.extension().string()) != 0;
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text with comments and string and character literals blanked (line breaks kept),
// so that a name in a comment or a message is neither a use nor a declaration.
std::string codeOnly(const std::string& s) {
  std::string out(s);
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < out.size(); ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 2, "//") == 0) {
      const std::size_t end = s.find('\n', i);
      blank(i, end == std::string::npos ? s.size() : end);
      i = end == std::string::npos ? s.size() : end;
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? s.size() : end + 2;
      blank(i, stop);
      i = stop;
    } else if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      const std::size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = s.find(close, open);
      const std::size_t stop = end == std::string::npos ? s.size() : end + close.size();
      blank(i, stop);
      i = stop;
    } else if (s[i] == '"' || (s[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))))) {
      // (a quote after a hex digit is a digit separator: 1'000)
      const char q = s[i];
      std::size_t k = i + 1;
      while (k < s.size() && s[k] != q && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
      blank(i, k + 1);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Primitive names used in a text: "ipp", the family's lower-case letters and a capital
// (ippiAdd_8u_C1RSfs, whether called or taken as a value), or "ipp" and a capital when
// called (ippGetCpuType()); other ipp words (ippStsNoErr, a member ippAllocated) are not.
std::set<std::string> primitivesUsed(const std::string& text) {
  const std::string code = codeOnly(text);
  std::set<std::string> names;
  for (std::size_t i = code.find("ipp"); i != std::string::npos; i = code.find("ipp", i + 1)) {
    if (i > 0 && wordChar(code[i - 1])) continue;
    std::size_t k = i + 3;
    while (k < code.size() && std::islower(static_cast<unsigned char>(code[k]))) ++k;
    if (k >= code.size() || !std::isupper(static_cast<unsigned char>(code[k]))) continue;
    const bool family = k > i + 3;
    std::size_t end = k;
    while (end < code.size() && wordChar(code[end])) ++end;
    std::size_t next = end;
    while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next]))) ++next;
    if (family || (next < code.size() && code[next] == '(')) names.insert(code.substr(i, end - i));
  }
  return names;
}

// Every whole word in a text's code.
std::set<std::string> wordsOf(const std::string& text) {
  const std::string code = codeOnly(text);
  std::set<std::string> words;
  for (std::size_t i = 0; i < code.size();) {
    if (!wordChar(code[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < code.size() && wordChar(code[end])) ++end;
    words.insert(code.substr(i, end - i));
    i = end;
  }
  return words;
}

struct NameScan {
  std::set<std::string> used;                 // primitive names used outside platform/
  std::set<std::string> missing;              // of those, written in no platform header
  std::map<std::string, std::string> where;   // one file that uses each missing name
};

// Reads the sources below root (build trees and .git left out): the uses in every file
// outside platform/, the words of every header inside it.
NameScan scanTree(const fs::path& root) {
  NameScan scan;
  std::set<std::string> declared;
  std::map<std::string, std::string> firstUse;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == ".git" || name.starts_with("build"))) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !isSource(it->path())) continue;
    const std::string rel = fs::relative(it->path(), root).string();
    const std::string text = readText(it->path());
    if (rel.starts_with("platform/")) {
      if (it->path().extension() == ".h" || it->path().extension() == ".hpp") declared.merge(wordsOf(text));
    } else {
      for (const std::string& n : primitivesUsed(text)) {
        scan.used.insert(n);
        firstUse.emplace(n, rel);
      }
    }
  }
  for (const std::string& n : scan.used)
    if (!declared.count(n)) {
      scan.missing.insert(n);
      scan.where[n] = firstUse[n];
    }
  return scan;
}

std::string describe(const NameScan& scan) {
  std::ostringstream os;
  os << "not written out in a header under platform/:";
  for (const std::string& n : scan.missing) os << "\n  " << n << " (used in " << scan.where.at(n) << ")";
  return os.str();
}

// ---- what a use is ------------------------------------------------------------------

struct UseCase {
  const char* label;
  const char* text;
  std::vector<std::string> names;
};

class PrimitiveUses : public ::testing::TestWithParam<UseCase> {};

TEST_P(PrimitiveUses, AreReadFromCode) {
  const UseCase& c = GetParam();
  const std::set<std::string> got = primitivesUsed(c.text);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.names);
}

const UseCase kUses[] = {
    {"call", "if (ippiAdd_8u_C1RSfs(a, 1, b, 1, d, 1, r, 0) != 0) return;", {"ippiAdd_8u_C1RSfs"}},
    {"takenAsValue", "static constexpr auto add = ippiAdd_16s_C1RSfs;", {"ippiAdd_16s_C1RSfs"}},
    {"signalFamily", "(void)ippsFFTFwd_CToC_32fc(x, y, spec, buf);", {"ippsFFTFwd_CToC_32fc"}},
    {"familyLessCall", "const int t = ippGetCpuType ();", {"ippGetCpuType"}},
    {"statusAndMemberLeftOut", "r.ippAllocated = true; return ippStsNoErr; int ipp8u = 1;", {}},
    {"commentsLeftOut", "// ippiOne_8u_C1R(\n/* ippiTwo_8u_C1R( */ int x;", {}},
    {"literalsLeftOut", "f(\"ippiOne_8u_C1R\", R\"(ippiTwo_8u_C1R)\", 'i'); g(1'000);", {}},
    {"partOfALongerWord", "myippiAdd_8u_C1R(); zv_ippiAdd(1);", {}},
    {"afterACommentAndALiteral", "// x\nconst char* s = \"a\"; ippiAfter_32f_C1R(s);", {"ippiAfter_32f_C1R"}},
};
INSTANTIATE_TEST_SUITE_P(Texts, PrimitiveUses, ::testing::ValuesIn(kUses), zvtest::ParamName());

// ---- trees ----------------------------------------------------------------------------

struct TreeCase {
  const char* label;
  zvtest::TreeFiles files;
  std::vector<std::string> missing;
};

class PrimitiveDeclarations : public ::testing::TestWithParam<TreeCase> {};

TEST_P(PrimitiveDeclarations, AreWrittenOutUnderPlatform) {
  const TreeCase& c = GetParam();
  zvtest::TempFolder tree("zvippnames");
  ASSERT_FALSE(tree.path.empty());
  zvtest::writeTree(tree, c.files);
  const NameScan scan = scanTree(tree.path);
  EXPECT_EQ(std::vector<std::string>(scan.missing.begin(), scan.missing.end()), c.missing) << describe(scan);
}

const char kEngineCalls[] = "void f() { (void)ippiAddC_32f_C1R(a, 1, 2.f, d, 1, r); }\n";

const TreeCase kTrees[] = {
    {"writtenOut",
     {{"platform/ipp/arith.h", "[[nodiscard]] IppStatus ippiAddC_32f_C1R(const Ipp32f* pSrc, int srcStep);\n"},
      {"engine/a.cpp", kEngineCalls}},
     {}},
    {"fullNameGivenToAMacro",
     {{"platform/ipp/arith.h", "#define DECL(name, T) IppStatus name(const T* p);\nDECL(ippiAddC_32f_C1R, Ipp32f)\n"},
      {"engine/a.cpp", kEngineCalls}},
     {}},
    {"pastedByAMacro",
     {{"platform/ipp/arith.h",
       "#define DECL(op, T, suf) IppStatus ippi##op##_##suf##_C1R(const T* p);\nDECL(AddC, Ipp32f, 32f)\n"},
      {"engine/a.cpp", kEngineCalls}},
     {"ippiAddC_32f_C1R"}},
    {"onlyInAComment",
     {{"platform/ipp/arith.h", "// ippiAddC_32f_C1R: adds a constant\n"}, {"engine/a.cpp", kEngineCalls}},
     {"ippiAddC_32f_C1R"}},
    {"onlyInASourceUnderPlatform",
     {{"platform/ipp/arith.cpp", "IppStatus ippiAddC_32f_C1R(const Ipp32f* p) { return 0; }\n"},
      {"engine/a.cpp", kEngineCalls}},
     {"ippiAddC_32f_C1R"}},
    {"usesUnderPlatformNotCounted",
     {{"platform/ipp/arith.cpp", "IppStatus ippiHelper_8u_C1R() { return ippiOther_8u_C1R(); }\n"}},
     {}},
    {"buildTreesLeftOut",
     {{"platform/ipp/arith.h", ""}, {"build-x/gen.cpp", kEngineCalls}, {"build/gen.cpp", kEngineCalls}},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Trees, PrimitiveDeclarations, ::testing::ValuesIn(kTrees), zvtest::ParamName());

TEST(SourceTree, DeclaresEveryPrimitiveUnderItsFullName) {
  const NameScan scan = scanTree(ZV_SOURCE_DIR);
  ASSERT_GT(scan.used.size(), 200u);  // the tree was read
  EXPECT_TRUE(scan.missing.empty()) << describe(scan);
}

}  // namespace
