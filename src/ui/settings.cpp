// The settings dialog's pages, the hot-key block, the update line and the first-run dialog.
#include "ui/settings.h"

#include <cmath>

#include "lib/hcp/hcp.h"
#include "lib/text/format.h"
#include "lib/text/jsnum.h"
#include "ui/html.h"
#include "ui/icons.h"

namespace tivra::ui {

namespace {
// Builds the settings dialog and the first-run confirmation as HTML strings. settingsDialogHtml
// wraps the modal around settingsBody, which draws the single page named by the view's page field
// out of small row, button-group and check-box helpers. Nothing is stored here: what changes
// between two drawings comes in through SettingsView or the parameters, and the data- attributes
// on the controls carry the setting or action a press stands for. Some helpers escape their text
// and others take finished HTML, so check which kind a parameter is before passing stored text.
constexpr const char* kFooter = "의료인을 위한 참고 도구입니다. 진료 판단과 책임은 진료하는 의료진에게 있습니다.";
// First the id that is compared with the view's hotkey and written to data-hotkey, then the label.
// hotkeySection inserts both without escaping, so keep the entries free of HTML special
// characters.
const std::pair<const char*, const char*> kHotkeys[] = {
    {"ctrl+space", "Ctrl+Space"}, {"ctrl+shift+space", "Ctrl+Shift+Space"}, {"alt+space", "Alt+Space"}};

// Marks the option whose value equals current; a value outside the list leaves no button pressed.
// Values, texts and the label are escaped, but attr is written as it stands because it is an
// attribute name.
std::string seg(std::string_view attr, const std::vector<std::pair<std::string, std::string>>& options, std::string_view current,
                std::string_view label) {
  std::string h = "<span class=\"seg\" role=\"group\" aria-label=\"" + esc(label) + "\">";
  for (const auto& [value, text] : options)
    h += std::string("<button type=\"button\"") + (value == current ? " class=\"on\" aria-pressed=\"true\"" : " aria-pressed=\"false\"") +
         " " + std::string(attr) + "=\"" + esc(value) + "\">" + esc(text) + "</button>";
  return h + "</span>";
}
// Shared by the first page and the text page, so both offer the same three sizes.
std::string textSeg(std::string_view current) { return seg("data-text-set", {{"s", "작게"}, {"m", "보통"}, {"l", "크게"}}, current, "글자 크기"); }
// Both parts go in as HTML; the caller escapes any plain text first.
std::string row(std::string_view main, std::string_view right) {
  return "<div class=\"set-row\"><div>" + std::string(main) + "</div>" + std::string(right) + "</div>";
}
// The page id becomes data-settings-page and has to be one that settingsBody compares with, or the
// page comes out empty. The title is escaped here, while sub is HTML that callers have already
// escaped.
std::string pageRow(std::string_view page, std::string_view title, std::string_view sub) {
  return "<button type=\"button\" class=\"set-row prow\" data-settings-page=\"" + esc(page) + "\"><div><b>" + esc(title) +
         "</b><small>" + sub.data() + "</small></div>" + icon("chevron") + "</button>";
}
// The empty data-settings-page is the id of the first page, so this button leads back there.
std::string backRow(std::string_view title) {
  return "<button type=\"button\" class=\"link set-back\" data-settings-page=\"\">‹ 설정</button><h3 class=\"set-h\">" + esc(title) +
         "</h3>";
}
std::string check(std::string_view attr, bool on, std::string_view label) {
  return "<label class=\"set-check\"><input type=\"checkbox\" " + std::string(attr) + (on ? " checked" : "") + "> " + esc(label) +
         "</label>";
}
// A time that is missing, NaN or infinite shows as a dash, so the line keeps its shape before
// anything was measured.
std::string msText(const std::optional<double>& ms) {
  return ms && std::isfinite(*ms) ? jsPlainString(*ms) + " ms" : std::string("— ms");
}
std::string footer() { return "<p class=\"muted foot\">" + std::string(kFooter) + "</p>"; }
}  // namespace

// The text is escaped, so tags in it would show as characters; pass plain text only.
std::string tipHtml(std::string_view text) {
  return "<details class=\"tip\"><summary aria-label=\"설명\" title=\"설명\">i</summary><p>" + esc(text) + "</p></details>";
}

// Maps the flag to the ids "wide" and "split" that the buttons carry. The coarse-pointer test is
// not made here but in settingsBody, before the call.
std::string layoutSection(bool shapeWide, bool desktop) {
  std::string tip = "넓게: 창을 840 으로 넓혀 검색 결과와 카드를 넓게 봅니다";
  if (!desktop) tip += " (웹은 창을 직접 넓혀도 됩니다)";
  tip += ". Ctrl+Shift+W 로도 바꿉니다.";
  return row("<b>창</b>" + tipHtml(tip), seg("data-shape", {{"split", "기본 (380)"}, {"wide", "넓게 (840)"}}, shapeWide ? "wide" : "split", "창"));
}

// Empty outside the desktop app, so a caller may append the result without a test of its own.
std::string hotkeySection(const SettingsView& v) {
  if (!v.desktop) return {};
  std::string h = "<h3 class=\"set-h\">단축키</h3>" +
                  tipHtml("어느 창에서든 누르면 티브라 창이 앞으로 오고 검색창에 포커스. 한영 전환과 겹치면 다른 조합으로.");
  h += "<div class=\"seg\" role=\"group\" aria-label=\"전역 단축키\">";
  for (const auto& [id, label] : kHotkeys)
    h += std::string("<button type=\"button\"") + (v.hotkey == id ? " class=\"on\" aria-pressed=\"true\"" : " aria-pressed=\"false\"") +
         " data-hotkey=\"" + id + "\">" + label + "</button>";
  h += "</div>";
  h += row(check("data-clipsearch", v.clipSearch, "클립보드 글자로 검색"),
           tipHtml("클립보드는 누른 순간 한 번만 읽고 저장 · 전송하지 않습니다. 40자 넘는 글 · 여러 줄 · 환자 이름처럼 보이는 글은 무시합니다."));
  h += "<p class=\"muted set-ms\">실측 " + msText(v.showMs) + " · 검색 " + msText(v.searchMs) + "</p>";
  return h;
}

// The result is HTML and settingsBody inserts it unescaped as updateLine, which is why the
// versions are escaped here. An unknown or empty state gives an empty line; found is read only for
// "update".
std::string updateLineHtml(std::string_view state, std::string_view running, std::string_view found) {
  if (state == "checking") return "확인하는 중…";
  if (state == "latest") return "최신입니다 (v" + esc(running) + ")";
  if (state == "update")
    return "새 버전 v" + esc(found) + " — <button type=\"button\" class=\"btn sm\" data-install-update>설치</button>";
  if (state == "error") return "확인 실패: 인터넷 · 서버 문제";
  if (state == "store") return "Microsoft Store 에서 업데이트됩니다";
  if (state == "web") return "웹은 새로 고침이면 새 판을 받습니다";
  if (state == "installing") return "내려받아 설치하는 중 — 끝나면 앱이 다시 시작됩니다";
  if (state == "installFailed") return "설치 실패 — 인터넷 · 서버 문제. 잠시 뒤 다시 시도하세요";
  return {};
}

// Each page branch returns by itself, and an unknown page id falls through to an empty body.
std::string settingsBody(const SettingsView& v) {
  std::string h;
  if (v.page.empty()) {
    h += row("<b>글자 크기</b> <button type=\"button\" class=\"link\" data-settings-page=\"text\">화면 · 창 ›</button>", textSeg(v.text));
    // sub is handed to pageRow as HTML, so the date is escaped while it is being built.
    std::string sub = "식약처 허가정보 " + esc(v.labelsDate.empty() ? "—" : v.labelsDate);
    if (v.unsentReports > 0) sub += " · 못 보낸 신고 " + std::to_string(v.unsentReports);
    h += pageRow("data", "데이터", sub);
    h += pageRow("acct", "계정(Q&A)", esc(ACCOUNT_LINE_SUB));
    h += pageRow("info", "정보", "v" + esc(v.version));
    if (v.operatorRow) h += pageRow("ops", "운영자", "가입자 · Claude 비용");
    return h;
  }
  if (v.page == "text") {
    h += backRow("글자 크기 · 화면 · 창");
    h += row("<b>글자 크기</b>", textSeg(v.text));
    h += row("<b>화면</b>", seg("data-theme-set", {{"system", "시스템"}, {"light", "밝게"}, {"dark", "어둡게"}}, v.theme, "화면"));
    if (!v.coarse) h += layoutSection(v.shapeWide, v.desktop);
    if (v.mini) h += row("<b>작은 창</b>", "<button type=\"button\" class=\"btn sm ghost\" data-mini>작은 창으로 열기</button>");
    if (v.desktop) {
      // An autostart state that is not known shows as an unchecked box, the same as false.
      h += row(check("data-autostart", v.autostart.value_or(false), "Windows 를 켤 때 트레이로 켜기"),
               tipHtml("켜 두면 Ctrl+Space 로 바로 엽니다. 창은 숨긴 채 트레이에만 있습니다."));
      h += hotkeySection(v);
    }
    return h;
  }
  if (v.page == "data") {
    h += backRow("데이터");
    // ex stays plain text until it is escaped as a whole below; escaping a date here as well would
    // escape it twice.
    std::string ex = "목록 기준일: 식약처 " + (v.listDate.empty() ? std::string("—") : v.listDate);
    // Tests whether a count is present, not its value: a count of 0 still adds the old-names part.
    if (v.oldNamesCount)
      ex += " · 심평원 약가마스터 " + v.oldNamesDate + " (옛 상품명 " + format::num(static_cast<double>(*v.oldNamesCount)) +
            "개 · 공공누리 1유형)";
    ex += ". 수출용 · 동물용 제품은 제외.   식약처 공공데이터는 공공누리 조건을 따릅니다.";
    h += "<h3 class=\"set-h\">데이터</h3><p class=\"muted\">" + esc(ex) + "</p>";
    h += "<p>식약처 허가정보 " + esc(v.labelsDate.empty() ? "—" : v.labelsDate) + " · 약물 " +
         format::num(static_cast<double>(v.drugs)) + "종 · 제품 " + format::num(static_cast<double>(v.products)) + "개 · 응급 카드 " +
         format::num(static_cast<double>(v.cards)) + "장</p>";
    // Already HTML, drawn by another screen, so it is not escaped again.
    h += v.reportHtml;
    return h + footer();
  }
  if (v.page == "info") {
    h += backRow("정보");
    // Three cases: a desktop app from the store shows its version and a tip, any other desktop app
    // gets the check button with the update-result field, and the web shows the version alone. The
    // update-result element therefore exists only in the second case.
    if (v.desktop && v.channel == "store")
      h += row("<b>v" + esc(v.version) + " (Store)</b>", tipHtml("Microsoft Store 의 '라이브러리 › 업데이트 받기'에서 업데이트됩니다."));
    else if (v.desktop)
      h += row("<b>v" + esc(v.version) + "</b>", "<button type=\"button\" class=\"btn sm ghost\" data-check-update>업데이트 확인</button>"
                                                  "<span id=\"update-result\" class=\"muted\" role=\"status\">" + v.updateLine + "</span>");
    else
      h += row("<b>v" + esc(v.version) + "</b>", "");
    h += row("<b>바뀐 것</b>", "<button type=\"button\" class=\"btn sm ghost\" data-changes>최근 업데이트 보기</button>");
    h += row("<b>사용법</b>", "<button type=\"button\" class=\"link\" data-guide-link>사용법 한 장 보기 ›</button>");
    h += row(check("data-usage", v.usage, "익명 사용 통계 보내기"),
             tipHtml("하루 한 번, 이 기기의 무작위 번호 · 앱 종류 · 버전 · 날짜만 보냅니다. 계정 · 검색어 · 환자 정보 없음. 400일 뒤 삭제."));
    return h + footer();
  }
  // These two pages are finished HTML from other screens; only the back row is added, without the
  // footer.
  if (v.page == "acct") return backRow("계정(Q&A)") + v.accountHtml;
  if (v.page == "ops") return backRow("운영자") + v.opsHtml;
  return h;
}

// The backdrop and the x button both carry data-close, so a press on either asks for the same
// thing.
std::string settingsDialogHtml(const SettingsView& v) {
  return "<div class=\"backdrop\" data-close></div><div class=\"modal settings\" role=\"dialog\" aria-modal=\"true\" "
         "aria-label=\"설정\"><header>설정<button type=\"button\" class=\"icon-btn sm\" data-close title=\"닫기\" aria-label=\"닫기\">" +
         icon("x", 16) + "</button></header><div class=\"modal-body\">" + settingsBody(v) + "</div></div>";
}

// The whole dialog is drawn from role and ok. A role that is not in HCP_ROLES leaves every radio
// button unchecked.
std::string hcpHtml(std::string_view role, bool ok) {
  std::string h = "<div class=\"hcp-card\" role=\"dialog\" aria-modal=\"true\" aria-labelledby=\"hcp-t\"><h2 id=\"hcp-t\">의료인 확인</h2>"
                  "<p>티브라는 의료진(의사 · 치과의사 · 간호사 · 약사 · 응급구조사)을 위한 참고 도구입니다. 계정은 필요 없고, 이 기기에만 "
                  "기억합니다.</p><div class=\"seg hcp-roles\" role=\"radiogroup\" aria-label=\"직종\">";
  // The aria-checked quote is opened before the choice and closed inside each branch; only the
  // chosen branch then adds the class. Keep the quotes paired when editing either string.
  for (std::string_view r : HCP_ROLES)
    h += std::string("<button type=\"button\" role=\"radio\" aria-checked=\"") + (r == role ? "true\" class=\"on\"" : "false\"") +
         " data-hcp-role=\"" + esc(r) + "\">" + esc(r) + "</button>";
  h += "</div><label class=\"set-check\"><input type=\"checkbox\" data-hcp-ok" + std::string(ok ? " checked" : "") +
       "> 의료인이며, 진료 판단을 대신하지 않는 참고용으로 사용합니다</label>";
  // hcpCanStart alone decides whether the button is enabled, so the rule for role and box stays in
  // one place.
  h += std::string("<button type=\"button\" class=\"btn hcp-btn\" data-hcp-start") + (hcpCanStart(role, ok) ? "" : " disabled") +
       ">시작</button></div>";
  return h;
}

}  // namespace tivra::ui
