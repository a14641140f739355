// Monitor profile from the X11 root-window property, on a virtual X server. Skipped when
// the program does not run on X11.
#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "tests/support/param_names.h"
#include "ui/monitor_profile.h"

namespace {

// Stores bytes in the root window's _ICC_PROFILE property and expects getMonitorProfile to return
// exactly those, or nothing when the property is missing or an override is set. The test borrows
// Qt's own X connection, which is null off X11 and leads to a skip. The root window is shared by
// the whole server, so the case deletes the property at its end.
xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

void setRootProperty(xcb_connection_t* conn, const char* name, const QByteArray& bytes) {
  auto* reply = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  ASSERT_NE(reply, nullptr);
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
  if (bytes.isNull())
    xcb_delete_property(conn, root, atom);
  else
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_CARDINAL, 8,
                        static_cast<uint32_t>(bytes.size()), bytes.constData());
  // Waiting for any reply makes the server handle the earlier requests first, so the change is in
  // place before the profile is looked up.
  free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

struct PropertyCase {
  const char* label;
  int size;  // -1: no property
  bool overrideFile;
};

class X11Profile : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(X11Profile, RootPropertyOrOverride) {
  xcb_connection_t* conn = x11Connection();
  if (!conn)
    GTEST_SKIP() << "not on X11";
  const PropertyCase& c = GetParam();
  QByteArray bytes;
  if (c.size >= 0) {
    bytes = QByteArray(c.size, '\0');
    // The factor 31 is odd, so every 256 bytes run through all byte values, zero included: 7, 38,
    // 69 and so on, wrapping from 255 to 30.
    for (int i = 0; i < c.size; ++i)
      bytes[i] = static_cast<char>(i * 31 + 7);
  }
  setRootProperty(conn, "_ICC_PROFILE", bytes);
  if (c.overrideFile)
    qputenv("ZV_MONITOR_ICC", "/nonexistent/monitor.icc");
  else
    qunsetenv("ZV_MONITOR_ICC");
  QWidget window;
  QByteArray out;
  const int count = getMonitorProfile(&window, &out);
  qunsetenv("ZV_MONITOR_ICC");
  // An override that names a missing file gives nothing, even though 560 bytes stand ready in the
  // property.
  if (c.overrideFile || c.size <= 0) {
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(out.isEmpty());
  } else {
    EXPECT_EQ(count, c.size);
    EXPECT_EQ(out, bytes);
  }
  setRootProperty(conn, "_ICC_PROFILE", QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Cases, X11Profile,
                         ::testing::Values(PropertyCase{"none", -1, false}, PropertyCase{"small", 560, false},
                                           PropertyCase{"large", 300000, false},
                                           PropertyCase{"overrideWins", 560, true}),
                         zvtest::ParamName());

}  // namespace
