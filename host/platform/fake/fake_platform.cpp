// The platform for unit tests: recorded calls, answers set by the test, failures on demand.
#include "platform/fake/fake_platform.h"

#include <algorithm>

namespace tivra::host {

// Plays the desktop in unit tests without touching the real one. Calls leave a line in the
// platform's log, answer from fields the test has set, and record their effect in other fields;
// windows write to the same log. Spawned threads wait in a queue until run_threads, and sleeping
// only moves the clock fields. The test acts as user and system through press, send_window_event,
// second_launch and bridge. shortcut_text writes modifiers in the fixed order ctrl, shift, alt,
// which the keys of refuse must follow.
std::string shortcut_text(const Shortcut& s) {
  std::string t;
  if (s.mods & kControl) t += "ctrl+";
  if (s.mods & kShift) t += "shift+";
  if (s.mods & kAlt) t += "alt+";
  return t + s.key;
}

// Joins with single spaces and no quoting. The keys of programs must be written the same way, and
// arguments "a", "b" give the same text as one argument "a b".
static std::string join_args(const std::string& program, const std::vector<std::string>& args) {
  std::string t = program;
  for (const auto& a : args) t += " " + a;
  return t;
}

// ---- FakeWindow ----

FakeWindow::FakeWindow(FakePlatform& platform, WindowAttributes a) : attrs(std::move(a)), platform_(platform) {
  // Reads attrs, not a, which has been moved from. These fields then change on their own:
  // set_always_on_top, for one, leaves attrs as built.
  visible = attrs.visible;
  always_on_top = attrs.always_on_top;
  min_width = attrs.min_width;
  min_height = attrs.min_height;
}

// Logs before looking up the failure, so failed calls are counted as well. The entry stays in
// fail, so the operation keeps failing until the test removes it.
std::optional<std::string> FakeWindow::failure(const std::string& op) {
  platform_.log.push_back("window." + op);
  auto it = fail.find(op);
  if (it == fail.end()) return std::nullopt;
  return it->second;
}

// Returns from the calling method itself. It also writes the log line, and it stands before each
// change of state, so a failed operation leaves the window as it was.
#define FAKE_FAIL(op) \
  if (auto f = failure(op)) return Err{*f};

Status FakeWindow::show() {
  FAKE_FAIL("show");
  visible = true;
  return Ok();
}
Status FakeWindow::hide() {
  FAKE_FAIL("hide");
  visible = false;
  // Hiding drops the focus, and show() does not bring it back; that takes a set_focus().
  focused = false;
  return Ok();
}
Status FakeWindow::minimize() {
  FAKE_FAIL("minimize");
  // Visibility and focus stay as they were.
  minimized = true;
  return Ok();
}
Status FakeWindow::unminimize() {
  FAKE_FAIL("unminimize");
  minimized = false;
  return Ok();
}
Status FakeWindow::unmaximize() {
  FAKE_FAIL("unmaximize");
  maximized = false;
  return Ok();
}
Status FakeWindow::set_focus() {
  FAKE_FAIL("set_focus");
  focused = true;
  return Ok();
}
Status FakeWindow::set_always_on_top(bool on) {
  FAKE_FAIL("set_always_on_top");
  always_on_top = on;
  return Ok();
}
Status FakeWindow::start_dragging() {
  // There is no state to change; a test sees the drag only in the log.
  FAKE_FAIL("start_dragging");
  return Ok();
}
Status FakeWindow::end_attention_request() {
  FAKE_FAIL("end_attention_request");
  return Ok();
}
Status FakeWindow::set_min_size(double w, double h) {
  FAKE_FAIL("set_min_size");
  // Only recorded: set_inner_size does not hold sizes to this minimum.
  min_width = w;
  min_height = h;
  return Ok();
}
Status FakeWindow::set_position(PhysPos p) {
  // Each call logs twice, here with the coordinates and again in FAKE_FAIL without them.
  // count("window.set_position") therefore gives 2 per call, and 1 with a trailing space in the
  // prefix.
  platform_.log.push_back("window.set_position " + std::to_string(p.x) + " " + std::to_string(p.y));
  FAKE_FAIL("set_position");
  position = p;
  return Ok();
}
Status FakeWindow::set_inner_size(PhysSize s) {
  platform_.log.push_back("window.set_inner_size " + std::to_string(s.width) + " " + std::to_string(s.height));
  FAKE_FAIL("set_inner_size");
  // Reports success but keeps the old size, like a window manager that ignores the request. With 2
  // set, the third call takes effect; a call that fails above uses none up.
  if (ignore_resizes > 0) {
    --ignore_resizes;
    return Ok();
  }
  inner = s;
  return Ok();
}
Result<bool> FakeWindow::is_visible() {
  FAKE_FAIL("is_visible");
  return visible;
}
Result<bool> FakeWindow::is_focused() {
  FAKE_FAIL("is_focused");
  return focused;
}
Result<bool> FakeWindow::is_minimized() {
  FAKE_FAIL("is_minimized");
  return minimized;
}
Result<bool> FakeWindow::is_maximized() {
  FAKE_FAIL("is_maximized");
  return maximized;
}
Result<bool> FakeWindow::is_always_on_top() {
  FAKE_FAIL("is_always_on_top");
  return always_on_top;
}
Result<double> FakeWindow::scale_factor() {
  FAKE_FAIL("scale_factor");
  return scale;
}
Result<PhysSize> FakeWindow::inner_size() {
  FAKE_FAIL("inner_size");
  return inner;
}
Result<PhysSize> FakeWindow::outer_size() {
  FAKE_FAIL("outer_size");
  // The frame counts on both sides: an inner size of 800 by 600 with a frame of 8 gives 816 by
  // 616.
  return PhysSize{inner.width + 2 * frame, inner.height + 2 * frame};
}
Result<PhysPos> FakeWindow::outer_position() {
  FAKE_FAIL("outer_position");
  return position;
}
Result<std::optional<Monitor>> FakeWindow::current_monitor() {
  FAKE_FAIL("current_monitor");
  return monitor;
}
#undef FAKE_FAIL

// ---- FakePlatform ----

FakePlatform::FakePlatform() {
  // Tests can clear either directory to make config_dir or data_dir fail.
  config = "/home/u/.config/kr.omsel.desktop";
  data = "/home/u/.local/share/kr.omsel.desktop";
}

std::optional<std::string> FakePlatform::env_var(const std::string& name) {
  log.push_back("env_var " + name);
  // Looks in the test's map, not the real environment. A variable set to an empty string is still
  // found, unlike a missing one.
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

void FakePlatform::stderr_print(const std::string& line) { stderr_lines.push_back(line); }

Result<std::string> FakePlatform::config_dir() {
  if (!config) return Err{"no configuration directory"};
  return *config;
}
Result<std::string> FakePlatform::data_dir() {
  if (!data) return Err{"no data directory"};
  return *data;
}
std::string FakePlatform::path_join(const std::string& a, const std::string& b) {
  // An empty a adds no slash, so a relative b stays relative.
  if (a.empty()) return b;
  return a.back() == '/' ? a + b : a + "/" + b;
}
bool FakePlatform::fs_is_dir(const std::string& path) {
  log.push_back("fs_is_dir " + path);
  // Knows only directories put into dirs; writing a file does not add its parent.
  return dirs.count(path) > 0;
}
Result<std::string> FakePlatform::fs_read_to_string(const std::string& path) {
  log.push_back("fs_read " + path);
  // Checked before existence, so a path listed here reports a permission error even when no such
  // file was set up.
  if (unreadable.count(path)) return Err{"permission denied"};
  auto it = files.find(path);
  if (it == files.end()) return Err{"No such file or directory"};
  // stand-in for the UTF-8 check of the real back end: a 0xFF byte never occurs in UTF-8
  if (it->second.find('\xff') != std::string::npos) return Err{"stream did not contain valid UTF-8"};
  return it->second;
}
Status FakePlatform::fs_write(const std::string& path, const std::string& bytes) {
  log.push_back("fs_write " + path);
  if (unwritable.count(path)) return Err{"permission denied"};
  files[path] = bytes;
  return Ok();
}
Status FakePlatform::fs_append(const std::string& path, const std::string& bytes) {
  log.push_back("fs_append " + path);
  if (unwritable.count(path)) return Err{"permission denied"};
  // operator[] starts a missing file as empty, so the first append creates it.
  files[path] += bytes;
  return Ok();
}
Status FakePlatform::fs_create_dir_all(const std::string& path) {
  log.push_back("fs_create_dir_all " + path);
  if (unwritable.count(path)) return Err{"permission denied"};
  // Adds just the path itself; a parent needs its own entry for fs_is_dir to find it.
  dirs.insert(path);
  return Ok();
}

Result<ProcessOutput> FakePlatform::process_output(const std::string& program, const std::vector<std::string>& a,
                                                   uint32_t flags) {
  std::string key = join_args(program, a);
  char f[16];
  // The flags go to the log only and play no part in choosing the answer. The longest text,
  // "0xffffffff" and its NUL, takes 11 of the 16 bytes.
  snprintf(f, sizeof f, "%#x", flags);
  log.push_back("process_output " + key + " flags=" + f);
  auto it = programs.find(key);
  if (it == programs.end()) return Err{"program not found"};
  return it->second;
}
Status FakePlatform::process_spawn(const std::string& program, const std::vector<std::string>& a) {
  log.push_back("process_spawn " + join_args(program, a));
  if (spawn_fails) return Err{"program not found"};
  return Ok();
}
Status FakePlatform::open_url(const std::string& url) {
  log.push_back("open_url " + url);
  return Ok();
}

void FakePlatform::sleep_ms(uint64_t ms) {
  log.push_back("sleep_ms " + std::to_string(ms));
  // Nothing really waits. clock_ms gains the full time and now_secs the whole seconds of this
  // call: 1500 ms adds 1500 and 1.
  clock_ms += double(ms);
  now_secs += ms / 1000;
}
Status FakePlatform::thread_spawn(std::function<void()> body, size_t stack_size) {
  log.push_back("thread_spawn");
  // Recorded before the failure check, so refused threads leave their stack size here too.
  stack_sizes.push_back(stack_size);
  if (thread_spawn_fails) return Err{"Resource temporarily unavailable"};
  // The body does not run yet; run_threads runs it, which lets a test look at the state in
  // between.
  threads.push_back(std::move(body));
  return Ok();
}
JoinOutcome FakePlatform::thread_run_joined(std::function<void()> body, size_t stack_size) {
  log.push_back("thread_run_joined " + std::to_string(stack_size));
  stack_sizes.push_back(stack_size);
  if (thread_spawn_fails) return JoinOutcome::SpawnFailed;
  // Runs on the caller's own thread before returning. An exception from the body becomes the
  // Abnormal outcome instead of ending the test.
  try {
    body();
  } catch (...) {
    return JoinOutcome::Abnormal;
  }
  return JoinOutcome::Finished;
}

void FakePlatform::message_box_warning(const std::string& caption, const std::string& text) {
  log.push_back("message_box_warning");
  boxes.emplace_back(caption, text);
}
bool FakePlatform::dialog_show_blocking(const DialogConfig& cfg) {
  log.push_back("dialog_show_blocking");
  dialogs.push_back(cfg);
  // The same answer serves every dialog until the test changes it.
  return dialog_answer;
}

Result<std::string> FakePlatform::clipboard_read_text() {
  log.push_back("clipboard_read_text");
  // An unset clipboard stands for a failed read, with the error text chosen by the test; a write
  // sets it, so later reads succeed.
  if (!clipboard) return Err{clipboard_error};
  return *clipboard;
}
Status FakePlatform::clipboard_write_text(const std::string& text) {
  log.push_back("clipboard_write_text");
  clipboard = text;
  return Ok();
}

void FakePlatform::hotkey_on_event(std::function<void(const Shortcut&, KeyState)> handler) {
  log.push_back("hotkey_on_event");
  hotkey_handler = std::move(handler);
}
Status FakePlatform::hotkey_register(const Shortcut& s) {
  std::string t = shortcut_text(s);
  log.push_back("hotkey_register " + t);
  // Keyed by the text from shortcut_text, so a test can refuse one combination and let others
  // through. This comes before the duplicate check, so its error wins.
  auto it = refuse.find(t);
  if (it != refuse.end()) return Err{it->second};
  if (std::find(hotkeys.begin(), hotkeys.end(), s) != hotkeys.end()) return Err{"already registered"};
  hotkeys.push_back(s);
  return Ok();
}
Status FakePlatform::hotkey_unregister_all() {
  log.push_back("hotkey_unregister_all");
  // On failure the old shortcuts stay registered, and registering one again reports a duplicate.
  if (fail_ops.count("hotkey_unregister_all")) return Err{"unregister failed"};
  hotkeys.clear();
  return Ok();
}

Result<MenuEntry> FakePlatform::menu_item_new(const std::string& id, const std::string& label, bool enabled,
                                              std::optional<std::string> accelerator) {
  log.push_back("menu_item_new " + id);
  // The id in the key lets a test fail a single item. The key uses a colon, while the log line has
  // a space.
  if (fail_ops.count("menu_item_new:" + id)) return Err{"menu item refused"};
  return MenuEntry{false, id, label, enabled, std::move(accelerator)};
}
Result<MenuEntry> FakePlatform::menu_separator() {
  log.push_back("menu_separator");
  if (fail_ops.count("menu_separator")) return Err{"separator refused"};
  MenuEntry e;
  e.separator = true;
  return e;
}
Result<Menu> FakePlatform::menu_new_with_items(std::vector<MenuEntry> items) {
  log.push_back("menu_new_with_items");
  if (fail_ops.count("menu_new_with_items")) return Err{"menu refused"};
  return Menu{std::move(items)};
}
Status FakePlatform::tray_build(TrayConfig cfg) {
  log.push_back("tray_build " + cfg.id);
  if (fail_ops.count("tray_build")) return Err{"tray icon refused"};
  tray = std::move(cfg);
  return Ok();
}

Result<InstanceRole> FakePlatform::single_instance_acquire(
    std::function<void(std::vector<std::string>, std::string)> on_second) {
  log.push_back("single_instance_acquire");
  // Kept whatever role is answered, so second_launch can call it later.
  second_instance = std::move(on_second);
  if (instance_answer) return *instance_answer;
  return InstanceRole::Primary;
}

Result<bool> FakePlatform::autostart_is_enabled() {
  log.push_back("autostart_is_enabled");
  // Three cases: unset gives this error, a stored error is passed on, and a stored value is the
  // answer.
  if (!autostart) return Err{"autostart unavailable"};
  return *autostart;
}
Status FakePlatform::autostart_enable(const std::vector<std::string>& a) {
  log.push_back(join_args("autostart_enable", a));
  // A stored error blocks the change as well; after a success the new state is what
  // autostart_is_enabled reports.
  if (!autostart || !autostart->ok()) return Err{"autostart unavailable"};
  autostart = Result<bool>(true);
  return Ok();
}
Status FakePlatform::autostart_disable() {
  log.push_back("autostart_disable");
  if (!autostart || !autostart->ok()) return Err{"autostart unavailable"};
  autostart = Result<bool>(false);
  return Ok();
}

Result<std::vector<Monitor>> FakePlatform::monitors_available() {
  log.push_back("monitors_available");
  if (!monitors) return std::vector<Monitor>{};
  return *monitors;
}
Result<std::optional<Monitor>> FakePlatform::monitor_primary() {
  log.push_back("monitor_primary");
  // No primary monitor is a successful answer holding nothing, not an error.
  if (!primary) return std::optional<Monitor>{};
  return *primary;
}

void FakePlatform::set_page_source(PageSource source) {
  log.push_back("set_page_source");
  page_source = std::move(source);
}
Result<WindowPtr> FakePlatform::window_build(const WindowAttributes& attrs) {
  log.push_back("window_build " + attrs.label);
  if (fail_ops.count("window_build")) return Err{"window refused"};
  auto w = std::make_shared<FakeWindow>(*this, attrs);
  // Joins the list only on success. The list shares ownership, so the window outlives the caller's
  // pointer.
  window_list.push_back(w);
  return WindowPtr(w);
}
// Writes no log line, so lookups do not show up in count().
WindowPtr FakePlatform::window_get(const std::string& label) { return fake_window(label); }
std::vector<WindowPtr> FakePlatform::windows() { return {window_list.begin(), window_list.end()}; }
std::shared_ptr<FakeWindow> FakePlatform::fake_window(const std::string& label) {
  for (auto& w : window_list)
    if (w->attrs.label == label) return w;
  return nullptr;
}
Status FakePlatform::event_emit(const std::string& name, const std::string& payload_json) {
  log.push_back("event_emit " + name);
  if (fail_ops.count("event_emit")) return Err{"emit failed"};
  // Holds only emits that succeeded; a refused one appears in the log alone.
  events.emplace_back(name, payload_json);
  return Ok();
}
void FakePlatform::on_window_event(std::function<void(Window&, WindowEvent&)> handler) {
  log.push_back("on_window_event");
  window_handler = std::move(handler);
}
void FakePlatform::on_bridge_call(std::function<void(BridgeCall)> handler) {
  log.push_back("on_bridge_call");
  bridge_handler = std::move(handler);
}

int FakePlatform::run_loop(std::function<void()> when_ready) {
  log.push_back("run_loop");
  when_ready();
  // There is no real loop: it returns once when_ready is done, with the last code given to
  // app_exit, or 0 if there was none.
  return exit_code.value_or(0);
}
void FakePlatform::app_exit(int code) {
  log.push_back("app_exit " + std::to_string(code));
  // Only notes the code; control returns to the caller, which goes on running.
  exit_code = code;
}
Status FakePlatform::installer_start(const std::string& package, const std::vector<std::string>& a) {
  log.push_back("installer_start");
  if (installer_error) return Err{*installer_error};
  installers.emplace_back(package, a);
  return Ok();
}

void FakePlatform::app_restart() {
  log.push_back("app_restart");
  restarted = true;
}
void FakePlatform::post(std::function<void()> fn) {
  log.push_back("post");
  // Runs at once, inside post(). A caller holding a plain mutex that fn also locks would hang
  // here.
  fn();
}

void FakePlatform::run_threads() {
  // Runs bodies in the order they were spawned. Each is taken off the queue first, so a body may
  // spawn more, and those run in this same loop.
  while (!threads.empty()) {
    auto body = std::move(threads.front());
    threads.pop_front();
    body();
  }
}
void FakePlatform::press(const Shortcut& s, KeyState state) {
  // A shortcut that is not registered is ignored, as is any press before a handler is set.
  if (hotkey_handler && std::find(hotkeys.begin(), hotkeys.end(), s) != hotkeys.end()) hotkey_handler(s, state);
}
WindowEvent FakePlatform::send_window_event(const std::string& label, WindowEvent ev) {
  auto w = fake_window(label);
  if (w && window_handler) window_handler(*w, ev);
  // The handler works on this copy by reference, so what it changed in the event comes back to the
  // test. An unknown label returns the event untouched.
  return ev;
}
void FakePlatform::second_launch(std::vector<std::string> a, std::string cwd) {
  if (second_instance) second_instance(std::move(a), std::move(cwd));
}
std::optional<Result<std::string>> FakePlatform::bridge(BridgeCall call) {
  std::optional<Result<std::string>> answer;
  // Writes into a local, so the handler must answer before bridge() returns. An empty result means
  // that no answer came.
  call.answer = [&answer](Result<std::string> r) { answer = std::move(r); };
  if (bridge_handler) bridge_handler(std::move(call));
  return answer;
}
int FakePlatform::count(const std::string& prefix) const {
  // rfind at position 0 tests the start of the line only. A prefix "fs_read /a" also counts
  // "fs_read /a/b".
  return int(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

}  // namespace tivra::host
