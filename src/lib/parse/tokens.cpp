// The parser's last steps: cutting the working text into normalised search tokens and dropping
// sex letters, intent, patient, negated and filler words.
#include <set>
#include <string>

#include "lib/text/norm.h"
#include "lib/parse/steps.h"
#include "lib/text/utf16.h"

namespace tivra::parse {
namespace {

using Words = std::set<std::string, std::less<>>;

const Words& patientWords() {
  static const Words w{"아이", "아기", "애기", "아가", "어린이", "유아", "아동", "애", "우리애", "애가", "애는", "애를",
                       "애한테", "애도", "우리", "꼬마", "어른", "환자", "환자가", "환아", "할머니", "할아버지",
                       "노인", "병동", "훈련병", "병사", "장병", "이병", "일병", "상병", "병장", "군인", "생활관",
                       "부대", "훈련소", "용사"};
  return w;
}

const Words& infusionWords() {
  static const Words w{"주입", "지속주입", "주입속도", "속도", "드립", "펌프", "희석", "infusion", "drip", "pump"};
  return w;
}

const Words& fillerWords() {
  static const Words w{"위궤양", "십이지장궤양", "소화성궤양", "외래", "응급실", "진료", "항생제", "약", "임신",
                       "임신중", "임산부", "임부", "임신부", "iup", "수유", "수유중", "모유", "모유수유", "산모",
                       "출산", "출산후", "산후", "중", "소아", "성인", "용량", "용법", "용량은", "투여량", "몇",
                       "얼마", "얼마나", "dose", "dosing", "몇ml", "몇cc", "처방", "퇴원약", "귀가약", "신기능",
                       "저하", "신기능저하"};
  return w;
}

const char* const NEG_ENDINGS[] = {"없음", "없어요", "없어", "없고", "없다", "아님", "음성"};

const Words& negationWords() {
  static const Words w{"없음", "없어요", "없어", "없고", "없다", "아님", "음성", "없이"};
  return w;
}

bool endsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// True for a word with its negation attached, such as "발열없음", which is then dropped whole. A bare
// negation word returns false, because cutTokens still needs it to remove the word before it.
bool negatedWord(const std::string& t) {
  if (u16Length(t) < 2 || negationWords().count(t)) return false;
  for (const char* e : NEG_ENDINGS)
    if (endsWith(t, e)) return true;
  return false;
}

// Splits the text, normalises each part and skips those that end up empty. A part that matches
// odStem gives two tokens, its first and second group, so the result can be longer than the split.
std::vector<std::string> pieces(const U16& q, const Patterns& P) {
  std::vector<std::string> out;
  for (const U16& part : P.split.split(std::u16string_view(q))) {
    std::string t = norm(toU8(part));
    if (t.empty()) continue;
    if (auto m = P.odStem.exec(std::string_view(t))) {
      out.push_back(m->u8(1));
      out.push_back(m->u8(2));
    } else {
      out.push_back(std::move(t));
    }
  }
  return out;
}

}  // namespace

// Works in three passes: sex letters, infusion, patient and negated words are taken out, then bare
// negations remove their preceding word, then fillers go. The last two passes each fall back to
// their input rather than leave no token.
void cutTokens(const U16& q, ParsedQuery& pq) {
  std::vector<std::string> kept;
  for (std::string& t : pieces(q, patterns())) {
    if (t == "여" || t == "f") { pq.sex.emplace("F"); continue; }
    if (t == "남" || t == "m") { pq.sex.emplace("M"); continue; }
    if (infusionWords().count(t)) {
      // An overdose intent found earlier outranks infusion; the infusion word is dropped from the
      // search either way.
      if (pq.intent != "overdose") pq.intent = "infusion";
      continue;
    }
    // Patient words must go before the negation pass, so that a negation reaches past them: in "발열
    // 환자 없음" the word removed by 없음 is 발열.
    if (patientWords().count(t) || negatedWord(t)) continue;
    kept.push_back(std::move(t));
  }
  // A negation word takes the word before it along; when nothing would remain, nothing goes.
  std::vector<std::string> tokens;
  // "기침 발열 없음" leaves only 기침. A negation with nothing before it just disappears.
  for (const std::string& t : kept) {
    if (negationWords().count(t)) {
      if (!tokens.empty()) tokens.pop_back();
    } else {
      tokens.push_back(t);
    }
  }
  // "발열 없음" would end up empty, so both words come back as tokens, the negation included.
  if (tokens.empty()) tokens = kept;
  // A filler is dropped only beside a word that is not one: "소아 용량 세토펜" becomes 세토펜, while "약"
  // alone or "임신 수유" stays as typed.
  if (tokens.size() > 1) {
    std::vector<std::string> rest;
    for (const std::string& t : tokens)
      if (!fillerWords().count(t)) rest.push_back(t);
    if (!rest.empty()) tokens = std::move(rest);
  }
  pq.tokens = std::move(tokens);
}

}  // namespace tivra::parse
