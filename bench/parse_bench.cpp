// Per-keystroke text work at full scale: parsing 10,000 varied queries, and the keyboard repair
// and typo correction of their words against the synthetic data set's names.
// Data: $TIVRA_BENCH_DATA, else build/bench-data (written by tivra-gen; scripts/bench does both).
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "lib/data/appdata.h"
#include "lib/fuzzy/names.h"
#include "lib/hangul/keyboard.h"
#include "lib/hangul/letters.h"
#include "lib/parse/query.h"
#include "lib/search/terms.h"
#include "lib/text/utf16.h"

namespace {

using namespace tivra;

const AppData& data() { return bench::benchAppData(); }

// The index as the search pipeline builds it: the records' names plus the colloquial term phrases.
const FuzzyIndex& fuzzy() {
  static const FuzzyIndex ix = [] {
    std::vector<std::string> phrases, texts;
    for (const Term& t : readTerms(data().terms)) {
      phrases.insert(phrases.end(), t.words.begin(), t.words.end());
      texts.insert(texts.end(), t.words.begin(), t.words.end());
      texts.push_back(t.gloss);
    }
    return buildFuzzyIndex(data(), phrases, texts);
  }();
  return ix;
}

// Keys of the 2-set layout that type a letter; compound letters type as two keys.
std::string keysOf(std::u16string_view letters) {
  static const std::map<char16_t, std::string> keys = [] {
    std::map<char16_t, std::string> m;
    for (char k : std::string("abcdefghijklmnopqrstuvwxyzQWERTOP")) {
      std::u16string l = toU16(qwertyToHangul(std::string(1, k)));
      if (l.size() == 1) m[l[0]] = std::string(1, k);
    }
    const char16_t* pairs[][3] = {{u"ㅘ", u"ㅗ", u"ㅏ"}, {u"ㅙ", u"ㅗ", u"ㅐ"}, {u"ㅚ", u"ㅗ", u"ㅣ"}, {u"ㅝ", u"ㅜ", u"ㅓ"},
                                  {u"ㅞ", u"ㅜ", u"ㅔ"}, {u"ㅟ", u"ㅜ", u"ㅣ"}, {u"ㅢ", u"ㅡ", u"ㅣ"}, {u"ㄳ", u"ㄱ", u"ㅅ"},
                                  {u"ㄵ", u"ㄴ", u"ㅈ"}, {u"ㄶ", u"ㄴ", u"ㅎ"}, {u"ㄺ", u"ㄹ", u"ㄱ"}, {u"ㄻ", u"ㄹ", u"ㅁ"},
                                  {u"ㄼ", u"ㄹ", u"ㅂ"}, {u"ㄽ", u"ㄹ", u"ㅅ"}, {u"ㄾ", u"ㄹ", u"ㅌ"}, {u"ㄿ", u"ㄹ", u"ㅍ"},
                                  {u"ㅀ", u"ㄹ", u"ㅎ"}, {u"ㅄ", u"ㅂ", u"ㅅ"}};
    for (auto& p : pairs) m[p[0][0]] = m[p[1][0]] + m[p[2][0]];
    return m;
  }();
  std::string out;
  for (char16_t c : letters) {
    auto it = keys.find(c);
    out += it != keys.end() ? it->second : toU8(std::u16string(1, c));
  }
  return out;
}

// One letter of the name's last syllable changed: a near miss the correction should catch.
std::string nearMiss(const std::string& name) {
  std::u16string u = toU16(name);
  for (size_t i = u.size(); i-- > 0;) {
    if (!hangul::isSyllable(u[i])) continue;
    int s = u[i] - hangul::SYLLABLE_FIRST;
    int vowel = (s % 588) / 28;
    u[i] = hangul::syllable(s / 588, (vowel + 1) % 21, s % 28);
    return toU8(u);
  }
  return name + "x";
}

// 10,000 lines a doctor might type: names alone, with a patient, labs, overdoses, near misses and
// words typed on the English layout.
const std::vector<std::string>& queries() {
  static const std::vector<std::string> q = [] {
    std::vector<std::string> names;
    for (const Drug& d : data().drugs) {
      names.push_back(d.name_ko);
      for (const std::string& a : d.aliases) names.push_back(a);
    }
    for (const Set& s : data().sets) names.push_back(s.name);
    for (const Card& c : data().cards) names.push_back(c.title);
    const char* patients[] = {"4세 16kg", "68세 남", "임신 30주", "K 7.0", "Cr 1.8 70kg 남", "생후 6주", "5세 챔프 발열",
                              "혈압 160/105", "F/32", "1y 6m 11kg", "할머니", "열 39도", "BST 450 구토", "IBS90일",
                              "수족구 열 3일째", "와파린 INR 8 출혈 없음", "20알 먹었", "용량", "30일분 리필", "Na 125"};
    std::vector<std::string> out;
    out.reserve(10000);
    for (size_t i = 0; out.size() < 10000; ++i) {
      const std::string& n = names[(i * 7919) % names.size()];
      const char* p = patients[i % (sizeof patients / sizeof *patients)];
      switch (i % 5) {
        case 0: out.push_back(n); break;
        case 1: out.push_back(std::string(p) + " " + n); break;
        case 2: out.push_back(n + " " + p); break;
        case 3: out.push_back(nearMiss(n) + " " + p); break;
        default: out.push_back(keysOf(jamo(std::u16string_view(toU16(n))))); break;
      }
    }
    return out;
  }();
  return q;
}

void perQuery(benchmark::State& state) {
  state.counters["per_query"] =
      benchmark::Counter(static_cast<double>(queries().size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseQueries(benchmark::State& state) {
  const auto& qs = queries();
  for (auto _ : state)
    for (const std::string& q : qs) benchmark::DoNotOptimize(parseQuery(q));
  perQuery(state);
}
BENCHMARK(BM_ParseQueries)->Unit(benchmark::kMillisecond);

void BM_ConvertQueries(benchmark::State& state) {
  const auto& qs = queries();
  for (auto _ : state)
    for (const std::string& q : qs) benchmark::DoNotOptimize(convertQwertyQuery(q));
  perQuery(state);
}
BENCHMARK(BM_ConvertQueries)->Unit(benchmark::kMillisecond);

// Every word of every query corrected (the pipeline does this only when a search finds nothing).
void BM_CorrectWords(benchmark::State& state) {
  const auto& qs = queries();
  std::vector<std::vector<std::string>> words;
  size_t corrected = 0, total = 0;
  for (const std::string& q : qs) words.push_back(parseQuery(q).tokens);
  for (const auto& ws : words)
    for (const std::string& w : ws) {
      ++total;
      corrected += fuzzy().correct(w).has_value();
    }
  for (auto _ : state)
    for (const auto& ws : words)
      for (const std::string& w : ws) benchmark::DoNotOptimize(fuzzy().correct(w));
  perQuery(state);
  state.counters["words"] = static_cast<double>(total);
  state.counters["corrected"] = static_cast<double>(corrected);
  state.counters["names"] = static_cast<double>(fuzzy().size());
}
BENCHMARK(BM_CorrectWords)->Unit(benchmark::kMillisecond);

// The whole text step of one keystroke that found nothing: parse, repair the layout, correct words.
void BM_ParseConvertCorrect(benchmark::State& state) {
  const auto& qs = queries();
  fuzzy();
  for (auto _ : state)
    for (const std::string& q : qs) {
      ParsedQuery pq = parseQuery(q);
      benchmark::DoNotOptimize(convertQwertyQuery(q));
      for (const std::string& w : pq.tokens) benchmark::DoNotOptimize(fuzzy().correct(w));
    }
  perQuery(state);
}
BENCHMARK(BM_ParseConvertCorrect)->Unit(benchmark::kMillisecond);

void BM_BuildFuzzyIndex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(buildFuzzyIndex(data()));  // without the term phrases
  state.counters["names"] = static_cast<double>(fuzzy().size());
}
BENCHMARK(BM_BuildFuzzyIndex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
