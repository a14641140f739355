// Message boxes and modal dialogs of the user-interface programs go through one
// replaceable handler each, so that tests can record and answer them. The default
// handlers build a QMessageBox without parent (program icon, rich text) or run exec().
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QDialog;
class QUrl;
class QWidget;

namespace zvui {

enum class BoxKind { Information, Warning, Critical, Question, About };

struct BoxRequest {
  BoxKind kind = BoxKind::Information;
  QWidget* parent = nullptr;
  QString title;
  QString text;
  QString informativeText;  // shown under the text when not empty
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using BoxHandler = std::function<QMessageBox::StandardButton(const BoxRequest&)>;
using DialogHandler = std::function<int(QDialog&)>;

// Install a handler (an empty one restores the default) and return the previous one.
BoxHandler setBoxHandler(BoxHandler handler);
DialogHandler setDialogHandler(DialogHandler handler);

// A request without a title gets the untitled boxes' title below.
QMessageBox::StandardButton showBox(const BoxRequest& request);
QMessageBox::StandardButton showBox(BoxKind kind, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);
// The title of the boxes that give none of their own: the program's name with its
// generation ("zelvohushel4"), set by its window. Empty: the toolkit's, the application name.
void setUntitledBoxTitle(const QString& title);
// Runs a modal dialog; returns its result code.
int execDialog(QDialog& dialog);
// A box's rich text as one line for a terminal: the markup dropped, the heading and the
// paragraphs joined as sentences ("<h3>Title</h3><p>Text." gives "Title. Text.").
QString boxTextLine(const QString& text);

// Web pages and documents open through one replaceable opener (by default the desktop's).
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener setUrlOpener(UrlOpener opener);
bool openUrl(const QUrl& url);

// The system locale's name as the windows size their buttons by ("ja_JP" takes wider
// ones); tests may set another (an empty text goes back to the system's).
QString systemLocaleName();
void setSystemLocaleName(const QString& name);

}  // namespace zvui
