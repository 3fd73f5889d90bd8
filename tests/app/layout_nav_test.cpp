// The compact layout's history, the host's shown event, the brand drag, the window controls, the
// wanted width and the three columns.
#include "../account/scripted_net.h"
#include "app_fixture.h"
#include "lib/layout/layout.h"

namespace tivra::testing {
namespace {

using P = protocol::EnvFlags;

// A width of 380 puts the app in the compact layout. The desktop flag stands for running inside
// the desktop host, which the window tests below need.
P compactFlags(bool desktop = false) {
  P f;
  f.width = 380;
  f.desktop = desktop;
  return f;
}

// One history effect as a test wants to see it. The entry stays empty when the effect carries no
// state object, so a test may read through it for a push or a replace but not count on it for a
// back.
struct Hist {
  std::string op;
  std::optional<NavEntry> entry;
};
// Keeps the effects in the order they were sent, which the tests rely on when a replace has to
// come before a push. The state is written out as JSON again and read with readNavEntry, so it
// comes back as the same type that navJson takes.
std::vector<Hist> history(const Seen& s) {
  std::vector<Hist> out;
  for (const std::string& h : s.effects("history")) {
    rapidjson::Document d;
    d.Parse(h.c_str());
    Hist x{d["op"].GetString(), std::nullopt};
    if (d["state"].IsObject()) x.entry = readNavEntry(json::write(d["state"]));
    out.push_back(x);
  }
  return out;
}
// Plays the browser's part of a back or forward move: the app gets the entry it once stored. No
// scroll position is sent along; tests that need one build the event themselves.
std::string popJson(const NavEntry& e) { return "{\"type\":\"pop\",\"state\":" + navJson(e) + "}"; }
// Both marks must be in the same effect: a focus on the search box without selecting its text does
// not count.
bool hasFocusSelect(const Seen& s) {
  for (const std::string& f : s.effects("focus"))
    if (f.find("\"sel\":\"#q\"") != std::string::npos && f.find("\"select\":true") != std::string::npos) return true;
  return false;
}

// Walks one round trip: home, list, item, back to the list, back to home. The depth d grows by one
// with each push, from 1 for the list to 2 for the item, and the entries caught on the way in are
// sent back as pop events on the way out.
TEST(CompactHistory, ListItemBackAndHome) {
  AppDriver d(compactFlags());
  Seen typed = d.type("감기");
  auto h = history(typed);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].op, "push");
  EXPECT_EQ(h[0].entry->s, "list");
  EXPECT_EQ(h[0].entry->q, "감기");
  EXPECT_EQ(h[0].entry->d, 1);
  EXPECT_TRUE(history(d.type("감기약")).empty());  // still the list: nothing more is pushed
  // Puts the first query back, so that the hits and the entry checked below belong to it and not
  // to the longer one.
  d.type("감기");
  ASSERT_FALSE(d.app.state().hits.empty());
  // A copy, not a reference: the events that follow may change the hits in the app's state.
  const Hit row = d.app.state().hits.front();
  // A click on a row opens it at once in the compact layout.
  Seen opened = d.click("[{\"tag\":\"button\",\"data\":{\"open\":" + json::quote(row.kind + ":" + row.id) + ",\"hit\":\"0\"}}]");
  ASSERT_TRUE(d.app.state().view);
  h = history(opened);
  ASSERT_EQ(h.size(), 2u);
  // The order matters. A replace acts on the current history entry, so it has to come while that
  // is still the list; after the push it would overwrite the item.
  EXPECT_EQ(h[0].op, "replace");  // the list entry keeps its query for the way back
  EXPECT_EQ(h[0].entry->q, "감기");
  EXPECT_EQ(h[1].op, "push");
  EXPECT_EQ(h[1].entry->s, "item");
  EXPECT_EQ(h[1].entry->back, "목록");
  EXPECT_EQ(h[1].entry->d, 2);
  EXPECT_NE(d.detail.find("data-nav-back"), std::string::npos);
  EXPECT_NE(d.detail.find("뒤로: 목록"), std::string::npos);
  // The system back lands on the list with the query selected in full.
  Seen back = d.send(popJson(*h[0].entry));
  EXPECT_FALSE(d.app.state().view);
  EXPECT_EQ(d.app.state().query, "감기");
  // The query and the text of the search box are separate values, and the way back has to restore
  // both.
  EXPECT_EQ(d.app.boxText(), "감기");
  EXPECT_TRUE(hasFocusSelect(back));
  // Back again: home.
  d.box = d.app.boxText();
  d.send(popJson(navHome()));
  EXPECT_EQ(d.app.state().query, "");
  EXPECT_EQ(d.app.boxText(), "");
  EXPECT_EQ(d.app.nav().s, "home");
}

// Gives the target heights in the order they were sent. An empty result means that the frame did
// not move the window at all, which some tests ask for.
std::vector<double> scrollsTo(const Seen& s) {
  std::vector<double> out;
  for (const std::string& e : s.effects("scrollTo")) {
    rapidjson::Document d;
    d.Parse(e.c_str());
    out.push_back(d["y"].GetDouble());
  }
  return out;
}

TEST(CompactHistory, TheWayBackRestoresTheScrollPosition) {
  AppDriver d(compactFlags());
  d.type("감기");
  const Hit row = d.app.state().hits.front();
  // The list was scrolled to 640 when the row was tapped: its entry keeps that for the way back,
  // and the new screen starts at the top.
  Seen opened = d.send("{\"type\":\"click\",\"scrollY\":640,\"path\":[{\"tag\":\"button\",\"data\":{\"open\":" +
                       json::quote(row.kind + ":" + row.id) + ",\"hit\":\"0\"}}]}");
  auto h = history(opened);
  // Opening the row saves the list and adds the item: entry 0 is the list with its 640, entry 1
  // the new screen.
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].entry->y, 640);
  EXPECT_EQ(scrollsTo(opened), std::vector<double>{0});
  // The screen was read down to 1200; the timer that saves the entry notes it.
  d.send(R"({"type":"timer","name":"nav-save","scrollY":1200})");
  EXPECT_EQ(d.app.nav().y, 1200);
  // Back: the list again at 640; forward: the screen at 1200.
  NavEntry list = *h[0].entry;
  // The event's own scrollY, 1200, is where the item was left, not where to go. The target, 640,
  // comes from the entry's state.
  Seen back = d.send("{\"type\":\"pop\",\"scrollY\":1200,\"state\":" + navJson(list) + "}");
  EXPECT_EQ(scrollsTo(back), std::vector<double>{640});
  // The driver holds its own copy of the box text, which is set to what the app shows after the
  // way back before the next event is sent.
  d.box = d.app.boxText();
  NavEntry item = *h[1].entry;
  // This entry was caught when the screen opened, before the timer noted 1200, so the test writes
  // the later position into it by hand.
  item.y = 1200;
  Seen forward = d.send("{\"type\":\"pop\",\"scrollY\":640,\"state\":" + navJson(item) + "}");
  ASSERT_FALSE(scrollsTo(forward).empty());
  // A forward move may scroll more than once, and the last position is the one that stands.
  EXPECT_EQ(scrollsTo(forward).back(), 1200);
  // Redraws of the same screen never move it; wider layouts never scroll the window.
  EXPECT_TRUE(scrollsTo(d.send(R"({"type":"timer","name":"nav-save"})")).empty());
  AppDriver wide;
  wide.type("감기");
  EXPECT_TRUE(scrollsTo(wide.enter("감기")).empty());
}

// No save timer is sent between opening the screen and hiding the page, so the position 333 can
// come only from the hidden event itself. The entry must still name the drug afterwards.
TEST(CompactHistory, HidingThePageSavesTheEntryWithItsScroll) {
  AppDriver d(compactFlags());
  d.enter("모르핀");
  ASSERT_EQ(d.app.nav().s, "item");
  d.send(R"({"type":"hidden","scrollY":333})");
  EXPECT_EQ(d.app.nav().y, 333);
  EXPECT_EQ(d.app.nav().kind, "drug");
}

// Emptying the box asks for a step back instead of pushing a home entry, so the history does not
// grow with each search that is typed and deleted.
TEST(CompactHistory, DeletingTheQueryPopsTheListEntry) {
  AppDriver d(compactFlags());
  d.type("감기");
  Seen cleared = d.type("");
  auto h = history(cleared);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].op, "back");
  // The back effect is just a request. The test answers it with the pop a browser would send, and
  // the app must take that as the end of its own move and not start another.
  Seen popped = d.send(popJson(navHome()));
  EXPECT_TRUE(history(popped).empty());  // the controller's own back move pushes nothing
  EXPECT_EQ(d.app.nav().d, 0);
}

TEST(CompactHistory, EscOnAScreenGoesBackAndWideLayoutsPushNothing) {
  AppDriver d(compactFlags());
  d.enter("모르핀");
  ASSERT_TRUE(d.app.state().view);
  auto h = history(d.key("Escape", "", false, false));
  // Esc uses the same way back as the browser's button, so the history and the screen stay in
  // step.
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].op, "back");
  AppDriver wide;
  wide.type("감기");
  EXPECT_TRUE(history(wide.enter("모르핀")).empty());
}

// By the time a pop arrives the browser has already left the item's entry. To keep the screen and
// close the dialog alone, the app has to push the item again; otherwise the next back would skip a
// step.
TEST(CompactHistory, TheBackMoveClosesASettingsDialogFirst) {
  AppDriver d(compactFlags());
  d.enter("모르핀");
  auto item = d.app.nav();
  d.click(R"([{"tag":"button","data":{"settings":""}}])");
  ASSERT_TRUE(d.app.state().settings);
  // The entry below the item, built by hand: the list for the same query, one level less deep.
  NavEntry list;
  list.s = "list";
  list.q = "모르핀";
  list.d = item.d - 1;
  Seen s = d.send(popJson(list));
  EXPECT_FALSE(d.app.state().settings);
  ASSERT_TRUE(d.app.state().view);  // the screen stays
  auto h = history(s);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].op, "push");
  EXPECT_EQ(h[0].entry->kind, item.kind);
}

// A query that holds patient data, here an age or a weight, is dropped when a stored entry is read
// at the start. For "20kg 감기" the query ends up empty and home is shown, while plain "감기" comes
// back as a list.
TEST(CompactHistory, AReloadNeverRevivesAPatientsSearch) {
  struct Case {
    std::string q, wantQuery;
  } cases[] = {{"5세 여아 감기", ""}, {"감기", "감기"}, {"20kg 감기", ""}};
  for (const Case& c : cases) {
    // Each case has its own storage, so what one start saves cannot reach the next.
    MemoryEnv mem;
    App app(sampleData(), mem.env(), compactFlags());
    NavEntry e;
    e.s = "list";
    e.q = c.q;
    e.d = 1;
    Seen s(app.start(navJson(e)));
    EXPECT_EQ(app.state().query, c.wantQuery) << c.q;
    EXPECT_EQ(app.nav().s, c.wantQuery.empty() ? "home" : "list") << c.q;
    // The depth is taken from the entry even when its query was dropped and home is shown.
    EXPECT_EQ(app.nav().d, 1);
  }
  // An item entry opens its screen again; one that no longer exists shows home.
  MemoryEnv mem;
  App app(sampleData(), mem.env(), compactFlags());
  app.start(R"({"er":1,"d":2,"s":"item","kind":"card","id":"c_anaphylaxis","back":"목록","y":0})");
  ASSERT_TRUE(app.state().view);
  EXPECT_EQ(app.state().view->id, "c_anaphylaxis");
  MemoryEnv mem2;
  App gone(sampleData(), mem2.env(), compactFlags());
  gone.start(R"({"er":1,"d":2,"s":"item","kind":"card","id":"c_nothing","y":0})");
  // The id matches no card, so the start must end without a view instead of failing on the lookup.
  EXPECT_FALSE(gone.state().view);
}

// Clipboard text becomes a search only if it passes the checks in the table. The limits show in
// the cases: a text of 41 characters is refused, and so is a line feed between words, while one at
// the end is trimmed away first.
TEST(ShownEvent, ClipboardSearchTable) {
  struct Case {
    std::string clip;
    bool searched;
  } cases[] = {
      {"감기", true},
      {"  모르핀 \n", true},     // trimmed first; the line feed was outside
      {"홍길동", false},          // a name: three syllables, no digit, no row
      {std::string(41, 'a'), false},
      {"감기\n모르핀", false},
  };
  for (const Case& c : cases) {
    AppDriver d(compactFlags(true));
    // The switch is turned on in each case, as a new driver starts with clipboard search off; the
    // last part of the test relies on that.
    d.send(R"({"type":"change","checked":true,"path":[{"tag":"input","data":{"clipsearch":""}}]})");
    Seen s = d.send("{\"type\":\"shown\",\"hotkey\":true,\"clip\":" + json::quote(c.clip) + "}");
    EXPECT_EQ(!d.app.state().query.empty(), c.searched) << c.clip;
    // The box is focused and its text selected whether or not the clipboard was searched.
    EXPECT_TRUE(hasFocusSelect(s)) << c.clip;
    EXPECT_EQ(s.effects("global").size(), c.searched ? 2u : 1u) << c.clip;  // the show time (and the search time)
  }
  // Clipboard search off: nothing is searched.
  AppDriver off(compactFlags(true));
  off.send(R"({"type":"shown","hotkey":true,"clip":"감기"})");
  EXPECT_EQ(off.app.state().query, "");
}

// The same clipboard text that is searched in the table above must be left alone here, though the
// switch is on. There is exactly one focus effect, so the search box does not compete with the
// chat's input.
TEST(ShownEvent, WithTheChatOpenFocusesTheChatAndNeverSearches) {
  AppDriver d(compactFlags(true), ServerConfig{"http://127.0.0.1:5400", testing::token(R"({"role":"anon"})")});
  d.send(R"({"type":"change","checked":true,"path":[{"tag":"input","data":{"clipsearch":""}}]})");
  d.click(R"([{"tag":"button","data":{"aiHeader":""}}])");
  Seen s = d.send(R"({"type":"shown","hotkey":true,"clip":"감기"})");
  EXPECT_EQ(d.app.state().query, "");
  ASSERT_EQ(s.effects("focus").size(), 1u);
  EXPECT_NE(s.effects("focus")[0].find("#aichat [data-ai-in]"), std::string::npos);
}

// The distance is the sum of both directions, not the straight line. From (100,100) to (102,101)
// is 2 + 1 = 3 and still a click; to (102,102) is 2 + 2 = 4 and a drag, though the straight line
// is under 3 pixels.
TEST(BrandDrag, ThreePixelsGoHomeFourMoveTheWindow) {
  AppDriver d(compactFlags(true));
  d.enter("모르핀");
  ASSERT_TRUE(d.app.state().view);
  // The button stays 0 in each event, the main one; buttons tells whether it is held, 1 during the
  // press and 0 at the release.
  auto brand = [&](const char* what, int x, int y, int buttons) {
    return d.send(std::string("{\"type\":\"brand\",\"what\":\"") + what + "\",\"x\":" + std::to_string(x) + ",\"y\":" +
                  std::to_string(y) + ",\"button\":0,\"buttons\":" + std::to_string(buttons) + "}");
  };
  // The path runs from the innermost element outwards. The click lands on a span without data, so
  // the home action has to be found on its parent.
  const char* homeClick = R"([{"tag":"span","data":{}},{"tag":"div","cls":"brand","data":{"home":""}}])";
  Seen down = brand("down", 100, 100, 1);
  EXPECT_TRUE(down.prevent());
  EXPECT_EQ(down.effects("track").size(), 1u);
  // Three pixels away the window must not start to move yet, or a slightly unsteady click would
  // never go home.
  EXPECT_TRUE(brand("move", 102, 101, 1).effects("host").empty());
  brand("up", 102, 101, 0);
  d.click(homeClick);
  EXPECT_FALSE(d.app.state().view);  // a click: home
  d.enter("모르핀");
  brand("down", 100, 100, 1);
  Seen moved = brand("move", 102, 102, 1);
  ASSERT_EQ(moved.effects("host").size(), 1u);
  EXPECT_NE(moved.effects("host")[0].find("startDragging"), std::string::npos);
  d.click(homeClick);
  EXPECT_TRUE(d.app.state().view);  // the click that ends the drag does not go home
}

// The pin changes at once, before the host has answered. The answer is matched by its request
// number: a refusal puts the old value back and shows a message, an acceptance lets the new one
// stand and stores it in the preferences.
TEST(WindowControls, PinIsOptimisticAndCorrectedOnRefusal) {
  AppDriver d(compactFlags(true));
  bool was = d.app.onTop();
  Seen s = d.click(R"([{"tag":"button","data":{"win":"top"}}])");
  EXPECT_EQ(d.app.onTop(), !was);
  rapidjson::Document h;
  h.Parse(s.effects("host").front().c_str());
  EXPECT_STREQ(h["op"].GetString(), "setAlwaysOnTop");
  // The number is read from the effect, not assumed, because the answer has to name the request it
  // belongs to.
  long req = h["req"].GetInt64();
  d.send("{\"type\":\"host\",\"req\":" + std::to_string(req) + ",\"ok\":false,\"value\":null}");
  EXPECT_EQ(d.app.onTop(), was);
  EXPECT_EQ(d.app.state().toast, "항상 위 설정을 바꾸지 못했습니다");
  Seen again = d.click(R"([{"tag":"button","data":{"win":"top"}}])");
  // The second click is a new request with its own number, so the document is parsed again.
  h.Parse(again.effects("host").front().c_str());
  d.send("{\"type\":\"host\",\"req\":" + std::to_string(h["req"].GetInt64()) + ",\"ok\":true,\"value\":true}");
  EXPECT_EQ(d.app.onTop(), !was);
  EXPECT_EQ(d.app.prefs().alwaysOnTop, !was);
}

TEST(WindowShape, TheWantedWidthIsAnnouncedOnceAndTheShapeToggles) {
  // Inside the desktop host the window widens; it is announced at start and on every change only.
  MemoryEnv mem;
  App app(sampleData(), mem.env(), compactFlags(true));
  Seen start(app.start());
  // One column is the wanted width of the compact shape, and the start announces it exactly once.
  ASSERT_EQ(start.effects("cols").size(), 1u);
  EXPECT_NE(start.effects("cols")[0].find("\"cols\":1"), std::string::npos);
  auto key = R"({"type":"key","key":"W","code":"KeyW","keyCode":87,"ctrl":true,"shift":true,"path":[{"tag":"body","data":{}}]})";
  Seen wide(app.handle(*protocol::readEvent(key)));
  ASSERT_EQ(wide.effects("cols").size(), 1u);
  EXPECT_NE(wide.effects("cols")[0].find("\"cols\":2"), std::string::npos);
  // Both the shape and the number of columns are stored. Switching back removes the shape's key
  // instead of storing another value.
  EXPECT_EQ(mem.storage.get(LAYOUT_KEY), std::optional<std::string>("wide"));
  EXPECT_EQ(mem.storage.get(COLS_KEY), std::optional<std::string>("2"));
  EXPECT_EQ(app.state().toast, "");
  Seen back(app.handle(*protocol::readEvent(key)));
  EXPECT_NE(back.effects("cols")[0].find("\"cols\":1"), std::string::npos);
  EXPECT_FALSE(mem.storage.get(LAYOUT_KEY));
  // A browser tab that nothing can resize says so.
  AppDriver tab;
  Seen t = tab.send(key);
  // The key is taken from the browser even though the tab cannot be resized.
  EXPECT_TRUE(t.prevent());
  EXPECT_EQ(tab.app.state().toast, "창을 직접 넓혀 주세요 — 이 창은 폭을 바꿀 수 없습니다");
  // The stored shape comes back at the next start.
  MemoryEnv kept;
  kept.storage.set(LAYOUT_KEY, "wide");
  App again(sampleData(), kept.env(), compactFlags(true));
  EXPECT_NE(Seen(again.start()).effects("cols")[0].find("\"cols\":2"), std::string::npos);
}

TEST(WindowShape, ThreeColumnsFollowTheWidth) {
  P f;
  f.width = 1300;
  AppDriver d(f);
  d.enter("모르핀");
  // The result has three states: on, off, or empty when the frame does not mention the class. An
  // empty one is equal to neither true nor false, so a frame that leaves the class out fails the
  // checks below. If it is named more than once, the last one counts.
  auto wide3 = [](const Seen& s) -> std::optional<bool> {
    std::optional<bool> on;
    for (const auto& c : s.doc["classes"].GetArray())
      if (std::string("wide3") == c["name"].GetString()) on = c["on"].GetBool();
    return on;
  };
  EXPECT_EQ(wide3(d.key("Escape", "", false, false)), false);  // the screen closed
  d.enter("모르핀");
  // The width is the same as before. The event serves to get a frame that states the class while a
  // screen is open; the next one, at 1200, is too narrow for three columns.
  EXPECT_EQ(wide3(d.send(R"({"type":"resize","env":{"width":1300}})")), true);
  EXPECT_EQ(wide3(d.send(R"({"type":"resize","env":{"width":1200}})")), false);
}

TEST(WindowShape, ThreeColumnsPutTheOutlineInTheListColumn) {
  P f;
  f.width = 1300;
  AppDriver d(f);
  d.enter("모르핀");
  ASSERT_TRUE(d.app.state().view);
  // One outline entry per index button of the document, in its order.
  ASSERT_NE(d.detail.find("<nav class=\"toc\""), std::string::npos);
  EXPECT_NE(d.side.find("data-side-list"), std::string::npos);
  EXPECT_NE(d.side.find("모르핀"), std::string::npos);
  // Collects the values of one attribute in page order, as raw text between the quotes. In <b
  // x="ab"> the key x=" is found at 3 and is 3 long, so the value starts at 6; the closing quote
  // is at 8 and the length is 8 - 3 - 3 = 2, giving ab.
  auto values = [](const std::string& html, const std::string& attr) {
    std::vector<std::string> out;
    std::string key = attr + "=\"";
    for (size_t at = html.find(key); at != std::string::npos; at = html.find(key, at + 1))
      out.push_back(html.substr(at + key.size(), html.find('"', at + key.size()) - at - key.size()));
    return out;
  };
  size_t nav = d.detail.find("<nav class=\"toc\"");
  std::vector<std::string> outline = values(d.side, "data-outline");
  ASSERT_FALSE(outline.empty());
  // Searches just the part up to the closing tag of the index, so that the same attribute
  // elsewhere in the document cannot add entries. Comparing whole vectors checks the order as well
  // as the names.
  EXPECT_EQ(values(d.detail.substr(nav, d.detail.find("</nav>", nav) - nav), "data-toc"), outline);
  EXPECT_EQ(d.side.find("nav-item"), std::string::npos);
  // "목록" brings the topic list back for this screen; the next opening shows the outline again.
  d.click(R"([{"tag":"button","data":{"sideList":""}}])");
  // The two marks exclude each other: nav-item stands for the topic list, data-side-list for the
  // outline with its button back to the list.
  EXPECT_NE(d.side.find("nav-item"), std::string::npos);
  EXPECT_EQ(d.side.find("data-side-list"), std::string::npos);
  d.enter("아세트아미노펜");
  ASSERT_TRUE(d.app.state().view);
  EXPECT_EQ(d.app.state().view->kind, "drug");
  EXPECT_NE(d.side.find("data-side-list"), std::string::npos);
  // Narrower than 1280 pixels: the list again.
  d.send(R"({"type":"resize","env":{"width":1200}})");
  EXPECT_NE(d.side.find("nav-item"), std::string::npos);
  EXPECT_EQ(d.side.find("data-outline"), std::string::npos);
}

// A device storage that reads nothing back (private browsing with storage turned off).
class ForgetfulStorage : public Storage {
 public:
  // Writes are dropped without an error, so the app can find out only by reading a value back
  // after storing it.
  std::optional<std::string> get(std::string_view) override { return std::nullopt; }
  void set(std::string_view, std::string_view) override {}
  void remove(std::string_view) override {}
};

// Tells three outcomes apart: empty when the frame does not touch this layer, its HTML when it is
// shown, and "(removed)" when the effect carries no text, which takes the layer down.
std::optional<std::string> a2hsLayer(const Seen& s) {
  for (const std::string& l : s.effects("layer"))
    if (l.find("\"id\":\"a2hs\"") != std::string::npos) {
      rapidjson::Document d;
      d.Parse(l.c_str());
      return d["html"].IsString() ? std::string(d["html"].GetString()) : std::string("(removed)");
    }
  return std::nullopt;
}

std::vector<std::string> sbValues(const Seen& s) { return s.styleValues("--sb"); }
// Empty when the frame does not mention the class; otherwise the last value given for it.
std::optional<bool> kbClass(const Seen& s) {
  std::optional<bool> on;
  for (const auto& c : s.doc["classes"].GetArray())
    if (std::string("kb") == c["name"].GetString()) on = c["on"].GetBool();
  return on;
}

// The cases run on one driver, so each starts from the height before it. 80 is still down and 81
// is up; below the limit the property is 0px, a negative height included, and 300.4 is written as
// whole pixels.
TEST(TouchKeyboard, UpAbove80PixelsOnlyOnTouchPhones) {
  P touch = compactFlags();
  touch.coarse = true;
  AppDriver d(touch);
  struct Case {
    double keyboard;
    bool up;
    const char* sb;
  } cases[] = {{300.4, true, "300px"}, {80, false, "0px"}, {81, true, "81px"}, {-12, false, "0px"}};
  for (const Case& c : cases) {
    Seen s = d.send("{\"type\":\"viewport\",\"env\":{\"width\":380,\"coarse\":true,\"keyboard\":" + json::number(c.keyboard) + "}}");
    EXPECT_EQ(kbClass(s), std::optional<bool>(c.up)) << c.keyboard;
    auto sb = sbValues(s);
    // The property is written on a change, so a frame without it is allowed here and the value is
    // compared when there is one.
    if (!sb.empty()) EXPECT_EQ(sb.back(), c.sb) << c.keyboard;
  }
  // The same height again writes nothing; a mouse and a wide window take the property away.
  EXPECT_TRUE(sbValues(d.send(R"({"type":"viewport","env":{"width":380,"coarse":true,"keyboard":0}})")).empty());
  Seen mouse = d.send(R"({"type":"viewport","env":{"width":380,"coarse":false,"keyboard":300}})");
  // 300 pixels would be a keyboard on a touch screen; without touch the class stays off.
  EXPECT_EQ(kbClass(mouse), std::optional<bool>(false));
  EXPECT_EQ(sbValues(mouse), std::vector<std::string>{""});
}

// The first row meets the conditions, and each other row changes a single flag, so a failure
// points at the one condition that broke.
TEST(AddToHome, OncePerDeviceOnTouchScreensThatCanInstall) {
  P touch = compactFlags();
  touch.coarse = touch.manifest = true;
  struct Case {
    const char* what;
    P flags;
    bool shown;
  } cases[] = {
      {"a phone that can install", touch, true},
      {"already installed", [&] { P f = touch; f.standalone = true; return f; }(), false},
      {"no web-app manifest", [&] { P f = touch; f.manifest = false; return f; }(), false},
      {"a mouse", [&] { P f = touch; f.coarse = false; return f; }(), false},
      {"a wide touch screen", [&] { P f = touch; f.width = 1024; return f; }(), false},
      {"inside the desktop host", [&] { P f = touch; f.desktop = true; return f; }(), false},
  };
  for (const Case& c : cases) {
    MemoryEnv mem;
    // A fixed time, because the app stores the moment of showing and the text is compared below.
    mem.clock.now = 1765000000000;
    App app(sampleData(), mem.env(), c.flags);
    auto layer = a2hsLayer(Seen(app.start()));
    EXPECT_EQ(layer.has_value(), c.shown) << c.what;
    // The mark is written only when the line was shown. A device that does not qualify yet keeps
    // its one chance for later.
    EXPECT_EQ(mem.storage.get("tivra.a2hs").has_value(), c.shown) << c.what;
    if (!layer) continue;
    EXPECT_NE(layer->find("홈 화면에 추가하면 앱처럼 열립니다"), std::string::npos);
    EXPECT_NE(layer->find("role=\"status\""), std::string::npos);
    EXPECT_NE(layer->find("data-a2hs-add hidden>추가</button>"), std::string::npos);  // no install offer yet
    EXPECT_EQ(layer->find("공유 단추를 누르고 홈 화면에 추가"), std::string::npos);
    EXPECT_EQ(mem.storage.get("tivra.a2hs"), std::optional<std::string>("1765000000000"));
    // A second start on the same device shows nothing.
    App again(sampleData(), mem.env(), c.flags);
    EXPECT_FALSE(a2hsLayer(Seen(again.start())));
  }
  // An iPhone gets the share-button figure; an offer already kept shows "추가" at once.
  MemoryEnv mem;
  P iphone = touch;
  // Here the install offer is there before the start, so the button must come without the hidden
  // attribute that the table's case has.
  iphone.ios = iphone.installable = true;
  App app(sampleData(), mem.env(), iphone);
  auto layer = a2hsLayer(Seen(app.start()));
  ASSERT_TRUE(layer);
  EXPECT_NE(layer->find("aria-label=\"공유 단추를 누르고 홈 화면에 추가\""), std::string::npos);
  EXPECT_NE(layer->find("data-a2hs-add>추가</button>"), std::string::npos);
  // Storage that keeps nothing counts as already shown: no line at every start.
  ForgetfulStorage none;
  // The clock and the random source are shared with the case above; the storage is the one that
  // forgets.
  Env env{none, mem.clock, mem.random};
  App forgetful(sampleData(), env, touch);
  EXPECT_FALSE(a2hsLayer(Seen(forgetful.start())));
}

TEST(AddToHome, TheOfferShowsAddWhichInstallsAndCloseTakesItDown) {
  P touch = compactFlags();
  touch.coarse = touch.manifest = true;
  AppDriver d(touch);
  Seen offered = d.send(R"({"type":"installable"})");
  // An attribute change with the value null removes the attribute, here on the add button, which
  // starts out hidden. The loop looks at the id and the null, not at the attribute's name.
  bool shown = false;
  for (const auto& a : offered.doc["attrs"].GetArray())
    shown = shown || (std::string("a2hs-add") == a["id"].GetString() && a["value"].IsNull());
  EXPECT_TRUE(shown);
  Seen added = d.click(R"([{"tag":"button","data":{"a2hsAdd":""}},{"tag":"div","id":"a2hs","data":{}}])");
  // Adding does two things in one frame: it asks for the install and takes the line down.
  EXPECT_EQ(added.effects("install").size(), 1u);
  EXPECT_EQ(a2hsLayer(added), std::optional<std::string>("(removed)"));
  // Nothing more to show once it is down.
  EXPECT_TRUE(d.send(R"({"type":"installable"})").doc["attrs"].GetArray().Empty());
  AppDriver e(touch);
  Seen closed = e.click(R"([{"tag":"button","data":{"a2hsClose":""}},{"tag":"div","id":"a2hs","data":{}}])");
  // Closing must not start an install; it differs from adding in just this.
  EXPECT_TRUE(closed.effects("install").empty());
  EXPECT_EQ(a2hsLayer(closed), std::optional<std::string>("(removed)"));
}

// Each Esc undoes one layer: the first closes the screen and keeps the typed text, the second
// empties the box, and with nothing left the next one hides the window. A patient must not remain
// for whoever opens the window next.
TEST(EscOrder, DesktopThirdEscClearsThePatientAndHides) {
  P f;
  f.desktop = true;
  AppDriver d(f);
  d.enter("세프트리악손 70kg");
  ASSERT_TRUE(d.app.state().view);
  ASSERT_TRUE(d.app.hasPtNow());
  d.key("Escape");
  EXPECT_FALSE(d.app.state().view);
  EXPECT_EQ(d.app.boxText(), "세프트리악손 70kg");
  d.key("Escape");
  EXPECT_EQ(d.app.boxText(), "");
  // A field of the page holding text only loses the focus first.
  Seen blur = d.send(R"({"type":"key","key":"Escape","path":[{"tag":"input","data":{}}],"focus":{"tag":"input","id":"f","value":"abc"}})");
  EXPECT_EQ(blur.effects("blur").size(), 1u);
  // The window must stay while a field with text has the focus; it takes one more press to hide
  // it.
  EXPECT_TRUE(blur.effects("host").empty());
  Seen hide = d.key("Escape");
  ASSERT_EQ(hide.effects("host").size(), 1u);
  EXPECT_NE(hide.effects("host")[0].find("hideWindow"), std::string::npos);
  EXPECT_FALSE(d.app.hasPtNow());
}

}  // namespace
}  // namespace tivra::testing
