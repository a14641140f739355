// Layout checks of a shown window: captions its widgets cannot show whole at their font
// (labels, buttons, check and radio boxes, group titles, combo-box items), and buttons
// whose icon names a picture that is not there. Each finding is one readable line, so a
// test can show them all: EXPECT_EQ(zvtest::findings(zvtest::cutCaptions(&w)), ""), or
// expectWholeCaptionsAndPictures(&window) for a window as it first opens.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/zv_header_button.h"

namespace zvtest {

// The findings one a line; empty when there are none.
inline std::string findings(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Opens every collapsible section, so that the checks see their contents.
inline void expandSections(QWidget* root) {
  for (ZvHeaderButton* header : root->findChildren<ZvHeaderButton*>())
    if (!header->isChecked())
      header->click();
}

namespace widget_fit_detail {

// The text as drawn: "&&" is a literal ampersand, a single '&' marks the mnemonic.
inline QString shownText(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
      out += text[i];
      continue;
    }
    out += text[i];
  }
  return out;
}

// Blanks at the end of a line draw nothing and are not counted.
inline int widestLine(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (QString line : text.split(QLatin1Char('\n'))) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    widest = std::max(widest, fm.horizontalAdvance(line));
  }
  return widest;
}

inline std::string describe(const QWidget* w, const QString& text, int needs, int has) {
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty())
    name += QLatin1Char('#') + w->objectName();
  return QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(name, text).arg(needs).arg(has).toStdString();
}

// The width a push button needs for its text and icon (Qt's own measure before a style
// rounds it up to its minimum width).
inline int pushButtonNeeds(const QPushButton* b, const QString& text) {
  const QFontMetrics fm = b->fontMetrics();
  int w = widestLine(fm, text);
  if (!b->icon().isNull())
    w += b->iconSize().width() + 4;
  QStyleOptionButton option;
  option.initFrom(b);
  option.text = b->text();
  option.icon = b->icon();
  option.iconSize = b->iconSize();
  const QStyle* s = b->style();
  return w + s->pixelMetric(QStyle::PM_ButtonMargin, &option, b) +
         2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, b);
}

// What a tool button draws its caption in (Qt's common tool-button painting): inside the
// frame, after the icon or arrow beside it, and clear of a menu's down arrow, which is
// drawn over the bottom right corner.
inline int toolButtonNeeds(const QToolButton* b, const QString& text) {
  const QStyle* s = b->style();
  const int frame = s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
  const bool picture = !b->icon().isNull() || b->arrowType() != Qt::NoArrow;
  const int textWidth = widestLine(b->fontMetrics(), text);
  if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
    return 2 * frame + std::max(textWidth, picture ? b->iconSize().width() : 0);
  int needs = 2 * frame + textWidth;
  if (picture && b->toolButtonStyle() != Qt::ToolButtonTextOnly)
    needs += b->iconSize().width() + 4;
  if (b->menu() && b->popupMode() != QToolButton::MenuButtonPopup)
    needs += s->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b) - 5 - frame;
  return needs;
}

// The room a check box or radio button leaves its caption beside the indicator.
inline int indicatorButtonRoom(const QAbstractButton* b) {
  QStyleOptionButton option;
  option.initFrom(b);
  option.text = b->text();
  option.icon = b->icon();
  option.iconSize = b->iconSize();
  const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
  const QRect contents =
      b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, b);
  int room = contents.width();
  if (!b->icon().isNull())
    room -= b->iconSize().width() + 4;
  return room;
}

}  // namespace widget_fit_detail

inline std::vector<std::string> cutCaptions(const QWidget* root) {
  using namespace widget_fit_detail;
  std::vector<std::string> found;
  QList<const QWidget*> widgets{root};
  for (const QWidget* w : root->findChildren<const QWidget*>()) widgets << w;
  for (const QWidget* w : widgets) {
    if (!w->isVisibleTo(root) && w != root)
      continue;
    const auto note = [&](const QString& text, int needs, int has) {
      if (needs > has)
        found.push_back(describe(w, text, needs, has));
    };
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
        continue;
      const QString text = label->buddy() ? shownText(label->text()) : label->text();
      const int needs = widestLine(label->fontMetrics(), text);
      const int has = label->contentsRect().width() - 2 * label->margin();
      note(text, needs, has);
    } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
      if (push->text().isEmpty())
        continue;
      const QString text = shownText(push->text());
      const int needs = pushButtonNeeds(push, text);
      note(text, needs, push->width());
    } else if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
      if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        continue;
      const QString text = shownText(tool->text());
      const int needs = toolButtonNeeds(tool, text);
      note(text, needs, tool->width());
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
      const auto* box = static_cast<const QAbstractButton*>(w);
      if (box->text().isEmpty())
        continue;
      const QString text = shownText(box->text());
      const int needs = widestLine(box->fontMetrics(), text);
      const int has = indicatorButtonRoom(box);
      note(text, needs, has);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
      if (group->title().isEmpty())
        continue;
      const QString text = shownText(group->title());
      // The title sits inside the frame with a few pixels on either side.
      const int needs = widestLine(group->fontMetrics(), text) + 12;
      note(text, needs, group->width());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = combo->isEditable();
      const int has =
          combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
      for (int i = 0; i < combo->count(); ++i) {
        const int needs = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
        note(combo->itemText(i), needs, has);
      }
    }
  }
  return found;
}

// Buttons (shown or not) with an icon that has no picture at any size: a resource that
// is missing leaves an icon that draws nothing.
inline std::vector<std::string> missingPictures(const QWidget* root) {
  std::vector<std::string> found;
  for (const QAbstractButton* b : root->findChildren<const QAbstractButton*>()) {
    if (b->icon().isNull())
      continue;
    if (b->icon().availableSizes().isEmpty() && b->icon().pixmap(b->iconSize()).isNull()) {
      QString name = QString::fromLatin1(b->metaObject()->className());
      if (!b->objectName().isEmpty())
        name += QLatin1Char('#') + b->objectName();
      found.push_back((name + QStringLiteral(" \"") + b->text() + QStringLiteral("\" has no picture")).toStdString());
    }
  }
  return found;
}

// Shows the window at the size it opens with, opens its sections and expects every
// caption whole and every button picture there.
inline void expectWholeCaptionsAndPictures(QWidget* window) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  expandSections(window);
  EXPECT_EQ(findings(cutCaptions(window)), "") << "captions cut off";
  EXPECT_EQ(findings(missingPictures(window)), "") << "pictures missing";
}

}  // namespace zvtest
