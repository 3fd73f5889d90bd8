// The update host over the platform, and the host's update entry points.
#include "app_update.h"

#include "app/update_hooks.h"
#include "auto_check.h"
#include "context/app_context.h"
#include "update_commands.h"
#include "update_log.h"

namespace tivra::update {

// Connects the update logic to the application: AppUpdateHost answers its needs for settings,
// time, threads, logging, dialogs and installation through the platform. The functions at the end
// are the host's ways in. The two automatic checks hand over a shared host, while the two commands
// use one on the stack and turn the outcome into an answer for the caller.
UpdateSettings updateSettingsOf(const host::UpdaterSettings& updater, const std::string& version) {
  UpdateSettings s;
  s.endpoints = updater.endpoints;
  s.pubkey = updater.pubkey;
  s.installMode = updater.install_mode;
  s.currentVersion = version;
  return s;
}

UpdateSettings AppUpdateHost::settings() {
  if (!app_.context) return {};
  UpdateSettings s = updateSettingsOf(app_.context->updater, app_.context->version);
#ifdef TIVRA_UPDATE_TEST_SERVER
  // A non-empty variable replaces the whole endpoint list, and only then is the CA file read; an
  // absent or empty one leaves the configured endpoints.
  if (auto url = app_.platform.env_var("TIVRA_UPDATE_TEST_ENDPOINT"); url && !url->empty()) {
    s.endpoints = {*url};
    s.caFile = app_.platform.env_var("TIVRA_UPDATE_TEST_CA");
  }
#endif
  return s;
}

uint64_t AppUpdateHost::nowUnixSecs() { return app_.platform.now_unix_secs(); }

void AppUpdateHost::sleepSecs(uint64_t secs) { app_.platform.sleep_ms(secs * 1000); }

bool AppUpdateHost::spawnDetached(std::function<void()> body) {
  return app_.platform.thread_spawn(std::move(body)).ok();
}

void AppUpdateHost::logUpdate(const std::string& message) {
  host::Platform& p = app_.platform;
  auto dir = p.data_dir();
  // Without a data directory the message is dropped; logging never reports a failure to its
  // caller.
  if (!dir) return;
  (void)p.fs_create_dir_all(*dir);  // a failure here leaves the decision to the append
  (void)p.fs_append(p.path_join(*dir, kUpdateLogName), updateLogLine(p.now_unix_secs(), message));
}

bool AppUpdateHost::mainWindowVisible() {
  host::WindowPtr w = app_.main_window();
  if (!w) return false;
  auto visible = w->is_visible();
  // A failed query counts as not visible, the same as a missing window.
  return visible.ok() && *visible;
}

bool AppUpdateHost::askUser(const UpdateDialog& d) {
  host::DialogConfig cfg;
  cfg.title = d.title;
  cfg.message = d.message;
  cfg.ok_label = d.okLabel;
  cfg.cancel_label = d.cancelLabel;
  if (d.parentMain) cfg.parent_label = host::kMainLabel;
  // Blocks the calling thread until the user answers, so it must not run on the event loop's
  // thread.
  return app_.platform.dialog_show_blocking(cfg);
}

Result<std::unique_ptr<Updater>> AppUpdateHost::newUpdater() {
  // Tested here because settings() would return empty settings without a context, hiding the
  // cause.
  if (!app_.context) return Err{kNoEndpoints};
  return update::newUpdater(settings(), *this);
}

void AppUpdateHost::restart() { app_.platform.app_restart(); }

Status AppUpdateHost::startInstaller(const std::string& package, PackageKind,
                                     const std::vector<std::string>& modeArgs) {
  std::vector<std::string> args = modeArgs;
  std::vector<std::string> own = app_.platform.env_args();
  // The first entry is the program's own path and is skipped: modeArgs {"x"} with own {"app", "y"}
  // gives {"x", "y"}.
  if (!own.empty()) args.insert(args.end(), own.begin() + 1, own.end());
  // Returns only on failure, so a caller that gets a status back knows that the installer did not
  // start.
  return app_.platform.installer_start(package, args);
}

}  // namespace tivra::update

namespace tivra::host {

void maybe_check_update(Application& app, const char* reason, uint64_t min_interval_secs) {
  update::maybeCheckUpdate(std::make_shared<update::AppUpdateHost>(app), update::processUpdateFlags(), reason,
                           min_interval_secs);
}

void run_periodic_update_checks(Application& app) {
  update::runPeriodicUpdateChecks(std::make_shared<update::AppUpdateHost>(app), update::processUpdateFlags());
}

void check_update_command(Application& app, const std::function<void(Result<std::string>)>& answer) {
  update::AppUpdateHost host(app);
  update::CommandAnswer a = update::checkUpdateCommand(host);
  // The same value field carries the result or the error text; ok decides which side of Result it
  // fills.
  answer(a.ok ? Result<std::string>(a.value) : Result<std::string>(Err{a.value}));
}

void install_update_command(Application& app, const std::function<void(Result<std::string>)>& answer) {
  update::AppUpdateHost host(app);
  auto a = update::installUpdateCommand(host);
  // The one path here that leaves answer uncalled.
  if (!a) return;  // the installer has started: the program restarts or has ended
  answer(a->ok ? Result<std::string>(a->value) : Result<std::string>(Err{a->value}));
}

}  // namespace tivra::host
