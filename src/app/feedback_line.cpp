// Content reports in the controller: the report line and panel under a screen, the lines under the
// search results, filing a report, sending the queue (a report the backend refuses for good is taken
// out with its reason so it never blocks the rest) and the report section of the settings.
#include "app/app.h"

#include "lib/data/json.h"
#include "lib/data/version.h"
#include "lib/text/jstrim.h"
#include "lib/text/utf16.h"
#include "ui/html.h"
#include "ui/icons.h"

namespace tivra {

namespace P = protocol;
using ui::esc;

namespace {
// Collects content reports, keeps them in storage and posts them to the backend. Clicks arrive in
// onFeedbackClick, which changes the open panel (fb_) or the search question (fbAsk_), or hands a
// report to sendFeedback. A report is put in the stored queue first, and flushFeedback then tries
// to send the whole queue, so a failed post loses nothing. Reports refused for good leave the
// queue, and their text is kept under this key so that it can still be copied.
constexpr const char* kFbLost = "tivra.feedback.dropped.v1";  // reports the backend refused for good, as text

// A 4xx means sending the same report again won't help, except 408 (timeout) and 429 (too many
// requests), which can pass later. So 400 is permanent, while 429 and 503 keep the report queued.
bool permanent(int status) { return status >= 400 && status < 500 && status != 408 && status != 429; }
}  // namespace

// Gives the short line with its button unless the open panel belongs to this very screen. The
// count of waiting reports appears only in the short line.
std::string App::fbLine(const std::string& screen) {
  size_t waiting = readQueue(env_.storage).size();
  if (!fb_ || fb_->screen != screen) {
    std::string h = "<div class=\"fb-line\"><button type=\"button\" data-fb=\"" + esc(screen) + "\">틀림 · 빠짐 알리기</button>";
    if (waiting) h += "<span>아직 못 보낸 신고 " + std::to_string(waiting) + "건 (설정)</span>";
    return h + "</div>";
  }
  // The last query stands in when the current one is blank; sendFeedback picks its query the same
  // way, so the two must change together.
  std::string query = cleanQuery(blank(state_.query) ? lastQuery_ : jsTrim(state_.query));
  std::string h = "<div class=\"fb-panel\" id=\"fb-panel\"><b>무엇이 틀렸나요?</b><p class=\"muted\">보내는 것: 이 화면 · 검색어(숫자 뺌) · "
                  "고른 것 · 메모 — 환자 정보 없음</p>";
  // The exact words that leave the device.
  h += "<p class=\"fb-sent\">보낼 내용: " + esc(screen) + (query.empty() ? std::string(" · 검색어 없음") : " · 검색어 ‘" + esc(query) + "’") + "</p>";
  h += "<div class=\"chips\">";
  for (const FeedbackChoice& c : feedbackChoices())
    h += "<button type=\"button\" class=\"chip sm" + std::string(fb_->choice == c.key ? " on" : "") + "\" data-fb-choice=\"" +
         std::string(c.key) + "\">" + esc(c.label) + "</button>";
  // The send button stays disabled until a choice is made, which matches the early return in
  // sendFeedback. Memo and choice come from fb_, so they survive a render.
  h += "</div><textarea id=\"fb-memo\" rows=\"2\" maxlength=\"300\" data-fb-memo placeholder=\"한 줄 메모 (선택) — 예: 7.5 mL 가 아니라 5 mL\">" +
       esc(fb_->memo) + "</textarea><div class=\"fb-acts\"><button type=\"button\" class=\"btn sm\" data-fb-send" +
       (fb_->choice.empty() ? " disabled" : "") + ">보내기</button><button type=\"button\" class=\"btn ghost sm\" data-fb-cancel>취소</button></div></div>";
  return h;
}

// Shows the plain button until fbAsk_ equals this kind, so one question at most is open at a time.
// When cleanQuery leaves nothing, for instance after a query of digits alone, there is no send
// button.
std::string App::wrongResultHtml(const std::string& kind) {
  if (fbAsk_ != kind)
    return "<button type=\"button\" class=\"fb-none\" data-fb-ask=\"" + kind +
           "\" title=\"검색어(숫자 뺀 것)만 보냅니다 — 환자 정보 없음\">원하는 결과가 아니에요</button>";
  std::string q = cleanQuery(state_.query);
  std::string h = "<div class=\"fb-ask\">";
  if (q.empty()) h += "<span>보낼 검색어가 없습니다 (숫자는 보내지 않음)</span>";
  else h += "<span>‘" + esc(q) + "’ 검색어만 보냅니다</span> <button type=\"button\" class=\"btn sm\" data-fb-ask-send>보내기</button>";
  return h + " <button type=\"button\" class=\"link\" data-fb-ask-cancel>취소</button></div>";
}

// Returns true when the click belonged to the report controls, so the caller can stop there.
bool App::onFeedbackClick(const P::Event& e) {
  if (const P::Node* n = e.closest("fbAsk")) {
    fbAsk_ = *n->attr("fbAsk");
    render();
    return true;
  }
  if (e.closest("fbAskCancel")) {
    fbAsk_.clear();
    render();
    return true;
  }
  if (e.closest("fbAskSend")) {
    // Read before fbAsk_ is cleared, because it decides both the screen and the choice: "missing"
    // files "search" with "missing", and another kind files "search-wrong" with "other".
    bool missing = fbAsk_ == "missing";
    fbAsk_.clear();
    sendFeedback(makeFeedback(missing ? "search" : "search-wrong", state_.query, missing ? "missing" : "other", "", APP_VERSION,
                              env_.clock.nowMs()));
    return true;
  }
  if (const P::Node* n = e.closest("fbChoice")) {
    if (fb_) fb_->choice = *n->attr("fbChoice");
    render();
    return true;
  }
  if (e.closest("fbSend")) {
    sendFeedback(std::nullopt);
    return true;
  }
  if (e.closest("fbCancel")) {
    fb_.reset();
    render();
    return true;
  }
  if (const P::Node* n = e.closest("fb")) {
    const std::string& screen = *n->attr("fb");
    // A click for the screen whose panel is open closes it; a click for another screen replaces
    // the panel with an empty choice and memo.
    if (fb_ && fb_->screen == screen) fb_.reset();
    else fb_ = FbPanel{screen, "", ""};
    render();
    return true;
  }
  if (e.closest("fbFlush")) {
    flushFeedback([this](long sent, long left, std::string error) {
      if (error == "no-server") toast("서버 설정이 없는 미리보기 — 복사해서 보내 주세요");
      else if (!error.empty() && left) toast("아직 보내지 못했습니다 (" + error + ") — 이 기기에 " + std::to_string(left) + "건");
      else toast("신고 " + std::to_string(sent) + "건을 보냈습니다");
      // Redraws the open settings, whose report count and status line the flush may have changed.
      if (state_.settings) renderOverlay();
    });
    return true;
  }
  if (e.closest("fbCopy")) {
    std::string text = feedbackText(readQueue(env_.storage));
    // Refused reports are no longer in the queue, so their kept text is added here, on a new line
    // if queued text comes before it.
    if (auto lost = env_.storage.get(kFbLost)) text += (text.empty() ? "" : "\n") + *lost;
    copyText(text, "쌓인 신고를 복사했습니다 — 메일로 보내 주세요", std::nullopt, After::None);
    return true;
  }
  return false;
}

// Takes the event only when it comes from the memo box while a panel is open. It stores the text
// without rendering; the next render fills the box from fb_.
bool App::onFeedbackInput(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t || !t->attr("fbMemo") || !fb_) return false;
  // Cut here as well as by the box's maxlength, so the stored memo keeps to kMemoMax whatever
  // value the event brings.
  fb_->memo = u16Slice(e.value.value_or(""), 0, static_cast<long>(kMemoMax));
  return true;
}

// Files either the given report or, without one, the report described by the open panel. The flush
// that follows sends everything queued, not just this item.
void App::sendFeedback(std::optional<FeedbackItem> direct) {
  FeedbackItem item;
  if (direct) item = *direct;
  else {
    if (!fb_ || fb_->choice.empty()) return;
    std::string q = blank(state_.query) ? lastQuery_ : jsTrim(state_.query);
    item = makeFeedback(fb_->screen, q, fb_->choice, fb_->memo, APP_VERSION, env_.clock.nowMs());
  }
  std::vector<FeedbackItem> queue = enqueue(env_.storage, item);
  // The panel is closed only now, since the report above was built from its screen, choice and
  // memo.
  fb_.reset();
  render();
  flushFeedback([this, n = queue.size()](long, long left, std::string error) {
    if (error.empty() && !left) toast("알려 주셔서 고맙습니다 — 보냈습니다");
    else if (error == "no-server")
      toast("알려 주셔서 고맙습니다 — 서버 연결 전이라 이 기기에 " + std::to_string(n) + "건 (설정 → 오류 신고에서 복사)");
    else toast("알려 주셔서 고맙습니다 — 지금은 못 보내 이 기기에 " + std::to_string(left) + "건 (다음에 다시 보냅니다)");
    // A second render, because the flush has changed the number of waiting reports since the first
    // one.
    render();
  });
}

// Sends a snapshot of the queue in one post and answers through done with the number sent, the
// number left and an error text. Storage is read again once a reply is in, because reports can be
// added while the post is under way.
void App::flushFeedback(std::function<void(long, long, std::string)> done) {
  std::vector<FeedbackItem> queue = readQueue(env_.storage);
  if (queue.empty()) return done(0, 0, "");
  if (!serverConfigured()) return done(0, static_cast<long>(queue.size()), "no-server");
  anonPost("/rest/v1/feedback", feedbackRowsJson(queue), true, [this, queue, done](account::HttpReply r) {
    if (r.completed && r.status >= 200 && r.status < 300) {
      // Reports filed meanwhile stay.
      std::vector<FeedbackItem> now = readQueue(env_.storage);
      // Drops the batch from the front and relies on new reports standing behind it: with 3 sent
      // and 5 now stored, the first 3 go and 2 stay.
      if (now.size() >= queue.size()) now.erase(now.begin(), now.begin() + static_cast<long>(queue.size()));
      writeQueue(env_.storage, now);
      fbStatus_.clear();
      return done(static_cast<long>(queue.size()), static_cast<long>(now.size()), "");
    }
    std::string error = r.completed ? "http " + std::to_string(r.status) : "연결 안 됨";
    // Decides whether sending one by one is worthwhile. With four reports, no connection or a 503
    // keeps all four for later, while a 400 goes on to the single posts below. With one report
    // there is nothing to split, so a 400 drops it here.
    if (!r.completed || !permanent(r.status) || queue.size() == 1) {
      if (r.completed && permanent(r.status)) {
        // Refused for good: out of the queue, its text kept for copying, its reason in the status line.
        std::string lost = env_.storage.get(kFbLost).value_or("");
        env_.storage.set(kFbLost, lost + (lost.empty() ? "" : "\n") + feedbackText(queue));
        std::vector<FeedbackItem> now = readQueue(env_.storage);
        // Only a batch of one gets here, so removing the first entry removes exactly the refused
        // report.
        if (!now.empty()) now.erase(now.begin());
        writeQueue(env_.storage, now);
        fbStatus_ = "서버가 받지 않은 신고 1건을 뺐습니다 (" + error + ")";
        return done(0, static_cast<long>(now.size()), error);
      }
      fbStatus_ = "아직 보내지 못했습니다 (" + error + ")";
      return done(0, static_cast<long>(queue.size()), error);
    }
    // The backend refused the whole queue: each report goes alone, so one bad report blocks none.
    auto left = std::make_shared<std::vector<FeedbackItem>>();
    // These results are shared pointers because the replies can arrive after this callback has
    // returned.
    auto dropped = std::make_shared<std::vector<FeedbackItem>>();
    auto sent = std::make_shared<long>(0);
    // The function holds a pointer to itself, which keeps it alive between replies. Each reply
    // calls it with the next index, so the single posts run one after another.
    auto step = std::make_shared<std::function<void(size_t)>>();
    *step = [this, queue, left, dropped, sent, step, done, error](size_t i) {
      if (i == queue.size()) {
        std::vector<FeedbackItem> now = readQueue(env_.storage);
        // Takes the batch off the front, then puts back what may still be sent. Of three reports
        // with replies 201, 400 and 503, one is sent, one dropped and one left; with one more
        // filed meanwhile, two remain stored, the older first.
        now.erase(now.begin(), now.begin() + static_cast<long>(std::min(now.size(), queue.size())));
        now.insert(now.begin(), left->begin(), left->end());
        writeQueue(env_.storage, now);
        if (!dropped->empty()) {
          std::string lost = env_.storage.get(kFbLost).value_or("");
          env_.storage.set(kFbLost, lost + (lost.empty() ? "" : "\n") + feedbackText(*dropped));
          fbStatus_ = "서버가 받지 않은 신고 " + std::to_string(dropped->size()) + "건을 뺐습니다 (" + error + ")";
        }
        // Clearing the shared step ends its cycle and frees this very closure: take what the
        // answer needs first.
        auto finish = done;
        long nSent = *sent;
        std::string why = left->empty() ? std::string() : error;
        *step = nullptr;
        return finish(nSent, static_cast<long>(now.size()), why);
      }
      // Sorts the report by its own reply: accepted, refused for good, or to be tried later. The
      // next index follows in each case, so a failure doesn't stop the walk.
      anonPost("/rest/v1/feedback", feedbackRowsJson({queue[i]}), true, [=](account::HttpReply one) {
        if (one.completed && one.status >= 200 && one.status < 300) ++*sent;
        else if (one.completed && permanent(one.status)) dropped->push_back(queue[i]);
        else left->push_back(queue[i]);
        (*step)(i + 1);
      });
    };
    (*step)(0);
  });
}

int App::unsentReports() const { return static_cast<int>(readQueue(env_.storage).size()); }

std::string App::feedbackSection() {
  std::vector<FeedbackItem> q = readQueue(env_.storage);
  std::string h = "<section class=\"fb-sec\"><h3>오류 신고 " + std::to_string(q.size()) +
                  "</h3><p class=\"muted\">화면 · 검색어(숫자 뺌) · 고른 것 · 메모 · 앱 버전만 보냅니다. 체중 · 나이 · 임신은 보내지 않습니다.</p>";
  if (!fbStatus_.empty()) h += "<p class=\"fb-status\" role=\"status\">" + esc(fbStatus_) + "</p>";
  // The buttons also appear with an empty queue when refused text is kept, since copying is the
  // way to get it out.
  if (!q.empty() || env_.storage.get(kFbLost))
    h += "<button type=\"button\" class=\"btn ghost sm\" data-fb-flush>" + std::to_string(q.size()) +
         "건 다시 보내기</button> <button type=\"button\" class=\"btn ghost sm\" data-fb-copy>" + ui::icon("copy", 14) +
         "복사해서 보내기</button>";
  return h + "</section>";
}

}  // namespace tivra
