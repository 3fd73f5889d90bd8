// The parser's overdose reading (pill counts, vague amounts, poison words) and the sex word.
#include <algorithm>

#include "lib/parse/steps.h"
#include "lib/text/utf16.h"

namespace tivra::parse {
namespace {

const U16 SPACE = u" ";

// The three signs are read before pq is touched. A poison word, a vague amount or a count of two
// or more is enough by itself; "1정" alone leaves pq and the text as they were.
void overdose(U16& q, ParsedQuery& pq, const Patterns& P) {
  // Prescription wording is sought in the typed line, because rewriteText may already have cut a
  // supply such as "30일분" out of q.
  if (P.rxContext.test(std::u16string_view(u16(pq.raw)))) return;
  auto cm = P.count.exec(std::u16string_view(q), 0);
  std::optional<double> count;
  if (cm) {
    count = *numOf(*cm, 1);
    // A range counts by its larger end, so "10~20알" gives 20.
    if (auto hi = numOf(*cm, 2)) count = std::max(*count, *hi);
  }
  bool unknown = P.unknownAmount.test(std::u16string_view(q));
  bool word = P.odWord.test(std::u16string_view(q));
  if (!word && !(count && *count >= 2) && !unknown) return;
  Overdose od;
  if (count) {
    od.count = count;
    od.unit = cm->u8(3);
  }
  od.unknown = unknown;
  // The cut uses an offset found in q as it stood, so it must come before the rewrites below. A
  // count of 1 stays in the text.
  if (count && *count >= 2) q = q.substr(0, cm->index) + SPACE + q.substr(cm->index + cm->str().size());
  q = subText(P.odPerKg, q, true, SPACE);
  q = subText(P.odGram, q, true, SPACE);
  pq.overdose = od;
  pq.intent = "overdose";
}

void sex(U16& q, ParsedQuery& pq, const Patterns& P) {
  auto m = P.sex.exec(std::u16string_view(q), 0);
  if (!m) return;
  const U16& w = m->str();
  pq.sex.emplace(w[0] == u'여' || w == u"할머니" ? "F" : "M");
  // Both grandparent words stay in the text after giving the sex; the other sex words are cut.
  if (w != u"할머니" && w != u"할아버지") q = q.substr(0, m->index) + SPACE + q.substr(m->index + w.size());
}

}  // namespace

void readIntentAndSex(U16& q, ParsedQuery& pq) {
  const Patterns& P = patterns();
  overdose(q, pq, P);
  sex(q, pq, P);
}

}  // namespace tivra::parse
