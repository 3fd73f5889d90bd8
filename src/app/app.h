// App: the one controller of the page. Owns all interface state, runs the search on every change
// of the search box, opens screens, and answers every event with a frame of region updates and
// effects (shapes in app/protocol.h).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/env/env.h"
#include "account/session.h"
#include "app/card/card_ctx.h"
#include "app/effect_net.h"
#include "app/infusion.h"
#include "app/constants.h"
#include "app/dict_job.h"
#include "app/protocol.h"
#include "app/seams.h"
#include "app/safety.h"
#include "app/product_pick.h"
#include "app/sheet/v2view.h"
#include "lib/data/appdata.h"
#include "lib/dict/dict.h"
#include "lib/search/grayline.h"
#include "lib/label/label.h"
#include "lib/label/label_build.h"
#include "lib/calc/patient.h"
#include "lib/parse/query.h"
#include "lib/patient/pbar.h"
#include "lib/sheet/sheet_data.h"
#include "lib/sheet/session.h"
#include "lib/pipeline/setup.h"
#include "lib/prefs/store.h"
#include "lib/calc/renal_file.h"
#include "lib/rx/integrity.h"
#include "lib/rx/rx.h"
#include "ui/answer.h"
#include "ui/aichat/chat.h"
#include "ai/ask.h"
#include "lib/ai/device.h"
#include "account/model.h"
#include "account/oauth.h"
#include "account/ops_view.h"
#include "lib/feedback/feedback.h"
#include "lib/server/config.h"
#include "lib/commands/commands.h"
#include "lib/layout/nav.h"
#include "lib/layout/shown.h"
#include "ui/settings.h"

namespace tivra {

struct ScreenCtx;
class Tools;

struct View {
  std::string kind;  // card, set, drug, dict, supply, tool
  std::string id;
  bool operator==(const View&) const = default;
};

// The controller's state record; fields marked (search) are replaced by every search.
struct AppState {
  std::string query;
  ParsedQuery parsed;                // (search)
  std::vector<Hit> hits;             // (search)
  int selected = 0;
  std::optional<View> view;
  std::map<std::string, std::string> productChoice;  // drug id -> product code; never stored
  std::optional<std::string> picker;
  std::optional<double> pickerConc;
  bool settings = false;
  bool showAllProducts = false;
  std::string toast;
  struct Renal {
    std::optional<double> scr, egfr, crcl;
    bool dialysis = false, open = false;
  } renal;
  std::string renalFilter;
  struct Burn {
    std::optional<double> tbsa;
    std::optional<bool> electrical;
  } burn;
  std::set<std::string> pat;
  std::map<std::string, int> step;
  std::vector<TermMatch> terms;                    // (search)
  std::optional<std::string> converted;            // (search)
  FixPairs fixed;                                  // (search)
  std::vector<Hit> tie;                            // (search)
  std::optional<ToxPlan> tox;                      // (search)
  const BlockRule* block = nullptr;                // (search)
  std::optional<PurposeChoice> purpose;            // (search)
  std::vector<std::string> purposeChoices;         // (search)
  std::optional<bool> pregnant;
  std::optional<int> gestWeeks;
  std::optional<bool> lactating;
  std::optional<double> rxDays;
  std::optional<std::string> intent;
  std::optional<std::string> drugReg;
  bool showAllRegs = false;
  bool codeActive = false;  // the resuscitation clock runs or its log has entries: no expiry
};

class App {
 public:
  // The bundle must outlive the controller. Builds everything and loads the preferences; the first
  // frame comes from start().
  App(std::shared_ptr<const AppData> data, Env env, protocol::EnvFlags flags = {}, Seams seams = defaultSeams());
  ~App();

  // The skeleton and the first drawing; navJson is the history entry the page was loaded with.
  protocol::Frame start(const std::string& navJson = "null");
  // The same with the start event's page facts (address, build, automation).
  protocol::Frame start(const protocol::Event& startEvent);
  // One event in, one frame out.
  protocol::Frame handle(const protocol::Event& e);

  // The late files, as the start-up calls hand them over; each redraws into the frame it answers.
  // setDict takes the dictionary in at once (ok, when given, hears whether it was usable);
  // beginDict only starts taking it in: the "work" events do the rest and install it.
  protocol::Frame setDict(std::string dictText, std::optional<std::string> extraText, bool* ok = nullptr);
  protocol::Frame beginDict(std::string dictText, std::optional<std::string> extraText);
  // setLabels starts reading the whole label file, given in its parts (see LabelsBuild); the
  // "work" events read it, and once it is read it replaces the partial labels and redraws (an
  // unreadable one leaves them as they are).
  protocol::Frame setLabels(std::vector<std::shared_ptr<const std::string>> parts);

  const AppState& state() const { return state_; }
  const std::string& boxText() const { return box_; }
  const Prefs& prefs() const { return prefs_; }
  const Patient& patient() const { return patient_; }
  Seams& seams() { return seams_; }
  const SafetyFacts& safety() const { return *safety_; }
  // The row the detail region shows: the selected row while a query is typed, else the open screen.
  std::optional<View> current() const;
  double lastSearchMs() const { return lastSearchMs_; }
  const std::string& channel() const { return channel_; }
  const std::optional<std::string>& hotkey() const { return hotkey_; }
  // Layout and navigation as the controller keeps them.
  int colsSent() const { return colsSent_; }
  const NavEntry& nav() const { return nav_; }
  bool cmdMode() const { return cmdMode_; }
  const std::string& textPref() const { return textPref_; }
  const std::string& settingsPage() const { return settingsPage_; }
  std::optional<bool> autostartOn() const { return autostartOn_; }
  bool hcpOpen() const { return hcpOpen_; }
  std::optional<double> lastShowMs() const { return lastShowMs_; }
  bool onTop() const { return onTop_; }
  // The remaining patient has a weight or an age.
  bool hasPtNow() const;
  // Only the search stage on a parsed query; its colloquial words go into the state.
  std::vector<Hit> searchWithTerms(const ParsedQuery& pq);

  // The remaining patient: kept across queries, read by every screen through one resolved form.
  RemainingPatient remaining() const;
  SheetPatient resolvedPatient() const;
  // A measured weight held back by the guard (growth band or above 150 kg) and not confirmed.
  bool weightRed() const;
  // The patient for the calculators: no weight while it is red.
  DosePatient patientInput() const;
  // "나이로 추정한 체중 — 실측을 넣으세요" while the weight in use is the estimate from the age, else "".
  std::string weightEstimateNote() const;
  // The remaining patient as query words ("4세 16kg 남").
  std::string patWords() const;
  const PatientClock& patientClock() const { return ptClock_; }
  const PatientSession& patientSession() const { return ptSession_; }
  // The resuscitation clock runs or its log has entries (set by the code clock when it exists).
  void setCodeActive(bool on) { state_.codeActive = on; }
  // The situation-sheet view, when the sheet data exist.
  V2View* sheets() { return v2view_.get(); }

  // The prescription patient and the builder's callbacks as the screens use them.
  RxPatient rxPatient() const;
  RxContext rxCtx() const;
  // The answer block last drawn (its fields), and the texts its copy buttons copy; none when the
  // screen on display has no answer.
  const std::optional<ui::Answer>& shownAnswer() const { return lastAnswer_; }
  // The text of the message shown instead of an answer block ("" when none).
  const std::string& shownMessage() const { return lastMessage_; }
  std::optional<CopyAnswer> shownCopy() const;
  // The prescription whose answer is on screen.
  const std::optional<RxResult>& shownRx() const { return lastRx_; }
  // The emergency card last drawn (its answer, weight rows and panel), none before the first.
  const CardOut* shownCard() const { return lastCard_.get(); }
  // The pump calculator's state of a drug, once its panel was drawn.
  const InfState* infusionState(const std::string& drugId) const {
    auto it = inf_.find(drugId);
    return it == inf_.end() ? nullptr : &it->second;
  }

  // The backend settings of the build, handed over before the first use of the backend.
  void setServer(ServerConfig config);
  // The page's one backend client (accountSupa), or null without usable settings; the first call decides.
  account::Supa* accountSupa();
  // The account door: one operation of the shared client by name ({"op": "state" | "signIn" |
  // "signOut" | "rpc", ...}); its requests go out in the returned frame, `answer` gets the state.
  protocol::Frame accountCall(const rapidjson::Value& arg, std::string& answer);
  // The backend settings are usable (serverConfigured).
  // Deciding nothing: settings handed over later (before the first use of the client) still count.
  bool serverConfigured() { return account_ ? accountSupa() != nullptr : gate_.configured(server_); }

  // The AI assistant's allowance and door state; one per page, it outlives the dialog.
  struct AiDoor {
    std::string gate = "login";  // login, ok, unconfirmed, banned
    std::optional<int> remaining;
    int limit = ai::kAiDaily;
    bool newAccount = false, deviceOut = false, expired = false;
    std::optional<std::string> first;  // main, later
    double at = 0;                     // when an allowance reply was last applied (0: never)
  };
  // The AI dialog, while open.
  struct Chat {
    std::optional<AskContext> ctx;
    std::string from, back;
    std::optional<EvidenceItem> item;
    std::vector<EvidenceItem> searched;
    std::string tab = "card";
    bool cardOk = false;
    std::map<std::string, std::vector<ui::aichat::ChatTurn>> turns;
    std::map<std::string, std::string> drafts;
    long id = 0;  // this opening; a result for another is dropped
  };
  const AiDoor& aiDoor() const { return ai_; }
  const std::optional<Chat>& chat() const { return chat_; }
  // "login" without a session, else the door's gate ("login" read as "ok").
  std::string aiGate();
  void openAsk();
  void openChat(const std::string& from, std::optional<std::string> question = std::nullopt, const std::string& tab = "card");
  void closeChat();
  void sendChat();
  void refreshAiQuota(bool force);
  // The band at the foot of a card, set or drug screen.
  std::string aiBox(const std::string& screen);
  // The open card, drug or set screen as an evidence item.
  std::optional<EvidenceItem> aiOpenItem() const;

 // The tool screens (supply, pill finder, change list, kidney check, paediatric sheets, personal sheet).
  Tools* tools() { return tools_.get(); }
  // The account page (made on first use; creating it sends nothing).
  account::AccountModel& acct();
  // A sign-in return found in the page's address at start: the address is cleaned at once.
  bool authFromUrl(const std::string& search, const std::string& hash);
  void applyAuthReturn(const account::AuthReturn& r);
  // Content reports: the report line under a screen, the search lines, filing and sending.
  std::string fbLine(const std::string& screen);
  std::string wrongResultHtml(const std::string& kind);
  void sendFeedback(std::optional<FeedbackItem> direct);
  void flushFeedback(std::function<void(long sent, long left, std::string error)> done);
  // The daily ping and the event flush (scheduled at start when allowed).
  void pingOnceToday(std::function<void(bool)> done = nullptr);
  void flushEvents(std::function<void(long)> done = nullptr);

 private:
  friend struct AppKeys;
  friend class Tools;
  // Search and opening.
  void setQuery(const std::string& q);
  void setQueryInner(const std::string& q);
  // Kidney values read from the raw text of a query.
  struct QueryKidney {
    OptNum egfr, scr, crcl;
    bool dialysis = false;
  };
  static QueryKidney queryKidney(const std::string& q);
  void takeResult(PipelineResult r);
  void open(const std::string& kind, const std::string& id, const std::optional<std::string>& productSeq);
  void moveSel(int d);
  void remember(const std::string& q);
  void clearPatient();
  void clearAll();
  // Remaining patient: the merge of a query's values, its expiry and the patient bar.
  void mergeQueryPatient(const Patient& p, OptNum egfr, OptNum scr, OptNum crcl, bool dialysis);
  void setRemaining(const RemainingPatient& r);
  bool checkPatientExpiry();
  void touchPatient();
  void renderPbar();
  void onMeasured(const protocol::Event& e);
  bool onPatientClick(const protocol::Event& e);
  bool onPatientChange(const protocol::Event& e);
  // A typed age: sets the months and drops the days, the newborn word and the assumed-age marks.
  void setAge(std::optional<int> months);
  bool storeVital(char kind, std::optional<double> value);
  // Typed patient boxes (screen weight, age and height boxes, calculator boxes, kidney boxes): the
  // shared typing timer, the flush after leaving a box and Enter.
  struct TypedBox {
    std::string attr;  // the box's data attribute: weightInput, ageInput, heightInput, pv, scrInput, egfrInput
    char kind = 0;     // 'w', 'a', 'h', 's' (creatinine), 'e' (eGFR)
    std::string unit, text;
  };
  static std::optional<TypedBox> typedBox(const protocol::Node* n);
  bool storeTyped(const TypedBox& b);
  void cancelTyping();
  void renderVitals();
  bool onVitalInput(const protocol::Event& e);
  bool onVitalEnter(const protocol::Event& e);  // Enter, not composing
  bool onVitalTimer(const std::string& name);
  void cancelVitalsFlush();
  void putBox(const std::string& text);
  // Keys: the whole keydown order, and the search box's own handler.
  void onKeyDown(const protocol::Event& e);
  bool onSearchKey(const protocol::Event& e);
  void enterOpen();
  void onEscape(const protocol::Event& e);
  void ctrlEnter();
  void copyCurrent();
  // Pointer and fields.
  void onClick(const protocol::Event& e);
  void onChange(const protocol::Event& e);
  void onInput(const protocol::Event& e);
  void onToggle(const protocol::Event& e);
  void onCopyEvent(const protocol::Event& e);
  void onCopied(const protocol::Event& e);
  void onTimer(const std::string& name);
  void onHost(const protocol::Event& e);
  // A host-bridge call whose answer comes back as a "host" event.
  void askHost(const std::string& op, const std::string& argsJson, const std::string& purpose);
  // Copy routine and gate.
  enum class After { None, ClearAndHide };
  bool copyGate(const std::string& text);
  // done, when given, hears whether the copy went through (after the page's answer).
  void copyText(const std::string& text, const std::string& okMsg, std::optional<std::string> flash, After after,
                std::function<void(bool)> done = nullptr);
  void flashGray();
  // Drawing.
  void render();
  void renderSide();
  void renderDetail();
  void renderStatus();
  void toast(const std::string& msg);
  // Stores and draws a toast without touching its clearing timer.
  void drawToast(const std::string& msg);
  // Queues the region's new HTML unless it is what was last sent; answers whether it was queued.
  bool region(const std::string& id, std::string html, const std::string& mode = "");
  // True when the detail region's tables and brand rows need fitting (new content, other layout).
  bool refitDetail();
  void effect(protocol::Effect e) {
    // While the search box is typed in, what reads the layout waits for the next animation frame.
    if (searchTyping_ && protocol::readsLayout(e)) e = protocol::late(std::move(e));
    frame_.effects.push_back(std::move(e));
  }
  std::optional<GraySlot> graySlot(const std::optional<GraySlot>& extra = std::nullopt) const;
  std::string grayLineHtml(const std::optional<GraySlot>& extra = std::nullopt) const;
  // Document navigation and fitting, carried out by the page: going to a section or a source, the
  // index's current section, the sticky offset and the tables fitted to their width.
  void gotoSection(const std::string& id);
  void gotoSource(const std::string& id);
  void markToc(const std::string& id);
  void wireToc();
  void tocSpy();
  void fitTables();
  void onPositions(const protocol::Event& e);
  // Product choice: the picker's state, choosing, the product seams and the overlay's picker.
  PickCtx pickCtx() const;
  std::optional<std::string> udText(const Product& p) const;
  void installProducts();
  void chooseProduct(const std::string& id, const std::string& seq);
  bool onProductClick(const protocol::Event& e);
  bool onPickerInput(const protocol::Event& e);
  std::string overlayHtml();
  void fitBrands();
  // The dictionary screens and the no-result chips.
  void installDictScreen();
  // The set screen, its exclusions, its preview above the rows and its combination copy.
  void installSetScreen();
  std::string drawSet(const Set& set);
  std::set<std::string> setExclude(const std::string& setId, const std::string& query) const;
  std::optional<std::string> setPreviewHtml(const Hit& first) const;
  bool onSetClick(const protocol::Event& e);
  // Screens of the controller's own: the drug screen fills the screen and answer seams.
  void installScreens();
  ScreenCtx screenCtx() const;
  std::string drawDrug(const Drug& drug);
  std::optional<CopyAnswer> answerOf(const View& v) const;
  // The emergency card screen and the pump calculator of the drug screen: their inputs rewrite only
  // their result boxes.
  void installCards();
  CardCtx cardCtx(const ScreenCtx& sc) const;
  std::string drawCard(const Card& card);
  const Product* infProduct(const Drug& drug) const;
  std::string infusionHtml(const Drug& drug);
  void fillInfusion(const Drug& drug);
  bool onCardClick(const protocol::Event& e);
  bool onCardInput(const protocol::Event& e);
  bool onCardChange(const protocol::Event& e);
  void copyAnswer(const std::string& which);
  std::string sideListHtml();
  const std::string& browseHtml() const;
  std::string noResultHtml() const;
  std::string homeHtml();
  // The situation sheets take the query into the wide middle column (the detail region).
  bool v2Wide();
  V2Host sheetHost();
  std::string screenTitle(const View& v) const;
  // The one-screen layout: list or screen, one at a time (the situation sheets draw into the list).
  bool compact() const { return flags_.width <= COMPACT_MAX_WIDTH; }
  std::string here() const { return flags_.coarse ? "이 기기" : "이 PC"; }
  protocol::Frame take();
  // Work between events: the typo index built ahead of need, the label file read, the dictionary
  // being taken in.
  bool working() const;
  // The label file: read on here at once when a screen needs it before the work between events is
  // done, its check first (a malformed file is none; none while the rehearsal draws before it is read).
  const std::shared_ptr<const Labels>& labels() const;
  // The label file's date as the status line shows it (none: no label file), known once the reading
  // has passed it; none again once the file turns out malformed or unreadable further on.
  std::optional<std::string> labelsDate() const;
  void onWork(double ms);
  // Installs what the dictionary job built (when usable): answers whether there was a dictionary.
  bool finishDict();
  // Reads a slice of the label file; once it is read, redraws the status line.
  void stepLabels();
  // Reads a slice of a web build's whole label file; once read, it replaces the partial labels.
  void stepFullLabels();
  // The rehearsal of a first keystroke between events (app/rehearsal.cpp): a search and the pieces
  // of a drug screen drawn into nothing, so that the code and the tables the first typing needs are
  // made before it. rehearse() does the next piece; rehearsalDue() says whether one is left,
  // rehearsalNext() whether it can be done now (the last one waits for the typo index).
  void rehearse();
  bool rehearsalDue() const;
  bool rehearsalNext() const;

  // Layout and windows (app/window.cpp): the wanted width, the shape, the text size, the three
  // columns, the desktop window's controls and the brand drag, the shown event and window focus.
  void initLayout();
  void announceCols(bool force);
  bool hostResizes() const;
  bool shapeWide() const { return layoutWide_ && colsPref_ == 2; }
  void toggleShape();
  void setText(const std::string& v);
  void applyText();
  void syncOnTop();
  void toggleOnTop();
  void renderOnTop(bool on);
  bool wide3Now() const;
  void renderWide3();
  // The related items of the open screen and its shortcuts, for the three-column frame's right column.
  std::string relatedHtml() const;
  void onBrand(const protocol::Event& e);
  void onFrameMessage(const protocol::Event& e);
  void onShown(const protocol::Event& e);
  void onWindowFocus(const protocol::Event& e);
  void focusChatInput(const protocol::Event* e);
  void hideByEsc(const protocol::Event& e);
  // Esc on a settings sub-page goes back to the first page; answers whether it did.
  bool escSettingsPage();
  // The settings dialog and the overlay it shares with the product picker (app/settings.cpp).
  ui::SettingsView settingsView() const;
  void renderOverlay();
  bool onSettingsClick(const protocol::Event& e);
  bool onSettingsChange(const protocol::Event& e);
  bool onSettingsHost(const std::string& purpose, const protocol::Event& e, const rapidjson::Value& v);
  // The first-run confirmation.
  bool hcpNeeded(const protocol::Event& start) const;
  void renderHcp();
  bool onHcpClick(const protocol::Event& e);
  // Links (app/links.cpp): deep links, share links and the web page's new build.
  void openFromHash(const std::string& hash, const std::string& search);
  std::string shareQuery(const View& v);
  std::string shareUrlFor(const View& v);
  void copyShareLink();
  void startBuildCheck(const std::string& build, const std::string& protocolName);
  bool onBuildTimer(const std::string& name);
  bool newBuildIn(const account::HttpReply& r) const;
  bool modalOpen() const { return state_.picker.has_value() || state_.settings; }
  // The compact layout's history (app/nav.cpp).
  void navInit(const std::string& stateJson);
  NavEntry navSnap() const;
  // Pushes `to`; first rewrites the current entry with `from` when that is its screen (null: no rewrite).
  void navPush(const NavEntry* from, NavEntry to);
  void navSave();
  void navSaveSoon();
  void navReplace(NavEntry to);
  void navRepush(NavEntry left);
  void navRecord(const char* how, NavEntry e, int d);
  void navTyped();
  void navBack();
  void onPop(const protocol::Event& e);
  void navApply(const NavEntry& to);
  void phoneScroll(const std::string& screen);
  // The add-to-home-screen line (app/a2hs.cpp).
  void a2hsSync();
  void kbSync();
  bool onA2hsClick(const protocol::Event& e);
  void onInstallable();
  std::string backLabel(const NavEntry& from) const;
  std::string backIconHtml() const;
  bool exists(const std::string& kind, const std::string& id) const;
  void syncScreen();
  // The command list (app/palette.cpp).
  void enterCmd();
  void exitCmd(bool restore);
  std::vector<CmdItem> cmdBase() const;
  std::vector<CmdItem> cmdVisible() const;
  std::string cmdHtml() const;
  void runCmd(const CmdItem& it);
  bool onCmdKey(const protocol::Event& e);
  bool onCmdInput(const std::string& text);
  bool onShortcut(const protocol::Event& e, bool typing);
  void focusDays();
  // The sections of the open document as drawn: number, id and heading.
  struct DocSection {
    int n;
    std::string id, title;
  };
  std::vector<DocSection> docSections() const;
  bool detailHas(std::string_view attr) const;

  std::shared_ptr<const AppData> data_;
  Env env_;
  protocol::EnvFlags flags_;
  Seams seams_;
  std::unique_ptr<SearchSetup> search_;
  std::shared_ptr<const Dict> dict_;
  std::unique_ptr<DictJob> dictJob_;
  std::optional<std::pair<std::string, size_t>> oldNames_;  // the old brand names' date and count, once loaded
  mutable std::shared_ptr<const Labels> labels_;  // see labels()
  mutable std::unique_ptr<LabelsBuild> labelsJob_;  // the label file being read between events
  std::unique_ptr<LabelsBuild> fullLabelsJob_;      // a web build's whole label file, read between events
  int rehearsed_ = 0;                               // pieces of the rehearsal done
  bool rehearsing_ = false;                         // a piece of it runs: the label file is not read on for it
  bool labelsPartial_ = false;
  Prefs prefs_;
  AppState state_;
  Patient patient_;
  std::optional<V2Data> v2_;  // the situation-sheet file: rows, products, growth table
  std::unique_ptr<V2View> v2view_;
  bool homeShown_ = false;  // the detail region holds the home screen
  std::string takesKey_;    // the query and patient words v2Wide last answered for
  bool takes_ = false;
  PatientClock ptClock_;
  PatientSession ptSession_;
  bool pbarOpen_ = false;
  // A box of the bar has the focus (as the last event found the page): the bar is not redrawn under
  // the user's typing, and `pbarHeld_` says a drawing waits for the user to leave the box.
  bool pbarTyping_ = false, pbarHeld_ = false;
  // The bar's first line overflowed with these inputs, so the kidney token sits behind "+n"; a
  // change of the inputs drops the decision and the bar is measured again.
  bool pbarFold_ = false;
  std::string pbarFoldSig_;
  bool liveVitals_ = false;  // this redraw comes from typing in a patient box: patch around it
  std::optional<TypedBox> typing_;  // the box whose typing timer is pending, with its last text
  bool flushPending_ = false;       // a left box waits for its redraw
  std::string box_;  // the search box's text as last reported or set

  // Result list and Enter gates.
  std::optional<TieChoice> tieChoice_;
  ConfirmGate confirmGate_;
  std::string weakEnterQuery_;
  std::string weakHint_;  // the query whose first row carries the weak hint
  bool aiEntrySel_ = false;
  bool dictOpen_ = false;
  bool dictFoldDrawnOpen_ = false;  // the fold as last drawn: a toggle to this state is the drawing's own
  bool sideEmpty_ = false;
  mutable std::string browseCache_;  // the browse list of the data, drawn once (its row marked by an effect)
  std::string sideMarked_;           // the key of the row last marked in the browse list
  std::optional<GraySlot> unitPending_;
  struct QueryChoice {
    std::string id, seq;
    std::optional<std::string> prev;
  };
  std::optional<QueryChoice> queryChoice_;
  std::optional<std::string> openedText_;
  int openSeq_ = 0;
  std::vector<Hit> openHits_;
  std::string openTitle_;
  std::string lastQuery_;
  double lastSearchMs_ = 0;
  std::string lastViewKey_;

  // The answer on screen: its prescription, the key of the screen that drew it, the copy text and
  // the block's fields; the calculation steps shown at the top of "더 보기".
  std::unique_ptr<RenalIndex> renalIndex_;
  std::unique_ptr<SafetyFacts> safety_;  // DUR, recalls, lactation, domestic supply
  mutable PickNotes pickNotes_;            // this drawing's product notes
  std::map<std::string, int> pickedFor_;   // drug id -> openSeq of the user's last choice
  std::string pickerFilter_;
  std::optional<std::vector<std::string>> abbrWords_;  // the abbreviations of the no-result chips
  std::set<std::string> ageChecked_;  // set cards computed at an assumed licence age in the last drawing
  mutable std::optional<std::set<std::string>> pregNsaids_;
  IntegrityPatterns integrity_;
  std::optional<RxResult> lastRx_;
  std::string lastRxKey_, lastCopy_;
  std::optional<RxResult> lastTextRx_;
  std::optional<ui::Answer> lastAnswer_;
  bool docToc_ = false;  // the open document has a table of contents
  std::string lastMessage_;
  std::vector<CalcStep> heroSteps_;
  std::shared_ptr<CardOut> lastCard_;
  std::map<std::string, InfState> inf_;                      // pump calculator state per drug id
  std::pair<std::optional<double>, std::optional<double>> kcl_;  // potassium check: mEq/L, mL/h

  std::string channel_ = "web";        // install channel, "web" until the host answers
  std::optional<std::string> hotkey_;  // the desktop hot key's id, once the host told it
  std::map<long, std::string> hostWaits_;  // request id -> what the answer is for
  std::set<std::string> openSecs_;     // expanded sections of the open screen (data-key or id)
  bool toolsOpen_ = false, askWeight_ = false, askAge_ = false, sideList_ = false;

  // Copies waiting for their outcome.
  long nextReq_ = 1;
  struct PendingCopy {
    std::string okMsg;
    After after;
    std::function<void(bool)> done;
  };
  std::map<long, PendingCopy> copies_;

  // The backend: settings, their gate, requests and timers as effects, the shared client.
  ServerConfig server_;
  ServerGate gate_{[this](const std::string& w) { effect(protocol::log("warn", w)); }};
  EffectNet net_{[this](protocol::Effect e) { effect(std::move(e)); }};
  std::unique_ptr<account::SharedClient> account_;
  struct AccountLast {
    std::string op;
    bool done = false, ok = false;
    std::string code, json = "null";
  } accountLast_;

  std::unique_ptr<Tools> tools_;
  // Layout and windows.
  int colsPref_ = 2;
  bool layoutWide_ = false;
  std::string textPref_ = "m";
  int colsSent_ = 0;
  bool frameCanWiden_ = false;
  bool onTop_ = true;
  BrandPress brand_;
  double shownAt_ = 0;
  std::optional<double> lastShowMs_;
  // The compact layout's history.
  NavEntry nav_;
  std::vector<NavEntry> navStack_;
  bool navExpect_ = false, navApplying_ = false;
  std::optional<int> navScrollTo_;  // restored at the next screen change
  std::string lastScreen_;           // the screen key of the last redraw (phoneScroll)
  double scrollY_ = 0;
  bool wide3On_ = false;             // the three-column layout as last drawn
  bool a2hsDone_ = false, a2hsShown_ = false;  // the add-to-home line was considered, is on screen
  std::string sbSent_;                         // the keyboard height last written into --sb               // the window's scroll position, as the last event reported it
  // Settings, first run and links.
  std::string settingsPage_;
  std::optional<bool> autostartOn_;
  bool autostartAsked_ = false;
  std::string updateState_, updateFound_;
  bool hcpOpen_ = false, hcpOk_ = false;
  std::string hcpRole_;
  std::string runningBuild_;
  // The command list.
  bool cmdMode_ = false, cmdKeys_ = false;
  int cmdSel_ = 0;
  std::string cmdPrev_;
  // The AI assistant (app/aichat*.cpp).
  void installAi();
  ui::aichat::ChatView chatView();
  bool onChatClick(const protocol::Event& e);
  bool onChatKey(const protocol::Event& e);
  bool onChatInput(const protocol::Event& e);
  void setChatTab(const std::string& tab, bool focusTab);
  void renderChat(const std::string& focus, const std::string& land);
  void renderChatSoft();
  void applyQuota(const ai::QuotaResult& r);
  void syncAiViews();
  void updateAiBand();
  void takeAskResult(long chatId, const std::string& tab, ai::AskResult r);
  void gotoAiLine(int n);
  std::optional<ui::aichat::ChatLink> doseLink(const std::string& question);
  void goChatLink(size_t i);
  void copyChatAnswer(size_t i);
  void leaveChatForAccount();
  // The account screen (signup: the sign-up form).
  void openAccount(bool signup);
  const std::vector<std::string>& drugFirstNames();
  // The account page and sign-in returns (app/account_page.cpp).
  void renderAccount();
  // The settings dialog shows the account page.
  void installAccount();
  // The operator page (app/ops_page.cpp).
  bool isOperator() const;
  void opsCheck();
  void openOps();
  void loadOps();
  void opsAfterStatus(const std::optional<account::Me>& me);
  bool onOpsClick(const protocol::Event& e);
  bool opsAdmin_ = false, opsChecked_ = false;
  account::OpsState ops_;
  bool acctShown() const { return state_.settings && settingsPage_ == "acct"; }
  std::string accountPageHtml();
  // The account form already on screen stays (its error line and busy marks updated): true.
  bool keepAccountForm();
  void drawAccountOverlay(const std::string& html);
  bool onAccountClick(const protocol::Event& e);
  bool onAccountField(const protocol::Event& e);
  bool onAccountKey(const protocol::Event& e);
  void submitAccountForm(const std::string& form);
  void onAccountStatus(const std::optional<account::Me>& me);
  void accountQuota(std::function<void(std::optional<account::AccountQuota>)> then);
  void adoptReturn(const account::AuthReturn& r);
  std::unique_ptr<account::AccountService> acctService_;
  std::unique_ptr<account::AccountModel> acct_;
  std::map<std::string, std::string> acctFields_;
  std::string acctKey_;
  std::optional<account::AuthReturn> linkWaiting_;
  // Reports and usage (app/feedback_line.cpp, app/usage_send.cpp).
  bool onFeedbackClick(const protocol::Event& e);
  bool onFeedbackInput(const protocol::Event& e);
  std::string feedbackSection();
  int unsentReports() const;
  void anonPost(const std::string& path, const std::string& body, bool minimal, std::function<void(account::HttpReply)> done);
  void startUsage(const std::string& host);
  void startUsageEvents();
  struct FbPanel {
    std::string screen, memo, choice;
  };
  std::optional<FbPanel> fb_;
  std::string fbAsk_;       // the open confirmation line under the search results: wrong, missing
  std::string fbStatus_;    // the queue's status line (the last sending's outcome)
  bool fbSending_ = false;
  AiDoor ai_;
  std::optional<Chat> chat_;
  long chatIds_ = 0;
  std::map<int, ContextLine> aiLines_;
  std::optional<std::string> aiResume_;
  std::vector<std::function<void(bool ok)>> aiQuotaWaiters_;  // told when the read in flight ends
  bool aiQuotaBusy_ = false;
  bool focusAiIn_ = false;  // the last event found the focus in the dialog's input
  std::vector<std::string> drugNames_;
  AiDevice aiDevice_;
  ai::AiClient aiClient_{[this] { return accountSupa(); }, [this]() -> std::optional<std::string> {
                           return aiDevice_.id(env_.storage, env_.random);
                         }};

  protocol::Frame frame_;
  std::map<std::string, std::string> drawn_;  // region id -> the HTML last sent
  // The detail region's screen kept hidden on the page while a typed query has no row: the same
  // screen coming back shows it again instead of sending and laying it out anew.
  std::string parked_;
  // The side's browse list kept on the page (hidden, laid out) while other content is shown there:
  // shown again when the box is emptied instead of sent and laid out anew.
  bool browseKept_ = false;
  bool detailDrawn_ = false;  // the detail region got new content in this drawing
  std::string fitKey_;        // the layout the detail's tables were last fitted for
  std::string brandsKey_;     // the same for its brand rows
  bool searchTyping_ = false;  // an event of typing in the search box (or work between keys) is handled
  bool started_ = false;
};

// True when there is a first row and its score is below 8, or a second row, a first score below 12
// and a lead of less than 2.
bool weakTop(const std::vector<Hit>& hits);
// The label of a desktop hot-key id ("ctrl+space" -> "Ctrl+Space"); none for another id.
std::optional<std::string> hotkeyLabel(std::string_view id);
// Empty or only white space (as JavaScript's trim sees it).
bool blank(const std::string& s);
// One or two Hangul initial consonants (ㄱ to ㅎ) only.
bool bareInitials(std::string_view trimmed);

}  // namespace tivra
