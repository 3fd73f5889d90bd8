// A GTK window holding a WebKitGTK web view: the page from the host's scheme, the injected
// scripts, the bridge's message channel, navigation kept inside the host's pages, and the
// window operations and queries in physical pixels.
#pragma once
#include <gtk/gtk.h>

#include <atomic>

#include "platform/gtk/gtk_platform.h"

typedef struct _WebKitWebView WebKitWebView;

namespace tivra::host {

Monitor monitor_record(GdkMonitor* m);
// Whether the window holds the X input focus (falls back to GTK's active window off X11).
bool holds_x_focus(GtkWindow* window);
// Seconds since the user's last input on the X display, when the server can tell.
std::optional<double> x_idle_seconds();
// Sends the window a close request through the X server (WM_DELETE_WINDOW); for tests.
bool x_request_close(GtkWindow* window);
// Test hook: runs scripts placed in TIVRA_HOST_EVAL_DIR in window "main", and the requests
// "close LABEL" and "tray ITEM" placed there (only when the variable is set).
void start_debug_eval(GtkPlatform& platform);

class GtkHostWindow : public Window, public std::enable_shared_from_this<GtkHostWindow> {
 public:
  GtkHostWindow(GtkPlatform& platform, const WindowAttributes& attrs);
  ~GtkHostWindow() override;
  // Creates the GTK objects and loads the page; on the event loop.
  Status create();

  std::string label() const override { return attrs_.label; }
  Status show() override;
  Status hide() override;
  Status minimize() override;
  Status unminimize() override;
  Status unmaximize() override;
  Status set_focus() override;
  Status set_always_on_top(bool on) override;
  Status start_dragging() override;
  Status end_attention_request() override;
  Status set_min_size(double width, double height) override;
  Status set_position(PhysPos p) override;
  Status set_inner_size(PhysSize s) override;
  Result<bool> is_visible() override;
  Result<bool> is_focused() override;
  Result<bool> is_minimized() override;
  Result<bool> is_maximized() override;
  Result<bool> is_always_on_top() override;
  Result<double> scale_factor() override;
  Result<PhysSize> inner_size() override;
  Result<PhysSize> outer_size() override;
  Result<PhysPos> outer_position() override;
  Result<std::optional<Monitor>> current_monitor() override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // Runs a script in the page's top frame; on the event loop.
  void run_script(const std::string& js);

 private:
  Status act(std::function<void()> fn);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer self);

  GtkPlatform& platform_;
  WindowAttributes attrs_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> above_{false};
  std::atomic<bool> iconified_{false};
  std::atomic<bool> maximized_{false};
  int last_width_ = 0, last_height_ = 0;
  GdkEventButton last_press_{};
  bool have_press_ = false;
};

}  // namespace tivra::host
