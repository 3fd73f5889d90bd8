// The platform for unit tests: every answer is set by the test, every call is recorded
// (in `log`, in order, as one text each), and any operation can be made to fail.
#pragma once
#include <deque>
#include <map>
#include <set>

#include "platform/platform.h"

namespace tivra::host {

class FakePlatform;

// A window whose state the test sets and reads. `fail[op]` makes the operation of that
// name ("show", "is_focused", "inner_size", ...) fail with the given text.
class FakeWindow : public Window {
 public:
  FakeWindow(FakePlatform& platform, WindowAttributes attrs);
  std::string label() const override { return attrs.label; }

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

  WindowAttributes attrs;
  bool visible = false, focused = false, minimized = false, maximized = false, always_on_top = false;
  double scale = 1.0;
  PhysPos position;
  PhysSize inner{380, 640};
  uint32_t frame = 0;  // outer = inner + 2 * frame in width and height
  double min_width = 0, min_height = 0;
  std::optional<Monitor> monitor;
  // set_inner_size takes effect only after this many calls have been ignored
  int ignore_resizes = 0;
  std::map<std::string, std::string> fail;

 private:
  std::optional<std::string> failure(const std::string& op);
  FakePlatform& platform_;
};

class FakePlatform : public Platform {
 public:
  FakePlatform();

  std::vector<std::string> env_args() override { return args; }
  std::optional<std::string> env_var(const std::string& name) override;
  void stderr_print(const std::string& line) override;
  std::optional<std::string> linked_webview() override { return webview; }

  Result<std::string> config_dir() override;
  Result<std::string> data_dir() override;
  std::string path_join(const std::string& a, const std::string& b) override;
  bool fs_is_dir(const std::string& path) override;
  Result<std::string> fs_read_to_string(const std::string& path) override;
  Status fs_write(const std::string& path, const std::string& bytes) override;
  Status fs_append(const std::string& path, const std::string& bytes) override;
  Status fs_create_dir_all(const std::string& path) override;

  Result<ProcessOutput> process_output(const std::string& program, const std::vector<std::string>& args,
                                       uint32_t creation_flags) override;
  Status process_spawn(const std::string& program, const std::vector<std::string>& args) override;
  Status open_url(const std::string& url) override;

  uint64_t now_unix_secs() override { return now_secs; }
  double now_ms() override { return clock_ms; }
  void sleep_ms(uint64_t ms) override;
  Status thread_spawn(std::function<void()> body, size_t stack_size = 0) override;
  JoinOutcome thread_run_joined(std::function<void()> body, size_t stack_size) override;

  void message_box_warning(const std::string& caption, const std::string& text) override;
  bool dialog_show_blocking(const DialogConfig& cfg) override;

  Result<std::string> clipboard_read_text() override;
  Status clipboard_write_text(const std::string& text) override;

  void hotkey_on_event(std::function<void(const Shortcut&, KeyState)> handler) override;
  Status hotkey_register(const Shortcut& shortcut) override;
  Status hotkey_unregister_all() override;

  Result<MenuEntry> menu_item_new(const std::string& id, const std::string& label, bool enabled,
                                  std::optional<std::string> accelerator) override;
  Result<MenuEntry> menu_separator() override;
  Result<Menu> menu_new_with_items(std::vector<MenuEntry> items) override;
  Status tray_build(TrayConfig cfg) override;

  Result<InstanceRole> single_instance_acquire(
      std::function<void(std::vector<std::string>, std::string)> on_second) override;

  Result<bool> autostart_is_enabled() override;
  Status autostart_enable(const std::vector<std::string>& args) override;
  Status autostart_disable() override;
  Status installer_start(const std::string& package, const std::vector<std::string>& args) override;
  std::optional<double> idle_seconds() override { return idle; }

  Result<std::vector<Monitor>> monitors_available() override;
  Result<std::optional<Monitor>> monitor_primary() override;

  void set_page_source(PageSource source) override;
  Result<WindowPtr> window_build(const WindowAttributes& attrs) override;
  WindowPtr window_get(const std::string& label) override;
  std::vector<WindowPtr> windows() override;
  Status event_emit(const std::string& name, const std::string& payload_json) override;
  void on_window_event(std::function<void(Window&, WindowEvent&)> handler) override;
  void on_bridge_call(std::function<void(BridgeCall)> handler) override;

  int run_loop(std::function<void()> when_ready) override;
  void app_exit(int code) override;
  void app_restart() override;
  void post(std::function<void()> fn) override;
  bool on_loop_thread() override { return true; }

  // ---- test controls ----
  // Runs the detached threads started so far (and those they start), in order.
  void run_threads();
  // Delivers a key event to the registered hot-key handler.
  void press(const Shortcut& s, KeyState state = KeyState::Pressed);
  // Delivers a window event to the registered handler; answers the event after handling.
  WindowEvent send_window_event(const std::string& label, WindowEvent ev);
  // A later launch: calls the single-instance callback.
  void second_launch(std::vector<std::string> a, std::string cwd = "/");
  // Makes a bridge call and returns its answer (none if the handler never answered).
  std::optional<Result<std::string>> bridge(BridgeCall call);
  std::shared_ptr<FakeWindow> fake_window(const std::string& label);
  // Count of log lines that begin with prefix.
  int count(const std::string& prefix) const;

  std::vector<std::string> log;
  std::vector<std::string> args{"/opt/tivra/tivra"};
  std::map<std::string, std::string> env;
  std::optional<std::string> webview;           // none: look for the system's web view
  std::optional<std::string> config, data;      // none: the directory cannot be resolved
  std::set<std::string> dirs;
  std::map<std::string, std::string> files;
  std::set<std::string> unreadable, unwritable;  // paths whose reads/writes fail
  // process_output answers keyed by "program arg1 arg2 ..."; others fail to start.
  std::map<std::string, Result<ProcessOutput>> programs;
  bool spawn_fails = false;
  uint64_t now_secs = 1'800'000'000;
  double clock_ms = 0;
  bool thread_spawn_fails = false;
  std::deque<std::function<void()>> threads;
  std::vector<size_t> stack_sizes;  // of every thread asked for
  std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
  std::vector<DialogConfig> dialogs;
  bool dialog_answer = false;
  std::optional<std::string> clipboard;  // none: nothing readable
  std::string clipboard_error = "no text on the clipboard";
  std::vector<std::string> stderr_lines;
  std::vector<Shortcut> hotkeys;                // registered now, in order
  std::map<std::string, std::string> refuse;   // key text of a shortcut -> the service's error
  std::function<void(const Shortcut&, KeyState)> hotkey_handler;
  std::set<std::string> fail_ops;  // "menu_item_new:show", "menu_separator", "tray_build", "window_build"...
  std::optional<TrayConfig> tray;
  std::optional<Result<InstanceRole>> instance_answer;  // none: Primary
  std::function<void(std::vector<std::string>, std::string)> second_instance;
  std::optional<Result<bool>> autostart;  // none: the service fails
  std::optional<double> idle;
  std::optional<Result<std::vector<Monitor>>> monitors;
  std::optional<Result<std::optional<Monitor>>> primary;
  std::optional<PageSource> page_source;
  std::vector<std::shared_ptr<FakeWindow>> window_list;
  std::vector<std::pair<std::string, std::string>> events;  // name, payload
  std::function<void(Window&, WindowEvent&)> window_handler;
  std::function<void(BridgeCall)> bridge_handler;
  std::vector<std::function<void()>> posted;
  std::optional<int> exit_code;
  bool restarted = false;
  // installer_start: each start's package and arguments; a start returns (the process goes on)
  std::vector<std::pair<std::string, std::vector<std::string>>> installers;
  std::optional<std::string> installer_error;  // set: installer_start fails with it
};

// Text form of a shortcut for logs and the refusal table: "ctrl+shift+Space".
std::string shortcut_text(const Shortcut& s);

}  // namespace tivra::host
