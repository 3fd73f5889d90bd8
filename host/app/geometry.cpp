// Window geometry and window events: the smallest form that keeps the window alive and in
// place until the full geometry rules are written here.
#include "app/geometry.h"

#include "app/show.h"

namespace tivra::host {

Status apply_cols(Application&, Window&, uint8_t) { return Ok(); }

void initial_placement(Application&) {}

void first_show_fixup(Application&) {}

void on_window_event(Application& app, Window& window, WindowEvent& event) {
  if (event.kind == WindowEventKind::CloseRequested) {
    event.prevent_close = true;
    (void)window.hide();
    save_main_state(app);
  }
}

}  // namespace tivra::host
