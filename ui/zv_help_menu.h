// The help menu of every product window: What's This, the user's guide from the install
// folder, the maker's pages the product names, About. A guide that is missing or that
// nothing opens, and a page that nothing opens, are named in a box: the user learns why
// nothing happened.
#pragma once

#include <QMenu>
#include <QString>

#include "ui/zv_product.h"

class ZvHelpMenu : public QMenu {
  Q_OBJECT

public:
  // The product's texts, install key and page paths; a page whose path is null has no item.
  ZvHelpMenu(const ZvProductInfo& product, QWidget* parent);

public slots:
  void getUserGuide();
  void doAbout();
  void checkForUpdate();
  // The maker's pages (nothing where the product names none).
  void goToSupportUrl();
  void goToProductUrl();
  void goToGalleryUrl();
  void goToForumUrl();
  void goToTutorialUrl();
  // Hands the page to the desktop's opener; one it does not open is named in a box.
  void openUrl(const QString& url);

private:
  void openPage(const char* path);

  const ZvProductInfo& m_product;
};
