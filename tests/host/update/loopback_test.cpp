// The real update service against a local HTTPS server whose certificate is made here and
// trusted only through the service's CA-file setting; signing keys are made here too.
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fake_update_host.h"
#include "minisign_maker.h"
#include "update/auto_check.h"
#include "update/https_get.h"
#include "update/release.h"
#include "update/update_commands.h"

extern char** environ;

using namespace tivra::update;
using namespace tivra::update::testing;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// The server process and its folder, for the whole suite.
struct LoopbackServer {
  fs::path root;
  pid_t pid = -1;
  // Write end of the server's standard input, held open from start() until stop() closes it.
  int stdinFd = -1;
  std::string base;  // "https://127.0.0.1:PORT"

  // Returns false when a step fails or the child ends without printing a port; the suite then
  // skips its tests. It blocks until the server has printed its port line, so the server is known
  // to be running before any test sends a request.
  bool start() {
    std::string t = (fs::temp_directory_path() / "tivra-https-XXXXXX").string();
    root = mkdtemp(t.data());
    // The client connects by IP address, so the certificate needs that address in subjectAltName
    // for the host check to match. The key is left without a passphrase, so nothing has to be
    // typed when it is loaded.
    std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                      (root / "key.pem").string() + "' -out '" + (root / "cert.pem").string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child reads from the first pipe and writes to the second. Its copies of the parent's
    // ends are closed; with in[1] still open it would itself keep its standard input from reaching
    // end of file.
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string script = std::string(TIVRA_SOURCE_DIR) + "/tests/host/update/https_server.py";
    std::string cert = (root / "cert.pem").string(), key = (root / "key.pem").string(), dir = root.string();
    char* argv[] = {const_cast<char*>("python3"), script.data(), cert.data(), key.data(), dir.data(), nullptr};
    int rc = posix_spawnp(&pid, "python3", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    // The parent must drop its copy of the write end, or the read loop below would wait forever if
    // the child died without printing a port.
    close(out[1]);
    stdinFd = in[1];
    if (rc != 0) return false;
    // Collects the first output line byte by byte. End of file before any digit leaves it empty,
    // which counts as a failed start.
    std::string port;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') port += c;
    close(out[0]);
    if (port.empty()) return false;
    base = "https://127.0.0.1:" + port;
    return true;
  }

  // Runs after a failed start too: pid and stdinFd are still -1 if start() gave up before
  // spawning, and those steps are then skipped. The child is waited for before its folder is
  // deleted, so it cannot write there afterwards.
  void stop() {
    if (stdinFd >= 0) close(stdinFd);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Creates the folders in the name first, so "d/good.json" can be the first file under d.
  void put(const std::string& name, const std::string& bytes) const {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << bytes;
  }

  // Reads the log from its beginning on each call, so it also holds requests made by earlier tests
  // in the suite. Tests therefore look at the end of the list and not at its length.
  Lines requests() const {
    Lines out;
    std::ifstream in(root / "requests.log");
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

// Records the installer start instead of starting anything.
struct RecordingStarter : InstallerStarter {
  int starts = 0;
  std::string package;
  PackageKind kind{};
  std::vector<std::string> args;
  // Reports success, so the install command goes on to its log line and restart as it would after
  // a real start.
  Status startInstaller(const std::string& p, PackageKind k, const std::vector<std::string>& a) override {
    ++starts;
    package = p;
    kind = k;
    args = a;
    return Ok();
  }
};

// A fake host whose update clients are the real service with the given settings.
struct LoopbackHost : FakeHost {
  // Fill this in before running a command, since newUpdater() passes it on at the time of the
  // call.
  UpdateSettings settings;
  RecordingStarter starter;
  // The qualified name is needed because this member hides the namespace function. The override
  // also bypasses the base class's script, updatersMade and initFailure, which have no effect on
  // this host.
  Result<std::unique_ptr<Updater>> newUpdater() override { return tivra::update::newUpdater(settings, starter); }
};

// The "#!" start makes this a Script package, which is why the install tests expect that kind and
// "--passive".
const std::string kPackage = "#!/bin/sh\necho tivra installer 0.7.0\n";

}  // namespace

// One server and one pair of keys serve the whole suite. All descriptions and packages are
// published up front, and each test picks a description by name through settingsFor() and runs it
// on a host of its own.
class Loopback : public ::testing::Test {
 protected:
  static inline LoopbackServer server;
  static inline SigningKey key, otherKey;
  static inline bool up = false;

  static void SetUpTestSuite() {
    up = server.start();
    if (!up) return;
    const std::string pkgBase = server.base + "/pkg/";
    // Builds a description with a single platform entry, filed under the last of this machine's
    // keys. The values are pasted in without JSON escaping, which holds for the URLs, versions and
    // base64 used here but not for text with quotes or backslashes.
    auto release = [&](const std::string& version, const std::string& url, const std::string& sig) {
      return R"({"version":")" + version + R"(","notes":"새 기능\n고침","pub_date":"2030-04-09T16:05:00.25+09:00",)" +
             R"("platforms":{")" + platformKeys().back() + R"(":{"url":")" + url + R"(","signature":")" + sig + "\"}}}";
    };
    // Signature over the exact bytes of kPackage in the prehashed form. Reusing it for
    // tampered.bin, which has one more line, gives a well-formed signature that does not match its
    // package.
    const std::string good = key.sign(kPackage);
    server.put("pkg/good.bin", kPackage);
    server.put("pkg/tampered.bin", kPackage + "rm -rf ~\n");
    server.put("d/good.json", release("0.7.0", pkgBase + "good.bin", good));
    server.put("d/plainsig.json", release("0.7.0", pkgBase + "good.bin", key.sign(kPackage, false)));
    // Measured against the current version 0.6.5 in settingsFor(), this one is equal and the next
    // is lower, so neither counts as an update.
    server.put("d/same.json", release("0.6.5", pkgBase + "good.bin", good));
    server.put("d/older.json", release("0.6.4", pkgBase + "good.bin", good));
    server.put("d/invalid.json", R"({"version": "zero point seven"})");
    server.put("d/otherkey.json", release("0.7.0", pkgBase + "good.bin", otherKey.sign(kPackage)));
    server.put("d/tampered.json", release("0.7.0", pkgBase + "tampered.bin", good));
    // Decodes as base64 but is not signature text, so it fails on its form and not on its key.
    server.put("d/garbage.json", release("0.7.0", pkgBase + "good.bin", encodeBase64("garbage signature")));
    // No file is published for the /status, /stall, /badlength and /nolength paths; the server
    // script has to answer them itself.
    server.put("d/pkg404.json", release("0.7.0", server.base + "/status/404", good));
    server.put("d/pkg204.json", release("0.7.0", server.base + "/status/204", good));
    server.put("d/stall.json", release("0.7.0", server.base + "/stall", good));
    server.put("d/badlength.json", release("0.7.0", server.base + "/badlength/pkg/good.bin", good));
    server.put("d/nolength.json", release("0.7.0", server.base + "/nolength/pkg/good.bin", good));
    server.put("d/http.json", release("0.7.0", "http://127.0.0.1:1/pkg/good.bin", good));
  }
  static void TearDownTestSuite() { server.stop(); }

  void SetUp() override {
    if (!up) GTEST_SKIP() << "no loopback HTTPS server (openssl or python3 missing)";
  }

  // Valid settings that a test then changes in one respect. The description is joined to "/d/", so
  // "../status/204" climbs out of that folder and is requested as "/status/204". The one-second
  // stall limit keeps the stalled download short.
  static UpdateSettings settingsFor(const std::string& description) {
    UpdateSettings s;
    s.endpoints = {server.base + "/d/" + description};
    s.pubkey = key.publicKey();
    s.currentVersion = "0.6.5";
    s.caFile = (server.root / "cert.pem").string();
    s.connectTimeoutSecs = 5;
    s.stallTimeoutSecs = 1;
    return s;
  }
};

TEST_F(Loopback, CheckCommand) {
  // The notes come back as body with the line break escaped again, and the date keeps its fraction
  // and offset in a different layout from the pub_date that was sent.
  const std::string info =
      R"({"version":"0.7.0","current":"0.6.5","body":"새 기능\n고침","date":"2030-04-09 16:05:00.25 +09:00:00"})";
  // An absent description gives the same error as a malformed one, while status 204 means that
  // there is no update. In each row the log line must agree with the answer.
  struct { const char* description; bool ok; std::string answer; Lines log; } cases[] = {
      {"good.json", true, info, {"check(manual) found 0.7.0"}},
      {"same.json", true, "null", {"check(manual) latest"}},
      {"older.json", true, "null", {"check(manual) latest"}},
      {"invalid.json", false, kInvalidRelease, {std::string("check(manual) failed: ") + kInvalidRelease}},
      {"missing.json", false, kInvalidRelease, {std::string("check(manual) failed: ") + kInvalidRelease}},
      {"../status/204", true, "null", {"check(manual) latest"}},
  };
  for (auto& c : cases) {
    auto host_ = std::make_shared<LoopbackHost>();
    LoopbackHost& host = *host_;
    host.settings = settingsFor(c.description);
    CommandAnswer a = checkUpdateCommand(host);
    EXPECT_EQ(a.ok, c.ok) << c.description;
    EXPECT_EQ(a.value, c.answer) << c.description;
    EXPECT_EQ(host.logMessages(), c.log) << c.description;
    EXPECT_EQ(host.starter.starts, 0);
  }
  // Endpoints are tried in order until one gives a usable description.
  LoopbackHost two;
  // The first two endpoints fail in different ways, one absent and one malformed, so the answer
  // can only come from the third.
  two.settings = settingsFor("missing.json");
  two.settings.endpoints.push_back(server.base + "/d/invalid.json");
  two.settings.endpoints.push_back(server.base + "/d/good.json");
  EXPECT_EQ(checkUpdateCommand(two).value, info);

  auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  // The three newest entries belong to the three endpoints just tried. Dropping them leaves the
  // last request of the table above, the 204 case.
  requests.pop_back();
  requests.pop_back();
  requests.pop_back();
  EXPECT_EQ(requests.back(), "/status/204\tapplication/json\ttivra-updater/0.6.5");
}

TEST_F(Loopback, InstallCommand) {
  // An empty answer stands for success: the command returns nothing because the host restarts
  // instead. "false" means there was no newer version to install, which is not an error.
  struct { const char* description; std::optional<CommandAnswer> answer; } cases[] = {
      {"same.json", CommandAnswer{true, "false"}},
      {"pkg404.json", CommandAnswer{false, "`Download request failed with status: 404 Not Found`"}},
      {"pkg204.json", CommandAnswer{false, kSignatureFailed}},  // an empty body goes on to the signature check
      {"otherkey.json", CommandAnswer{false, kWrongKey}},
      {"tampered.json", CommandAnswer{false, kSignatureFailed}},
      {"garbage.json", CommandAnswer{false, kInvalidMinisign}},
      {"badlength.json", std::nullopt},  // a length that is not a number downloads the same way
      {"nolength.json", std::nullopt},
      {"plainsig.json", std::nullopt},
      {"good.json", std::nullopt},
  };
  for (auto& c : cases) {
    auto host_ = std::make_shared<LoopbackHost>();
    LoopbackHost& host = *host_;
    host.settings = settingsFor(c.description);
    auto a = installUpdateCommand(host);
    // Must stop the test on a mismatch, because the lines below read c.answer whenever a has a
    // value.
    ASSERT_EQ(a.has_value(), c.answer.has_value()) << c.description;
    if (a) {
      EXPECT_EQ(a->ok, c.answer->ok) << c.description;
      EXPECT_EQ(a->value, c.answer->value) << c.description;
      // A failure is logged with the same text the caller receives; having nothing to install
      // leaves no log line.
      EXPECT_EQ(host.logMessages(), c.answer->ok ? Lines{} : Lines{"install(manual) failed: " + a->value})
          << c.description;
      EXPECT_EQ(host.starter.starts, 0) << c.description;
      EXPECT_EQ(host.restarts, 0) << c.description;
    } else {
      EXPECT_EQ(host.logMessages(), Lines{"install(manual) ok — restart"}) << c.description;
      EXPECT_EQ(host.starter.starts, 1) << c.description;
      // Compares the whole body, so a download with a bad or absent length must still arrive
      // complete.
      EXPECT_EQ(host.starter.package, kPackage);
      EXPECT_EQ(host.starter.kind, PackageKind::Script);
      EXPECT_EQ(host.starter.args, Lines{"--passive"});
      EXPECT_EQ(host.restarts, 1);
    }
  }
  // good.json is the last row, so the newest request is its package. Packages are asked for as a
  // byte stream, descriptions as JSON.
  EXPECT_EQ(server.requests().back(), "/pkg/good.bin\tapplication/octet-stream\ttivra-updater/0.6.5");
}

TEST_F(Loopback, AutomaticCheckInstallsOnConsent) {
  auto host_ = std::make_shared<LoopbackHost>();
  LoopbackHost& host = *host_;
  UpdateFlags flags;
  host.settings = settingsFor("good.json");
  host.userAnswer = true;
  // The fake host only queues the thread body, so the check, the dialog and the install take place
  // inside runThreads(), on the test's own thread.
  maybeCheckUpdate(host_, flags, "startup", 0);
  host.runThreads();
  EXPECT_EQ(host.logMessages(), (Lines{"startup: found 0.7.0 (current 0.6.5)", "startup: installed — restart"}));
  EXPECT_EQ(host.starter.starts, 1);
  EXPECT_EQ(host.restarts, 1);

  // A second run with the same flags, so the first must have left them ready for another check.
  // The interval of 0 lets it go ahead although both hosts' clocks start at the same time.
  auto refused_ = std::make_shared<LoopbackHost>();

  LoopbackHost& refused = *refused_;
  refused.settings = settingsFor("otherkey.json");
  refused.userAnswer = true;
  maybeCheckUpdate(refused_, flags, "show", 0);
  refused.runThreads();
  EXPECT_EQ(refused.logMessages(), (Lines{"show: found 0.7.0 (current 0.6.5)",
                                          std::string("show: install failed: ") + kWrongKey}));
  // Consent alone is not enough: the signature check comes between the download and the installer
  // start.
  EXPECT_EQ(refused.starter.starts, 0);
}

TEST_F(Loopback, LimitsAndTrust) {
  // Each row changes one setting or relies on its description to cause one failure. errorStart is
  // only a prefix, since some messages go on with details. The cap of 10 bytes is below the 37
  // bytes of kPackage, so good.json fails on size alone.
  struct { const char* name; std::function<void(UpdateSettings&)> edit; bool installs; std::string errorStart; } cases[] = {
      {"stalled package", [](UpdateSettings&) {}, false, "Operation too slow"},
      {"package over the size cap", [](UpdateSettings& s) { s.maxPackageBytes = 10; }, false,
       bodyTooLargeText(10)},
      {"description over the size cap", [](UpdateSettings& s) { s.maxDescriptionBytes = 10; }, false,
       bodyTooLargeText(10)},
      {"certificate not trusted", [](UpdateSettings& s) { s.caFile.reset(); }, false, "SSL certificate problem"},
      {"plain HTTP package", [](UpdateSettings&) {}, false, "Protocol \"http\""},
      {"plain HTTP endpoint", [](UpdateSettings& s) { s.endpoints = {"http://127.0.0.1:1/d/good.json"}; }, false,
       kInsecureEndpoint},
      {"no endpoint", [](UpdateSettings& s) { s.endpoints.clear(); }, false, kNoEndpoints},
  };
  // Paired with cases by index, so a new row above needs an entry here at the same position. In
  // http.json the description itself arrives over HTTPS and only the package URL is plain HTTP.
  const char* descriptions[] = {"stall.json", "good.json", "good.json", "good.json", "http.json", "good.json",
                                "good.json"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto& c = cases[i];
    auto host_ = std::make_shared<LoopbackHost>();
    LoopbackHost& host = *host_;
    host.settings = settingsFor(descriptions[i]);
    c.edit(host.settings);
    auto started = std::chrono::steady_clock::now();
    auto a = installUpdateCommand(host);
    ASSERT_TRUE(a.has_value()) << c.name;
    EXPECT_FALSE(a->ok) << c.name;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(a->value.rfind(c.errorStart, 0), 0u) << c.name << ": " << a->value;
    EXPECT_EQ(host.starter.starts, 0) << c.name;
    // Leaves a slow machine ample room over the one-second stall limit, yet fails if the stalled
    // transfer is held much longer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.name;
  }
}

TEST_F(Loopback, SilentServerCannotHoldTheCheckFlag) {
  // A port that takes connections into its backlog and never answers: the TLS handshake stalls.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind() picks a free one and getsockname() below reads it back for the
  // URL.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  auto host_ = std::make_shared<LoopbackHost>();
  LoopbackHost& host = *host_;
  UpdateFlags flags;
  host.settings = settingsFor("good.json");
  host.settings.endpoints = {"https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/latest.json"};
  // The kernel completes the TCP connection without accept(), so the client's own time limit has
  // to end the wait for the handshake.
  host.settings.connectTimeoutSecs = 1;
  auto started = std::chrono::steady_clock::now();
  maybeCheckUpdate(host_, flags, "show", kShowCheckIntervalSecs);
  host.runThreads();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // The failed check must have cleared the flag by the time its thread body returns.
  EXPECT_FALSE(flags.checking.load());
  auto log = host.logMessages();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("show: check failed: ", 0), 0u) << log[0];
  close(fd);
}
