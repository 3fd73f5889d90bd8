// The Linux back end of the platform: GTK 3 windows with WebKitGTK web views, the page scheme
// served from memory, keybinder for the global hot key (X11), the tray through
// libayatana-appindicator3, XDG folders and autostart, and the single-instance socket.
#pragma once
#include <gtk/gtk.h>

#include <atomic>
#include <condition_variable>
#include <optional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/posix/single_instance.h"

namespace tivra::host {

// Gives the host its windows, files, processes, hot keys and tray, with GTK work kept on one
// event-loop thread. A window method called from another thread goes through on_loop, which queues
// the work and blocks until the answer is there. In the other direction, windows hand their events
// and page messages to deliver_window_event and deliver_bridge_call, which pass them to the
// handlers set with on_window_event and on_bridge_call. Those handlers and the page source belong
// in place before the first window is built: an event without a handler is dropped, and a bridge
// call without one is answered with an error.
class GtkHostWindow;
class GtkPlatform;

// One shortcut bound with keybinder.
struct BoundKey {
  // A plain pointer that owns nothing, so the platform has to outlive the binding.
  GtkPlatform* platform;
  std::string keystring;
  Shortcut shortcut;
};

class GtkPlatform : public Platform {
 public:
  GtkPlatform(int argc, char** argv, std::string identifier);
  ~GtkPlatform() override;

  std::vector<std::string> env_args() override { return args_; }
  std::optional<std::string> env_var(const std::string& name) override;
  void stderr_print(const std::string& line) override;
  std::optional<std::string> linked_webview() override;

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

  uint64_t now_unix_secs() override;
  double now_ms() override;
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
  std::optional<double> idle_seconds() override;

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
  // Compares with the stored thread id. A default-made id equals that of no running thread, so
  // this is false until loop_thread_ has been set.
  bool on_loop_thread() override { return std::this_thread::get_id() == loop_thread_; }

  // Runs fn on the event loop and waits for its answer (at once when already there).
  template <class T>
  T on_loop(std::function<T()> fn);

  // For the windows.
  const PageSource& page_source() const { return page_source_; }
  const std::string& bridge_token() const { return token_; }
  // Runs the handler before returning and takes the event by reference, because the window reads
  // the handler's decision from it afterwards, as on_delete does with prevent_close.
  void deliver_window_event(Window& w, WindowEvent& e);
  void deliver_bridge_call(BridgeCall call);
  bool gui_ready() const { return gui_ready_; }
  // Activates the tray menu item with this identifier as a click on it would; false when no
  // tray menu has it. On the event loop.
  bool activate_tray_item(const std::string& id);

 private:
  void init_hotkeys();
  void register_scheme();
  static void on_key(const char* keystring, void* data);

  std::vector<std::string> args_;
  std::string identifier_;
  // Written into the injected scripts when a window is created and compared with the token in each
  // bridge message, so it must not change while pages are open.
  std::string token_;
  // While this is false, on_loop runs its function on the calling thread and window_build refuses
  // to work.
  bool gui_ready_ = false;
  std::thread::id loop_thread_;
  std::atomic<int> exit_code_{0};
  PageSource page_source_;
  bool scheme_registered_ = false;
  // Guards windows_, which is read from other threads as well as the loop. Hold it only for the
  // list itself, never while calling into a window.
  std::mutex windows_mutex_;
  std::vector<std::shared_ptr<GtkHostWindow>> windows_;
  std::function<void(Window&, WindowEvent&)> window_handler_;
  std::function<void(BridgeCall)> bridge_handler_;
  std::function<void(const Shortcut&, KeyState)> hotkey_handler_;
  // Held through pointers so that a BoundKey keeps its address when the vector grows.
  std::vector<std::unique_ptr<BoundKey>> bound_keys_;
  bool hotkeys_ready_ = false;
  std::unique_ptr<SingleInstance> instance_;
  std::function<void(std::vector<std::string>, std::string)> on_second_;
  std::list<TrayConfig> trays_;
  std::vector<GtkWidget*> tray_menus_;
};

// T must be movable and cannot be void, which is why actions without a result return Status. The
// caller blocks, so it must not hold a lock that fn or the running loop needs.
template <class T>
T GtkPlatform::on_loop(std::function<T()> fn) {
  if (on_loop_thread() || !gui_ready_) return fn();
  // The call record lives on the waiting thread's stack. That works because this function does not
  // return before the loop has finished with it.
  struct Call {
    std::function<T()> fn;
    std::optional<T> result;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  } call{std::move(fn), std::nullopt, {}, {}, false};
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* c = static_cast<Call*>(data);
        T r = c->fn();
        // The answer is stored and signalled under the lock. Otherwise the waiter could see done,
        // return and destroy the condition variable while notify_one was still using it.
        std::lock_guard<std::mutex> lock(c->m);
        c->result.emplace(std::move(r));
        c->done = true;
        c->cv.notify_one();
        return G_SOURCE_REMOVE;
      },
      &call);
  std::unique_lock<std::mutex> lock(call.m);
  // Testing done covers both a spurious wake-up and an answer that arrived before the wait began.
  call.cv.wait(lock, [&] { return call.done; });
  return std::move(*call.result);
}

}  // namespace tivra::host
