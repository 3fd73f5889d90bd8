// Start-up: the command line, the runtime check with its exact queries, the warning, the
// services in order, the context thread and the exit codes.
#include <gtest/gtest.h>

#include "app/flags.h"
#include "app/startup.h"
#include "context/generator/table_builder.h"
#include "platform/fake/fake_platform.h"

namespace tivra::host {
namespace {

const std::string kReg = "reg query ";
// Both helpers below build on this path, so the scripted answer and the expected log line name the
// same registry key.
const std::string kKey = "\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
std::string reg_line(const std::string& root) { return "process_output reg query " + root + kKey + " /v pv flags=0x8000000"; }
// Lookup key for a scripted answer in p.programs: the same words as reg_line, without the log
// prefix and the flags.
std::string reg_key(const std::string& root) { return "reg query " + root + kKey + " /v pv"; }

TEST(StartHidden, OnlyTheExactWordAfterTheProgramPath) {
  struct Case {
    std::vector<std::string> args;
    bool hidden;
  } cases[] = {
      {{"tivra"}, false},
      {{"tivra", "--hidden"}, true},
      {{"tivra", "a", "b", "--hidden", "c"}, true},
      {{"--hidden"}, false},  // the program's own path is never read
      {{"tivra", "--HIDDEN"}, false},
      {{"tivra", "--hidden=1"}, false},
      {{"tivra", "/hidden"}, false},
      {{"tivra", " --hidden"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(start_hidden_from(c.args), c.hidden) << c.args.back();
}

struct RuntimeTest : ::testing::Test {
  FakePlatform p;
  // Keeps just the folder, process and variable lines, in call order. The tests compare the whole
  // list, so an extra probe or a changed order fails as surely as a missing one.
  std::vector<std::string> probes() {
    std::vector<std::string> out;
    for (const auto& l : p.log)
      if (l.rfind("fs_is_dir", 0) == 0 || l.rfind("process_output", 0) == 0 || l.rfind("env_var", 0) == 0)
        out.push_back(l);
    return out;
  }
};

TEST_F(RuntimeTest, FolderUnderProgramFilesX86) {
  p.env["ProgramFiles(x86)"] = "C:/PF86";
  // LOCALAPPDATA is set although its folder is not needed: the expected list ends after the first
  // folder, which shows that a hit stops the search before this variable is read.
  p.env["LOCALAPPDATA"] = "C:/LAD";
  p.dirs.insert("C:/PF86/Microsoft/EdgeWebView/Application");
  EXPECT_TRUE(webview_runtime_present(p));
  EXPECT_EQ(probes(), (std::vector<std::string>{"env_var ProgramFiles(x86)",
                                                "fs_is_dir C:/PF86/Microsoft/EdgeWebView/Application"}));
}

TEST_F(RuntimeTest, AbsentVariableSkipsToLocalAppData) {
  p.env["LOCALAPPDATA"] = "C:/LAD";
  p.dirs.insert("C:/LAD/Microsoft/EdgeWebView/Application");
  EXPECT_TRUE(webview_runtime_present(p));
  EXPECT_EQ(probes(), (std::vector<std::string>{"env_var ProgramFiles(x86)", "env_var LOCALAPPDATA",
                                                "fs_is_dir C:/LAD/Microsoft/EdgeWebView/Application"}));
}

TEST_F(RuntimeTest, RegistryRootsInOrderWithExactArguments) {
  ProcessOutput hit{0, "\r\nHKEY_CURRENT_USER\\Software...\r\n    pv    REG_SZ    120.0\r\n", ""};
  // HKCU, the last root, holds the hit. The first root answers with exit code 1 and the second has
  // no scripted answer, so the search has to go on past both kinds of miss to return true.
  p.programs.insert_or_assign(reg_key("HKCU\\Software"), Result<ProcessOutput>(hit));
  p.programs.insert_or_assign(reg_key("HKLM\\SOFTWARE\\WOW6432Node"), ProcessOutput{1, "", "ERROR"});
  EXPECT_TRUE(webview_runtime_present(p));
  EXPECT_EQ(probes(), (std::vector<std::string>{"env_var ProgramFiles(x86)", "env_var LOCALAPPDATA",
                                                reg_line("HKLM\\SOFTWARE\\WOW6432Node"), reg_line("HKLM\\SOFTWARE"),
                                                reg_line("HKCU\\Software")}));
}

TEST_F(RuntimeTest, ExitZeroWithoutPvIsAMiss) {
  for (const char* root : RUNTIME_REG_ROOTS) p.programs.insert_or_assign(reg_key(root), ProcessOutput{0, "nothing here", ""});
  EXPECT_FALSE(webview_runtime_present(p));
}

TEST_F(RuntimeTest, NoRegProgramMeansMissing) {
  EXPECT_FALSE(webview_runtime_present(p));
  // With nothing scripted the three roots are still queried one after the other; a query that
  // cannot run counts as a miss, not as the end of the search.
  EXPECT_EQ(p.count("process_output"), 3);
}

TEST_F(RuntimeTest, LinkedWebViewIsPresentWithoutProbing) {
  p.webview = "WebKitGTK 2.50";
  EXPECT_TRUE(webview_runtime_present(p));
  EXPECT_TRUE(probes().empty());
}

TEST_F(RuntimeTest, WarningBoxAndDownloadPage) {
  warn_runtime_missing(p);
  ASSERT_EQ(p.boxes.size(), 1u);
  EXPECT_EQ(p.boxes[0].first, "티브라 — WebView2 필요");
  EXPECT_EQ(p.boxes[0].second,
            std::string("티브라를 켜려면 Microsoft Edge WebView2 런타임이 필요합니다.\n"
                        "확인을 누르면 Microsoft 내려받기 페이지가 열립니다:\n") +
                WEBVIEW2_DOWNLOAD_URL);
  EXPECT_EQ(p.log.back(), std::string("process_spawn cmd /C start  ") + WEBVIEW2_DOWNLOAD_URL);
}

struct RunTest : ::testing::Test {
  // Flags are shared by the whole process, so they go back to their start values before each test.
  // Setting webview makes the runtime check succeed without probing, which lets run reach the
  // services.
  void SetUp() override {
    reset_flags();
    p.webview = "linked";
    table = build_table({{"/index.html", "<!doctype html>"}});
  }
  int run_host() { return run(p, files_view = table.view(), keep); }
  // Members are destroyed in reverse order of declaration: p goes first, keep later. Moving keep
  // below p would turn that round.
  HostRun keep;  // the application outlives the platform that points at it
  FakePlatform p;
  BuiltTable table;
  EmbeddedFiles files_view;
};

TEST_F(RunTest, MissingRuntimeWarnsAndEndsWithZeroBeforeAnyService) {
  p.webview.reset();
  p.args = {"tivra", "--hidden"};
  // Opening the download page fails as well, yet the exit code stays 0 and the box has still been
  // shown.
  p.spawn_fails = true;
  EXPECT_EQ(run_host(), 0);
  EXPECT_EQ(p.boxes.size(), 1u);
  EXPECT_EQ(p.count("single_instance_acquire"), 0);
  EXPECT_EQ(p.count("thread_run_joined"), 0);
}

TEST_F(RunTest, ServicesInOrderThenContextThreadThenSetup) {
  EXPECT_EQ(run_host(), 0);
  std::vector<std::string> steps;
  for (const auto& l : p.log)
    if (l.rfind("thread_run_joined", 0) == 0 || l == "single_instance_acquire" || l == "hotkey_on_event" ||
        l == "set_page_source" || l == "on_bridge_call" || l == "on_window_event" || l == "run_loop" ||
        l.rfind("hotkey_register", 0) == 0 || l.rfind("window_build", 0) == 0)
      steps.push_back(l);
  // The context thread comes first, with a stack of 8 * 1024 * 1024 = 8388608 bytes. The shortcut
  // and the window come after run_loop, so their set-up runs once the loop has started.
  EXPECT_EQ(steps, (std::vector<std::string>{"thread_run_joined 8388608", "single_instance_acquire",
                                             "hotkey_on_event", "set_page_source", "on_bridge_call",
                                             "on_window_event", "run_loop", "hotkey_register ctrl+Space",
                                             "window_build main"}));
  // The builder is asked for its service list directly, since services such as the updater leave
  // no line in the filtered log.
  auto b = host_builder(false);
  std::vector<std::string> names;
  for (const auto& s : b.services) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"single-instance", "updater", "dialog", "clipboard", "notification",
                                             "autostart", "window-state", "global-shortcut"}));
}

TEST_F(RunTest, ExitSavesTheWindowGeometry) {
  EXPECT_EQ(run_host(), 0);
  EXPECT_EQ(p.files.count("/home/u/.config/kr.omsel.desktop/.window-state.json"), 1u);
}

TEST_F(RunTest, ServicesGiveAutostartArgumentsAndTheWindowStateFile) {
  Application app{p};
  auto b = host_builder(false);
  app.context = nullptr;
  for (auto& s : b.services) ASSERT_TRUE(s.setup(app).ok());
  // This is the word start_hidden_from looks for, so a launch by autostart begins hidden.
  EXPECT_EQ(app.autostart_args, std::vector<std::string>{"--hidden"});
  EXPECT_EQ(app.window_state_file, ".window-state.json");
}

TEST_F(RunTest, SecondLaunchIsHandedOverAndEndsWithZero) {
  p.instance_answer = Result<InstanceRole>(InstanceRole::HandedOver);
  EXPECT_EQ(run_host(), 0);
  EXPECT_EQ(p.count("run_loop"), 0);
  EXPECT_EQ(p.count("window_build"), 0);
  EXPECT_EQ(p.count("tray_build"), 0);
}

TEST_F(RunTest, ContextThreadThatCannotStartEndsWith101) {
  p.thread_spawn_fails = true;
  EXPECT_EQ(run_host(), 101);
  EXPECT_EQ(p.stderr_lines.size(), 1u);
  EXPECT_EQ(p.count("run_loop"), 0);
}

TEST_F(RunTest, FailedBuildEndsWith101AndSaysSo) {
  p.instance_answer = Result<InstanceRole>(Err{"runtime folder unusable"});
  EXPECT_EQ(run_host(), 101);
  ASSERT_EQ(p.stderr_lines.size(), 1u);
  EXPECT_EQ(p.stderr_lines[0].rfind("티브라 실행 실패", 0), 0u);
  EXPECT_EQ(p.count("window_build"), 0);
}

TEST_F(RunTest, FailedWindowEndsTheLoopWith101) {
  // window_build runs inside the loop, so this failure comes after run_loop has begun and must
  // still turn into exit code 101.
  p.fail_ops.insert("window_build");
  EXPECT_EQ(run_host(), 101);
  EXPECT_EQ(p.stderr_lines.back(), "티브라 실행 실패: window refused");
}

TEST_F(RunTest, HeldShortcutIsLoggedAndStartGoesOn) {
  // The refusal is keyed by the spelling used for registering, ctrl+Space, while the logged text
  // is expected to contain ctrl+space.
  p.refuse["ctrl+Space"] = "the key combination is held by another program";
  EXPECT_EQ(run_host(), 0);
  EXPECT_EQ(p.count("window_build main"), 1);
  ASSERT_EQ(p.stderr_lines.size(), 1u);
  EXPECT_NE(p.stderr_lines[0].find("ctrl+space"), std::string::npos);
  EXPECT_NE(p.stderr_lines[0].find("held by another program"), std::string::npos);
}

TEST(ContextThread, AbnormalEndEndsWith101) {
  reset_flags();
  EmbeddedFiles files;
  struct Boom : FakePlatform {
    // Reports an abnormal end without running the function it is given, so no context is produced;
    // that is why the default-made files are enough here.
    JoinOutcome thread_run_joined(std::function<void()>, size_t s) override {
      stack_sizes.push_back(s);
      return JoinOutcome::Abnormal;
    }
  };
  // Declared before boom for the same reason as in RunTest: it is destroyed after it.
  HostRun keep;
  Boom boom;
  boom.webview = "linked";
  EXPECT_EQ(run(boom, files, keep), 101);
  ASSERT_EQ(boom.stderr_lines.size(), 1u);
  EXPECT_EQ(boom.stderr_lines[0], "building the application context failed");
  EXPECT_EQ(boom.stack_sizes, std::vector<size_t>{8388608});
}

}  // namespace
}  // namespace tivra::host
