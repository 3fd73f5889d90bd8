// The update flows on the application over the fake platform: threads, update log, dialog,
// installer start and the command bodies' answers.
#include "update/app_update.h"

#include <gtest/gtest.h>

#include "app/flags.h"
#include "app/setup.h"
#include "app/update_hooks.h"
#include "context/app_context.h"
#include "platform/fake/fake_platform.h"
#include "update/auto_check.h"

namespace tivra::host {
namespace {

struct AppUpdateTest : ::testing::Test {
  void SetUp() override {
    reset_flags();
    p.data = "/home/u/.local/share/kr.omsel.desktop";
    p.args = {"/opt/tivra/tivra", "--hidden"};
  }
  // Gives the application a minimal context. Until it is called app.context is empty, and building
  // an updater ends with kNoEndpoints.
  void useContext(std::vector<std::string> endpoints) {
    auto ctx = std::make_shared<AppContext>();
    ctx->updater.endpoints = std::move(endpoints);
    ctx->updater.pubkey = "key";
    app.context = ctx;
  }
  std::shared_ptr<FakeWindow> mainWindow(bool visible) {
    auto w = std::static_pointer_cast<FakeWindow>(*p.window_build(main_window_attributes(true)));
    w->visible = visible;
    return w;
  }
  // operator[] adds an empty entry when the log does not exist, so tests that expect p.files to be
  // empty must not call this first; value() throws while p.data is unset.
  std::string log() { return p.files[p.data.value() + "/update.log"]; }
  FakePlatform p;
  Application app{p};
};

TEST_F(AppUpdateTest, ShowCheckRunsOnAPlatformThreadAndLogsThroughThePlatform) {
  // The check is queued in p.threads and runs in run_threads, which lets the test look at the
  // state in between: the flag is taken as soon as the thread is asked for.
  maybe_check_update(app, "show", 1800);
  ASSERT_EQ(p.threads.size(), 1u);
  EXPECT_TRUE(update::processUpdateFlags().checking.load());
  maybe_check_update(app, "show", 1800);  // turned away while it runs
  EXPECT_EQ(p.threads.size(), 1u);
  p.run_threads();
  EXPECT_FALSE(update::processUpdateFlags().checking.load());
  EXPECT_EQ(update::processUpdateFlags().lastCheckSecs.load(), p.now_secs);
  // No context yet: the client cannot be built.
  EXPECT_EQ(log(), std::to_string(p.now_secs) + " v0.6.5 show: updater init failed: " + update::kNoEndpoints + "\n");
  EXPECT_EQ(p.count("fs_create_dir_all " + p.data.value()), 1);

  useContext({"http://updates.example/download/latest.json"});
  // Exactly one interval after the last check, which is enough: a show is turned away while fewer
  // than 1800 seconds have passed.
  p.now_secs += 1800;
  maybe_check_update(app, "show", 1800);
  p.run_threads();
  // Cuts off the first run's line, leaving the one the second run appended.
  EXPECT_EQ(log().substr(log().find('\n') + 1),
            std::to_string(p.now_secs) + " v0.6.5 show: updater init failed: " + update::kInsecureEndpoint + "\n");
}

TEST_F(AppUpdateTest, LogFailuresChangeNothing) {
  p.data.reset();
  maybe_check_update(app, "startup", 0);
  p.run_threads();
  EXPECT_EQ(p.count("fs_append"), 0);
  p.data = "/ro";
  // Folder and file both refuse writing, and the write error is dropped: the check still runs to
  // its end and releases the flag.
  p.unwritable = {"/ro", "/ro/update.log"};
  maybe_check_update(app, "periodic", 0);
  p.run_threads();
  EXPECT_TRUE(p.files.empty());
  EXPECT_FALSE(update::processUpdateFlags().checking.load());
}

TEST_F(AppUpdateTest, DialogGoesToThePlatformWithItsParent) {
  update::AppUpdateHost host(app);
  EXPECT_FALSE(host.mainWindowVisible());  // no window
  auto w = mainWindow(false);
  EXPECT_FALSE(host.mainWindowVisible());
  w->visible = true;
  EXPECT_TRUE(host.mainWindowVisible());
  // A window whose state cannot be read counts as not visible.
  w->fail["is_visible"] = "gone";
  EXPECT_FALSE(host.mainWindowVisible());

  p.dialog_answer = true;
  // The last argument of updateDialog decides the parent: true gives the label main, false leaves
  // it empty.
  EXPECT_TRUE(host.askUser(update::updateDialog("0.7.0", "0.6.5", true)));
  p.dialog_answer = false;
  EXPECT_FALSE(host.askUser(update::updateDialog("0.7.0", "0.6.5", false)));
  ASSERT_EQ(p.dialogs.size(), 2u);
  EXPECT_EQ(p.dialogs[0].title, "티브라 업데이트");
  EXPECT_EQ(p.dialogs[0].message, "티브라 0.7.0 가 나왔습니다 (현재 0.6.5). 지금 설치할까요? 설치가 끝나면 앱이 다시 시작됩니다.");
  EXPECT_EQ(p.dialogs[0].ok_label, "지금 설치");
  EXPECT_EQ(p.dialogs[0].cancel_label, std::optional<std::string>("나중에"));
  EXPECT_EQ(p.dialogs[0].parent_label, std::optional<std::string>("main"));
  EXPECT_FALSE(p.dialogs[1].parent_label);
}

TEST_F(AppUpdateTest, InstallerStartsThroughThePlatformWithSwitchesAndOwnArguments) {
  useContext({"https://updates.example/download/latest.json"});
  update::AppUpdateHost host(app);
  auto updater = host.newUpdater();
  ASSERT_TRUE(updater) << updater.error();
  update::UpdateRecord record;
  record.settings = update::updateSettingsOf(app.context->updater, app.context->version);
  EXPECT_EQ(record.settings.currentVersion, "0.6.5");
  EXPECT_EQ(record.settings.installMode, "passive");
  // The content has to look like something this build can start: the shell script passes, while
  // the MZ text at the end is refused with kInvalidPackage.
  const std::string package = "#!/bin/sh\necho install\n";
  EXPECT_TRUE(updater.value()->install(record, package));
  ASSERT_EQ(p.installers.size(), 1u);
  EXPECT_EQ(p.installers[0].first, package);
  // The install mode passive becomes the --passive switch; after it come the process's own
  // arguments without the program path, so --hidden is handed on.
  EXPECT_EQ(p.installers[0].second, (std::vector<std::string>{"--passive", "--hidden"}));
  p.installer_error = "could not start the installer: No space left on device";
  auto refused = updater.value()->install(record, package);
  EXPECT_EQ(refused.error(), "could not start the installer: No space left on device");
  // installer_error is still set here, so getting kInvalidPackage shows that the package is
  // checked before the platform is asked to start it.
  EXPECT_EQ(updater.value()->install(record, "MZ windows installer").error(), update::kInvalidPackage);
}

TEST_F(AppUpdateTest, ATestServerReplacesTheEndpointOnlyInBuildsThatAllowIt) {
  useContext({"https://updates.example/download/latest.json"});
  update::AppUpdateHost host(app);
  // The same host is asked again after each change to p.env, so settings() must read the variables
  // at the time of the call and not keep a first answer.
  EXPECT_EQ(host.settings().endpoints, (std::vector<std::string>{"https://updates.example/download/latest.json"}));
  EXPECT_FALSE(host.settings().caFile);
  p.env["TIVRA_UPDATE_TEST_CA"] = "/tmp/ca.pem";
  EXPECT_FALSE(host.settings().caFile) << "the CA file alone changes nothing";
  p.env["TIVRA_UPDATE_TEST_ENDPOINT"] = "https://127.0.0.1:4443/latest.json";
#ifdef TIVRA_UPDATE_TEST_SERVER_BUILT
  EXPECT_EQ(host.settings().endpoints, (std::vector<std::string>{"https://127.0.0.1:4443/latest.json"}));
  EXPECT_EQ(host.settings().caFile, std::optional<std::string>("/tmp/ca.pem"));
#else
  EXPECT_EQ(host.settings().endpoints, (std::vector<std::string>{"https://updates.example/download/latest.json"}));
#endif
  EXPECT_EQ(host.settings().pubkey, "key");  // packages are checked with the built-in key either way
}

TEST_F(AppUpdateTest, CommandBodiesAnswerThePage) {
  std::vector<Result<std::string>> answers;
  auto answer = [&](Result<std::string> r) { answers.push_back(std::move(r)); };
  check_update_command(app, answer);
  install_update_command(app, answer);
  useContext({"http://updates.example/download/latest.json"});
  check_update_command(app, answer);
  // Three answers arrived without run_threads, so the commands report such a failure directly in
  // the call; unlike maybe_check_update they also write no update.log line.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].error(), update::kNoEndpoints);
  EXPECT_EQ(answers[1].error(), update::kNoEndpoints);
  EXPECT_EQ(answers[2].error(), update::kInsecureEndpoint);
  EXPECT_TRUE(p.files.empty()) << "a client that cannot be built leaves no line";
  EXPECT_TRUE(p.threads.empty());
}

}  // namespace
}  // namespace tivra::host
