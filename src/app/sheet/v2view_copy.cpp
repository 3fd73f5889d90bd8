// Copying all the sheet's lines and printing them: what goes, and what is left out and why.
#include "app/sheet/v2view.h"
#include "lib/sheet/prep_text.h"
#include "ui/html.h"
#include "ui/sheet/sheet.h"

namespace tivra {

namespace P = protocol;

namespace {
const char* const kPrintRefused = "빨강 줄이 있거나 체중이 없어 인쇄할 수 없습니다";

// Why a shown line does not go into a copy or a print; none when it goes.
std::optional<std::string> leftOutReason(const PrepLine& l) {
  // The first match is the reason shown, so the order is a ranking: an unreviewed line that also
  // lacks a weight is reported as "검토 전".
  if (l.status != "reviewed") return "검토 전";
  if (l.hidden == "needProduct") return "제품 고르기";
  if (l.hidden == "needWeight") return "체중 없음";
  if (l.hidden == "needAge") return "나이 없음";
  if (l.hidden == "needSex") return "성별 없음";
  // Stands after the missing inputs, which the user can fill in, and before the general hidden
  // case, so a red line with hidden numbers is still called red.
  if (l.severity == "red") return "빨강 줄";
  if (l.hidden) return "숫자 숨김";
  if (l.kind == "info" || l.kind == "vital" || l.kind == "equip") return "안내 · 장비 줄";
  if (l.copyBlocked) return "희석 확인";
  // This last test guarantees that a line without a reason has a text, which is why the callers
  // dereference prepText without asking.
  if (!prepText(l)) return "숫자 없음";
  return std::nullopt;
}

// Adds to what left already holds. Reasons product, weight, product give a total of 3, with
// product 2 and then weight 1.
void count(LeftOut& left, const std::string& why) {
  ++left.total;
  for (auto& [reason, n] : left.reasons)
    if (reason == why) return void(++n);
  left.reasons.push_back({why, 1});
}
}  // namespace

std::string LeftOut::text() const {
  if (!total) return "";
  std::string t = "빠진 줄 " + std::to_string(total) + " —";
  for (size_t i = 0; i < reasons.size(); ++i) t += (i ? " · " : " ") + reasons[i].first + " " + std::to_string(reasons[i].second);
  return t;
}

// Uses the same test as the printing, so both leave out the same lines. left is added to, not
// cleared, so pass a fresh one.
std::string V2View::allPrepText(LeftOut* left) const {
  std::string out;
  for (const PrepLine& l : shown_) {
    if (auto why = leftOutReason(l)) {
      if (left) count(*left, *why);
      continue;
    }
    if (!out.empty()) out += "\n";
    out += *prepText(l);
  }
  return out;
}

void V2View::copyAll() {
  LeftOut left;
  std::string text = allPrepText(&left);
  if (text.empty()) return host_.toast("복사할 줄이 없습니다 — 체중 · 제품을 확인하세요");
  int n = 0;
  // Counts lines that passed the test, so the number matches what went into the text.
  for (const PrepLine& l : shown_) n += leftOutReason(l) ? 0 : 1;
  std::string msg = "준비 한 줄 " + std::to_string(n) + "줄을 복사했습니다";
  if (left.total) msg += " · " + left.text();
  host_.copy(text, msg, nullptr);
}

// Stricter than copyAll(), which merely skips red lines: here a single red line, or no line with a
// weight, refuses the whole print.
void V2View::printSheet() {
  bool red = false, weight = false;
  for (const PrepLine& l : shown_) {
    red = red || l.severity == "red";
    weight = weight || l.weightKg;
  }
  if (shown_.empty() || red || !weight) return host_.toast(kPrintRefused);
  LeftOut left;
  int pending = 0;
  std::vector<std::string> texts;
  for (const PrepLine& l : shown_) {
    // Unreviewed lines are also in left under their own reason; this separate number is for the
    // footer.
    if (l.status != "reviewed") ++pending;
    if (auto why = leftOutReason(l)) count(left, *why);
    else texts.push_back(*prepText(l));
  }
  if (left.total) host_.toast("인쇄 " + std::to_string(texts.size()) + "줄 · " + left.text() + " (화면에서 확인)");
  // A host that prints by itself gets the bare texts. No page is built, and no request is left
  // waiting for onPrinted().
  if (host_.print) return host_.print(texts);
  std::string body;
  for (const std::string& t : texts) body += "<p>" + ui::textLinesHtml(t) + "</p>";
  std::string foot;
  if (pending) foot += "pending " + std::to_string(pending) + "줄은 화면에서 · ";
  if (left.total) foot += left.text() + " · ";
  foot += "티브라 · 참고용";
  std::string doc =
      "<!doctype html><html lang=\"ko\"><head><meta charset=\"utf-8\"><title>티브라 준비 한 줄</title><style>"
      "body{font-size:14px;line-height:1.6;font-family:\"Malgun Gothic\",sans-serif;margin:16mm}p{margin:0 0 8px}"
      "footer{color:#888;margin-top:12px}@page{margin:16mm}</style></head><body>" +
      body + "<footer>" + ui::esc(foot) + "</footer></body></html>";
  // The number is stored before the effect goes out, so that the answer can be matched to it. A
  // second print replaces it, and the first one's answer is then ignored.
  printReq_ = nextPrint_++;
  host_.effect(P::print(doc, printReq_));
}

void V2View::onPrinted(long req, bool ok) {
  // An empty printReq_ equals no number, so a repeated answer stops here as well.
  if (req != printReq_) return;
  printReq_.reset();
  if (!ok) host_.toast("인쇄 창을 열 수 없습니다");
}

}  // namespace tivra
