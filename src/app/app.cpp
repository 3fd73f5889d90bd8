// The controller's core: construction, the search step, opening a screen, the late files, the
// redraw order, the toast and the status line.
#include "app/app.h"

#include <chrono>

#include "app/tools/tools.h"

#include "lib/text/format.h"
#include "lib/data/json.h"
#include "lib/text/jsnum.h"
#include "lib/text/utf16.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "ui/html.h"
#include "ui/skeleton.h"
#include "lib/usage/usage.h"

namespace tivra {

namespace P = protocol;

namespace {
constexpr double kToastMs = 2600;
constexpr const char* kPatientTimer = "pt-expiry";
constexpr double kPatientCheckMs = 30000;
constexpr size_t kLabelSliceBytes = 256 * 1024;  // of a label file read between events


std::optional<double> firstNumber(const JsRegex& re, const std::string& text) {
  auto m = re.exec(text);
  if (!m) return std::nullopt;
  return jsParseFloat(m->u8(1));
}
}  // namespace

App::QueryKidney App::queryKidney(const std::string& q) {
  static const JsRegex gfrRe = JsRegex::literal("\\be?gfr\\s*(\\d+(?:\\.\\d+)?)", "i");
  static const JsRegex crRe = JsRegex::literal("(?:\\bcr|크레아티닌)\\s*(\\d+(?:\\.\\d+)?)", "i");
  static const JsRegex crclRe = JsRegex::literal("\\b(?:crcl|ccr)\\s*(\\d+(?:\\.\\d+)?)", "i");
  static const JsRegex hdRe = JsRegex::literal("투석|혈액투석|복막투석|\\bHD\\b", "i");
  return {firstNumber(gfrRe, q), firstNumber(crRe, q), firstNumber(crclRe, q), hdRe.test(q)};
}

App::App(std::shared_ptr<const AppData> data, Env env, P::EnvFlags flags, Seams seams)
    : data_(std::move(data)), env_(env), flags_(flags), seams_(std::move(seams)) {
  const AppData& d = *data_;
  if (d.labels) labelsJob_ = std::make_unique<LabelsBuild>(std::shared_ptr<const std::string>(data_, &*d.labels));
  labelsPartial_ = d.labelsPartial;
  prefs_ = loadPrefs(env_.storage);
  SearchSetupOptions o;
  o.renal = d.renal.has_value();
  o.peds = d.peds.has_value();
  o.pedsAbx = d.peds_abx.has_value();
  o.pills = !flags_.file;
  o.mineCount = static_cast<int>(prefs_.mine.size());
  search_ = std::make_unique<SearchSetup>(d, o);
  state_.parsed = parseQuery("");
  if (d.v2) v2_ = readV2(*d.v2);
  if (v2_ && !v2_->packs.empty() && v2_->growth) {
    v2view_ = std::make_unique<V2View>(*v2_, sheetHost(), env_, ptSession_);
    seams_.claims = [this](const std::string& q) { return v2view_->claims(q); };
  }
  safety_ = std::make_unique<SafetyFacts>(readSafetyFacts(d));
  installSafety(seams_, *safety_);
  installProducts();
  installScreens();
  installSetScreen();
  installDictScreen();
  installCards();
  installAi();
  installAccount();
}

V2Host App::sheetHost() {
  V2Host h;
  h.draw = [this](const std::string& html, bool patch) { region(compact() ? "side" : "detail", html, patch ? "patch" : ""); };
  h.part = [this](const std::string& id, const std::string& html) { frame_.regions.push_back({id, html, ""}); };
  h.setClass = [this](const std::string& id, const std::string& cls, bool on) { frame_.classes.push_back({id, {cls, on}}); };
  h.effect = [this](P::Effect e) { effect(std::move(e)); };
  h.setQuery = [this](const std::string& q) {
    putBox(q);
    setQuery(q);
  };
  h.back = [this](const std::string& words) {
    if (words.empty()) return clearAll();
    putBox(words);
    setQuery(words);
  };
  h.patientWords = [this] { return patWords(); };
  h.polish = [](const std::string& html) { return ui::nbUnits(html); };
  h.refresh = [this] { render(); };
  h.focusSearch = [this] {
    if (!flags_.coarse) effect(P::focus("#q", false, true));
  };
  h.copy = [this](const std::string& text, const std::string& msg, std::function<void(bool)> done) {
    copyText(text, msg.empty() ? "준비 한 줄을 복사했습니다" : msg, std::nullopt, After::None, std::move(done));
  };
  h.toast = [this](const std::string& msg) { toast(msg); };
  h.hospital = [] { return HospitalSettings{}; };
  h.count = [this](const std::string& id, bool) { countEvent(env_.storage, "sheet_open", id); };
  h.legacyDrug = [](std::string_view) { return false; };
  h.markActive = [this](bool on) { setCodeActive(on); };
  h.coarse = [this] { return flags_.coarse; };
  return h;
}

App::~App() = default;

P::Frame App::take() {
  P::Frame f = std::move(frame_);
  frame_ = {};
  f.work = working();
  return f;
}

P::Frame App::start(const std::string& navJson) {
  P::Event e;
  e.type = "start";
  e.stateJson = navJson;
  return start(e);
}

P::Frame App::start(const P::Event& ev) {
  const std::string& navJson = ev.stateJson;
  started_ = true;
  drawn_.clear();
  parked_.clear();
  ui::SkeletonOptions sk;
  sk.desktop = flags_.desktop;
  sk.onTop = prefs_.alwaysOnTop;
  sk.ai = serverConfigured();
  frame_.regions.push_back({"app", ui::skeletonHtml(sk), ""});
  frame_.classes.push_back({"app", {"desktop", flags_.desktop}});
  if (prefs_.theme != "system") frame_.attrs.push_back({":root", {"data-theme", prefs_.theme}});
  if (flags_.desktop) {
    askHost("appChannel", "[]", "channel");
    effect(P::host("setClipboardSearch", prefs_.clipSearch ? "[true]" : "[false]", std::nullopt));
    askHost("getHotkey", "[]", "hotkey");
  }
  if (!flags_.coarse) effect(P::focus("#q", false));
  effect(P::setTimer(kPatientTimer, kPatientCheckMs));
  initLayout();
  navInit(navJson);
  render();
  if (hcpNeeded(ev)) {
    hcpOpen_ = true;
    renderHcp();
    effect(P::focus("#hcp [data-hcp-role]", false));
  }
  openFromHash(ev.hash, ev.search);
  startBuildCheck(ev.build, ev.protocolName);
  if (v2view_) v2view_->started();
  return take();
}

// ---- Search ------------------------------------------------------------------------------------

void App::setQuery(const std::string& q) {
  dictOpen_ = false;
  fb_.reset();
  fbAsk_.clear();
  aiEntrySel_ = seams_.isQuestionLike(q);
  double t0 = env_.clock.nowMs();
  setQueryInner(q);
  if (!blank(q)) {
    lastQuery_ = jsTrim(q);
    lastSearchMs_ = jsRound((env_.clock.nowMs() - t0) * 10) / 10;
    effect(P::global("__tivraSearchMs", lastSearchMs_));
  }
}

void App::setQueryInner(const std::string& q) {
  if (!blank(q) && blank(state_.query)) state_.rxDays.reset();
  state_.query = q;

  QueryKidney kidney = queryKidney(q);
  takeResult(search_->pipeline().run(q));
  std::vector<ChoiceItem> items;
  for (const Hit& h : state_.tie) items.push_back({h.kind + ":" + h.id, h.title});
  tieChoice_ = choiceLine(items);
  unitPending_.reset();
  weakHint_.clear();

  // The remaining patient: a query with an age or a weight replaces it, other values are added.
  mergeQueryPatient(patientOf(state_.parsed), kidney.egfr, kidney.scr, kidney.crcl, kidney.dialysis);
  if (state_.parsed.days) state_.rxDays = *state_.parsed.days;
  state_.selected = 0;

  // The query-scoped product choice.
  if (queryChoice_) {
    auto it = state_.productChoice.find(queryChoice_->id);
    if (it != state_.productChoice.end() && it->second == queryChoice_->seq) {
      if (queryChoice_->prev) it->second = *queryChoice_->prev;
      else state_.productChoice.erase(it);
    }
    queryChoice_.reset();
  }
  if (!state_.hits.empty() && state_.hits.front().productSeq) {
    const Hit& h = state_.hits.front();
    auto it = state_.productChoice.find(h.id);
    queryChoice_ = QueryChoice{h.id, *h.productSeq,
                               it == state_.productChoice.end() ? std::nullopt : std::optional(it->second)};
    state_.productChoice[h.id] = *h.productSeq;
  }
  render();
}

void App::takeResult(PipelineResult r) {
  state_.parsed = std::move(r.pq);
  state_.hits = std::move(r.hits);
  state_.terms = std::move(r.terms);
  state_.converted = std::move(r.converted);
  state_.fixed = std::move(r.fixed);
  state_.tie = std::move(r.tie);
  state_.tox = std::move(r.tox);
  state_.block = r.block;
  state_.purpose = std::move(r.purpose);
  state_.purposeChoices = std::move(r.purposeChoices);
}

std::optional<View> App::current() const {
  if (!blank(state_.query)) {
    if (state_.selected < 0 || state_.selected >= static_cast<int>(state_.hits.size())) return std::nullopt;
    const Hit& h = state_.hits[state_.selected];
    return View{h.kind, h.id};
  }
  return state_.view;
}

void App::moveSel(int d) {
  int n = static_cast<int>(state_.hits.size());
  if (!n) return;
  state_.selected = ((state_.selected + d) % n + n) % n;
  aiEntrySel_ = false;
  weakHint_.clear();
  const Hit& h = state_.hits[state_.selected];
  if (h.productSeq) state_.productChoice[h.id] = *h.productSeq;
  render();
}

void App::remember(const std::string& q) {
  std::string t = jsTrim(q);
  if (t.empty()) return;
  std::vector<std::string> recent{t};
  for (const std::string& r : prefs_.recent)
    if (r != t && recent.size() < 8) recent.push_back(r);
  prefs_.recent = std::move(recent);
  savePrefs(env_.storage, prefs_);
}

void App::open(const std::string& kind, const std::string& id, const std::optional<std::string>& productSeq) {
  NavEntry from = navSnap();
  ++openSeq_;
  if (tools_) tools_->willOpen(kind, id);
  if (queryChoice_ && queryChoice_->id == id) queryChoice_.reset();
  if (productSeq) state_.productChoice[id] = *productSeq;
  openTitle_.clear();
  for (const Hit& h : state_.hits) {
    if (h.kind != kind || h.id != id) continue;
    if (h.choose) state_.productChoice[h.choose->drug] = h.choose->seq;
    openTitle_ = h.title;
    break;
  }
  state_.view = View{kind, id};
  state_.picker.reset();
  state_.pickerConc.reset();
  openedText_ = box_;
  toolsOpen_ = askWeight_ = askAge_ = sideList_ = false;
  openSecs_.clear();
  openHits_ = blank(state_.query) ? std::vector<Hit>{} : state_.hits;
  state_.showAllProducts = false;
  state_.showAllRegs = false;
  state_.drugReg.reset();
  state_.intent = state_.parsed.intent == std::optional<std::string>("infusion") ? state_.parsed.intent : std::nullopt;
  if (!state_.query.empty()) {
    if (state_.parsed.gfr) {
      state_.renal.egfr = state_.parsed.gfr;
      state_.renal.open = true;
    }
    state_.query.clear();
    state_.parsed = parseQuery("");
    state_.hits.clear();
  }
  NavEntry to;
  to.s = "item";
  to.kind = kind;
  to.id = id;
  to.back = backLabel(from);
  navPush(&from, to);
  render();
  effect(P::scroll("#detail", "top"));
  bool infusion = false;
  if (kind == "drug")
    for (const Drug& d : data_->drugs)
      if (d.id == id) infusion = !d.infusion_units.empty();
  if (!flags_.coarse && (kind == "card" || infusion)) effect(P::focus("#detail input[data-weight-input]", true));
}

void App::putBox(const std::string& text) {
  box_ = text;
  effect(P::setValue("#q", text));
}

void App::clearAll() {
  if (v2view_) v2view_->resetView();
  putBox("");
  state_.view.reset();
  setQuery("");
  if (!flags_.coarse) effect(P::focus("#q", false));
}

void App::clearPatient() {
  patient_ = {};
  if (v2view_) v2view_->reset();
  else ptSession_.reset();
  ptClock_.clear();
  pbarOpen_ = false;
  state_.rxDays.reset();
  state_.burn = {};
  state_.pat.clear();
  state_.step.clear();
  inf_.clear();
  state_.renal = {};
  state_.pregnant.reset();
  state_.gestWeeks.reset();
  state_.lactating.reset();
  state_.picker.reset();
  state_.settings = false;
  lastQuery_.clear();
  openHits_.clear();
  weakEnterQuery_.clear();
  openedText_.reset();
  clearAll();
}

// ---- Late files ----------------------------------------------------------------------------

P::Frame App::setDict(std::string dictText, std::optional<std::string> extraText, bool* ok) {
  dictJob_ = std::make_unique<DictJob>(std::move(dictText), std::move(extraText), *search_, safety_->recallFile());
  while (!dictJob_->step()) {
  }
  bool installed = finishDict();
  if (ok) *ok = installed;
  return take();
}

P::Frame App::beginDict(std::string dictText, std::optional<std::string> extraText) {
  dictJob_ = std::make_unique<DictJob>(std::move(dictText), std::move(extraText), *search_, safety_->recallFile());
  return take();
}

bool App::working() const {
  return dictJob_ || labelsJob_ || fullLabelsJob_ || safety_->durWaiting() || !search_->indexReady() || !search_->pipeline().fuzzyReady() ||
         rehearsalDue();
}

const std::shared_ptr<const Labels>& App::labels() const {
  // Needed before the reading is done: the labels as far as read, which read the drugs a screen
  // looks up at once; the work between events reads the others.
  if (labelsJob_ && !rehearsing_) {
    labels_ = labelsJob_->open();
    if (labelsJob_->done()) labelsJob_.reset();
  }
  return labels_;
}

std::optional<std::string> App::labelsDate() const {
  if (labelsJob_) return labelsJob_->fetched();
  return labels_ ? std::optional<std::string>(labels_->fetched) : std::nullopt;
}

void App::onWork(double ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
  // Pieces of well under a millisecond each (the DUR file and the rehearsal's are pieces of a few),
  // until the slice is used: what the first typing needs soonest first (the search index, the
  // rehearsal of its search, the DUR file its first drug screen reads, the rehearsal of that
  // screen, the typo index, the rehearsal of a word it corrects), then the label file, the
  // dictionary, and a web build's whole label file. The DUR file is two pieces of its own (its
  // parse, its records): read inside the drawing, it made one piece of both.
  do {
    if (!search_->indexReady()) search_->warmIndex();
    else if (rehearsed_ > 0 && safety_->readDurStep()) continue;
    else if (rehearsalNext()) rehearse();
    else if (!search_->pipeline().fuzzyReady()) search_->pipeline().warmFuzzy();
    else if (safety_->readDurStep()) continue;
    else if (labelsJob_) stepLabels();
    else if (dictJob_) {
      if (dictJob_->step()) finishDict();
    } else if (fullLabelsJob_) stepFullLabels();
  } while (working() && Clock::now() < end);
}

void App::stepLabels() {
  if (!labelsJob_->step(kLabelSliceBytes)) return;
  labels();
  renderStatus();  // unchanged unless the file turned out unreadable past its date
}

bool App::finishDict() {
  std::unique_ptr<DictJob> job = std::move(dictJob_);
  if (!job || !job->ok()) return false;
  dict_ = job->dict();
  oldNames_ = job->oldNames();
  job->commit(*search_);
  if (!blank(state_.query)) {
    int keep = state_.selected;
    takeResult(search_->pipeline().run(state_.query));
    int n = static_cast<int>(state_.hits.size());
    state_.selected = n ? std::min(keep, n - 1) : 0;
  }
  render();
  effect(P::milestone("tivra-dict"));
  return true;
}

P::Frame App::setLabels(std::vector<std::shared_ptr<const std::string>> parts) {
  if (!parts.empty()) fullLabelsJob_ = std::make_unique<LabelsBuild>(std::move(parts));
  return take();
}

void App::stepFullLabels() {
  if (!fullLabelsJob_->step(kLabelSliceBytes)) return;
  std::shared_ptr<const Labels> full = fullLabelsJob_->finish();
  fullLabelsJob_.reset();
  if (!full) return;
  labelsJob_.reset();
  labels_ = std::move(full);
  labelsPartial_ = false;
  render();
}

// ---- Drawing -------------------------------------------------------------------------------

bool App::region(const std::string& id, std::string html, const std::string& mode) {
  auto it = drawn_.find(id);
  if (it != drawn_.end() && it->second == html) return false;
  if (id == "side" && mode.empty() && !browseCache_.empty()) {
    // "keep": the browse list shown (or kept) stays on the page hidden, the html shown beside it;
    // "unkeep": the kept browse list is shown again, the rest taken down.
    bool browse = html == browseCache_;
    bool shown = it != drawn_.end() && it->second == browseCache_;
    if (browse ? browseKept_ : browseKept_ || shown) {
      browseKept_ = !browse;
      frame_.regions.push_back({id, browse ? "" : html, browse ? "unkeep" : "keep"});
      drawn_[id] = std::move(html);
      return true;
    }
  }
  if (id == "side") browseKept_ = false;
  if (id == "detail") {
    std::string was = it == drawn_.end() ? std::string() : std::move(it->second);
    if (mode == "park" && html.empty() && !was.empty()) {
      drawn_[id].clear();
      parked_ = std::move(was);
      frame_.regions.push_back({id, "", "park"});
      return true;
    }
    bool back = mode.empty() && !parked_.empty() && html == parked_;
    parked_.clear();
    if (back) {
      drawn_[id] = std::move(html);
      frame_.regions.push_back({id, "", "unpark"});
      return true;
    }
    detailDrawn_ = true;
  }
  drawn_[id] = html;
  frame_.regions.push_back({id, std::move(html), mode == "park" ? "" : mode});
  return true;
}

bool App::refitDetail() {
  std::string key = std::to_string(flags_.width) + (wide3Now() ? ":3" : ":") + (compact() ? "c" : "") + textPref_;
  bool due = detailDrawn_ || key != fitKey_;
  fitKey_ = std::move(key);
  return due;
}

void App::render() {
  if (!started_) return;
  cancelVitalsFlush();  // this redraw is the one a left patient box was waiting for
  if (checkPatientExpiry()) return;
  pickNotes_.clear();
  detailDrawn_ = false;
  renderSide();
  if (!(compact() && !blank(state_.query))) renderDetail();
  else {  // the list region shows the sheet now; the hidden detail region is no sheet column
    frame_.classes.push_back({"detail", {"v2w", false}});
    frame_.classes.push_back({"detail", {"detail", true}});
  }
  renderStatus();
  renderPbar();
  renderWide3();
  syncScreen();
  renderOverlay();
  if (detailDrawn_ || fitKey_ != brandsKey_) fitBrands();
  brandsKey_ = fitKey_;
  frame_.classes.push_back({"app", {"home-pt", homeShown_ && v2view_ && v2view_->homeHasPatient()}});
}

bool App::v2Wide() {
  if (!v2view_ || compact() || blank(state_.query)) return false;
  std::string key = state_.query + '\x1f' + patWords();
  if (key != takesKey_) {
    takesKey_ = key;
    takes_ = v2view_->takes(state_.query);
  }
  return takes_;
}

void App::renderStatus() {
  std::string products;
  size_t n = 0;
  for (const Drug& d : data_->drugs) n += d.products.size();
  std::optional<std::string> date = labelsDate();
  std::string lng = date ? "식약처 허가정보 " + *date + " · 제품 " + format::num(static_cast<double>(n)) + "개"
                         : std::string("허가정보 미적재");
  if (dict_) lng += " · 사전 " + format::num(static_cast<double>(dict_->productCount())) + "개";
  std::string shrt = date ? "허가정보 " + *date : std::string("허가정보 미적재");
  region("status-data", "<span class=\"st-long\">" + ui::esc(lng) + "</span><span class=\"st-short\">" + ui::esc(shrt) +
                            " · <span title=\"의료인을 위한 참고 도구입니다. 진료 판단과 책임은 진료하는 의료진에게 있습니다.\">"
                            "참고용 — 판단은 진료하는 의료진</span></span>");
}

void App::toast(const std::string& msg) {
  drawToast(msg);
  effect(P::setTimer("toast", kToastMs));
}

void App::drawToast(const std::string& msg) {
  state_.toast = msg;
  std::string html = ui::nbUnits(ui::esc(msg));
  for (size_t at = html.find(" · "); at != std::string::npos; at = html.find(" · ", at + 1))
    html.replace(at, 1, "\xC2\xA0");
  region("toast", html);
  frame_.classes.push_back({"toast", {"show", !msg.empty()}});
}

void App::onTimer(const std::string& name) {
  if (net_.onTimer(name)) return;
  if (onVitalTimer(name)) return;
  if (tools_ && tools_->onTimer(name)) return;
  if (v2view_ && v2view_->onTimer(name)) return;
  if (name == kPatientTimer) {
    effect(P::setTimer(kPatientTimer, kPatientCheckMs));
    checkPatientExpiry();
    return;
  }
  if (name == "toast") drawToast("");
  if (name == "nav-save") navSave();
  onBuildTimer(name);
}

// ---- Events --------------------------------------------------------------------------------

P::Frame App::handle(const P::Event& e) {
  bool wasCompact = compact(), wasCoarse = flags_.coarse;
  if (e.env) flags_ = *e.env;
  if (e.box) box_ = *e.box;
  if (e.scrollY) scrollY_ = *e.scrollY;
  const P::Node* focused = e.focus ? &*e.focus : nullptr;
  pbarTyping_ = typedBox(focused) && e.focusWithin("pbar");
  focusAiIn_ = focused && focused->attr("aiIn");
  bool searchKey = e.type == "key" && e.focus && e.focus->id == "q";
  if (searchKey || e.type == "click") touchPatient();
  if (e.type == "key") onKeyDown(e);
  else if (e.type == "input") onInput(e);
  else if (e.type == "click") onClick(e);
  else if (e.type == "change") onChange(e);
  else if (e.type == "toggle") onToggle(e);
  else if (e.type == "copy") onCopyEvent(e);
  else if (e.type == "copied") onCopied(e);
  else if (e.type == "timer") onTimer(e.name);
  else if (e.type == "host") onHost(e);
  else if (e.type == "measured") onMeasured(e);
  else if (e.type == "positions") onPositions(e);
  else if (e.type == "scroll") tocSpy();
  else if (e.type == "installable") onInstallable();
  else if (e.type == "viewport") kbSync();
  else if (e.type == "hidden") navSave();  // a reload then comes back to where the page was left
  else if (e.type == "resize") {
    // The other layout (list and screen apart or together), or another pointer: everything again.
    if (compact() != wasCompact || flags_.coarse != wasCoarse || wide3Now() != wide3On_) render();
    else renderWide3();
    fitTables();
    fitBrands();
  } else if (e.type == "work") {
    searchTyping_ = true;
    onWork(e.ms);
    searchTyping_ = false;
  } else if (e.type == "blur") {
    if (v2view_) v2view_->onBlur(e);
  } else if (e.type == "swipe") {
    if (v2view_) v2view_->onSwipe(e);
  } else if (e.type == "printed") {
    if (tools_ && tools_->onPrinted(e)) return take();
    if (v2view_) v2view_->onPrinted(e.req, e.ok);
  } else if (e.type == "address") {
    startUsage(e.host);
  } else if (e.type == "fetched") {
    if (!(tools_ && tools_->onFetched(e))) net_.onFetched(e);
  } else if (e.type == "focus") {
    if (checkPatientExpiry()) return take();
    if (e.name == "visible" && v2view_) v2view_->onVisible();
    if (e.name == "window") onWindowFocus(e);
  } else if (e.type == "shown") {
    onShown(e);
  } else if (e.type == "hash") {
    openFromHash(e.hash, e.search);
  } else if (e.type == "pop") {
    onPop(e);
  } else if (e.type == "brand") {
    onBrand(e);
  } else if (e.type == "frame") {
    onFrameMessage(e);
  } else if (e.type == "opened") {
    if (!e.ok) toast("팝업이 막혀 작은 창을 열지 못했습니다 — 주소창의 팝업 차단 표시에서 이 페이지를 허용하세요");
  }
  // The user has left the bar's box: the drawing held back meanwhile goes out now.
  if (pbarHeld_ && !pbarTyping_) renderPbar();
  return take();
}

void App::askHost(const std::string& op, const std::string& argsJson, const std::string& purpose) {
  long req = nextReq_++;
  hostWaits_[req] = purpose;
  effect(P::host(op, argsJson, req));
}

void App::onHost(const P::Event& e) {
  auto it = hostWaits_.find(e.req);
  if (it == hostWaits_.end()) return;
  std::string purpose = it->second;
  hostWaits_.erase(it);
  rapidjson::Document v;
  json::parse(e.valueJson, v);
  std::optional<std::string> text = v.IsString() ? std::optional<std::string>(v.GetString()) : std::nullopt;
  if (onSettingsHost(purpose, e, v)) return;
  if (purpose == "isOnTop") {
    if (e.ok && v.IsBool()) renderOnTop(v.GetBool());
    else renderOnTop(onTop_);
  } else if (purpose.rfind("onTop:", 0) == 0) {
    bool wanted = purpose.back() == '1';
    if (e.ok && v.IsBool() && v.GetBool()) {
      prefs_.alwaysOnTop = wanted;
      savePrefs(env_.storage, prefs_);
      toast(wanted ? "항상 위에 고정 — 다른 창에 가려지지 않습니다" : "항상 위 고정 해제 — 다른 창 뒤로 갈 수 있습니다");
    } else {
      renderOnTop(!wanted);
      toast("항상 위 설정을 바꾸지 못했습니다");
    }
  } else if (purpose == "channel") {
    channel_ = e.ok && text == std::optional<std::string>("store") ? "store" : "web";
  } else if (purpose == "hotkey") {
    if (e.ok && text && hotkeyLabel(*text)) hotkey_ = text;
  } else if (purpose.rfind("setHotkey:", 0) == 0) {
    std::string id = purpose.substr(10);
    if (e.ok && v.IsBool() && v.GetBool()) {
      hotkey_ = id;
      toast("단축키를 " + hotkeyLabel(id).value_or(id) + " 로 바꿨습니다");
    } else {
      toast("그 조합은 다른 프로그램이 쓰고 있습니다 — 전 단축키 그대로");
    }
    renderOverlay();
  }
}

bool App::hasPtNow() const { return patient_.weightKg || patient_.ageMonths || patient_.ageDays; }

std::vector<Hit> App::searchWithTerms(const ParsedQuery& pq) {
  std::vector<Hit> rows = search_->pipeline().search(pq);
  state_.terms = search_->pipeline().lastTerms();
  return rows;
}

std::optional<std::string> hotkeyLabel(std::string_view id) {
  if (id == "ctrl+space") return "Ctrl+Space";
  if (id == "ctrl+shift+space") return "Ctrl+Shift+Space";
  if (id == "alt+space") return "Alt+Space";
  return std::nullopt;
}

bool weakTop(const std::vector<Hit>& hits) {
  if (hits.empty()) return false;
  if (hits[0].score < 8) return true;
  return hits.size() > 1 && hits[0].score < 12 && hits[0].score - hits[1].score < 2;
}

bool blank(const std::string& s) { return jsTrim(s).empty(); }

bool bareInitials(std::string_view t) {
  std::u16string u = toU16(t);
  if (u.empty() || u.size() > 2) return false;
  for (char16_t c : u)
    if (c < 0x3131 || c > 0x314E) return false;
  return true;
}

}  // namespace tivra
