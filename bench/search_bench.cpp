// Per-keystroke search at full scale: 1,000 recorded keystroke prefixes of realistic queries run
// through the whole pipeline (parse, terms, index with dictionary and old names, tool rows, repairs,
// safety table), reporting the median and 99th percentile per keystroke.
// Data: $TIVRA_BENCH_DATA (tivra-gen's set). The generator writes no safety table or terms, so a
// table and term list at the shipped sizes are made here from the set's own words and written next
// to it (query_rules.json, terms.json, purposes.json, integrity_patterns.json, noTypo.json), with the
// keystrokes and the searched names (search_keystrokes.json) for bench/search_wasm.mjs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "lib/dict/dict.h"
#include "lib/hangul/letters.h"
#include "lib/data/json.h"
#include "lib/pipeline/setup.h"
#include "lib/text/utf16.h"

namespace {

using namespace tivra;

// Linear congruential generator with a fixed default seed, so another run draws the same sequence
// and timings stay comparable. Adding or removing a draw anywhere shifts every later value from
// that generator.
struct Rng {
  uint64_t s = 0x5EA4C4;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the top 31 bits, because the low bits of such a generator repeat after short periods.
    return static_cast<uint32_t>(s >> 33);
  }
  // Answers 0 for n = 0 without drawing. pick() still indexes the list afterwards, so it needs a
  // list with at least one element.
  size_t below(size_t n) { return n ? next() % n : 0; }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }
};

std::string q(const std::string& s) { return json::quote(s); }
std::string list(const std::vector<std::string>& v) {
  std::string o = "[";
  for (size_t i = 0; i < v.size(); ++i) o += (i ? "," : "") + q(v[i]);
  return o + "]";
}

// Words of the set's own screens: card titles, set aliases, drug names.
struct Vocab {
  // Screens are stored as "card:ID", "set:ID" or "drug:ID", the form in which the generated tables
  // name their targets. Words may repeat, so one found in many titles is picked more often.
  std::vector<std::string> words, drugNames, screens;
};

Vocab vocab(const AppData& d) {
  Vocab v;
  auto split = [&](const std::string& s) {
    size_t from = 0;
    while (from < s.size()) {
      size_t sp = s.find(' ', from);
      std::string w = s.substr(from, sp == std::string::npos ? std::string::npos : sp - from);
      // Drops one-unit words and words that start with a digit; the length test also removes the
      // empty pieces between double spaces. The cast is needed because UTF-8 bytes can be negative
      // as char, which isdigit does not accept.
      if (u16Length(w) >= 2 && std::isdigit(static_cast<unsigned char>(w[0])) == 0) v.words.push_back(w);
      if (sp == std::string::npos) break;
      from = sp + 1;
    }
  };
  for (const Card& c : d.cards) {
    split(c.title);
    v.screens.push_back("card:" + c.id);
  }
  for (const Set& s : d.sets) {
    for (const std::string& a : s.aliases) split(a);
    v.screens.push_back("set:" + s.id);
  }
  for (const Drug& g : d.drugs) {
    v.drugNames.push_back(g.name_ko);
    v.screens.push_back("drug:" + g.id);
  }
  return v;
}

// Makes one JSON list of alternatives: three picks in four come from the screen words, the fourth
// from the drug names. With words = 0 it gives "[]" and draws nothing.
std::string groupOf(Rng& r, const Vocab& v, size_t words) {
  std::vector<std::string> g;
  for (size_t i = 0; i < words; ++i) g.push_back(r.below(4) ? r.pick(v.words) : r.pick(v.drugNames));
  return list(g);
}

// A safety table at the shipped sizes: 1,104 routes (449 judgment owners), 223 weak, 251 zero,
// 144 raise rules, 148 kept words, 17 overdose agents.
std::string rulesJson(const AppData& d) {
  Vocab v = vocab(d);
  Rng r;
  std::string o = "{\"_about\":\"synthetic\",\"routes\":[";
  for (int i = 0; i < 1104; ++i) {
    // Splits the routes by number of word groups: 672 have two, 300 have one, 100 have three and
    // 32 have four, which adds up to 1,104.
    int groups = i < 672 ? 2 : i < 972 ? 1 : i < 1072 ? 3 : 4;
    o += std::string(i ? "," : "") + "{\"all\":[";
    for (int g = 0; g < groups; ++g) o += std::string(g ? "," : "") + groupOf(r, v, 1 + r.below(4));
    o += "],\"none\":" + groupOf(r, v, r.below(3));
    // The first 449 routes get a judgment owner plus the screen it comes after; the other 655 are
    // owned by a screen directly.
    if (i % 1104 < 449) o += ",\"owner\":" + q("NEED:" + r.pick(v.words) + " 판정") + ",\"after\":" + q(r.pick(v.screens));
    else o += ",\"owner\":" + q(r.pick(v.screens));
    o += "}";
  }
  o += "],\"weak\":[";
  for (int i = 0; i < 223; ++i)
    o += std::string(i ? "," : "") + "{\"target\":" + q(r.pick(v.screens)) + ",\"unless\":" + groupOf(r, v, 1 + r.below(3)) +
         ",\"requires\":" + groupOf(r, v, r.below(2)) + ",\"when\":[" + (r.below(2) ? groupOf(r, v, 2) : "") + "]}";
  o += "],\"zero\":[";
  for (int i = 0; i < 251; ++i)
    o += std::string(i ? "," : "") + "{\"when\":[" + groupOf(r, v, 2) + "],\"drugs\":[],\"lines\":[{\"contains\":" +
         q(r.pick(v.words)) + "}]}";
  o += "],\"raise\":[";
  for (int i = 0; i < 144; ++i)
    o += std::string(i ? "," : "") + "{\"screen\":" + q(r.pick(v.screens)) + ",\"field\":\"primary\",\"contains\":" +
         q(r.pick(v.words)) + ",\"when\":[" + groupOf(r, v, 2) + "]}";
  o += "],\"no_fuzzy\":[";
  // Every 30th entry becomes a two-word phrase: i = 0, 30, 60, 90 and 120, so 5 of the 148.
  for (int i = 0; i < 148; ++i) o += std::string(i ? "," : "") + q(i % 30 == 0 ? "몇 " + r.pick(v.words) : r.pick(v.words));
  o += "],\"tox\":[";
  // Reads cards[0] and a random drug, so the data needs at least one of each. Only the first 6
  // agents carry a classRe.
  for (int i = 0; i < 17; ++i)
    o += std::string(i ? "," : "") + "{\"key\":\"a" + std::to_string(i) + "\",\"words\":" + groupOf(r, v, 3) +
         ",\"drugs\":[" + q(d.drugs[r.below(d.drugs.size())].id) + "],\"owner\":\"card:" + d.cards[0].id + "\"" +
         (i < 6 ? ",\"classRe\":" + q(r.pick(v.words)) : "") + "}";
  return o + "]}";
}

// 204 terms with 1,307 phrases.
std::string termsJson(const AppData& d) {
  Vocab v = vocab(d);
  // Has its own seed, so changing the number of draws in rulesJson leaves the terms as they were.
  Rng r{77};
  std::string o = "{\"_about\":\"synthetic\",\"terms\":[";
  int phrases = 0;
  for (int i = 0; i < 204; ++i) {
    // 83 terms with 7 phrases and 121 with 6 give 581 + 726 = 1,307. The clamp below only matters
    // if these counts are changed: it keeps the total from passing 1,307.
    int n = i < 83 ? 7 : 6;
    if (phrases + n > 1307) n = 1307 - phrases;
    std::vector<std::string> words;
    // Phrases alternate between one word (even k) and two words (odd k), so both single-word and
    // multi-word terms are matched.
    for (int k = 0; k < n; ++k) words.push_back(r.pick(v.words) + (k % 2 ? " " + r.pick(v.words) : ""));
    phrases += n;
    o += std::string(i ? "," : "") + "{\"words\":" + list(words) + ",\"gloss\":\"뜻\",\"go\":[" + q(r.pick(v.screens)) +
         "]" + (i < 49 ? ",\"go_child\":[" + q(r.pick(v.screens)) + "]" : "") + "}";
  }
  return o + "]}";
}

// Keys of the 2-set layout for a text (for words typed on the English layout).
std::string keysOf(const std::string& text) {
  static const std::map<char16_t, std::string> keys = [] {
    // The two strings are paired by position, 33 keys to 33 letters; an insertion in one needs the
    // same insertion in the other. Capitals stand for the shifted keys.
    const char* k = "rRseEfaqQtTdwWczxvgkoiOjpuPhynbml";
    const char16_t* l = u"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎㅏㅐㅑㅒㅓㅔㅕㅖㅗㅛㅜㅠㅡㅣ";
    std::map<char16_t, std::string> m;
    for (size_t i = 0; l[i]; ++i) m[l[i]] = std::string(1, k[i]);
    const char16_t* pairs[] = {u"ㅘㅗㅏ", u"ㅙㅗㅐ", u"ㅚㅗㅣ", u"ㅝㅜㅓ", u"ㅞㅜㅔ", u"ㅟㅜㅣ", u"ㅢㅡㅣ",
                               u"ㄳㄱㅅ", u"ㄵㄴㅈ", u"ㄶㄴㅎ", u"ㄺㄹㄱ", u"ㄻㄹㅁ", u"ㄼㄹㅂ", u"ㄽㄹㅅ",
                               u"ㄾㄹㅌ", u"ㄿㄹㅍ", u"ㅀㄹㅎ", u"ㅄㅂㅅ"};
    // Each entry is a compound letter followed by its two parts, so ㅘ gets "h" + "k". This must
    // run after the single letters are filled in, since looking up a missing part would quietly
    // add an empty string.
    for (auto p : pairs) m[p[0]] = m[p[1]] + m[p[2]];
    return m;
  }();
  std::string out;
  for (char16_t c : jamo(std::u16string_view(toU16(text)))) {
    auto it = keys.find(c);
    // Anything without a key in the map, such as a space or a digit, passes through unchanged.
    out += it != keys.end() ? it->second : toU8(std::u16string(1, c));
  }
  return out;
}

// Every screen state of typing a text: per syllable the initial consonant alone, then the syllable.
std::vector<std::string> typed(const std::string& text) {
  // For 감기 the states are ㄱ, 감, 감ㄱ, 감기; the half-built 가 is not produced. A space gives no state
  // of its own but is kept in `done`, so it appears in the next one.
  std::u16string u = toU16(text), done;
  std::vector<std::string> out;
  for (char16_t c : u) {
    if (hangul::isSyllable(c)) out.push_back(toU8(done + hangul::initialOf(c)));
    done += c;
    if (c != u' ') out.push_back(toU8(done));
  }
  return out;
}

// One vowel of the last syllable changed.
std::string nearMiss(const std::string& name) {
  // A syllable's offset is initial × 588 + vowel × 28 + final, with 588 = 21 × 28. Moving the
  // vowel on by 4 modulo 21 always changes it and leaves the consonants alone: 감 has offset 16
  // (vowel 0, final 16), gets vowel 4 and becomes 검. A name with no Hangul syllable comes back
  // unchanged.
  std::u16string u = toU16(name);
  for (size_t i = u.size(); i-- > 0;)
    if (hangul::isSyllable(u[i])) {
      int s = u[i] - hangul::SYLLABLE_FIRST;
      u[i] = hangul::syllable(s / 588, ((s % 588) / 28 + 4) % 21, s % 28);
      break;
    }
  return toU8(u);
}

// Without a space, find gives npos and substr returns the whole text.
std::string beforeSpace(const std::string& s) { return s.substr(0, s.find(' ')); }

// 1,000 keystroke prefixes, in typing order, of a mix of realistic queries.
std::vector<std::string> keystrokes(const AppData& d, const Dict* dict) {
  // Goes round nine kinds of query, each on a randomly drawn drug, and collects every intermediate
  // state of the search box. The fixed seed gives the same list again for the same data and
  // dictionary.
  Rng r{2026};
  std::vector<std::string> out;
  // Stops at exactly 1,000, so the last query may be cut off partway through its typing.
  auto add = [&](const std::vector<std::string>& states) {
    for (auto& s : states)
      if (out.size() < 1000) out.push_back(s);
  };
  const char* patients[] = {"4세 16kg ", "68세 남 ", "임신 30주 ", "생후 6주 4.5kg ", "Cr 1.8 70kg "};
  const char* labs[] = {"K 6.8", "Na 128", "BST 45", "혈압 190/110", "eGFR 35 "};
  for (int i = 0; out.size() < 1000; ++i) {
    const Drug& g = d.drugs[r.below(d.drugs.size())];
    switch (i % 9) {
      case 0: add(typed(g.name_ko)); break;
      case 1: {
        std::vector<std::string> s;
        // Cuts by bytes, which equals one keystroke per step as long as the English name is ASCII.
        for (size_t k = 1; k <= g.name_en.size(); ++k) s.push_back(g.name_en.substr(0, k));
        add(s);
        break;
      }
      case 2:
        if (!g.products.empty()) add(typed(beforeSpace(productDisplayName(g.products[r.below(g.products.size())]))));
        break;
      case 3: {
        // Typing by initial consonants only. It starts at two of them, so a one-syllable name adds
        // nothing here.
        std::u16string c = toU16(chosung(g.name_ko));
        std::vector<std::string> s;
        for (size_t k = 2; k <= c.size(); ++k) s.push_back(toU8(c.substr(0, k)));
        add(s);
        break;
      }
      case 4: {
        std::string p = patients[r.below(5)];
        std::vector<std::string> s;
        // A cut is allowed only where the next byte is not a UTF-8 continuation byte (10xxxxxx),
        // so no state ends inside a Hangul syllable: "4", "4세", "4세 ", "4세 1" and so on. The loop
        // stops before the full text because its trailing space only leads into the drug name that
        // follows.
        for (size_t k = 1; k < p.size(); ++k)
          if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) s.push_back(p.substr(0, k));
        for (auto& t : typed(g.name_ko)) s.push_back(p + t);
        add(s);
        break;
      }
      case 5: {
        std::string l = labs[r.below(5)];
        std::vector<std::string> s;
        // Unlike the patient case, the complete text is a state too, since most of these values
        // are the whole query.
        for (size_t k = 1; k <= l.size(); ++k)
          if (k == l.size() || (static_cast<unsigned char>(l[k]) & 0xC0) != 0x80) s.push_back(l.substr(0, k));
        // A trailing space marks a value that goes on to a drug name; of the five, only "eGFR 35 "
        // does.
        if (l.back() == ' ')
          for (auto& t : typed(g.name_ko)) s.push_back(l + t);
        add(s);
        break;
      }
      case 6: {
        std::string miss = nearMiss(g.name_ko);
        add(typed(miss));
        break;
      }
      case 7: {
        // The Korean name as it comes out with the keyboard left on English, one Latin letter more
        // per state. A compound letter takes two steps here.
        std::string k = keysOf(g.name_ko);
        std::vector<std::string> s;
        for (size_t n = 1; n <= k.size(); ++n) s.push_back(k.substr(0, n));
        add(s);
        break;
      }
      default: {
        const Card& c = d.cards[r.below(d.cards.size())];
        add(typed(c.title));
        // Without a dictionary this part adds nothing and draws nothing, so the keystrokes after
        // it differ from those of a run that has one.
        if (dict && !dict->file().entries.empty()) {
          const DictEntry& e = dict->file().entries[r.below(dict->file().entries.size())];
          // The limit of 18 is in bytes, room for six Hangul syllables at three bytes each; the
          // text is then cut again at its first space.
          if (!e.products.empty()) add(typed(beforeSpace(std::string(e.products[0].display.substr(0, 18)))));
        }
        break;
      }
    }
  }
  return out;
}

// The names the index searches, for the Fuse.js comparison.
std::vector<std::string> searchedNames(SearchSetup& s) {
  std::vector<std::string> names;
  const Corpus& c = s.index().mainCorpus();
  for (auto& e : c.entries) names.push_back(e.title);
  for (auto& p : c.products) names.emplace_back(p.display);
  const SearchIndex& ix = s.index();
  (void)ix;
  return names;
}

// What the benchmarks share. The setup is built from *data, and members are destroyed in reverse
// order, so the setup goes before the data and dictionary it was given. The data sits behind a
// pointer, so its address stays the same when a World is moved.
struct World {
  std::shared_ptr<const AppData> data;
  std::shared_ptr<const Dict> dict;
  std::shared_ptr<const BrandsExtra> extra;
  std::unique_ptr<SearchSetup> setup;
  std::vector<std::string> keys;
};

// Replaces a file of the same name. Binary mode keeps the line ends as written on every platform.
void writeFile(const std::string& name, const std::string& text) {
  std::ofstream(bench::benchDataDir() + "/" + name, std::ios::binary) << text;
}

// Built once, on the first call. The benchmarks call it ahead of their timing loops, so making the
// tables, reading the files and loading the dictionary are not timed. The order matters: missing
// files are written first, then the data is read again with them, and only then are the setup and
// the keystrokes made from it.
World& world() {
  static World w = [] {
    World out;
    const AppData& base = bench::benchAppData();
    // Tables are made only when the data has none, so a folder that brings its own keeps them, and
    // tables written by an earlier run are used again.
    if (!base.query_rules) writeFile("query_rules.json", rulesJson(base));
    if (!base.terms) writeFile("terms.json", termsJson(base));
    for (const char* f : {"purposes.json", "integrity_patterns.json", "noTypo.json"})
      if (!bench::readBenchFile(f))
        if (auto t = bench::readBenchFile(std::string("../../data/") + f)) writeFile(f, *t);
    std::map<std::string, std::string> files = bench::benchFiles();
    // Adds by file name whatever the map still lacks; a file that can't be read is left out. This
    // lets the tables written above reach readAppData even if the map does not list them.
    for (auto& df : dataFiles())
      if (!files.count(df.key))
        if (auto t = bench::readBenchFile(std::string(fileName(df)))) files.emplace(df.key, *t);
    out.data = readAppData(files).data;
    // The dictionary is optional: without a readable dict.json both dict and extra stay null, and
    // the code below tests for that. The extra brands are looked at only once the dictionary
    // itself has been read.
    if (auto text = bench::readBenchFile("dict.json"))
      if (auto d = dictFromTexts(std::move(*text), bench::readBenchFile("brands_extra.json"))) {
        out.dict = std::make_shared<const Dict>(d->file);
        if (d->extra) out.extra = std::make_shared<const BrandsExtra>(std::move(*d->extra));
      }
    // The first-pass benchmark passes the same values, which keeps the fresh and the warm figures
    // comparable; change both together.
    SearchSetupOptions opt{true, true, true, true, 5};
    out.setup = std::make_unique<SearchSetup>(*out.data, opt);
    out.setup->installDict(out.dict, out.extra);
    out.keys = keystrokes(*out.data, out.dict.get());
    std::vector<std::string> names = searchedNames(*out.setup);
    if (out.dict)
      for (auto& e : out.dict->file().entries) {
        // The Korean name is used, and the English one only where the Korean is empty.
        names.emplace_back(e.ko.empty() ? e.en : e.ko);
        for (auto& p : e.products) names.emplace_back(p.display);
      }
    if (out.extra)
      for (auto& o : out.extra->old_names) names.emplace_back(o.name);
    // Rewritten each time the world is built, so the keystrokes in the file are the ones timed in
    // this run.
    writeFile("search_keystrokes.json", "{\"keystrokes\":" + list(out.keys) + ",\"names\":" + list(names) + "}\n");
    return out;
  }();
  return w;
}

// Takes the list by value because it sorts it, leaving the caller's order alone. For p = 1.0 the
// index equals the size and is clamped to the last element, which gives the maximum. The list must
// not be empty, or size() - 1 wraps round.
double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The first pass over the keystrokes on a fresh setup, as a fresh page meets them: the first
// keystroke and whatever is built on first need (the typo index) are paid here, reported apart.
void BM_SearchKeystrokesFirstPass(benchmark::State& state) {
  // Each iteration builds its own setup with timing paused, so nothing built on demand carries
  // over from the shared one. Three iterations give 3 samples in `first` and, with 1,000
  // keystrokes, 2,997 in `us`. If the typo index is first needed after keystroke 0, its cost shows
  // up in max_us, not in first_us.
  World& w = world();
  std::vector<double> us, first;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<SearchSetup>(*w.data, SearchSetupOptions{true, true, true, true, 5});
    s->installDict(w.dict, w.extra);
    state.ResumeTiming();
    for (size_t i = 0; i < w.keys.size(); ++i) {
      auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(s->pipeline().run(w.keys[i]));
      double d = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      (i == 0 ? first : us).push_back(d);
    }
    state.PauseTiming();
    // Freed while the clock is stopped; left to the end of the scope, the destruction would count
    // towards the pass.
    s.reset();
    state.ResumeTiming();
  }
  state.counters["first_us"] = percentile(first, 0.5);
  state.counters["p50_us"] = percentile(us, 0.5);
  state.counters["p99_us"] = percentile(us, 0.99);
  state.counters["max_us"] = percentile(us, 1.0);
}
BENCHMARK(BM_SearchKeystrokesFirstPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// Warm: every later pass, after one pass has built what is built on first need.
void BM_SearchKeystrokes(benchmark::State& state) {
  World& w = world();
  SearchPipeline& p = w.setup->pipeline();
  // Runs every keystroke, not just one, because which of them triggers the on-demand work depends
  // on the data.
  for (auto& k : w.keys) benchmark::DoNotOptimize(p.run(k));  // warm: the typo index is built here
  std::vector<double> us;
  size_t rows = 0;
  for (auto _ : state)
    for (const std::string& k : w.keys) {
      auto t0 = std::chrono::steady_clock::now();
      PipelineResult r = p.run(k);
      auto t1 = std::chrono::steady_clock::now();
      // Counting and storing happen after t1, so the percentiles cover only run(); the benchmark's
      // own total includes this bookkeeping.
      rows += r.hits.size();
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  state.counters["keystrokes"] = static_cast<double>(w.keys.size());
  state.counters["p50_us"] = percentile(us, 0.5);
  state.counters["p99_us"] = percentile(us, 0.99);
  state.counters["max_us"] = percentile(us, 1.0);
  state.counters["rows_per_key"] = static_cast<double>(rows) / static_cast<double>(us.size());
}
// Five passes over 1,000 keystrokes give 5,000 samples for the percentiles.
BENCHMARK(BM_SearchKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Building the index and the search parts of the bundle, and installing the dictionary.
void BM_SearchSetup(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    // Uses the default options, not the ones in world(). The setup is destroyed at the end of each
    // iteration, inside the timed part.
    SearchSetup s(*w.data);
    s.installDict(w.dict, w.extra);
    benchmark::DoNotOptimize(s.index().oldNameCount());
  }
}
BENCHMARK(BM_SearchSetup)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its parts: the main index, the safety table, and the late dictionary and old names.
void BM_SearchIndexBuild(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) benchmark::DoNotOptimize(SearchIndex(*w.data).mainCorpus().entries.size());
}
BENCHMARK(BM_SearchIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The typo index, which the first word that finds nothing needs.
void BM_TypoIndexBuild(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    SearchSetup s(*w.data);
    state.PauseTiming();
    // Called with the clock stopped so that any work on the main corpus is kept out of the typo
    // index's time.
    s.index().mainCorpus();
    state.ResumeTiming();
    // Repeats until warmFuzzy answers true, so the whole build is timed even when it takes several
    // calls.
    while (!s.pipeline().warmFuzzy()) {
    }
  }
}
BENCHMARK(BM_TypoIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SafetyTableBuild(benchmark::State& state) {
  World& w = world();
  // Builds from the query rules held in the shared data, which are the synthetic ones if the
  // folder had none.
  for (auto _ : state) benchmark::DoNotOptimize(QueryRules(w.data->query_rules).routes().size());
}
BENCHMARK(BM_SafetyTableBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DictionaryInstall(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    state.PauseTiming();
    // A new setup for each iteration, so every install starts from one that has no dictionary yet.
    // Building and freeing it are paused, which leaves installDict as the only timed step.
    auto s = std::make_unique<SearchSetup>(*w.data);
    state.ResumeTiming();
    s->installDict(w.dict, w.extra);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DictionaryInstall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
