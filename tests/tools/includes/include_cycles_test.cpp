// Include circles and layers: no file (a header and its source counted as one) includes,
// directly or through others, a file that includes it back, so that every file stands below
// what it includes; no folder does; and no folder includes one of a higher layer. The graph
// is read from the #include "..." and #include <...> lines of the tree; fixture trees in a
// temporary folder show the reading, the circle search and the layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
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

// A file's unit: its path without the ending, so that x.h and x.cpp are one.
std::string unitOf(const std::string& path) { return fs::path(path).replace_extension().string(); }

struct IncludeGraph {
  std::map<std::string, std::set<std::string>> edges;         // unit -> units it includes
  std::map<std::pair<std::string, std::string>, std::string> why;  // one include line an edge stands for
};

// Files below root (build trees and .git left out), as paths relative to root.
std::vector<std::string> sourceFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == ".git" || name.starts_with("build"))) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && isSource(it->path())) files.push_back(fs::relative(it->path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The name of an #include "..." or #include <...> line (spaces allowed around the '#'),
// else empty; angled tells which.
struct IncludeName {
  std::string name;
  bool angled = false;
};
IncludeName includeName(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return {};
  const bool angled = line[i] == '<';
  const std::size_t end = line.find(angled ? '>' : '"', i + 1);
  if (end == std::string::npos) return {};
  return {line.substr(i + 1, end - i - 1), angled};
}

// A quoted include resolves against the tree's root, then the including file's folder,
// then the one file whose path ends in it (the libraries' own include folders); an angled
// one against the root, then, when it names a folder, the one file ending in it: a bare
// <name> is the system's. Anything else is outside the tree and left out.
IncludeGraph readIncludeGraph(const fs::path& root) {
  const std::vector<std::string> files = sourceFiles(root);
  const std::set<std::string> known(files.begin(), files.end());
  auto resolve = [&](const std::string& from, const IncludeName& include) -> std::string {
    const std::string& name = include.name;
    std::vector<fs::path> places{fs::path(name)};
    if (!include.angled) places.push_back(fs::path(from).parent_path() / name);
    for (const fs::path& p : places) {
      const std::string n = p.lexically_normal().string();
      if (known.count(n)) return n;
    }
    if (include.angled && name.find('/') == std::string::npos) return {};
    std::string found;
    for (const std::string& f : files)
      if (f.size() > name.size() && f.ends_with(name) && f[f.size() - name.size() - 1] == '/') {
        if (!found.empty()) return {};  // ambiguous
        found = f;
      }
    return found;
  };
  IncludeGraph g;
  for (const std::string& f : files) {
    std::ifstream in(root / f);
    std::string line;
    while (std::getline(in, line)) {
      const IncludeName name = includeName(line);
      if (name.name.empty()) continue;
      const std::string target = resolve(f, name);
      if (target.empty()) continue;
      const std::string a = unitOf(f), b = unitOf(target);
      if (a == b) continue;
      g.edges[a].insert(b);
      g.why.emplace(std::make_pair(a, b), f + " -> " + target);
    }
  }
  return g;
}

// The strongly connected sets of more than one unit (Tarjan), each sorted.
std::vector<std::vector<std::string>> circlesOf(const IncludeGraph& g) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::vector<std::string>> circles;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    if (const auto e = g.edges.find(v); e != g.edges.end())
      for (const std::string& w : e->second) {
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    if (low[v] != index[v]) return;
    std::vector<std::string> set;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      set.push_back(w);
    } while (w != v);
    if (set.size() > 1) {
      std::sort(set.begin(), set.end());
      circles.push_back(set);
    }
  };
  for (const auto& [v, _] : g.edges)
    if (!index.count(v)) visit(v);
  std::sort(circles.begin(), circles.end());
  return circles;
}

// The same graph between folders; an edge stands for the first include line found.
IncludeGraph folderGraph(const IncludeGraph& units) {
  auto folderOf = [](const std::string& unit) { return fs::path(unit).parent_path().string(); };
  IncludeGraph g;
  for (const auto& [a, targets] : units.edges)
    for (const std::string& b : targets) {
      const std::string fa = folderOf(a), fb = folderOf(b);
      if (fa == fb) continue;
      g.edges[fa].insert(fb);
      g.why.emplace(std::make_pair(fa, fb), units.why.at({a, b}));
    }
  return g;
}

// The layers, bottom to top: a file includes its own layer and those below, never one above.
// A file belongs to the layer of the longest prefix of its path, so that a sub-folder falls
// in its parent's layer unless it is listed itself. The tests stand above everything; the
// helpers they share with the benchmarks sit below both (testkit/), their own (tests/support)
// in their layer.
struct Layer {
  const char* name;
  std::vector<std::string> prefixes;
};
const std::vector<Layer> kLayers = {
    {"platform", {"platform/"}},
    {"threading", {"zvutils/threading/"}},
    {"shared kernels", {"zvutils/kernels/"}},
    {"base utilities", {"zvutils/"}},
    {"video library", {"rqlib/"}},
    {"enhancement algorithms", {"zvenhlib/"}},
    {"engine exports", {"rqdll/"}},
    {"exchange and shims", {"plugin/"}},
    {"image files", {"imageio/"}},
    {"framework", {"ui/"}},
    {"front-ends", {"frontends/"}},
    {"tools", {"tools/", "commonwin/"}},
    {"test helpers", {"testkit/"}},
    {"bench", {"bench/"}},
    {"tests", {"tests/"}},
};

// The index of a path's layer in kLayers, -1 for a path in none.
int layerOf(const std::string& path) {
  int layer = -1;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < kLayers.size(); ++i)
    for (const std::string& prefix : kLayers[i].prefixes)
      if (path.starts_with(prefix) && prefix.size() > longest) {
        layer = int(i);
        longest = prefix.size();
      }
  return layer;
}

// The include lines that reach a higher layer, as "file -> included (lower < higher)";
// files outside the layers are left to the circle search.
std::vector<std::string> upwardIncludes(const IncludeGraph& g) {
  std::vector<std::string> lines;
  for (const auto& [a, targets] : g.edges)
    for (const std::string& b : targets) {
      const int la = layerOf(a), lb = layerOf(b);
      if (la < 0 || lb <= la) continue;
      lines.push_back(g.why.at({a, b}) + " (" + kLayers[la].name + " < " + kLayers[lb].name + ")");
    }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The include lines inside each circle, for the failure message.
std::string describe(const IncludeGraph& g, const std::vector<std::vector<std::string>>& circles) {
  std::string text;
  for (const auto& set : circles) {
    text += "circle:\n";
    const std::set<std::string> members(set.begin(), set.end());
    for (const std::string& a : set)
      for (const std::string& b : g.edges.at(a))
        if (members.count(b)) text += "  " + g.why.at({a, b}) + "\n";
  }
  return text;
}

using zvtest::TreeFiles;

struct TreeCase {
  const char* label;
  TreeFiles files;
  std::vector<std::vector<std::string>> circles;
  std::vector<std::vector<std::string>> folderCircles;
};

class IncludeCircles : public ::testing::TestWithParam<TreeCase> {};

TEST_P(IncludeCircles, AreFoundBetweenUnits) {
  const TreeCase& c = GetParam();
  zvtest::TempFolder tree("zvincludes");
  ASSERT_FALSE(tree.path.empty());
  zvtest::writeTree(tree, c.files);
  const IncludeGraph g = readIncludeGraph(tree.path);
  EXPECT_EQ(circlesOf(g), c.circles) << describe(g, circlesOf(g));
  const IncludeGraph folders = folderGraph(g);
  EXPECT_EQ(circlesOf(folders), c.folderCircles) << describe(folders, circlesOf(folders));
}

const TreeCase kTrees[] = {
    {"headerAndSourceAreOne", {{"a/x.h", ""}, {"a/x.cpp", "#include \"a/x.h\"\n"}}, {}, {}},
    {"chain", {{"a/x.h", "#include \"a/y.h\"\n"}, {"a/y.h", "#include \"b/z.h\"\n"}, {"b/z.h", ""}}, {}, {}},
    {"sourceIncludesBack",
     {{"a/x.h", "#include \"a/y.h\"\n"}, {"a/y.h", ""}, {"a/y.cpp", "#include \"a/x.h\"\n"}},
     {{"a/x", "a/y"}},
     {}},
    {"throughAThirdFolder",
     {{"a/x.cpp", "#include \"b/y.h\"\n"}, {"b/y.cpp", "  #  include \"z.h\"\n"}, {"b/y.h", ""},
      {"b/z.h", "#include \"a/x.h\"\n"}, {"a/x.h", ""}},
     {{"a/x", "b/y", "b/z"}},
     {{"a", "b"}}},
    {"foldersOnly",
     {{"a/x.h", "#include \"b/y.h\"\n"}, {"b/y.h", ""}, {"b/z.h", "#include\"a/w.h\"\n"}, {"a/w.h", ""}},
     {},
     {{"a", "b"}}},
    {"subFolderIsAFolderOfItsOwn",
     {{"zvutils/img.h", "#include \"lib/src/imgbuf/buf.h\"\n"},
      {"lib/src/imgbuf/buf.h",
       "#include \"zvutils/threading/parallel.h\"\n#include \"zvutils/threading/ordered_walk.h\"\n"},
      {"zvutils/threading/parallel.h", ""},
      {"zvutils/threading/ordered_walk.h", "#include \"zvutils/threading/parallel.h\"\n"}},
     {},
     {}},
    {"noHeaderStandsApartFromItsFolder",
     {{"zvutils/img.h", "#include \"lib/src/imgbuf/buf.h\"\n"},
      {"lib/src/imgbuf/buf.h", ""}, {"lib/src/imgbuf/buf.cpp", "#include \"zvutils/ipp_status.h\"\n"},
      {"zvutils/ipp_status.h", "#include \"zvutils/engine_errors.h\"\n"}, {"zvutils/engine_errors.h", ""}},
     {},
     {{"lib/src/imgbuf", "zvutils"}}},
    {"libraryFolderInclude",
     {{"lib/src/img/k.h", "#include \"q/p.h\"\n"}, {"q/p.cpp", "#include \"img/k.h\"\n"}, {"q/p.h", ""}},
     {{"lib/src/img/k", "q/p"}},
     {{"lib/src/img", "q"}}},
    {"systemAndOutsideIncludesLeftOut",
     {{"a/x.h", "#include <vector>\n#include \"gtest/gtest.h\"\n#include_next \"a/y.h\"\n"},
      {"a/x.cpp", "// #include \"a/x.h\"\n"}, {"a/y.h", "#include \"a/x.h\"\n"}},
     {},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Trees, IncludeCircles, ::testing::ValuesIn(kTrees), zvtest::ParamName());

struct LayerCase {
  const char* label;
  TreeFiles files;
  std::vector<std::string> upward;
};

class IncludeLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(IncludeLayers, RunOnlyDownward) {
  const LayerCase& c = GetParam();
  zvtest::TempFolder tree("zvlayers");
  ASSERT_FALSE(tree.path.empty());
  zvtest::writeTree(tree, c.files);
  EXPECT_EQ(upwardIncludes(readIncludeGraph(tree.path)), c.upward);
}

const LayerCase kLayerTrees[] = {
    {"downwardPasses",
     {{"ui/zv_image_io.cpp", "#include \"imageio/host_image.h\"\n"},
      {"imageio/host_image.h", "#include \"zvutils/threading/parallel.h\"\n"},
      {"zvutils/threading/parallel.h", ""},
      {"zvutils/img.h", "#include \"platform/ipp/ippdefs.h\"\n"}, {"platform/ipp/ippdefs.h", ""},
      {"tests/ui/io_test.cpp", "#include \"bench/bench_photo.h\"\n#include \"ui/zv_image_io.cpp\"\n"},
      {"bench/bench_photo.h", "#include \"testkit/photo_plane.h\"\n"}, {"testkit/photo_plane.h", ""}},
     {}},
    {"upwardFails",
     {{"ui/zv_image_io.cpp", "#include \"tools/host/host_image.h\"\n"}, {"tools/host/host_image.h", ""},
      {"zvutils/img_gauss.cpp", "#include \"rqlib/src/imgbuf/gauss_kernels.h\"\n"},
      {"rqlib/src/imgbuf/gauss_kernels.h", ""}},
     {"ui/zv_image_io.cpp -> tools/host/host_image.h (framework < tools)",
      "zvutils/img_gauss.cpp -> rqlib/src/imgbuf/gauss_kernels.h (base utilities < video library)"}},
    {"subFolderFallsInItsParentsLayer",
     {{"rqdll/src/brivo/brivo_exports.cpp",
       "#include \"rqlib/src/frames/frame.h\"\n#include \"ui/zv_image.h\"\n"},
      {"rqlib/src/frames/frame.h", ""}, {"ui/zv_image.h", ""}},
     {"rqdll/src/brivo/brivo_exports.cpp -> ui/zv_image.h (engine exports < framework)"}},
    {"longestPrefixDecides",
     {{"zvutils/img.h", "#include \"zvutils/threading/parallel.h\"\n"},
      {"zvutils/threading/parallel.h", "#include \"zvutils/trace.h\"\n"}, {"zvutils/trace.h", ""}},
     {"zvutils/threading/parallel.h -> zvutils/trace.h (threading < base utilities)"}},
    {"benchStandsBelowTheTests",
     {{"bench/bench_photo.h", "#include \"tests/support/host_photo.h\"\n"}, {"tests/support/host_photo.h", ""},
      {"testkit/png_rgb.h", "#include \"bench/result_hash.h\"\n"}, {"bench/result_hash.h", ""}},
     {"bench/bench_photo.h -> tests/support/host_photo.h (bench < tests)",
      "testkit/png_rgb.h -> bench/result_hash.h (test helpers < bench)"}},
    {"oneLayerIncludesItself",
     {{"rqlib/src/frames/frame.h", "#include \"rqlib/src/imgbuf/img_buf.h\"\n"},
      {"rqlib/src/imgbuf/img_buf.h", "#include \"rqlib/src/frames/frame.h\"\n"},
      {"tools/video/zvvideo_main.cpp", "#include \"commonwin/setup/caction/custom_action.h\"\n"},
      {"commonwin/setup/caction/custom_action.h", "#include \"tools/cli_arguments.h\"\n"},
      {"tools/cli_arguments.h", ""}},
     {}},
    {"angledIncludeOfTheTreeCounts",
     {{"zvutils/img.cpp",
       "#include <rqdll/src/base/base_exports.h>\n#include <vector>\n#include <QtWidgets/QWidget>\n"
       "#include <cblas.h>\n#include <imgbuf/img_buf.h>\n"},
      {"rqdll/src/base/base_exports.h", ""}, {"ui/cblas.h", ""}, {"rqlib/src/imgbuf/img_buf.h", ""}},
     {"zvutils/img.cpp -> rqdll/src/base/base_exports.h (base utilities < engine exports)",
      "zvutils/img.cpp -> rqlib/src/imgbuf/img_buf.h (base utilities < video library)"}},
    {"outsideTheLayersLeftOut",
     {{"a/x.h", "#include \"ui/y.h\"\n"}, {"ui/y.h", "#include \"b/z.h\"\n"}, {"b/z.h", ""}},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Trees, IncludeLayers, ::testing::ValuesIn(kLayerTrees), zvtest::ParamName());

TEST(SourceTree, HasNoIncludeCircle) {
  const IncludeGraph g = readIncludeGraph(ZV_SOURCE_DIR);
  ASSERT_GT(g.edges.size(), 500u);  // the tree was read
  const auto circles = circlesOf(g);
  EXPECT_TRUE(circles.empty()) << describe(g, circles);
  const IncludeGraph folders = folderGraph(g);
  const auto folderCircles = circlesOf(folders);
  EXPECT_TRUE(folderCircles.empty()) << describe(folders, folderCircles);
}

TEST(SourceTree, IncludesOnlyDownward) {
  const IncludeGraph g = readIncludeGraph(ZV_SOURCE_DIR);
  ASSERT_GT(g.edges.size(), 500u);
  std::string text;
  for (const std::string& line : upwardIncludes(g)) text += "  " + line + "\n";
  EXPECT_TRUE(text.empty()) << "includes that go up a layer:\n" << text;
}

// A new top-level folder is given its place in kLayers before it holds code.
TEST(SourceTree, HasEveryFileInALayer) {
  std::string text;
  for (const std::string& f : sourceFiles(ZV_SOURCE_DIR))
    if (layerOf(f) < 0) text += "  " + f + "\n";
  EXPECT_TRUE(text.empty()) << "files outside the layers:\n" << text;
}

}  // namespace
