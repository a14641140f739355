// Default message-box and dialog handlers and the hooks that replace them.
#include "ui/zv_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace zvui {
namespace {

// The static inside the function is constructed at first use, so a handler can be installed from
// any file's static initialisation. An empty handler stands for the default behaviour; the
// accessors below work the same way.
BoxHandler& boxHandler() {
  static BoxHandler handler;
  return handler;
}

DialogHandler& dialogHandler() {
  static DialogHandler handler;
  return handler;
}

UrlOpener& urlOpener() {
  static UrlOpener opener;
  return opener;
}

QString& untitledTitle() {
  static QString title;
  return title;
}

QString& localeNameOverride() {
  static QString name;
  return name;
}

// An About request uses only parent, title and text: its buttons, default button and informative
// text are ignored, and the answer is Ok whatever closed the box.
QMessageBox::StandardButton defaultBox(const BoxRequest& request) {
  if (request.kind == BoxKind::About) {
    QMessageBox::about(request.parent, request.title, request.text);
    return QMessageBox::Ok;
  }
  // Information is the starting value and also serves the kinds that the switch does not name.
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (request.kind) {
    case BoxKind::Warning: icon = QMessageBox::Warning; break;
    case BoxKind::Critical: icon = QMessageBox::Critical; break;
    case BoxKind::Question: icon = QMessageBox::Question; break;
    default: break;
  }
  QMessageBox box(icon, request.title, request.text, request.buttons, request.parent);
  // Rich text is forced rather than detected, so a "<" in the text starts markup and a newline
  // counts as a plain space; callers separate paragraphs with tags.
  box.setTextFormat(Qt::RichText);
  if (!request.informativeText.isEmpty())
    box.setInformativeText(request.informativeText);
  if (qApp)
    box.setWindowIcon(QApplication::windowIcon());
  // NoButton leaves the choice of the default button to QMessageBox.
  if (request.defaultButton != QMessageBox::NoButton)
    box.setDefaultButton(request.defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

// The old handler is moved out, which leaves the stored one unspecified, so the new one must be
// assigned straight after. Passing the returned handler back in restores the earlier state.
BoxHandler setBoxHandler(BoxHandler handler) {
  BoxHandler previous = std::move(boxHandler());
  boxHandler() = std::move(handler);
  return previous;
}

DialogHandler setDialogHandler(DialogHandler handler) {
  DialogHandler previous = std::move(dialogHandler());
  dialogHandler() = std::move(handler);
  return previous;
}

// Fills in the missing title on a copy and calls itself once more; the copy's title is not empty,
// so the recursion stops there. A replacement handler therefore sees the filled title too.
QMessageBox::StandardButton showBox(const BoxRequest& request) {
  if (request.title.isEmpty() && !untitledTitle().isEmpty()) {
    BoxRequest titled = request;
    titled.title = untitledTitle();
    return showBox(titled);
  }
  if (boxHandler())
    return boxHandler()(request);
  return defaultBox(request);
}

// Parent, informative text and default button keep the defaults of BoxRequest; callers that need
// them build the request themselves.
QMessageBox::StandardButton showBox(BoxKind kind, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons) {
  BoxRequest request;
  request.kind = kind;
  request.title = title;
  request.text = text;
  request.buttons = buttons;
  return showBox(request);
}

void setUntitledBoxTitle(const QString& title) { untitledTitle() = title; }

// With a handler installed, exec() is not called here: the handler's return value stands as the
// dialog's result code.
int execDialog(QDialog& dialog) {
  if (dialogHandler())
    return dialogHandler()(dialog);
  return dialog.exec();
}

// Plain text only has its whitespace collapsed and gets no full stop. Rich text is split into
// blocks, one for each heading or paragraph.
QString boxTextLine(const QString& text) {
  if (!Qt::mightBeRichText(text))
    return text.simplified();
  QTextDocument document;
  document.setHtml(text);
  QStringList sentences;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QString sentence = block.text().simplified();
    // Empty blocks add no stray full stop, and the check also keeps back() below from being called
    // on an empty string.
    if (sentence.isEmpty())
      continue;
    // "Check For Update Failed" gains a full stop, while a block already ending in one of these
    // four marks stays as it is.
    if (!QStringLiteral(".!?:").contains(sentence.back()))
      sentence += QLatin1Char('.');
    sentences << sentence;
  }
  return sentences.join(QLatin1Char(' '));
}

UrlOpener setUrlOpener(UrlOpener opener) {
  UrlOpener previous = std::move(urlOpener());
  urlOpener() = std::move(opener);
  return previous;
}

bool openUrl(const QUrl& url) { return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url); }

// An override wins over the system's locale. It is returned unchecked, so it must have the same
// form, such as "ja_JP".
QString systemLocaleName() {
  const QString& name = localeNameOverride();
  return name.isEmpty() ? QLocale::system().name() : name;
}

void setSystemLocaleName(const QString& name) { localeNameOverride() = name; }

}  // namespace zvui
