// The situation-sheet view: the screen that answers a weight, an age, a situation word, a drug name
// with a patient or a typed order with preparation lines. The controller asks it whether it takes
// each query, lets it draw into the region it names, offers it clicks, keys and typing first, and
// draws its home on the empty search screen. It owns the code clock and feeds it the current sheet.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/protocol.h"
#include "app/sheet/code_helper.h"
#include "lib/env/env.h"
#include "lib/sheet/card_map.h"
#include "lib/sheet/session.h"
#include "lib/sheet/sheet_data.h"
#include "lib/sheet/situations.h"
#include "ui/sheet/sheet.h"

namespace tivra {

inline constexpr const char* ADULT_FIRST_LEAD = "성인 줄 먼저 — 소아는 체중 입력";
inline constexpr const char* V2_MIX_KEY = "tivra.v2.mix";
inline constexpr const char* V2_ONBOARD_KEY = "tivra.v2.onboard";
inline constexpr const char* ROW_SHEET_LAYER = "v2-rs-layer";
inline constexpr const char* BIG_VIEW_LAYER = "v2-big-layer";

struct HospitalSettings {
  Texts products;
  OptNum deadSpaceMl;
  std::vector<double> defibSteps;
};

// The callbacks the controller hands the view.
struct V2Host {
  std::function<void(const std::string& html, bool patch)> draw;  // into the region the sheets draw in
  std::function<void(const std::string& id, const std::string& html)> part;
  std::function<void(const std::string& id, const std::string& cls, bool on)> setClass;
  std::function<void(protocol::Effect)> effect;
  std::function<void(const std::string& q)> setQuery;
  std::function<void(const std::string& words)> back;
  std::function<std::string()> patientWords;  // absent: no patient bar
  std::function<std::string(const std::string&)> polish;
  std::function<void()> refresh;
  std::function<void()> focusSearch;
  // Copies the text and confirms with msg once the copy succeeded; done gets the outcome.
  std::function<void(const std::string& text, const std::string& msg, std::function<void(bool)> done)> copy;
  std::function<void(const std::string& msg)> toast;
  std::function<HospitalSettings()> hospital;
  std::function<void(const std::string& id, bool hasPatient)> count;
  std::function<bool(std::string_view)> legacyDrug;
  std::function<void(const std::vector<std::string>& lines)> print;     // optional
  std::function<void(const std::string& rowId, const std::string& text)> report;  // optional
  std::function<void(bool)> markActive;  // the clock runs or its log has entries
  std::function<bool()> coarse;          // a touch screen: nothing takes the focus by itself
};

// Lines left out of a copy or a print, counted by why.
struct LeftOut {
  int total = 0;
  std::vector<std::pair<std::string, int>> reasons;  // in order of first appearance
  std::string text() const;                          // "빠진 줄 3 — 제품 고르기 2 · 체중 없음 1", "" for none
};

class V2View {
 public:
  // data: the whole sheet file (the view keeps only the shown rows); session: the controller's one
  // patient session.
  V2View(const V2Data& data, V2Host host, Env env, PatientSession& session);
  ~V2View();

  bool claims(const std::string& q) const;
  bool takes(const std::string& q) const;
  bool handleQuery(const std::string& q);
  std::string homeHtml();
  bool homeBusy() const { return homeBusy_; }
  bool homeHasPatient() const;
  // Another screen took the region the sheets draw in.
  void offScreen();

  bool onClick(const protocol::Event& e);
  bool onKey(const protocol::Event& e);
  bool onInput(const protocol::Event& e);
  bool onBlur(const protocol::Event& e);
  bool onSwipe(const protocol::Event& e);
  bool onTimer(const std::string& name);
  void onVisible();
  void started();  // the first frame

  bool isConfirmed(const SheetPatient& p) const { return session_.isConfirmed(p); }
  void confirmPatient(const SheetPatient& p) { session_.confirm(p); }
  void reset();
  void resetView();
  bool codeActive() const { return code_->active(); }
  std::optional<std::string> shortQuery(const std::string& q) const;

  std::string allPrepText(LeftOut* left = nullptr) const;
  // Copies every copyable shown line, saying how many were left out and why.
  void copyAll();
  void printSheet();
  const std::vector<PrepLine>& current() const { return shown_; }
  std::string lineFor(const std::string& rowId) const;
  std::string withPatient(const std::string& q) const;
  const CodeHelper& code() const { return *code_; }
  const std::optional<CodeContext>& context() const { return ctx_; }
  const std::optional<SheetRoute>& route() const { return route_; }
  // The page answered a print this view asked for.
  void onPrinted(long req, bool ok);

 private:
  struct Drawn {
    std::string html;
    bool sheet = false;  // lines are drawn (not the list or a message)
  };
  SheetPatient patientOf(const TextPatient& pt) const;
  PrepOptions optionsFor(const Row& row, const SheetPatient& p) const;
  OptText mixFor(const Row& row, const SheetPatient& p) const;
  PrepLine lineOf(const Row& row, const SheetPatient& p, const std::optional<PrepOrder>& order = std::nullopt) const;
  std::string growthNote(const SheetPatient& p) const;
  static std::vector<const Mix*> fixedMixes(const Row& row);
  // The adult's drips with more than one fixed-amount mixture: norepinephrine, then epinephrine,
  // then the rest, at most three.
  std::vector<const Row*> mixAskRows(const SheetRows& rows, const SheetPatient& p) const;
  std::string mixInUse(const Row& row, const SheetPatient& p) const;
  std::string adultMixAsk(const SheetRows& rows, const SheetPatient& p) const;
  std::string noFitText(const SheetPatient& p, const SheetRows& rows) const;
  Drawn drawList(const SheetPatient& p);
  Drawn drawSheet(const Situation& s, const SheetPatient& p);
  Drawn drawDrug(const SheetPatient& p);
  Drawn drawOrder(const SheetPatient& p);
  std::string sheetWithClock(const ui::SheetHead& head, const SheetPatient& p, const ui::SheetOptions& o, bool clock);
  void redraw();
  // Home.
  ui::HomeOptions homeOptions() const;
  void drawHome();
  void homeQueryRun();
  // Row sheet and big view.
  void openRowSheet(int index);
  void drawRowSheet();
  void closeRowSheet();
  void openBig();
  void closeBig();
  int indexOf(const std::string& rowId) const;
  void storePicks();
  void storeMixes();
  bool clickHome(const protocol::Event& e);
  bool clickSheet(const protocol::Event& e);
  bool clickRowSheet(const protocol::Event& e);

  V2Host host_;
  Env env_;
  PatientSession& session_;
  SheetRows rows_;  // shown rows, in pack order
  ProductMap products_;
  const GrowthTable* growth_ = nullptr;
  V2Picks picked_, mixes_;
  std::unique_ptr<CodeHelper> code_;

  std::optional<TextPatient> lastPt_;
  std::optional<SheetRoute> route_;
  std::string lastQ_;
  std::vector<PrepLine> shown_;
  std::optional<CodeContext> ctx_;
  std::string lastCounted_;
  int rs_ = -1;  // the open row sheet's index
  bool rsMenu_ = false, rsCopied_ = false, big_ = false;
  bool ptOpen_ = false;
  ui::HomeValues home_;
  std::set<std::string> carried_;
  bool carriedSex_ = false;
  bool homeBusy_ = false;
  bool sheetOnScreen_ = false;
  std::optional<long> printReq_;
  long nextPrint_ = 1;
};

}  // namespace tivra
