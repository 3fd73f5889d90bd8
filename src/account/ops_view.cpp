// The operator page of the settings.
#include "account/ops_view.h"

#include "lib/text/format.h"
#include "ui/html.h"

namespace tivra::account {

using ui::esc;

namespace {
// Builds the operator page as one HTML string from the load state: a loading line, a failure line
// with a reload button, or the figures, member list and cost. Text from the state passes through
// esc and counts through format::num. figure inserts its label unescaped, so labels must stay
// fixed literals as they are here.
std::string figure(long n, const char* label) {
  return "<div class=\"ops-fig\"><b>" + format::num(static_cast<double>(n)) + "</b><small>" + label + "</small></div>";
}
}  // namespace

std::string opsPageHtml(const OpsState& s) {
  if (s.state == "loading" || s.state.empty()) return "<p class=\"muted\" role=\"status\">불러오는 중…</p>";
  // "ok" without a value also lands here, which makes the dereference below valid.
  if (s.state != "ok" || !s.v) {
    return "<p class=\"ac-err\" role=\"alert\">" + esc(s.err.empty() ? "불러오지 못했습니다." : s.err) +
           "</p><button type=\"button\" class=\"btn ghost sm\" data-ops-reload>다시 불러오기</button>";
  }
  const AdminMembers& m = *s.v;
  std::string h = "<div class=\"ops-figs\">" + figure(m.total, "총 가입자") + figure(m.new7, "최근 7일 신규") +
                  figure(m.confirmed, "이메일 인증") + "</div>";
  if (m.members.empty()) h += "<p class=\"muted\">가입자가 없습니다.</p>";
  else {
    h += "<ul class=\"ops-list\">";
    for (const AdminMember& a : m.members) {
      h += "<li><span class=\"ops-mail\">" + esc(a.email.empty() ? "(이메일 없음)" : a.email) + "</span><small class=\"muted\">" +
           esc(a.joined) + " 가입 · " + (a.confirmed ? "인증" : "미인증") + " · " +
           (a.lastLogin ? "로그인 " + esc(*a.lastLogin) : std::string("로그인 없음")) + " · 질문 " +
           format::num(static_cast<double>(a.asks)) + "</small></li>";
    }
    h += "</ul>";
    // total counts the whole membership while members may hold just part of it; with a total of
    // 120 and 50 rows the line says 50 are shown.
    if (m.total > static_cast<long>(m.members.size()))
      h += "<p class=\"muted\">최근 " + format::num(static_cast<double>(m.members.size())) + "명만 보입니다</p>";
  }
  h += "<p class=\"ops-cost\">이번 달 Claude 비용 <b>$" + esc(m.monthCost) + "</b></p>";
  return h + "<p class=\"muted foot\">이 목록은 기기에 저장하지 않습니다. 설정을 닫으면 지워집니다.</p>";
}

}  // namespace tivra::account
