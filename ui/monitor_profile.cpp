// Monitor profile lookup. Qt has no monitor-profile interface, so the profile comes
// from an explicit file (ZV_MONITOR_ICC) or from the X11 root-window property that
// colour-management daemons set for each screen.
#include "ui/monitor_profile.h"

#include <algorithm>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#ifdef ZV_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>
#endif

namespace {

#ifdef ZV_HAVE_XCB
// Each profile source here answers with an empty array when it fails, so getMonitorProfile can
// report only a byte count of 0 and not the cause. The file and the root-window property share one
// size limit, and both are taken whole or not at all. Nothing is cached: a call reads its source
// again.
QByteArray x11Profile(const QWidget* window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11)
    return {};
  xcb_connection_t* conn = x11->connection();
  if (!conn)
    return {};
  int screenIndex = 0;
  // indexOf gives -1 for a screen that is not in the list, and max turns that into 0, the
  // unnumbered property name.
  if (window && window->screen())
    screenIndex = std::max(0, static_cast<int>(QGuiApplication::screens().indexOf(window->screen())));
  const QByteArray atomName =
      screenIndex == 0 ? QByteArray("_ICC_PROFILE") : "_ICC_PROFILE_" + QByteArray::number(screenIndex);

  // The 1 asks for the atom only if it exists, so the lookup creates no atom on the server and an
  // unknown name yields XCB_ATOM_NONE.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, static_cast<uint16_t>(atomName.size()), atomName.constData()), nullptr);
  if (!atom)
    return {};
  const xcb_atom_t profileAtom = atom->atom;
  std::free(atom);
  if (profileAtom == XCB_ATOM_NONE)
    return {};
  const xcb_setup_t* setup = xcb_get_setup(conn);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  if (!it.rem)
    return {};
  // The property is read in one request of up to the size limit (length in 32-bit units).
  const uint32_t maxWords = static_cast<uint32_t>(kMaxMonitorProfileBytes / 4);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      conn, xcb_get_property(conn, 0, it.data->root, profileAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, maxWords), nullptr);
  if (!reply)
    return {};
  QByteArray bytes;
  const int length = xcb_get_property_value_length(reply);
  // bytes_after is above 0 when the property is longer than the 16,777,216 words requested, so an
  // oversized profile is dropped, not cut.
  if (reply->format == 8 && reply->bytes_after == 0 && length > 0)
    bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
  std::free(reply);
  return bytes;
}
#endif

}  // namespace

QByteArray readProfileFile(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
    return {};
  const qint64 size = file.size();
  if (size <= 0 || size > kMaxMonitorProfileBytes)
    return {};
  QByteArray bytes = file.read(size);
  if (bytes.size() != size)
    return {};
  return bytes;
}

int getMonitorProfile(const QWidget* window, QByteArray* out) {
  if (!out)
    return 0;
  out->clear();
  const QByteArray envPath = qgetenv("ZV_MONITOR_ICC");
  // A non-empty variable is final: if its file cannot be read the result is 0 and X11 is not
  // asked.
  if (!envPath.isEmpty()) {
    *out = readProfileFile(QString::fromLocal8Bit(envPath));
    return static_cast<int>(out->size());
  }
#ifdef ZV_HAVE_XCB
  *out = x11Profile(window);
#else
  (void)window;
#endif
  return static_cast<int>(out->size());
}
