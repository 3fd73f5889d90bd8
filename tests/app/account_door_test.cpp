// The controller's backend: client requests leave as "fetch" effects and come back as "fetched"
// events, the refresh is a named timer, the settings gate warns on the console, and the account
// door drives the shared client by name.
#include <gtest/gtest.h>

#include "../account/scripted_net.h"
#include "app/core.h"
#include "app_fixture.h"

using namespace tivra;
using tivra::testing::AppDriver;
using tivra::testing::authReply;
using tivra::testing::Seen;
using tivra::testing::token;

namespace {

// Drives the account door by passing a named operation as JSON and reading two results: the answer
// text and the frame of effects the app wants carried out. No network is involved; a fetch effect
// carries a req number, and the client goes on once the test sends a fetched event with that
// number. A call's answer is written before any reply has arrived, so tests ask for the state
// again afterwards. Settings must be given through setServer first, or the account counts as not
// configured and no request leaves.
std::string call(App& app, const std::string& argJson, Seen* frame = nullptr) {
  rapidjson::Document arg;
  arg.Parse(argJson.c_str());
  std::string answer;
  protocol::Frame f = app.accountCall(arg, answer);
  if (frame) *frame = Seen(f);
  return answer;
}

// Strings read from the result live only as long as the document, so a temporary one must be
// compared or copied within the same expression.
rapidjson::Document parse(const std::string& text) {
  rapidjson::Document d;
  d.Parse(text.c_str());
  return d;
}

// The role inside the key is what matters: anon is accepted, while service_role is refused further
// down.
const std::string kKey = token(R"({"role":"anon"})");

}  // namespace

TEST(AccountDoor, RequestsAreEffectsAndRepliesAreEvents) {
  AppDriver d;
  d.app.setServer({"http://127.0.0.1:5400", kKey});
  Seen frame(protocol::Frame{});
  // signedIn is still false in this answer because the sign-in has only been queued as an effect.
  auto state = parse(call(d.app, R"({"op":"signIn","email":"a@b.kr","password":"pw12345678"})", &frame));
  EXPECT_TRUE(state["configured"].GetBool());
  EXPECT_FALSE(state["signedIn"].GetBool());
  auto fetches = frame.effects("fetch");
  ASSERT_EQ(fetches.size(), 1u);
  auto f = parse(fetches[0]);
  EXPECT_EQ(std::string(f["url"].GetString()), "http://127.0.0.1:5400/auth/v1/token?grant_type=password");
  EXPECT_EQ(std::string(f["method"].GetString()), "POST");
  EXPECT_EQ(std::string(f["headers"]["apikey"].GetString()), kKey);
  EXPECT_EQ(std::string(f["body"].GetString()), R"({"email":"a@b.kr","password":"pw12345678"})");
  long req = f["req"].GetInt64();

  // The reply body is itself JSON but travels as a string inside the event, hence the extra
  // quoting.
  Seen answered = d.send(R"({"type":"fetched","req":)" + std::to_string(req) + R"(,"ok":true,"status":200,"body":)" +
                         json::quote(authReply("at", "rt", 600)) + "}");
  auto timers = answered.effects("setTimer");
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(parse(timers[0])["name"].GetString(), std::string("account.refresh"));
  // The refresh is set a minute early: 600 seconds less 60 is 540'000 ms.
  EXPECT_EQ(parse(timers[0])["ms"].GetDouble(), 540'000);
  EXPECT_TRUE(d.mem.storage.get("omsel.account.session.v1"));
  state = parse(call(d.app, R"({"op":"state"})"));
  EXPECT_TRUE(state["signedIn"].GetBool());
  EXPECT_EQ(state["userId"].GetString(), std::string("u1"));
  EXPECT_TRUE(state["last"]["done"].GetBool());
  EXPECT_TRUE(state["last"]["ok"].GetBool());

  // The refresh timer fires as a timer event and sends the refresh.
  Seen fired = d.send(R"({"type":"timer","name":"account.refresh"})");
  auto refresh = fired.effects("fetch");
  ASSERT_EQ(refresh.size(), 1u);
  EXPECT_EQ(parse(refresh[0])["url"].GetString(), std::string("http://127.0.0.1:5400/auth/v1/token?grant_type=refresh_token"));
  // A failed request: no reply arrived. The session stays and the retry is armed.
  Seen failed = d.send(R"({"type":"fetched","req":)" + std::to_string(parse(refresh[0])["req"].GetInt64()) +
                       R"(,"ok":false,"status":0,"body":null})");
  ASSERT_EQ(failed.effects("setTimer").size(), 1u);
  // After a failure the wait is a fixed 30 seconds here, not a new count from the token's
  // lifetime.
  EXPECT_EQ(parse(failed.effects("setTimer")[0])["ms"].GetDouble(), 30'000);
  // An answer nobody waits for changes nothing.
  EXPECT_TRUE(d.send(R"({"type":"fetched","req":999,"ok":true,"status":200,"body":"{}"})").effects("fetch").empty());

  Seen rpcFrame(protocol::Frame{});
  // The failed refresh does not hold up later calls: the rpc's fetch is already in this frame.
  call(d.app, R"({"op":"rpc","fn":"me","args":{}})", &rpcFrame);
  auto rpc = parse(rpcFrame.effects("fetch").at(0));
  d.send(R"({"type":"fetched","req":)" + std::to_string(rpc["req"].GetInt64()) +
         R"(,"ok":true,"status":200,"body":"{\"id\":\"u1\"}"})");
  state = parse(call(d.app, R"({"op":"state"})"));
  EXPECT_EQ(state["last"]["op"].GetString(), std::string("rpc"));
  // The rpc's body arrives as text and is kept parsed under last.json.
  EXPECT_EQ(state["last"]["json"]["id"].GetString(), std::string("u1"));
}

TEST(AccountDoor, WithoutUsableSettingsNothingIsSent) {
  // setServer is not called here, so the account has no settings.
  AppDriver preview;
  Seen frame(protocol::Frame{});
  auto state = parse(call(preview.app, R"({"op":"signIn","email":"a@b.kr","password":"x"})", &frame));
  EXPECT_FALSE(state["configured"].GetBool());
  EXPECT_TRUE(frame.effects("fetch").empty());
  EXPECT_TRUE(frame.effects("log").empty());  // a preview build is no problem

  AppDriver service;
  // A refused key blocks sending just as having no settings does, but it also leaves a warning on
  // the console.
  service.app.setServer({"https://x.supabase.co", token(R"({"role":"service_role"})")});
  call(service.app, R"({"op":"signIn","email":"a@b.kr","password":"x"})", &frame);
  EXPECT_TRUE(frame.effects("fetch").empty());
  auto logs = frame.effects("log");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(parse(logs[0])["text"].GetString(),
            std::string("[서버 설정] service_role(비밀) 키가 들어 있습니다. 앱에는 anon(공개) 키만 넣으세요 — 오류 신고 · 사용량은 보내지 않습니다."));
  call(service.app, R"({"op":"state"})", &frame);
  EXPECT_TRUE(frame.effects("log").empty());  // told once
}

TEST(AccountDoor, FilePagesKeepTheSessionInTheTab) {
  protocol::EnvFlags flags;
  flags.file = true;
  MemoryEnv mem;
  MemoryStorage tab;
  // Stands for a session that an earlier run left in the lasting storage.
  mem.storage.set("omsel.account.session.v1", "left over");
  Env env = mem.env();
  // Env keeps a pointer, so tab has to outlive the app; being declared before it ensures that.
  env.session = &tab;
  App app(tivra::testing::sampleData(), env, flags);
  app.start();
  app.setServer({"http://localhost:1", kKey});
  ASSERT_NE(app.accountSupa(), nullptr);
  // The leftover must be gone from the lasting storage once the account client exists, since a
  // file page keeps its session in the tab's storage.
  EXPECT_FALSE(mem.storage.get("omsel.account.session.v1"));
}

TEST(AccountDoor, CoreTakesTheSettingsBeforeStart) {
  MemoryEnv mem;
  Core core(mem.env());
  // An empty account call gets an error as its answer, and the core still accepts the server
  // settings afterwards.
  EXPECT_NE(core.call("account", "{}").find("error"), std::string::npos);
  EXPECT_EQ(core.call("server", R"({"url":"http://127.0.0.1:9","anonKey":")" + kKey + "\"}"), R"({"ok":true})");
}
