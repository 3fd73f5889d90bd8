// Start-up of the host.
#include "app/startup.h"

#include <exception>

#include "app/bridge_router.h"
#include "app/commands.h"
#include "app/geometry.h"
#include "app/hotkey.h"
#include "app/setup.h"
#include "app/show.h"
#include "app/window_state.h"
#include "context/app_context.h"
#include "context/serve.h"

namespace tivra::host {

// Takes the host from its command line to a running event loop. run checks for the web-view
// runtime, creates the application and builder in the caller's storage, builds the context on a
// joined thread and passes the result to app_build, which sets up the services and connects the
// platform's callbacks. The builder's own setup waits until the loop runs. A launch that is handed
// over to another instance ends before the loop.
bool start_hidden_from(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i] == "--hidden") return true;
  return false;
}

bool webview_runtime_present(Platform& p) {
  if (p.linked_webview()) return true;
  for (const char* var : RUNTIME_DIR_VARS) {
    auto value = p.env_var(var);
    if (!value) continue;
    std::string dir = p.path_join(p.path_join(p.path_join(*value, "Microsoft"), "EdgeWebView"), "Application");
    if (p.fs_is_dir(dir)) return true;
  }
  // Each root costs one reg process, so at most three are started, and only when neither the
  // linked check nor the folders gave an answer.
  for (const char* root : RUNTIME_REG_ROOTS) {
    std::string key = std::string(root) + RUNTIME_CLIENT_KEY;
    auto out = p.process_output("reg", {"query", key, "/v", "pv"}, kCreateNoWindow);
    if (out && out->exit_code == 0 && out->out.find("pv") != std::string::npos) return true;
  }
  return false;
}

void warn_runtime_missing(Platform& p) {
  std::string text = std::string("티브라를 켜려면 Microsoft Edge WebView2 런타임이 필요합니다.\n") +
                     "확인을 누르면 Microsoft 내려받기 페이지가 열립니다:\n" + WEBVIEW2_DOWNLOAD_URL;
  p.message_box_warning("티브라 — WebView2 필요", text);
  (void)p.process_spawn("cmd", {"/C", "start", "", WEBVIEW2_DOWNLOAD_URL});
}

// These services do no work during the build and cannot fail; they only hold their place in the
// order.
static Service plain_service(const char* name) {
  return Service{name, [](Application&) { return Result<BuildOutcome>(BuildOutcome::Built); }};
}

Builder host_builder(bool start_hidden) {
  Builder b;
  b.services.push_back(Service{"single-instance", [](Application& app) -> Result<BuildOutcome> {
                                 Application* handle = &app;
                                 // The callback stays with the platform after this lambda returns,
                                 // so it carries the application's address by value instead of a
                                 // reference to the parameter.
                                 auto role = app.platform.single_instance_acquire(
                                     [handle](std::vector<std::string> args, std::string cwd) {
                                       on_second_instance(*handle, args, cwd);
                                     });
                                 if (!role) return Err{role.error()};
                                 return *role == InstanceRole::HandedOver ? BuildOutcome::HandedOver
                                                                          : BuildOutcome::Built;
                               }});
  b.services.push_back(plain_service("updater"));
  b.services.push_back(plain_service("dialog"));
  b.services.push_back(plain_service("clipboard"));
  b.services.push_back(plain_service("notification"));
  b.services.push_back(Service{"autostart", [](Application& app) -> Result<BuildOutcome> {
                                 // This is the argument start_hidden_from looks for, so a launch
                                 // that carries it gets start_hidden as true.
                                 app.autostart_args = {"--hidden"};
                                 return BuildOutcome::Built;
                               }});
  b.services.push_back(Service{"window-state", [](Application& app) -> Result<BuildOutcome> {
                                 // state_path gives no path while this name is empty, so the store
                                 // can neither save nor restore before this step has run.
                                 app.window_state_file = kWindowStateFile;
                                 return BuildOutcome::Built;
                               }});
  b.services.push_back(Service{"global-shortcut", [](Application& app) -> Result<BuildOutcome> {
                                 Application* handle = &app;
                                 app.platform.hotkey_on_event([handle](const Shortcut& s, KeyState st) {
                                   on_hotkey(*handle, s, st);
                                 });
                                 return BuildOutcome::Built;
                               }});
  b.commands = dispatch_command;
  // start_hidden is copied into the closure because setup is called from the event loop, long
  // after this function has returned.
  b.setup = [start_hidden](Application& app) { return setup(app, start_hidden); };
  b.window_event = on_window_event;
  return b;
}

Result<BuildOutcome> app_build(Application& app, Builder& b) {
  for (Service& s : b.services) {
    auto r = s.setup(app);
    if (!r) return Err{s.name + ": " + r.error()};
    // The remaining services are left untouched and no page source or handler is set. With
    // single-instance registered first, a second launch that is handed over sets up none of the
    // other seven.
    if (*r == BuildOutcome::HandedOver) return BuildOutcome::HandedOver;
  }
  Platform& p = app.platform;
  // The context must already be set on the application: it is dereferenced below without a test,
  // and run assigns it just before the build.
  std::shared_ptr<const AppContext> ctx = app.context;
  PageSource source;
  // The closure holds its own share of the context, so the embedded files stay alive for as long
  // as the platform keeps the page source.
  source.serve = [ctx](const std::string& path) { return serve_embedded(ctx->files, path); };
  source.injected_scripts = ctx->injected_scripts;
  p.set_page_source(std::move(source));
  Application* handle = &app;
  Builder* builder = &b;
  p.on_bridge_call([handle, builder](BridgeCall call) { route_bridge_call(*handle, *builder, std::move(call)); });
  p.on_window_event([handle, builder](Window& w, WindowEvent& e) { builder->window_event(*handle, w, e); });
  return BuildOutcome::Built;
}

// The result is 0 when the runtime is missing or the launch was handed over, kExitStartFailed when
// the context or the build fails, and otherwise the code the loop returns.
int run(Platform& p, const EmbeddedFiles& files, HostRun& keep) {
  bool start_hidden = start_hidden_from(p.env_args());
  if (!webview_runtime_present(p)) {
    warn_runtime_missing(p);
    return 0;
  }
  // The application and its builder live in the caller's keeping, beyond the platform's last call.
  keep.app = std::make_unique<Application>(p);
  keep.builder = std::make_unique<Builder>(host_builder(start_hidden));
  Application* app = keep.app.get();
  Builder* builder = keep.builder.get();

  std::shared_ptr<const AppContext> context;
  // The join is what lets the lambda write the local context by reference without a lock: the
  // thread has ended before the pointer is read.
  JoinOutcome joined = p.thread_run_joined([&] { context = build_application_context(files); }, kContextStackSize);
  if (joined == JoinOutcome::SpawnFailed) {
    p.stderr_print("failed to spawn the application context thread");
    return kExitStartFailed;
  }
  // A thread that ended normally but left a null pointer counts as a failure too, so the context
  // is never null from here on.
  if (joined == JoinOutcome::Abnormal || !context) {
    p.stderr_print("building the application context failed");
    return kExitStartFailed;
  }
  app->context = context;

  auto built = app_build(*app, *builder);
  if (!built) {
    p.stderr_print(std::string("티브라 실행 실패: ") + built.error());
    return kExitStartFailed;
  }
  if (*built == BuildOutcome::HandedOver) return 0;
  // Setup runs inside the loop, where run can no longer return its error directly, so a failure is
  // printed and passed on through app_exit.
  int code = p.run_loop([app, builder] {
    Status s = builder->setup(*app);
    if (!s) {
      app->platform.stderr_print(std::string("티브라 실행 실패: ") + s.error());
      app->platform.app_exit(kExitStartFailed);
    }
  });
  // the window-state store writes every window's geometry when the application exits
  if (code == 0) (void)window_state_save(*app);
  return code;
}

}  // namespace tivra::host
