// The Linux back end: process, files, children, clock, threads, dialogs, clipboard, single
// instance, autostart, monitors and the event loop. Windows: gtk_window.cpp; hot key and
// tray: gtk_hotkey_tray.cpp.
#include "platform/gtk/gtk_platform.h"

#include <glib-unix.h>
#include <pthread.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <glib/gstdio.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>

#include "platform/gtk/gtk_window.h"
#include "platform/posix/desktop_entry.h"
#include "update/linux_installer.h"

namespace tivra::host {

// Implements the platform's services with GLib, GTK, POSIX threads and libsodium. The constructor
// must run on the thread that will later call run_loop, since it records that thread and starts
// GTK there. Without a display gui_ready_ stays false: display calls then answer with an error, an
// empty value or a fallback, while files, processes and threads still work. Display work is passed
// through on_loop, and post queues a function for the loop. run_loop ends once app_exit has stored
// a code and queued the quit.
GtkPlatform::GtkPlatform(int argc, char** argv, std::string identifier) : identifier_(std::move(identifier)) {
  for (int i = 0; i < argc; ++i) args_.push_back(argv[i]);
  loop_thread_ = std::this_thread::get_id();
  int gargc = 1;
  char* gargv0 = argv[0];
  // GTK sees only the program name, so it cannot take any of the program's own options as its own.
  char** gargv = &gargv0;
  // Has to come before gtk_init_check, which opens the display with whichever backends are allowed
  // by then.
  gdk_set_allowed_backends("x11");  // the global hot key needs X11 (XWayland on a Wayland desktop)
  gui_ready_ = gtk_init_check(&gargc, &gargv);
  if (gui_ready_) init_hotkeys();
  unsigned char raw[24];
  if (sodium_init() >= 0) randombytes_buf(raw, sizeof raw);
  // Two hex digits a byte and the closing zero: 24 bytes give 48 digits in a buffer of 49.
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  token_ = hex;
}

GtkPlatform::~GtkPlatform() = default;

std::optional<std::string> GtkPlatform::env_var(const std::string& name) {
  const char* v = g_getenv(name.c_str());
  // A value that is not valid UTF-8 is treated as if the variable were unset, so callers get text
  // or nothing.
  if (!v || !g_utf8_validate(v, -1, nullptr)) return std::nullopt;
  return std::string(v);
}

void GtkPlatform::stderr_print(const std::string& line) { std::cerr << line << std::endl; }

std::optional<std::string> GtkPlatform::linked_webview() {
  // Asks the library loaded at run time, which may be newer than the headers this was built with.
  return "WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version());
}

// ---- files ----

Result<std::string> GtkPlatform::config_dir() { return path_join(g_get_user_config_dir(), identifier_); }
Result<std::string> GtkPlatform::data_dir() { return path_join(g_get_user_data_dir(), identifier_); }

std::string GtkPlatform::path_join(const std::string& a, const std::string& b) {
  // Joins with exactly one separator: "/a/" and "b" give "/a/b". An absolute second part does not
  // replace the first: "/a" and "/b" also give "/a/b".
  gchar* p = g_build_filename(a.c_str(), b.c_str(), nullptr);
  std::string out = p;
  g_free(p);
  return out;
}

bool GtkPlatform::fs_is_dir(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

Result<std::string> GtkPlatform::fs_read_to_string(const std::string& path) {
  gchar* data = nullptr;
  gsize len = 0;
  GError* err = nullptr;
  if (!g_file_get_contents(path.c_str(), &data, &len, &err)) {
    std::string msg = err ? err->message : "cannot read " + path;
    g_clear_error(&err);
    return Err{msg};
  }
  // Built from the length, not as a C string, so the check below sees the whole file. A zero byte
  // inside it fails that check too.
  std::string out(data, len);
  g_free(data);
  if (!g_utf8_validate(out.data(), gssize(out.size()), nullptr)) return Err{"stream did not contain valid UTF-8"};
  return out;
}

Status GtkPlatform::fs_write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(bytes.data(), std::streamsize(bytes.size()))) return Err{"cannot write " + path};
  return Ok();
}

Status GtkPlatform::fs_append(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out || !out.write(bytes.data(), std::streamsize(bytes.size()))) return Err{"cannot write " + path};
  return Ok();
}

Status GtkPlatform::fs_create_dir_all(const std::string& path) {
  // Folders that already exist count as success and keep their mode; 0700 applies only to those
  // made here, parents included.
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) return Err{"cannot create " + path};
  return Ok();
}

// ---- child processes ----

static std::vector<gchar*> argv_of(const std::string& program, const std::vector<std::string>& args) {
  // The pointers borrow from program and args, so both must outlive the spawn call that uses the
  // vector. The closing null marks the end of the list.
  std::vector<gchar*> v;
  v.push_back(const_cast<gchar*>(program.c_str()));
  for (const auto& a : args) v.push_back(const_cast<gchar*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

Result<ProcessOutput> GtkPlatform::process_output(const std::string& program, const std::vector<std::string>& args,
                                                  uint32_t) {
  auto argv = argv_of(program, args);
  gchar *out = nullptr, *err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  // Blocks until the child ends, so a slow program holds up the calling thread. The arguments go
  // to the program as they are, with no shell to split or expand them.
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status,
                    &error)) {
    std::string msg = error ? error->message : "cannot start " + program;
    g_clear_error(&error);
    return Err{msg};
  }
  ProcessOutput r;
  // The raw wait status has to be decoded: a child that returns 3 gives 3, one killed by a signal
  // gives -1. A non-zero code is still a successful result here; Err means the program did not
  // start.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = out ? out : "";
  r.err = err ? err : "";
  g_free(out);
  g_free(err);
  return r;
}

Status GtkPlatform::process_spawn(const std::string& program, const std::vector<std::string>& args) {
  auto argv = argv_of(program, args);
  GError* error = nullptr;
  // Ok means the child started, not that it succeeded. GLib reaps it, since the flags do not ask
  // to leave that to the caller.
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
    std::string msg = error ? error->message : "cannot start " + program;
    g_clear_error(&error);
    return Err{msg};
  }
  return Ok();
}

Status GtkPlatform::open_url(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return Ok();
  // The first failure is dropped, and the answer is that of the fallback: Ok then says only that
  // xdg-open started.
  g_clear_error(&error);
  return process_spawn("xdg-open", {url});
}

// ---- clock and threads ----

uint64_t GtkPlatform::now_unix_secs() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // A clock set before 1970 gives 0; the cast would otherwise turn a negative time into a huge
  // number.
  return ts.tv_sec < 0 ? 0 : uint64_t(ts.tv_sec);
}

double GtkPlatform::now_ms() {
  timespec ts;
  // Monotonic, so setting the system's clock does not disturb measured spans. The start point is
  // arbitrary and only differences mean something: 12 s and 345000000 ns give 12345.0.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void GtkPlatform::sleep_ms(uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
struct ThreadBody {
  std::function<void()> body;
  bool abnormal = false;
};
void* thread_main(void* data) {
  auto* t = static_cast<ThreadBody*>(data);
  try {
    t->body();
  } catch (...) {
    // An exception must not leave a thread's entry function, as that would end the process. The
    // flag carries the fact to thread_run_joined.
    t->abnormal = true;
  }
  return nullptr;
}
void* detached_main(void* data) {
  // Nobody joins this thread, so it owns its body and frees it at the end.
  std::unique_ptr<ThreadBody> t(static_cast<ThreadBody*>(data));
  try {
    t->body();
  } catch (const std::exception& e) {
    std::cerr << "thread ended abnormally: " << e.what() << std::endl;
  }
  return nullptr;
}
}  // namespace

Status GtkPlatform::thread_spawn(std::function<void()> body, size_t stack_size) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Zero keeps the system's default stack size.
  if (stack_size) pthread_attr_setstacksize(&attr, stack_size);
  // On the heap because the thread may run on after this function returns. Ownership passes to
  // detached_main only if the thread starts; otherwise it is deleted below.
  auto* t = new ThreadBody{std::move(body)};
  pthread_t id;
  int rc = pthread_create(&id, &attr, detached_main, t);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete t;
    // pthread_create returns its error code and does not set errno, so the text is made from rc.
    return Err{std::string("cannot start a thread: ") + strerror(rc)};
  }
  return Ok();
}

JoinOutcome GtkPlatform::thread_run_joined(std::function<void()> body, size_t stack_size) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack_size) pthread_attr_setstacksize(&attr, stack_size);
  // May live on this stack, unlike the body in thread_spawn, because the join below keeps this
  // frame alive until the thread is done. The join also makes it right to read abnormal without a
  // lock.
  ThreadBody t{std::move(body)};
  pthread_t id;
  int rc = pthread_create(&id, &attr, thread_main, &t);
  pthread_attr_destroy(&attr);
  if (rc != 0) return JoinOutcome::SpawnFailed;
  pthread_join(id, nullptr);
  return t.abnormal ? JoinOutcome::Abnormal : JoinOutcome::Finished;
}

// ---- dialogs and clipboard ----

void GtkPlatform::message_box_warning(const std::string& caption, const std::string& text) {
  if (!gui_ready_) {
    std::cerr << caption << "\n" << text << std::endl;
    return;
  }
  // The text goes in through "%s", so a percent sign in it is shown and not read as a format. The
  // dialog spins a loop of its own, so it also works before run_loop.
  GtkWidget* d = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s",
                                        text.c_str());
  gtk_window_set_title(GTK_WINDOW(d), caption.c_str());
  gtk_dialog_run(GTK_DIALOG(d));
  gtk_widget_destroy(d);
}

bool GtkPlatform::dialog_show_blocking(const DialogConfig& cfg) {
  // Without a display nobody can agree, so the answer is the same as a refusal.
  if (!gui_ready_) return false;
  return on_loop<bool>([this, cfg] {
    GtkWindow* parent = nullptr;
    if (cfg.parent_label)
      if (auto w = std::dynamic_pointer_cast<GtkHostWindow>(window_get(*cfg.parent_label))) parent = w->gtk_window();
    GtkWidget* d = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                          cfg.message.c_str());
    gtk_window_set_title(GTK_WINDOW(d), cfg.title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);
    if (cfg.cancel_label) gtk_dialog_add_button(GTK_DIALOG(d), cfg.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(d), cfg.ok_label.c_str(), GTK_RESPONSE_OK);
    gint r = gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
    // Only the OK button gives true; cancelling and closing the dialog by its frame both give
    // false.
    return r == GTK_RESPONSE_OK;
  });
}

Result<std::string> GtkPlatform::clipboard_read_text() {
  if (!gui_ready_) return Err{"no display"};
  return on_loop<Result<std::string>>([]() -> Result<std::string> {
    // Runs the loop while it waits for the program that owns the clipboard, so other events may be
    // handled before it returns.
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!text) return Err{"no text on the clipboard"};
    std::string out = text;
    g_free(text);
    return out;
  });
}

Status GtkPlatform::clipboard_write_text(const std::string& text) {
  if (!gui_ready_) return Err{"no display"};
  return on_loop<Status>([text] {
    // GTK takes its own copy of the text, so the captured string may end with this call.
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), gint(text.size()));
    return Ok();
  });
}

// ---- single instance and autostart ----

Result<InstanceRole> GtkPlatform::single_instance_acquire(
    std::function<void(std::vector<std::string>, std::string)> on_second) {
  instance_ = std::make_unique<SingleInstance>(SingleInstance::default_folder(identifier_));
  gchar* cwd = g_get_current_dir();
  auto r = instance_->acquire(args_, cwd);
  g_free(cwd);
  if (!r) return Err{r.error()};
  // The lock is held by an earlier instance, which has been given these arguments; no watch is set
  // up, and the caller is expected to end.
  if (!*r) return InstanceRole::HandedOver;
  // Stored before the watch is added, so a launch arriving at once finds its callback. It runs on
  // the event loop, once for each launch accepted.
  on_second_ = std::move(on_second);
  g_unix_fd_add(
      instance_->listen_fd(), G_IO_IN,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        auto* p = static_cast<GtkPlatform*>(self);
        if (auto h = p->instance_->accept_one(); h && p->on_second_) p->on_second_(h->args, h->cwd);
        return G_SOURCE_CONTINUE;
      },
      this);
  return InstanceRole::Primary;
}

static std::string autostart_file(const std::string& identifier) {
  return std::string(g_get_user_config_dir()) + "/autostart/" + identifier + ".desktop";
}

Result<bool> GtkPlatform::autostart_is_enabled() {
  return g_file_test(autostart_file(identifier_).c_str(), G_FILE_TEST_EXISTS) != FALSE;
}

Status GtkPlatform::autostart_enable(const std::vector<std::string>& args) {
  // The link gives the full path of the running program, while the first argument may be relative
  // and mean nothing at the next login.
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  std::string exec = exe ? exe : args_.at(0);
  g_free(exe);
  std::string entry = autostart_entry(exec, args, "티브라");
  std::string path = autostart_file(identifier_);
  // The folder may not exist yet on a new account, and fs_write makes no folders.
  if (g_mkdir_with_parents((std::string(g_get_user_config_dir()) + "/autostart").c_str(), 0700) != 0)
    return Err{"cannot create the autostart folder"};
  return fs_write(path, entry);
}

Status GtkPlatform::autostart_disable() {
  std::string path = autostart_file(identifier_);
  // A missing entry already means disabled, so that is success; only a file that cannot be removed
  // is an error.
  if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && g_remove(path.c_str()) != 0)
    return Err{"cannot remove " + path};
  return Ok();
}

Status GtkPlatform::installer_start(const std::string& package, const std::vector<std::string>& args) {
  instance_.reset();  // the installed program must find the lock free
  return update::startPackageAndExit(package, args);
}

std::optional<double> GtkPlatform::idle_seconds() {
  if (!gui_ready_) return std::nullopt;
  return on_loop<std::optional<double>>([] { return x_idle_seconds(); });
}

// ---- monitors ----

Monitor monitor_record(GdkMonitor* m) {
  GdkRectangle g, w;
  gdk_monitor_get_geometry(m, &g);
  gdk_monitor_get_workarea(m, &w);
  int s = gdk_monitor_get_scale_factor(m);
  // GDK reports logical units, and callers want physical pixels: 1280 x 720 at scale 2 becomes
  // 2560 x 1440, with the position scaled likewise. Negative sizes are cut to 0 before the cast,
  // which would wrap them to huge values.
  auto phys = [s](const GdkRectangle& r) {
    return PhysRect{r.x * s, r.y * s, uint32_t(std::max(0, r.width * s)), uint32_t(std::max(0, r.height * s))};
  };
  return Monitor{phys(g), phys(w), double(s)};
}

Result<std::vector<Monitor>> GtkPlatform::monitors_available() {
  if (!gui_ready_) return Err{"no display"};
  return on_loop<Result<std::vector<Monitor>>>([] {
    std::vector<Monitor> out;
    GdkDisplay* d = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) out.push_back(monitor_record(gdk_display_get_monitor(d, i)));
    return Result<std::vector<Monitor>>(out);
  });
}

Result<std::optional<Monitor>> GtkPlatform::monitor_primary() {
  if (!gui_ready_) return Err{"no display"};
  return on_loop<Result<std::optional<Monitor>>>([] {
    GdkDisplay* d = gdk_display_get_default();
    // The monitor at the desktop's origin comes first, and the one marked primary is asked for
    // only if that gives none. No monitor at all is an empty value, not an error.
    GdkMonitor* m = gdk_display_get_monitor_at_point(d, 0, 0);
    if (!m) m = gdk_display_get_primary_monitor(d);
    if (!m) return Result<std::optional<Monitor>>(std::optional<Monitor>{});
    return Result<std::optional<Monitor>>(std::optional<Monitor>(monitor_record(m)));
  });
}

// ---- event loop ----

int GtkPlatform::run_loop(std::function<void()> when_ready) {
  if (!gui_ready_) {
    std::cerr << "티브라 실행 실패: cannot open the display" << std::endl;
    return 101;
  }
  // Queued before the loop starts, so when_ready runs inside it and can already use windows and
  // post.
  post(std::move(when_ready));
  start_debug_eval(*this);
  gtk_main();
  // Read after gtk_main returns, when app_exit has stored its code.
  return exit_code_.load();
}

void GtkPlatform::app_exit(int code) {
  // Stored before the quit is queued, so run_loop cannot return with an older code. The quit is
  // posted because gtk_main_quit belongs on the loop's thread, and app_exit may be called from
  // another.
  exit_code_.store(code);
  post([] { gtk_main_quit(); });
}

void GtkPlatform::app_restart() {
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  std::string program = exe ? exe : args_.at(0);
  g_free(exe);
  // Skips the program name, which process_spawn adds itself; args_ must therefore hold at least
  // one entry.
  std::vector<std::string> rest(args_.begin() + 1, args_.end());
  instance_.reset();  // the new process must find the lock free
  (void)process_spawn(program, rest);
  // Ends at once with no destructors or exit handlers, so anything that must be saved has to be
  // written before the restart.
  _exit(0);
}

void GtkPlatform::post(std::function<void()> fn) {
  // The copy lives on the heap until the loop reaches it; the callback then owns it and frees it
  // after the single run. Even on the loop's thread fn does not run at once but after the caller
  // has returned to the loop. Functions posted in turn run in that order, as they share one
  // priority.
  auto* f = new std::function<void()>(std::move(fn));
  g_idle_add(
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> fp(static_cast<std::function<void()>*>(data));
        (*fp)();
        return G_SOURCE_REMOVE;
      },
      f);
}

}  // namespace tivra::host
