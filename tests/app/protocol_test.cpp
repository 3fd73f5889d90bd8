// The page's events and the JSON written back from them: numbers as JavaScript reads and writes
// them, requests nested far too deep refused with an error, and values of any depth written back
// without recursion.
#include "app/protocol.h"

#include <string>

#include <gtest/gtest.h>

#include "app/core.h"
#include "app/memory_env.h"
#include "lib/data/json.h"

namespace tivra {
namespace {

std::string nested(size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(ProtocolEvents, NumbersAsJavaScriptReadsThem) {
  auto e = protocol::readEvent(R"({"type":"host","req":3e0,"ok":true,"value":0e43,"env":{"width":0.0e43}})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->req, 3);
  EXPECT_EQ(e->valueJson, "0");
  ASSERT_TRUE(e->env);
  EXPECT_EQ(e->env->width, 0);  // not 1.5e26
  // Written back as JSON.stringify writes them: no finite number is null, -0 is 0.
  auto big = protocol::readEvent(R"({"type":"host","req":1,"value":[1e400,-0.0e9,1e21,0.1,-5,"\u00e9"]})");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->valueJson, "[null,0,1e+21,0.1,-5,\"\xC3\xA9\"]");
  EXPECT_EQ(big->keyCode, 0);
  auto key = protocol::readEvent(R"({"type":"key","key":"Enter","keyCode":1.3e1})");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->keyCode, 13);
}

TEST(ProtocolEvents, FarTooDeepRequestsAreRefused) {
  // An event or a call nested 100,000 deep: an error (or no event), never a crash.
  std::string deep = nested(100000);
  EXPECT_FALSE(protocol::readEvent("{\"type\":\"host\",\"req\":1,\"value\":" + deep + "}"));
  MemoryEnv mem;
  Core core{mem.env()};
  EXPECT_EQ(core.dispatch("{\"type\":\"start\",\"value\":" + deep + "}"),
            "{\"prevent\":false,\"regions\":[],\"classes\":[],\"attrs\":[],\"effects\":[]}");
  std::string answer = core.call("plan", deep);
  EXPECT_EQ(answer.rfind("{\"error\":\"bad argument: nesting deeper than 1000 levels", 0), 0u) << answer;
  // A value within the bound is taken and written back whole.
  auto ok = protocol::readEvent("{\"type\":\"host\",\"req\":1,\"value\":" + nested(999) + "}");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->valueJson, nested(999));
}

TEST(JsonWrite, AnyDepthWithoutRecursion) {
  // Data files may nest deeper than requests; writing them back never uses the call stack.
  rapidjson::Document d;
  std::string deep = nested(200000, R"({"a":[{}],"b":"x"})");
  ASSERT_TRUE(json::parse(deep, d));
  EXPECT_EQ(json::write(d), deep);
}

TEST(ProtocolEffects, WhatReadsTheLayoutCanWaitForTheNextFrame) {
  namespace P = protocol;
  struct Case {
    P::Effect effect;
    bool reads;
  };
  const Case cases[] = {
      {P::scroll("#detail", "top"), true},
      {P::fit("#detail table.wt", "blocks", false), true},
      {P::fitBrands("#detail .brand-row2"), true},
      {P::stickyTop("#detail article.doc", {"header.top"}, "--toc-top"), true},
      {P::positions("spy", "#detail .sec", std::nullopt), true},
      {P::focus("#q", false), false},
      {P::scrollTo(0), false},
      {P::measure("pbar", "#pbar"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(P::readsLayout(c.effect), c.reads) << c.effect.json;
  P::Effect once = P::late(P::fit("#detail table.wt", "blocks", false));
  EXPECT_EQ(P::late(once).json, once.json);
  EXPECT_EQ(once.json, "{\"late\":true,\"kind\":\"fit\",\"sel\":\"#detail table.wt\",\"cls\":\"blocks\",\"always\":false}");
}

}  // namespace
}  // namespace tivra
