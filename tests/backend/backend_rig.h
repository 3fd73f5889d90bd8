// A real tivra-backend process on a free loopback port with a fresh database, plain HTTP calls to
// it, and the page's own client over real requests (HttpNet).
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "account/net.h"
#include "lib/data/json.h"

// Handed to posix_spawn so that the backend inherits the test's environment.
extern char** environ;

namespace tivra::testing {

// The constructor returns once the backend has printed its address, so requests can follow at
// once. The object owns the process and its temporary directory, and the destructor ends both.
class BackendProcess {
 public:
  explicit BackendProcess(std::vector<std::string> extra = {}) {
    char tmpl[] = "/tmp/tivra-backend-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so the template must be a writable array. The
    // new directory is what makes the database fresh for each object.
    dir = mkdtemp(tmpl);
    db = dir + "/backend.sqlite";
    logPath = dir + "/log.txt";
    // The child's standard output goes into this pipe, where the constructor reads the address;
    // its standard error goes to the log file that log() returns.
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // Port 0 lets the system choose a free port, so tests can run side by side; the chosen one is
    // read back from the printed address.
    std::vector<std::string> args{TIVRA_BACKEND_BIN, "--port", "0", "--db", db};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change between this loop and the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, TIVRA_BACKEND_BIN, &fa, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write end. Otherwise a backend that exits without printing a line
    // would leave the read below waiting forever instead of seeing end of file.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    auto at = line.find("http://");
    if (at == std::string::npos) throw std::runtime_error("the backend did not start: " + line + " / " + log());
    url = line.substr(at);
    port = std::stoi(url.substr(url.rfind(':') + 1));
    // A second, short run of the same program on the same database prints the public key.
    key = run({"--db", db, "--print-anon-key"});
  }
  ~BackendProcess() {
    // The process must have ended before its database and log are removed.
    stop();
    std::filesystem::remove_all(dir);
  }
  // May be called more than once: after the first call pid_ is -1 and the destructor's call does
  // nothing. waitpid also reaps the child, so no zombie stays behind.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st = 0;
      waitpid(pid_, &st, 0);
      pid_ = -1;
    }
  }

  // The backend's log so far.
  std::string log() const {
    std::ifstream in(logPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The code of the last mail in the mailbox for an address and purpose ("signup" or "recovery").
  std::string code(const std::string& kind, const std::string& email) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a mailbox directory that does not exist yet gives an empty list instead
    // of an exception.
    for (const auto& f : std::filesystem::directory_iterator(db + ".mail", ec)) names.push_back(f.path().string());
    // The loop below keeps the last match, so file names must sort in the order the mails were
    // written.
    std::sort(names.begin(), names.end());
    std::regex re("To: " + email + "\nKind: " + kind + "\nCode: ([0-9]{6})");
    std::string found;
    for (const std::string& n : names) {
      std::ifstream in(n);
      std::stringstream s;
      s << in.rdbuf();
      std::string text = s.str();
      std::smatch m;
      if (std::regex_search(text, m, re)) found = m[1];
    }
    // Empty when no mail matches, which is why the tests check for six characters before using the
    // code.
    return found;
  }

  // A plain request with the public key; `bearer` defaults to the public key too.
  httplib::Result call(const std::string& method, const std::string& path, const std::string& body = "",
                       const std::string& bearer = "", const std::string& apikey = "") {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(10);
    c.set_read_timeout(60);
    httplib::Headers h{{"apikey", apikey.empty() ? key : apikey},
                       {"Authorization", "Bearer " + (bearer.empty() ? key : bearer)}};
    if (method == "GET") return c.Get(path, h);
    if (method == "PUT") return c.Put(path, h, body, "application/json");
    if (method == "DELETE") return c.Delete(path, h, body, "application/json");
    // Any method other than the three above is sent as a POST.
    return c.Post(path, h, body, "application/json");
  }

  std::string dir, db, logPath, url, key;
  int port = 0;

 private:
  // The command goes through the shell with each argument in single quotes, so an argument must
  // not contain one. Trailing newlines are cut so that the key can be put in a header.
  static std::string run(std::vector<std::string> args) {
    std::string cmd = std::string(TIVRA_BACKEND_BIN);
    for (auto& a : args) cmd += " '" + a + "'";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // -1 means there is no child. stop() must test for this, since kill(-1) would signal every
  // process the user is allowed to signal.
  pid_t pid_ = -1;
};

// The client's requests carried out for real; replies are delivered by pump(), never inside fetch().
struct HttpNet : account::Net {
  explicit HttpNet(int port) : port(port) {}
  void fetch(account::HttpRequest r, std::function<void(account::HttpReply)> done) override {
    queue.push_back({std::move(r), std::move(done)});
  }
  // Timers are recorded here and pump() does not fire them. Setting a name again replaces its
  // earlier entry.
  void setTimer(const std::string& name, double ms, std::function<void()> fire) override { timers[name] = {ms, std::move(fire)}; }
  void clearTimer(const std::string& name) override { timers.erase(name); }

  // Runs every waiting request (and those their replies start) to the end.
  void pump() {
    while (!queue.empty()) {
      // The entry is moved out and removed before its callback runs, because the callback may call
      // fetch() and add to the queue.
      auto [r, done] = std::move(queue.front());
      queue.pop_front();
      done(perform(r));
    }
  }
  account::HttpReply perform(const account::HttpRequest& r) {
    std::string path = r.url.substr(r.url.find('/', std::string("http://").size()));
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60);
    httplib::Headers h;
    std::string type = "application/json";
    // httplib sets the content type from its own argument, so passing the header on as well would
    // send it twice.
    for (auto& [k, v] : r.headers)
      if (k != "Content-Type") h.emplace(k, v);
    std::string body = r.body.value_or("");
    httplib::Result res = r.method == "PUT"      ? c.Put(path, h, body, type)
                          : r.method == "DELETE" ? c.Delete(path, h, body, type)
                          : r.body               ? c.Post(path, h, body, type)
                                                 : c.Post(path, h);
    // No reply at all gives status 0 and is not noted in sent. An HTTP error such as 401 counts as
    // a reply and is passed on with its status.
    if (!res) return {false, 0, std::nullopt};
    sent.push_back(r.method + " " + path + " " + std::to_string(res->status));
    return {true, res->status, res->body};
  }

  int port;
  std::deque<std::pair<account::HttpRequest, std::function<void(account::HttpReply)>>> queue;
  std::map<std::string, std::pair<double, std::function<void()>>> timers;
  // One entry for each answered request: method, path with query, and status.
  std::vector<std::string> sent;
};

// Parse copies the strings into the document, so the text may be a temporary that is gone by the
// next statement.
inline rapidjson::Document parsed(const std::string& text) {
  rapidjson::Document d;
  d.Parse(text.c_str());
  return d;
}

}  // namespace tivra::testing
