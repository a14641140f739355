// The documentation's relative links: every link of README.md, docs/*.md and
// bench/README.md names a file of the tree (from the linking file's folder), and a
// #section of a Markdown file names one of its headings, so that no page sends a reader
// nowhere. Links in code (fenced or indented blocks, `spans`) are text, not links; links
// with a scheme (https:, mailto:) leave the tree and are not followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// The lines that are prose: neither inside a fenced block nor an indented code block (four
// spaces after a blank line or after another code line; a list's continuation lines follow
// their item and stay prose). Code lines come back empty, so line numbers hold.
std::vector<std::string> proseLines(const std::string& text) {
  std::vector<std::string> lines = linesOf(text);
  bool fenced = false, indentedCode = false, previousBlank = true;
  for (std::string& line : lines) {
    const std::size_t first = line.find_first_not_of(' ');
    const bool isBlank = blank(line);
    if (!isBlank && line.compare(first, 3, "```") == 0) {
      fenced = !fenced;
      line.clear();
      previousBlank = false;
      continue;
    }
    if (!isBlank) indentedCode = first >= 4 && (previousBlank || indentedCode);
    if (fenced || indentedCode) line.clear();
    previousBlank = isBlank;
  }
  return lines;
}

// The line without its `code spans`.
std::string withoutCodeSpans(const std::string& line) {
  std::string out;
  bool inCode = false;
  for (char c : line) {
    if (c == '`') inCode = !inCode;
    else if (!inCode) out += c;
  }
  return out;
}

struct Link {
  int line;
  std::string target;
};

// The targets of the [text](target) and ![text](target) links of the prose.
std::vector<Link> linksOf(const std::string& text) {
  std::vector<Link> links;
  const std::vector<std::string> lines = proseLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string line = withoutCodeSpans(lines[n]);
    for (std::size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const std::size_t end = line.find(')', at + 2);
      if (end == std::string::npos) break;
      std::string target = line.substr(at + 2, end - at - 2);
      if (const std::size_t space = target.find(' '); space != std::string::npos) target.resize(space);  // a title
      if (!target.empty()) links.push_back({int(n) + 1, target});
    }
  }
  return links;
}

// The anchor a heading gets: lower case, spaces as '-', letters, digits, '-' and '_' kept,
// other punctuation dropped.
std::string anchorOf(const std::string& heading) {
  std::string out;
  for (unsigned char c : heading) {
    if (c == ' ') out += '-';
    else if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) out += char(std::tolower(c));
  }
  return out;
}

std::set<std::string> anchorsOf(const std::string& text) {
  std::set<std::string> anchors;
  for (const std::string& line : proseLines(text)) {
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') continue;
    std::string heading = line.substr(hashes + 1);
    while (!heading.empty() && (heading.back() == ' ' || heading.back() == '\r')) heading.pop_back();
    anchors.insert(anchorOf(heading));
  }
  return anchors;
}

bool hasScheme(const std::string& target) {
  const std::size_t colon = target.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  return std::all_of(target.begin(), target.begin() + colon, [](unsigned char c) { return std::isalpha(c); });
}

// The dead links of the documents (paths from root), as "document:line -> target (why)".
std::vector<std::string> deadLinks(const fs::path& root, const std::vector<std::string>& documents) {
  std::vector<std::string> dead;
  for (const std::string& document : documents) {
    const std::string text = readFile(root / document);
    for (const Link& link : linksOf(text)) {
      if (hasScheme(link.target)) continue;
      const std::size_t hash = link.target.find('#');
      const std::string path = link.target.substr(0, hash);
      const std::string anchor = hash == std::string::npos ? std::string() : link.target.substr(hash + 1);
      const fs::path target = path.empty() ? root / document : (root / document).parent_path() / path;
      const std::string where = document + ":" + std::to_string(link.line) + " -> " + link.target;
      if (!fs::exists(target)) {
        dead.push_back(where + " (no such file)");
      } else if (!anchor.empty() && target.extension() == ".md" && !anchorsOf(readFile(target)).count(anchor)) {
        dead.push_back(where + " (no such heading)");
      }
    }
  }
  return dead;
}

struct DocCase {
  const char* label;
  zvtest::TreeFiles files;
  std::vector<std::string> documents;
  std::vector<std::string> dead;
};

class DocLinks : public ::testing::TestWithParam<DocCase> {};

TEST_P(DocLinks, DeadOnesAreFound) {
  const DocCase& c = GetParam();
  zvtest::TempFolder tree("zvdoclinks");
  ASSERT_FALSE(tree.path.empty());
  zvtest::writeTree(tree, c.files);
  EXPECT_EQ(deadLinks(tree.path, c.documents), c.dead);
}

const DocCase kDocs[] = {
    {"linkFromAFolderStartsThere",
     {{"docs/building.md", "Figures in [bench/README.md](bench/README.md), or\n[here](../bench/README.md).\n"},
      {"bench/README.md", "# Bench\n"}},
     {"docs/building.md"},
     {"docs/building.md:1 -> bench/README.md (no such file)"}},
    {"sectionsAgainstTheTargetsHeadings",
     {{"README.md", "# Zelvo\n## Products\n### The x86 filter `modules`\n"},
      {"docs/running.md",
       "## Own part\n[a](../README.md#products) [b](../README.md#the-x86-filter-modules)\n"
       "[c](../README.md#nothing) [d](#own-part) [e](#missing)\n"}},
     {"docs/running.md"},
     {"docs/running.md:3 -> ../README.md#nothing (no such heading)",
      "docs/running.md:3 -> #missing (no such heading)"}},
    {"codeAndOutsideLinksAreNotFollowed",
     {{"README.md",
       "```\n[x](missing.md)\n```\nSee `[y](missing.md)`:\n\n    [z](missing.md)\n"
       "- an item\n    [w](there.md \"a title\")\n[v](https://example.org/) [m](mailto:a@b.c)\n"},
      {"there.md", ""}},
     {"README.md"},
     {}},
    {"picturesAndFoldersCount",
     {{"bench/README.md", "![crops](glemo_crops.png) ![gone](gone.png) [docs](../docs)\n"},
      {"bench/glemo_crops.png", ""}, {"docs/video.md", ""}},
     {"bench/README.md"},
     {"bench/README.md:1 -> gone.png (no such file)"}},
};
INSTANTIATE_TEST_SUITE_P(Trees, DocLinks, ::testing::ValuesIn(kDocs), zvtest::ParamName());

// The pages a reader starts from and is sent on to.
std::vector<std::string> treeDocuments() {
  std::vector<std::string> documents{"README.md", "bench/README.md"};
  for (const auto& entry : fs::directory_iterator(fs::path(ZV_SOURCE_DIR) / "docs"))
    if (entry.path().extension() == ".md") documents.push_back("docs/" + entry.path().filename().string());
  std::sort(documents.begin(), documents.end());
  return documents;
}

TEST(Documentation, HasNoDeadLink) {
  const std::vector<std::string> documents = treeDocuments();
  ASSERT_GT(documents.size(), 4u);
  std::string text;
  for (const std::string& line : deadLinks(ZV_SOURCE_DIR, documents)) text += "  " + line + "\n";
  EXPECT_TRUE(text.empty()) << "dead links:\n" << text;
}

}  // namespace
