// The texts a product's description makes by rule from the product's name and version:
// the brand, maker, short prefix and the first number of the version build the names of
// the program, its settings, catalogues, window, install key, pages and update file.
#include "ui/zv_product.h"

#include <cctype>
#include <deque>
#include <mutex>
#include <string>

namespace {

constexpr const char* kBrand = "Zelvo";
constexpr const char* kMaker = "Zelvo Labs";

// The descriptions are statics read for the life of the program; their made texts live
// as long.
const char* keptText(std::string text) {
  static std::mutex mutex;
  static std::deque<std::string> texts;  // a deque keeps its elements in place
  const std::lock_guard<std::mutex> lock(mutex);
  return texts.emplace_back(std::move(text)).c_str();
}

void complete(const char*& text, const std::string& rule) {
  if (text == kZvNoText)
    text = nullptr;
  else if (!text)
    text = keptText(rule);
}

std::string caseOf(std::string text, int (*to)(int)) {
  for (char& c : text) c = char(to(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

ZvProductInfo completeProductInfo(ZvProductInfo p) {
  const std::string name = p.name ? p.name : "";
  const std::string version = p.version ? p.version : "";
  const std::string code = caseOf(name, ::tolower);                   // "glemo"
  const std::string generation = version.substr(0, version.find('.'));  // "3"
  const std::string brand = kBrand;
  const std::string full = brand + " " + name;                        // "Zelvo Glemo"
  const std::string titled = full + " " + generation;                 // "Zelvo Glemo 3"
  const std::string shortCode = "zv" + code + generation;             // "zvglemo3"
  const std::string lowerName = caseOf(brand, ::tolower) + code + generation;  // "zelvoglemo3"

  complete(p.programName, shortCode + "_x64");
  complete(p.applicationName, lowerName);
  complete(p.translationPrefix, "zv" + code + "_");
  complete(p.errorCaption, name);
  complete(p.standaloneCaption, brand + name);
  complete(p.loadFailedText, "Cannot load image for " + full + ". Plug-in will terminate.");
  complete(p.saveFailedCaption, name + " Image Saving Failed!!");
  complete(p.windowTitle, titled);
  // What the toolkit would title them with is the application name, which a product's
  // settings may give without the generation.
  complete(p.untitledBoxTitle, lowerName);
  complete(p.installKey, std::string("SOFTWARE\\Wow6432Node\\") + kMaker + "\\" + titled + "\\InstallPath");
  complete(p.presetsCaption, name + " " + generation);
  complete(p.guideCaption, name);
  complete(p.okToolTip, "(Ctrl-Enter) Close " + full + " and apply the result.");
  complete(p.cancelToolTip, "(Esc) Cancel " + full + " and do not save changes.");
  complete(p.aboutTitle, "About " + full);
  complete(p.aboutText, "<h3>" + full + " V" + version + "</h3><p>" + (p.aboutParagraph ? p.aboutParagraph : "") +
                            " Copyright " + kMaker + ". All rights reserved.</p>");
  complete(p.supportPath, "/support");
  complete(p.productPath, "/" + code);
  complete(p.galleryPath, "/keyword/" + code);
  complete(p.forumPath, "/forum/");
  complete(p.tutorialPath, "/tutorials/" + code + "/");
  complete(p.updateFile, "/updates/" + shortCode + ".txt");
  complete(p.engineOverrideVariable, caseOf(shortCode, ::toupper) + "_ENGINE");
  return p;
}
