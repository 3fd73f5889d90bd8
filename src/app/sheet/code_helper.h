// The resuscitation and seizure clock on the situation sheets: starting it, the four arrest
// buttons and the "투여함" buttons that record the sheet line's own dose, corrections, copies, the
// transfer note, the running texts refreshed every 500 ms, and the way back from another screen.
// The log lives in device storage for 30 minutes; times come from the injected clock.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/protocol.h"
#include "lib/codelog/codelog.h"
#include "lib/codelog/handoff.h"
#include "lib/codelog/time_rules.h"
#include "lib/env/env.h"
#include "ui/sheet/code_panel.h"

namespace tivra {

inline constexpr const char* CODE_TICK_TIMER = "code-tick";
inline constexpr double CODE_TICK_MS = 500;

// What the clock asks of the sheet view and the page.
struct CodeHost {
  std::function<void(const std::string& text, const std::string& msg)> copy;
  std::function<void(const std::string& msg)> toast;
  std::function<void(const std::string& q)> open;  // run a query
  std::function<void()> redraw;                    // draw the current sheet again
  std::function<void(const std::string& id, const std::string& html)> part;  // rewrite one element's content
  std::function<void(const std::string& id, const std::string& cls, bool on)> setClass;
  std::function<void(protocol::Effect)> effect;
  std::function<void(bool)> markActive;  // the clock runs or the log has entries
};

// The lines the clock's buttons record: none for an unknown patient.
struct CodeRoles {
  const PrepLine* epi = nullptr;
  const PrepLine* amio1 = nullptr;
  const PrepLine* amio2 = nullptr;
  const PrepLine* shock = nullptr;
};
CodeRoles roles(const CodeContext& ctx);
// "shock" (a defibrillation line), "epi", "amio" or "given".
std::string kindOfLine(const PrepLine& line);
// A line takes the "투여함" button.
bool canGive(const PrepLine& line);
// What a button records for its n-th press.
CodeEvent eventOf(const std::string& kind, const CodeContext& ctx, int n);

class CodeHelper {
 public:
  CodeHelper(CodeHost host, Env env);
  CodeHelper(const CodeHelper&) = delete;
  CodeHelper& operator=(const CodeHelper&) = delete;

  // The first frame: ticking, the screen lock, the title and the band of a restored log.
  void resume();
  bool active() const { return log_.has_value(); }
  bool running() const { return log_ && log_->clock.has_value(); }
  const std::optional<CodeLog>& log() const { return log_; }

  // Drawing a screen: a new drawing forgets which running parts are on screen.
  void screenChanged();
  std::string topHtml(const CodeContext& ctx);
  std::string bottomHtml(const CodeContext& ctx);
  // Row id -> "HH:MM" of its last record, with " ×{n}" when recorded more than once.
  std::map<std::string, std::string> givenMap(const CodeContext& ctx) const;

  // ctx: the sheet on screen, or nullptr.
  bool onClick(const protocol::Event& e, const CodeContext* ctx);
  bool onKey(const protocol::Event& e, const CodeContext* ctx);
  bool onTimer(const std::string& name);
  void onVisible();
  // Refreshes the running texts and the bottom band.
  void sync();
  void finish();

  // The clock's state for a sheet, as the panel reads it (for the probe and tests).
  ui::CodePanelView panelView(const CodeContext& ctx) const;
  std::array<std::string, 3> handoff(const CodeContext* ctx) const;
  std::string chartText() const;

 private:
  bool forThisPatient(const CodeContext& ctx) const { return log_ && log_->patient == ctx.patient; }
  bool clockHere(const CodeContext& ctx) const;
  bool ensure(const CodeContext& ctx);
  void start(const std::string& clock, const CodeContext& ctx);
  void press(const std::string& kind, const CodeContext& ctx);
  void give(const std::string& rowId, const CodeContext& ctx);
  // Amiodarone at its maximum: says so and records nothing.
  bool amioRefused(const std::string& kind, const CodeContext& ctx);
  void dropBand();
  void changed(bool redraw = true);  // save, or end a log left empty without a clock
  void save();
  double now() { return env_.clock.nowMs(); }
  std::string time(double at) const;
  void setPart(const std::string& id, const std::string& html);

  CodeHost host_;
  Env env_;
  LocalOffset offset_;
  std::optional<CodeLog> log_;
  bool ending_ = false, confirm_ = false;
  std::optional<long> editing_;
  // The running clock panel drawn on screen (its sheet's lines decide the marks and highlights).
  std::optional<CodeContext> panel_;
  bool logShown_ = false;  // the log under a sheet is on screen
  std::map<std::string, std::string> parts_;  // element id -> content last written by sync
  std::string band_;                           // the band's content last written ("" = none)
  std::string title_;  // the page title last set ("" = the page's own)
  bool locked_ = false, codeOn_ = false;
  std::vector<std::string> lit_;  // rows highlighted as the latest mark reached
};

}  // namespace tivra
