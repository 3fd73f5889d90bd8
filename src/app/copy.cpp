// Copying: the two-press gate, the copy routine with its follow-up, the gray line's flash, and a
// selection copied from the page made plain.
#include "app/app.h"

#include "ui/html.h"

namespace tivra {

namespace P = protocol;

namespace {
constexpr double kCopiedMs = 1600;
const char* kCopiedHtml =
    "<svg class=\"i\" viewBox=\"0 0 24 24\" aria-hidden=\"true\"><path d=\"M5 12l5 5 9-10\" fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"2.5\"/></svg>복사됨";
}  // namespace

bool App::copyGate(const std::string& text) {
  ConfirmCase c{state_.query, state_.fixed, {text}};
  // Opening a screen empties the query; the unit typed is then that of the text the screen was
  // opened with ("펜타닐 50 mg", Enter, Enter must still ask about an answer in mcg). A typo case
  // keeps the empty query, so a corrected answer asks once more before its first copy.
  if (c.fixed.empty() && blank(c.query) && openedText_) c.query = *openedText_;
  auto r = confirmGate_.pass(c);
  if (r.ok) return true;
  bool unit = r.kind == std::optional<std::string>("unit");
  if (unit) unitPending_ = unitGray(c);
  else unitPending_.reset();
  render();
  flashGray();
  toast(unit ? "검색어 단위와 답 단위가 다릅니다 — 맞으면 한 번 더 누르세요" : "오타를 고쳐 찾았습니다 — 맞으면 한 번 더 누르세요");
  return false;
}

void App::copyText(const std::string& text, const std::string& okMsg, std::optional<std::string> flash, After after,
                   std::function<void(bool)> done) {
  long req = nextReq_++;
  copies_[req] = PendingCopy{okMsg, after, std::move(done)};
  effect(P::copy(text, req, flash ? std::optional<std::string_view>(*flash) : std::nullopt, kCopiedHtml, kCopiedMs));
}

void App::onCopied(const P::Event& e) {
  auto it = copies_.find(e.req);
  if (it == copies_.end()) return;
  PendingCopy c = it->second;
  copies_.erase(it);
  if (c.done) c.done(e.ok);
  if (!e.ok) {
    toast("복사가 막혀 있습니다 — 문구를 직접 선택해 복사하세요");
    return;
  }
  toast(c.okMsg);
  if (c.after == After::ClearAndHide) {
    clearPatient();
    if (flags_.desktop) effect(P::host("hideWindow", "[]", std::nullopt));
  }
}

void App::copyAnswer(const std::string& which) {
  auto a = shownCopy();
  if (!a) return;
  if (which == "care") {
    if (!a->care.empty())
      copyText(a->care, "보호자 복약 안내를 복사했습니다 — 문자·카톡에 붙여넣으세요", "#detail [data-copy-care]", After::None);
    return;
  }
  bool emr = which == "emr";
  const std::string& text = emr ? a->emr : a->text;
  if (text.empty() || !copyGate(text)) return;
  copyText(text, emr ? "EMR 형식으로 복사했습니다 — 약마다 한 줄" : "처방 문구를 복사했습니다 — EMR에 붙여넣으세요",
           emr ? "#detail [data-copy-emr]" : "#detail [data-copy-rx]", After::None);
}

void App::flashGray() { effect(P::restartClass(".gray-line", "flash")); }

void App::onCopyEvent(const P::Event& e) {
  if (auto plain = ui::plainCopy(e.selection)) {
    frame_.prevent = true;
    effect(P::clipboardData(*plain));
  }
}

}  // namespace tivra
