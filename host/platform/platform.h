// The one interface through which the host's logic reaches the system: process and environment,
// files, child processes, clock and threads, dialogs, clipboard, hot keys, tray, single instance,
// start at logon, monitors, windows with their web views, page scripts and events, the event loop.
// Back ends: gtk/ (Linux: GTK 3 + WebKitGTK) and fake/ (unit tests).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace tivra::host {

// ---- geometry (physical pixels unless named logical) ----
struct PhysPos {
  int32_t x = 0, y = 0;
  bool operator==(const PhysPos&) const = default;
};
struct PhysSize {
  uint32_t width = 0, height = 0;
  bool operator==(const PhysSize&) const = default;
};
struct PhysRect {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  bool operator==(const PhysRect&) const = default;
};
struct Monitor {
  PhysRect full;  // the whole monitor
  PhysRect work;  // what the taskbar and docked bars leave free
  double scale = 1.0;
};

// ---- hot keys ----
enum Modifier : uint8_t { kControl = 1, kShift = 2, kAlt = 4 };
struct Shortcut {
  uint8_t mods = 0;   // Modifier bits
  std::string key;    // "Space"
  bool operator==(const Shortcut&) const = default;
};
enum class KeyState { Pressed, Released };

// ---- windows ----
// Sizes are logical pixels; the back end multiplies them by the monitor's scale factor.
struct WindowAttributes {
  std::string label;
  std::string page;   // path of the entry page among the served files, e.g. "index.html"
  std::string title;
  double inner_width = 800, inner_height = 600;
  double min_width = 0, min_height = 0;
  std::optional<double> max_width, max_height;
  std::optional<PhysPos> position;
  bool resizable = true, minimizable = true, maximizable = true, closable = true;
  bool visible = true, decorations = true, shadow = true;
  bool always_on_top = false, always_on_bottom = false, skip_taskbar = false;
  bool focused = true, focusable = true, transparent = false, content_protected = false;
  std::vector<std::string> init_scripts;  // run in the page's top frame before its own scripts
};

enum class WindowEventKind { Resized, Moved, CloseRequested, Focused, FocusLost, Other };
struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
  PhysSize size;              // Resized
  bool prevent_close = false; // CloseRequested: set by the handler to keep the window open
};

// A window with its web view. Calls from any thread; the back end carries them out on the
// event loop and waits for the answer when called from another thread.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status minimize() = 0;
  virtual Status unminimize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status set_focus() = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status start_dragging() = 0;
  virtual Status end_attention_request() = 0;  // the taskbar button stops asking for attention
  virtual Status set_min_size(double width, double height) = 0;  // logical
  virtual Status set_position(PhysPos outer_top_left) = 0;
  virtual Status set_inner_size(PhysSize inner) = 0;

  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_focused() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_always_on_top() = 0;
  virtual Result<double> scale_factor() = 0;
  virtual Result<PhysSize> inner_size() = 0;
  virtual Result<PhysSize> outer_size() = 0;
  virtual Result<PhysPos> outer_position() = 0;
  virtual Result<std::optional<Monitor>> current_monitor() = 0;  // nearest monitor, or none
};
using WindowPtr = std::shared_ptr<Window>;

// ---- pages ----
// A body produced piece by piece as it is read.
class BodyReader {
 public:
  virtual ~BodyReader() = default;
  // Up to cap bytes into out: how many, 0 at the end, -1 on a failure.
  virtual long read(char* out, size_t cap) = 0;
};
// A request to the page scheme answered from the embedded files: the body whole, or for a
// large file a reader that gives its `size` bytes as the web view asks for them.
struct ServedFile {
  int status = 200;
  std::string content_type;
  std::string body;
  std::shared_ptr<BodyReader> reader;
  uint64_t size = 0;  // of the body or of what the reader gives
};
// What every window's web view shows and runs.
struct PageSource {
  std::function<ServedFile(const std::string& path)> serve;  // path like "/index.html"
  std::vector<std::string> injected_scripts;  // top frame, document start, in order
};
// One call of the injected bridge object. The back end fills in where it came from;
// the host decides whether to admit it.
struct BridgeCall {
  std::string window_label;
  std::string page_uri;     // address of the page that made the call
  bool main_frame = false;  // made by the top frame's own bridge object
  std::string command;      // "get_hotkey", "plugin:window|hide", ...
  std::string args_json;    // a JSON object
  // Answers the page exactly once: JSON text on success, a failure text otherwise.
  std::function<void(Result<std::string>)> answer;
};

// ---- tray and menus ----
struct MenuEntry {
  bool separator = false;
  std::string id, label;
  bool enabled = true;
  std::optional<std::string> accelerator;
};
struct Menu {
  std::vector<MenuEntry> items;
};
struct RgbaImage {
  std::vector<uint8_t> rgba;  // straight alpha, rows from the top
  uint32_t width = 0, height = 0;
};
enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };
struct TrayEvent {
  TrayEventKind kind = TrayEventKind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};
struct TrayConfig {
  std::string id;
  RgbaImage icon;
  std::string tooltip;
  Menu menu;
  bool menu_on_left_click = false;
  std::function<void(const std::string& item_id)> on_menu;
  std::function<void(const TrayEvent&)> on_icon;
};

// ---- dialogs ----
struct DialogConfig {
  std::string title, message;
  std::string ok_label = "OK";
  std::optional<std::string> cancel_label;  // none: a single OK button
  std::optional<std::string> parent_label;  // the owning window, if any
};

// ---- processes ----
struct ProcessOutput {
  int exit_code = 0;
  std::string out, err;
};
constexpr uint32_t kCreateNoWindow = 0x08000000;  // no console window for the child

enum class JoinOutcome { Finished, SpawnFailed, Abnormal };
enum class InstanceRole { Primary, HandedOver };

class Platform {
 public:
  virtual ~Platform() = default;

  // Process and environment.
  virtual std::vector<std::string> env_args() = 0;  // the program's own path first
  virtual std::optional<std::string> env_var(const std::string& name) = 0;  // absent or not Unicode: none
  virtual void stderr_print(const std::string& line) = 0;
  // The web view this back end links, when it links one; none where the system's web view
  // must be looked for.
  virtual std::optional<std::string> linked_webview() = 0;

  // Files. Paths are UTF-8 texts.
  virtual Result<std::string> config_dir() = 0;  // the application configuration directory
  virtual Result<std::string> data_dir() = 0;    // the application data directory
  virtual std::string path_join(const std::string& a, const std::string& b) = 0;
  virtual bool fs_is_dir(const std::string& path) = 0;
  virtual Result<std::string> fs_read_to_string(const std::string& path) = 0;  // fails on invalid UTF-8
  virtual Status fs_write(const std::string& path, const std::string& bytes) = 0;   // create or truncate
  virtual Status fs_append(const std::string& path, const std::string& bytes) = 0;  // create or append
  virtual Status fs_create_dir_all(const std::string& path) = 0;

  // Child processes.
  virtual Result<ProcessOutput> process_output(const std::string& program,
                                               const std::vector<std::string>& args,
                                               uint32_t creation_flags) = 0;
  virtual Status process_spawn(const std::string& program, const std::vector<std::string>& args) = 0;
  virtual Status open_url(const std::string& url) = 0;  // the user's default browser

  // Clock and threads.
  virtual uint64_t now_unix_secs() = 0;
  virtual double now_ms() = 0;  // monotonic milliseconds
  virtual void sleep_ms(uint64_t ms) = 0;
  // A detached thread; stack_size 0 is the platform's default.
  virtual Status thread_spawn(std::function<void()> body, size_t stack_size = 0) = 0;
  // Runs body on a new thread with the given stack and waits for it. An exception that
  // leaves body is an abnormal end.
  virtual JoinOutcome thread_run_joined(std::function<void()> body, size_t stack_size) = 0;

  // Dialogs.
  virtual void message_box_warning(const std::string& caption, const std::string& text) = 0;  // modal
  // From a thread other than the event loop's: shows the dialog on the loop and waits;
  // true when the user chose OK.
  virtual bool dialog_show_blocking(const DialogConfig& cfg) = 0;

  // Clipboard.
  virtual Result<std::string> clipboard_read_text() = 0;
  virtual Status clipboard_write_text(const std::string& text) = 0;

  // Global hot keys. The handler runs on the event loop.
  virtual void hotkey_on_event(std::function<void(const Shortcut&, KeyState)> handler) = 0;
  virtual Status hotkey_register(const Shortcut& shortcut) = 0;
  virtual Status hotkey_unregister_all() = 0;

  // Tray icon and menus.
  virtual Result<MenuEntry> menu_item_new(const std::string& id, const std::string& label, bool enabled,
                                          std::optional<std::string> accelerator) = 0;
  virtual Result<MenuEntry> menu_separator() = 0;
  virtual Result<Menu> menu_new_with_items(std::vector<MenuEntry> items) = 0;
  virtual Status tray_build(TrayConfig cfg) = 0;

  // Single instance: the first process is Primary and later gets on_second(args, cwd) on the
  // event loop; a later launch hands its arguments over and learns HandedOver.
  virtual Result<InstanceRole> single_instance_acquire(
      std::function<void(std::vector<std::string> args, std::string cwd)> on_second) = 0;

  // Start at logon.
  virtual Result<bool> autostart_is_enabled() = 0;
  virtual Status autostart_enable(const std::vector<std::string>& args) = 0;
  virtual Status autostart_disable() = 0;

  // Starts a verified update package's installer with args (install switches, then the program's
  // own arguments for its next start). Once it has started the process ends with exit code 0 and
  // the call does not return; it returns only with a failure. (Linux: update/linux_installer.h,
  // startPackageAndExit.)
  virtual Status installer_start(const std::string& package, const std::vector<std::string>& args) = 0;

  // Seconds since the user's last input, when the system can tell.
  virtual std::optional<double> idle_seconds() = 0;

  // Monitors.
  virtual Result<std::vector<Monitor>> monitors_available() = 0;
  virtual Result<std::optional<Monitor>> monitor_primary() = 0;  // the one holding (0, 0)

  // Windows and pages.
  virtual void set_page_source(PageSource source) = 0;
  virtual Result<WindowPtr> window_build(const WindowAttributes& attrs) = 0;
  virtual WindowPtr window_get(const std::string& label) = 0;  // none when absent
  virtual std::vector<WindowPtr> windows() = 0;
  virtual Status event_emit(const std::string& name, const std::string& payload_json) = 0;  // to every page
  virtual void on_window_event(std::function<void(Window&, WindowEvent&)> handler) = 0;
  virtual void on_bridge_call(std::function<void(BridgeCall)> handler) = 0;

  // Event loop. run_loop calls when_ready once the loop runs and returns the exit code given
  // to app_exit. post runs fn on the loop later; from any thread.
  virtual int run_loop(std::function<void()> when_ready) = 0;
  virtual void app_exit(int code) = 0;
  virtual void app_restart() = 0;  // starts the program again with this process's arguments, then ends
  virtual void post(std::function<void()> fn) = 0;
  virtual bool on_loop_thread() = 0;
};

}  // namespace tivra::host
