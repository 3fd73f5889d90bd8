// A scripted host and update client for the update flows: a settable clock, recorded sleeps,
// threads kept until the test runs them, recorded dialogs and restarts, a real log file.
#pragma once
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "update/update_host.h"
#include "update/update_log.h"

namespace tivra::update::testing {

// What a fake update client answers, step by step.
struct FakeScript {
  Result<std::optional<UpdateRecord>> check = std::optional<UpdateRecord>();
  Result<std::string> download = std::string("#!/bin/sh\n");
  Status verify = Ok();
  Status install = Ok();
  std::vector<std::string> calls;  // "check", "download", "verify", "install"
};

class FakeUpdater final : public Updater {
 public:
  explicit FakeUpdater(FakeScript& s) : s_(s) {}
  Result<std::optional<UpdateRecord>> check() override { return step("check", s_.check); }
  Result<std::string> download(const UpdateRecord&) override { return step("download", s_.download); }
  Status verify(const UpdateRecord&, const std::string&) override { return step("verify", s_.verify); }
  Status install(const UpdateRecord&, const std::string&) override { return step("install", s_.install); }

 private:
  template <class T>
  T step(const char* name, const T& answer) {
    s_.calls.push_back(name);
    return answer;
  }
  FakeScript& s_;
};

inline UpdateRecord newerRecord(std::string version = "0.7.0") {
  UpdateRecord r;
  r.version = std::move(version);
  r.currentVersion = "0.6.5";
  r.downloadUrl = "https://updates.example/tivra.pkg";
  r.signature = "sig";
  return r;
}

struct StopTimer {};  // thrown by sleepSecs to leave the endless timer loop

class FakeHost : public UpdateHost {
 public:
  uint64_t now = 1'700'000'000;
  std::vector<uint64_t> sleeps;
  size_t sleepsBeforeStop = 100;
  std::function<void()> onSleep;  // runs at the start of every sleep
  bool threadsRefused = false;
  std::deque<std::function<void()>> threads;
  std::filesystem::path dir;
  bool logDirKnown = true;
  bool visible = false;
  std::vector<UpdateDialog> dialogs;
  bool userAnswer = false;
  uint64_t nowAfterAnswer = 0;  // when set, the clock reads this once the dialog is answered
  std::function<void()> duringDialog;
  std::optional<std::string> initFailure;
  FakeScript script;
  int updatersMade = 0;
  int restarts = 0;

  FakeHost() {
    std::string t = (std::filesystem::temp_directory_path() / "tivra-upd-XXXXXX").string();
    dir = mkdtemp(t.data());
  }
  ~FakeHost() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  uint64_t nowUnixSecs() override { return now; }
  void sleepSecs(uint64_t s) override {
    if (onSleep) onSleep();
    if (sleeps.size() >= sleepsBeforeStop) throw StopTimer{};
    sleeps.push_back(s);
    now += s;
  }
  bool spawnDetached(std::function<void()> body) override {
    if (threadsRefused) return false;
    threads.push_back(std::move(body));
    return true;
  }
  void logUpdate(const std::string& message) override {
    appendUpdateLog(logDirKnown ? std::optional(dir) : std::nullopt, now, message);
  }
  bool mainWindowVisible() override { return visible; }
  bool askUser(const UpdateDialog& d) override {
    dialogs.push_back(d);
    if (duringDialog) duringDialog();
    if (nowAfterAnswer) now = nowAfterAnswer;
    return userAnswer;
  }
  Result<std::unique_ptr<Updater>> newUpdater() override {
    ++updatersMade;
    if (initFailure) return Err{*initFailure};
    return std::unique_ptr<Updater>(std::make_unique<FakeUpdater>(script));
  }
  void restart() override { ++restarts; }

  // Runs the threads started so far (and any they start), oldest first.
  void runThreads() {
    while (!threads.empty()) {
      auto t = std::move(threads.front());
      threads.pop_front();
      t();
    }
  }

  // The update log's messages, without the time and version fields.
  std::vector<std::string> logMessages() const {
    std::vector<std::string> out;
    std::ifstream in(dir / "update.log", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      size_t a = line.find(' '), b = line.find(' ', a + 1);
      out.push_back(line.substr(b + 1));
    }
    return out;
  }
  std::string logText() const {
    std::ifstream in(dir / "update.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

}  // namespace tivra::update::testing
