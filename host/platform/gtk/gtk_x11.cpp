// Queries that only X11 answers: the input focus (not GTK's idea of the active window: while a
// global shortcut's key grab is active the X server takes the focus events away from the window
// that still holds the focus) and the user's idle time; and, for tests, a close request sent
// through the X server as a window manager sends it.
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <optional>

namespace tivra::host {

bool holds_x_focus(GtkWindow* window) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gdk_display_get_default();
  if (!gw || !GDK_IS_X11_DISPLAY(display)) return gtk_window_is_active(window) != FALSE;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  ::Window ours = GDK_WINDOW_XID(gw), focus = 0, root = 0, parent = 0, *children = nullptr;
  int revert = 0;
  unsigned n = 0;
  XGetInputFocus(x, &focus, &revert);
  for (int depth = 0; focus > PointerRoot && depth < 64; ++depth) {
    if (focus == ours) return true;
    if (!XQueryTree(x, focus, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root) break;
    focus = parent;
  }
  return false;
}

std::optional<double> x_idle_seconds() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  int event_base = 0, error_base = 0;
  if (!XScreenSaverQueryExtension(x, &event_base, &error_base)) return std::nullopt;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return std::nullopt;
  std::optional<double> out;
  if (XScreenSaverQueryInfo(x, DefaultRootWindow(x), info)) out = double(info->idle) / 1000.0;
  XFree(info);
  return out;
}

bool x_request_close(GtkWindow* window) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gdk_display_get_default();
  if (!gw || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = GDK_WINDOW_XID(gw);
  ev.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(x, GDK_WINDOW_XID(gw), False, NoEventMask, &ev) != 0;
  XFlush(x);
  return sent;
}

}  // namespace tivra::host
