// The setup step and the attributes of window "main".
#include "app/setup.h"

#include "app/flags.h"
#include "app/geometry.h"
#include "app/hotkey.h"
#include "app/show.h"
#include "app/tray.h"
#include "app/update_hooks.h"
#include "app/window_state.h"

namespace tivra::host {

WindowAttributes main_window_attributes(bool start_hidden) {
  WindowAttributes a;
  a.label = kMainLabel;
  a.page = "index.html";
  a.title = APP_TITLE;
  a.inner_width = 380;
  a.inner_height = 640;
  a.min_width = 340;
  a.min_height = 480;
  a.resizable = true;
  a.minimizable = true;
  a.maximizable = false;
  a.closable = true;
  a.visible = false;
  a.decorations = false;
  a.shadow = true;
  a.always_on_top = true;
  a.always_on_bottom = false;
  a.skip_taskbar = false;
  a.focused = true;
  a.focusable = true;
  a.transparent = false;
  a.content_protected = false;
  if (start_hidden) a.init_scripts.push_back(kDeferSplashScript);
  return a;
}

Status setup(Application& app, bool start_hidden) {
  Platform& p = app.platform;
  if (Status hk = hotkey_setup_step(app); !hk) {
    // Another program may hold the shortcut (input methods often take Ctrl+Space): the
    // program goes on without one; the settings screen can choose another.
    p.stderr_print(std::string("global shortcut ") + HOTKEY_CHOICES[HOTKEY_INDEX.load() % 3] +
                   " could not be registered: " + hk.error() + "; going on without one");
  }
  if (Status tray = build_tray(app); !tray) return tray;
  auto window = p.window_build(main_window_attributes(start_hidden));
  if (!window) return Err{window.error()};
  window_state_restore(app, **window);
  initial_placement(app);
  if (!start_hidden) show_main(app, false);
  Application* handle = &app;
  // A refused timer thread only loses the automatic checks.
  (void)p.thread_spawn([handle] { run_periodic_update_checks(*handle); });
  return Ok();
}

}  // namespace tivra::host
