// The image view's container: one view in a vertical layout without margins.
#include "ui/zv_image_view.h"

#include <QSizePolicy>
#include <QVBoxLayout>

#include "ui/zv_image.h"

// Puts one image view into a margin-free frame: this constructor wraps a bare image in a ZvImage
// and delegates to the second, which does the layout for both, while repaint requests go straight
// through to the view.
ImageView::ImageView(const QImage* image, QWidget* parent) : ImageView(new ZvImage(image), parent) {}

ImageView::ImageView(ZvImage* view, QWidget* parent) : QWidget(parent), m_view(view) {
  setObjectName(QStringLiteral("ImageView"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(kMinWidth, kMinHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setSpacing(1);
  layout->setContentsMargins(0, 0, 0, 0);

  // Reparenting makes the container the owner, so Qt deletes the view together with it.
  m_view->setParent(this);
  m_view->setObjectName(QStringLiteral("previewImage_p"));
  m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_view->setMinimumSize(kViewMinWidth, kViewMinHeight);
  layout->addWidget(m_view);
}

void ImageView::updateImageView(const QRect& rect) { m_view->updateView(rect); }
