// The message filter of a program without a screen: two notices of the platform dropped,
// everything else passed to the handler that was there before.
#include "ui/zv_screen.h"

#include <QtGlobal>

namespace {

QtMessageHandler g_before = nullptr;

bool isNoScreenNotice(QtMsgType type, const QString& text) {
  return type == QtWarningMsg && (text == QLatin1String("This plugin does not support raise()") ||
                                  text == QLatin1String("This plugin does not support propagateSizeHints()"));
}

void withoutNoScreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (isNoScreenNotice(type, text))
    return;
  if (g_before)
    g_before(type, context, text);
}

}  // namespace

void zvDropNoScreenNotices() {
  if (zvHasScreen() || g_before)
    return;
  g_before = qInstallMessageHandler(&withoutNoScreenNotices);
}
