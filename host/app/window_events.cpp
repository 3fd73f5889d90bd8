// The application's window-event handler: a resize unmaximizes and takes a pending placement,
// a close request only hides and saves, gaining the focus re-applies the columns.
#include "app/flags.h"
#include "app/geometry.h"
#include "app/show.h"

namespace tivra::host {

void on_window_event(Application& app, Window& window, WindowEvent& event) {
  switch (event.kind) {
    case WindowEventKind::Resized:
      if (window.is_maximized().value_or(false)) (void)window.unmaximize();
      reposition_once(app);
      break;
    case WindowEventKind::CloseRequested:
      event.prevent_close = true;
      (void)window.hide();
      save_main_state(app);
      break;
    case WindowEventKind::Focused: {
      (void)window.end_attention_request();
      uint8_t cols = COLS.load();
      if (cols == 0 || window.is_minimized().value_or(false)) break;
      if (WindowPtr main = app.main_window()) (void)apply_cols(app, *main, cols);
      break;
    }
    default:
      break;
  }
}

}  // namespace tivra::host
