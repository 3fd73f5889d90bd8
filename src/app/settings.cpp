// The settings dialog (pages, the host's choices and their answers, the manual update check), the
// overlay it shares with the product picker, and the first-run health-professional confirmation.
#include "app/app.h"

#include "config/links.h"
#include "lib/data/json.h"
#include "lib/data/version.h"
#include "lib/hcp/hcp.h"
#include "lib/text/date.h"
#include "lib/layout/layout.h"
#include "lib/usage/usage.h"
#include "ui/settings.h"

namespace tivra {

namespace P = protocol;

// Steps back from a settings page to the main one. False means there was no page to leave, as when
// the dialog is closed or already on its main page.
bool App::escSettingsPage() {
  if (!state_.settings || settingsPage_.empty()) return false;
  settingsPage_.clear();
  renderOverlay();
  return true;
}

// Collects a snapshot for the dialog's HTML; values that aren't known yet stay at their defaults
// or get a fallback here.
ui::SettingsView App::settingsView() const {
  ui::SettingsView v;
  v.page = settingsPage_;
  v.text = textPref_;
  v.theme = prefs_.theme;
  v.desktop = flags_.desktop;
  v.coarse = flags_.coarse;
  // The mini layout is what remains when the app is neither on the desktop, nor a popup, nor on a
  // touch device.
  v.mini = !flags_.desktop && !flags_.popup && !flags_.coarse;
  v.shapeWide = shapeWide();
  v.channel = channel_;
  v.version = APP_VERSION;
  v.autostart = autostartOn_;
  v.hotkey = hotkey_.value_or("ctrl+space");
  v.clipSearch = prefs_.clipSearch;
  v.showMs = lastShowMs_;
  // A search time of zero means nothing was measured, so the field is left unset.
  if (lastSearchMs_ > 0) v.searchMs = lastSearchMs_;
  v.labelsDate = labels() ? labels()->fetched : std::string();
  // Without a dictionary, or with one that has no list date, the labels' date stands in, and that
  // may itself be empty.
  v.listDate = dict_ && !dict_->file().list_date.empty() ? dict_->file().list_date : v.labelsDate;
  if (oldNames_) {
    v.oldNamesDate = oldNames_->first.empty() ? "—" : oldNames_->first;
    v.oldNamesCount = oldNames_->second;
  }
  v.drugs = data_->drugs.size();
  for (const Drug& d : data_->drugs) v.products += d.products.size();
  v.cards = data_->cards.size();
  v.usage = usageEnabled(env_.storage);
  v.guideUrl = GUIDE_URL;
  v.updateLine = ui::updateLineHtml(updateState_, APP_VERSION, updateFound_);
  // The account, operator and report parts are asked for only while their page is open; the data
  // page takes its part under the name "reports".
  if (settingsPage_ == "acct") v.accountHtml = seams_.settingsPage("acct");
  if (settingsPage_ == "ops") v.opsHtml = seams_.settingsPage("ops");
  if (settingsPage_ == "data") v.reportHtml = seams_.settingsPage("reports");
  v.unsentReports = unsentReports();
  v.operatorRow = isOperator();
  return v;
}

// Redraws the single overlay region from the state. Settings win over the picker, and with neither
// open the region is emptied.
void App::renderOverlay() {
  if (state_.settings) {
    if (settingsPage_ == "text" && flags_.desktop && !autostartOn_ && !autostartAsked_) {
      // The flag is set before asking, so redraws while the answer is pending don't ask again. The
      // answer arrives in onSettingsHost as "autostartGet".
      autostartAsked_ = true;
      askHost("getAutostart", "[]", "autostartGet");
    }
    if (settingsPage_ != "ops") ops_ = {};  // the member list lives only while its page shows
    if (settingsPage_.empty()) opsCheck();
    if (settingsPage_ == "acct" && keepAccountForm()) return;  // late loads never wipe typed fields
    std::string html = ui::settingsDialogHtml(settingsView());
    if (settingsPage_ == "acct") drawAccountOverlay(html);
    else region("overlay", html);
    return;
  }
  // Past this point settings are closed, so the account and member data held for their pages are
  // dropped whether or not a picker is drawn.
  acctKey_.clear();
  ops_ = {};
  if (state_.picker) {
    region("overlay", seams_.pickerHtml(*state_.picker));
    return;
  }
  region("overlay", "");
}

// Returns true when the press was one of the dialog's. The account and operator pages go through
// their own open functions; other pages just set the name and redraw.
bool App::onSettingsClick(const P::Event& e) {
  if (const P::Node* n = e.closest("settingsPage")) {
    std::string page = *n->attr("settingsPage");
    if (page == "acct") {
      openAccount(false);
      return true;
    }
    if (page == "ops") {
      openOps();
      return true;
    }
    settingsPage_ = page;
    renderOverlay();
    return true;
  }
  if (const P::Node* n = e.closest("textSet")) {
    setText(*n->attr("textSet"));
    renderOverlay();
    return true;
  }
  if (e.closest("checkUpdate")) {
    // The waiting state is drawn before the host is asked; the answer comes back under the purpose
    // "update" and replaces it.
    updateState_ = "checking";
    renderOverlay();
    askHost("checkUpdateDetailed", "[]", "update");
    return true;
  }
  if (e.closest("installUpdate")) {
    updateState_ = "installing";
    renderOverlay();
    askHost("installUpdate", "[]", "install");
    return true;
  }
  if (e.closest("changes")) {
    // The dialog is closed first, so the change list isn't opened beneath it.
    state_.settings = false;
    settingsPage_.clear();
    open("tool", "changes", std::nullopt);
    return true;
  }
  if (e.closest("guideLink")) {
    effect(P::openLink(GUIDE_URL));
    return true;
  }
  if (e.closest("reloadApp")) {
    effect(P::reload());
    return true;
  }
  if (e.closest("copyLink")) {
    copyShareLink();
    return true;
  }
  return false;
}

bool App::onSettingsChange(const P::Event& e) {
  const P::Node* t = e.target();
  if (t->attr("autostart")) {
    bool on = e.checked;
    // The answer says only whether the change worked, so the wanted value travels in the purpose:
    // "autostart:1" for on, "autostart:0" for off.
    askHost("setAutostart", on ? "[true]" : "[false]", on ? "autostart:1" : "autostart:0");
    return true;
  }
  if (t->attr("usage")) {
    setUsageEnabled(e.checked, env_.storage, env_.random);
    toast(e.checked ? "익명 사용 통계를 보냅니다" : "익명 사용 통계를 보내지 않습니다");
    renderOverlay();
    return true;
  }
  return false;
}

// Handles host answers by the purpose given to askHost. False means the purpose belongs to someone
// else.
bool App::onSettingsHost(const std::string& purpose, const P::Event& e, const rapidjson::Value& v) {
  if (purpose == "autostartGet") {
    // A failed call or a non-boolean answer counts as unknown and leaves the kept value alone;
    // only a known, different value causes a redraw.
    std::optional<bool> on = e.ok && v.IsBool() ? std::optional<bool>(v.GetBool()) : std::nullopt;
    if (on != autostartOn_ && on) {
      autostartOn_ = on;
      if (state_.settings && settingsPage_ == "text") renderOverlay();
    }
    return true;
  }
  // rfind with position 0 tests for the prefix, and the last character then tells the value that
  // was asked for.
  if (purpose.rfind("autostart:", 0) == 0) {
    bool wanted = purpose.back() == '1';
    if (e.ok && v.IsBool() && v.GetBool()) {
      autostartOn_ = wanted;
      toast(wanted ? "Windows 를 켤 때 티브라가 트레이로 켜집니다" : "자동 실행을 껐습니다");
    } else {
      toast("자동 실행을 바꾸지 못했습니다");
      drawn_.erase("overlay");  // the page's box shows the user's change: draw the kept state again
    }
    renderOverlay();  // the box shows the state kept (its former one on failure)
    return true;
  }
  if (purpose == "update") {
    std::string state = json::str(v, "state").value_or("error");
    if (!e.ok || !v.IsObject()) state = "error";
    updateFound_.clear();
    // The version is kept only when an update exists; it was cleared above so an earlier check's
    // version can't linger.
    if (state == "update") {
      const rapidjson::Value* info = json::get(v, "info");
      updateFound_ = info ? json::str(*info, "version").value_or("") : "";
    }
    // Only the four listed states pass through; whatever else the host sends is shown as an error.
    if (state != "latest" && state != "update" && state != "store" && state != "web") state = "error";
    updateState_ = state;
    if (state_.settings && settingsPage_ == "info") renderOverlay();
    return true;
  }
  if (purpose == "install") {
    // Success changes nothing here, so the page goes on showing "installing"; only a failure is
    // recorded.
    if (!(e.ok && v.IsBool() && v.GetBool())) updateState_ = "installFailed";
    if (state_.settings && settingsPage_ == "info") renderOverlay();
    return true;
  }
  return false;
}

// ---- First run --------------------------------------------------------------------------------

bool App::hcpNeeded(const P::Event& start) const {
  // A stored confirmation ends the matter. Otherwise the dialog is needed, except in an automated
  // browser whose address lacks "hcp=1".
  if (hcpConfirmed(env_.storage.get(HCP_KEY))) return false;
  return !(start.webdriver && start.search.find("hcp=1") == std::string::npos);
}

void App::renderHcp() {
  // Drawn as a layer of its own, apart from the overlay region, so redrawing settings doesn't
  // touch it.
  effect(P::layer("hcp-layer", "<div class=\"hcp\" id=\"hcp\">" + ui::hcpHtml(hcpRole_, hcpOk_) + "</div>"));
}

bool App::onHcpClick(const P::Event& e) {
  if (!hcpOpen_) return false;
  if (const P::Node* n = e.closest("hcpRole")) {
    hcpRole_ = *n->attr("hcpRole");
    renderHcp();
    return true;
  }
  if (e.closest("hcpOk")) {
    hcpOk_ = !hcpOk_;
    renderHcp();
    return true;
  }
  if (e.closest("hcpStart")) {
    // The press is consumed but does nothing until the role and the confirmation satisfy
    // hcpCanStart.
    if (!hcpCanStart(hcpRole_, hcpOk_)) return true;
    // The role and today's date are stored before the layer goes, so hcpNeeded can find the
    // confirmation at the next start.
    env_.storage.set(HCP_KEY, hcpRecord(hcpRole_, isoDate(env_.clock.nowMs())));
    hcpOpen_ = false;
    effect(P::layer("hcp-layer", std::nullopt));
    // Touch devices get no focus, since focusing an input there tends to raise the on-screen
    // keyboard. Elsewhere focus goes to the open account form, or else to the search box.
    if (!flags_.coarse) {
      if (state_.settings && settingsPage_ == "acct") effect(P::focus("#overlay .modal input:not([type=hidden])", false));
      else effect(P::focus("#q", false));
    }
    return true;
  }
  return false;
}

}  // namespace tivra
