// The help menu's items and what they open. The pages are the maker's site plus the
// product's paths; the guide is Docs/UsersGuide.pdf (UsersGuide_jp.pdf in Japanese) under
// the install folder the registry names.
#include "ui/zv_help_menu.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QWhatsThis>

#include "ui/preset_file.h"
#include "ui/zv_dialogs.h"

namespace {

constexpr const char* kMakerSite = "https://www.zelvolabs.example";

// The path is appended as it stands and the site has no trailing slash, so each path must begin
// with its own.
QString makerPage(const char* path) { return QString::fromLatin1(kMakerSite) + QString::fromLatin1(path); }

}  // namespace

ZvHelpMenu::ZvHelpMenu(const ZvProductInfo& product, QWidget* parent) : QMenu(parent), m_product(product) {
  addAction(QWhatsThis::createAction(this));
  addAction(tr("Users Guide..."), this, &ZvHelpMenu::getUserGuide);
  // QT_TR_NOOP only marks the captions for the translation tools; tr() in the loop looks them up.
  // The items appear in table order, and a product that leaves a path null gets no item for it.
  const struct {
    const char* path;
    const char* text;
    void (ZvHelpMenu::*open)();
  } pages[] = {{product.supportPath, QT_TR_NOOP("Tech Support..."), &ZvHelpMenu::goToSupportUrl},
               {product.productPath, QT_TR_NOOP("Product Info..."), &ZvHelpMenu::goToProductUrl},
               {product.galleryPath, QT_TR_NOOP("Gallery ..."), &ZvHelpMenu::goToGalleryUrl},
               {product.forumPath, QT_TR_NOOP("MyZelvo ..."), &ZvHelpMenu::goToForumUrl},
               {product.tutorialPath, QT_TR_NOOP("Tutorial ..."), &ZvHelpMenu::goToTutorialUrl}};
  for (const auto& page : pages)
    if (page.path)
      addAction(tr(page.text), this, page.open);
  addAction(tr("About..."), this, &ZvHelpMenu::doAbout);
}

// When the opener reports failure, the box shows the address as well, so that the user can still
// open it by hand.
void ZvHelpMenu::openUrl(const QString& url) {
  if (zvui::openUrl(QUrl(url)))
    return;
  zvui::BoxRequest box;
  box.title = tr(m_product.windowTitle);
  box.text = tr("Cannot open the web page.");
  box.informativeText = url;
  zvui::showBox(box);
}

// A null path is ignored, so the goTo slots may be called even for a page whose menu item was left
// out.
void ZvHelpMenu::openPage(const char* path) {
  if (path)
    openUrl(makerPage(path));
}

void ZvHelpMenu::checkForUpdate() {
  const QUrl url(makerPage(m_product.updateFile ? m_product.updateFile : ""));
  if (!url.isValid()) {
    zvui::showBox(zvui::BoxKind::Information, QString(),
                  tr("<h3>Check For Update Failed</h3><p>Could not access update information."));
  }
}

// Looks up the install folder, builds the guide's path and opens it. The first box covers a
// missing folder and names no path; the last one covers both a missing file and a failed opener.
void ZvHelpMenu::getUserGuide() {
  QString install;
  if (!installFolderFromRegistry(m_product.installKey, &install)) {
    // Without the install folder there is no guide to open.
    zvui::showBox(zvui::BoxKind::Information, tr(m_product.guideCaption), tr("Cannot find User's Guide"));
    return;
  }
  // Only the exact name "ja_JP" selects the Japanese guide; any other locale gets the general one.
  const bool japanese = zvui::systemLocaleName() == QLatin1String("ja_JP");
  const QString guide = japanese ? QStringLiteral("Docs/UsersGuide_jp.pdf") : QStringLiteral("Docs/UsersGuide.pdf");
  // No separator is inserted, so install must end with one: "C:\Apps\" gives
  // "C:/Apps/Docs/UsersGuide.pdf". Qt's file functions expect forward slashes, and the failure box
  // turns them back into the platform's own.
  const QString path = QString(install + guide).replace(QLatin1Char('\\'), QLatin1Char('/'));
  // A local path becomes a proper file URL whether or not it starts with a slash.
  if (QFileInfo::exists(path) && zvui::openUrl(QUrl::fromLocalFile(path)))
    return;
  zvui::BoxRequest box;
  box.title = tr(m_product.guideCaption);
  box.text = tr("Cannot find User's Guide");
  box.informativeText = QDir::toNativeSeparators(path);
  zvui::showBox(box);
}

// These slots take no arguments, so that the constructor's table can hold them all under one
// member-pointer type.
void ZvHelpMenu::goToSupportUrl() { openPage(m_product.supportPath); }
void ZvHelpMenu::goToProductUrl() { openPage(m_product.productPath); }
void ZvHelpMenu::goToGalleryUrl() { openPage(m_product.galleryPath); }
void ZvHelpMenu::goToForumUrl() { openPage(m_product.forumPath); }
void ZvHelpMenu::goToTutorialUrl() { openPage(m_product.tutorialPath); }

// Both texts are translated at the click, not when the menu is built. The About kind makes the
// default handler use QMessageBox::about().
void ZvHelpMenu::doAbout() {
  zvui::showBox(zvui::BoxKind::About, tr(m_product.aboutTitle), tr(m_product.aboutText));
}
