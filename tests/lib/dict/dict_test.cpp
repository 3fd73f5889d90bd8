// The drug dictionary: reading the two late files, look-ups, product rows, special paragraphs,
// display titles and addresses.
#include "lib/dict/dict.h"

#include <gtest/gtest.h>

using namespace tivra;

namespace {

// The delimiter J is needed because a product name ends in a parenthesis followed by a quote,
// which would close a plain raw string. In a product row the first field is the code and the
// second the name. The fourth holds two bits: 1 for insured, 2 for otc, so 3 is both. The last is
// an index into the entry's texts: 0 and 1 exist, -1 means none, and 9 is out of range on purpose.
// The strings "not a row" and the bare 7 test that malformed items are skipped.
const char* kDict = R"J({
  "_source": "MFDS", "_fetched": "2025-02-01", "_list_date": "2025-01-15", "stats": {"entries": 5},
  "entries": [
    {"id": "vancomycin_hydrochloride", "ko": "반코마이신염산염", "en": "Vancomycin Hydrochloride", "atc": "J01XA01",
     "cls": "항생제", "spclty": "전문의약품", "n": 2,
     "texts": [{"from": "100000001", "ee": "e000000001", "ud": null, "sp": "s000000001"}, {"from": "100000002"}],
     "products": [["100000001", "반코마이신주 1g (반코마이신염산염)", "가제약", 1, "주", 0],
                  ["100000002", "반코신주", "나제약", 3, "주", 1],
                  ["100000003", "반코 \"특\"", "다제약", 0, "주", -1],
                  ["100000004", "범위 밖", "라제약", 2, "주", 9],
                  "not a row"]},
    {"id": "pip_tazo_small", "ko": "피페라실린·타조박탐", "en": "Piperacillin Sodium + Tazobactam Sodium", "atc": "",
     "cls": "항생제", "spclty": "전문의약품", "texts": [], "products": [["100000010", "타조신주", "가", 1, "주", -1]]},
    {"id": "pip_tazo_big", "ko": "피페라실린·타조박탐", "en": "Piperacillin Sodium · Tazobactam Sodium", "atc": "",
     "cls": "", "spclty": "전문의약품", "texts": [], "see": "piptazo",
     "products": [["100000011", "A", "", 1, "", -1], ["100000012", "B", "", 1, "", -1]]},
    {"id": "pip_tazo_x", "ko": "", "en": "Pip + Tazo + Extra", "cls": "", "products": [
      ["100000013", "x", "", 0, "", -1], ["100000014", "y", "", 0, "", -1], ["100000015", "z", "", 0, "", -1]]},
    {"id": "long_vaccine", "ko": "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다", "en": "Vaccine",
     "cls": "백신", "products": [["100000020", "백신주  프리필드 (가나) [수출명]", "가", 1, "주", -1]]},
    7
  ],
  "texts": {
    "e000000001": "[{\"t\":\"p\",\"text\":\"감염증 &lt;MRSA&gt;\"}]",
    "s000000001": "{\"renal\":[{\"t\":\"p\",\"text\":\"신기능 저하 시 감량\"}],\"hepatic\":[],\"child\":[{\"t\":\"h\",\"text\":\"소아\"}],\"other\":[{\"t\":\"p\"}]}",
    "s000000002": "[1,2]"
  }})J";

// The first entry repeats an id of kDict with other names, so a merge that replaced or doubled
// entries would show. The second id is new. The bare 3 among old_names is a malformed item to be
// skipped, which leaves two.
const char* kExtra = R"J({
  "_source": "HIRA", "_built": "2025-02-02", "hira_date": "2025-01-31", "stats": {},
  "entries": [
    {"id": "vancomycin_hydrochloride", "ko": "중복", "en": "dup", "products": []},
    {"id": "new_entry", "ko": "새 성분", "en": "New Thing", "cls": "", "products": [["100000099", "새제품", "", 1, "정", -1]]}
  ],
  "old_names": [
    {"name": "옛반코주1g", "stem": "옛반코", "ko": "vancomycin", "code": "123401BIJ", "cancelled": "20190301",
     "target": "dict:vancomycin_hydrochloride"},
    {"name": "옛타이레놀정", "stem": "옛타이레놀", "ko": "", "code": "A", "cancelled": "99991231", "target": "drug:acetaminophen"},
    3
  ]})J";

// The Dict is built from d->file alone, so the old names of the extra file are not reachable
// through it. Null comes back when the texts cannot be read, which is why the tests assert the
// pointer first.
std::shared_ptr<const Dict> load() {
  auto d = dictFromTexts(kDict, std::string(kExtra));
  if (!d) return nullptr;
  return std::make_shared<Dict>(d->file);
}

}  // namespace

TEST(Dict, ReadsBothFilesAndMergesNewExtraEntries) {
  auto d = dictFromTexts(kDict, std::string(kExtra));
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->extra);
  EXPECT_EQ(d->file->fetched, "2025-02-01");
  EXPECT_EQ(d->file->list_date, "2025-01-15");
  ASSERT_EQ(d->file->entries.size(), 6u);  // five entries + the new extra one; the duplicate id is not added
  EXPECT_EQ(d->file->entries.back().id, "new_entry");
  EXPECT_EQ(d->extra->hira_date, "2025-01-31");
  EXPECT_EQ(d->extra->built, "2025-02-02");
  ASSERT_EQ(d->extra->old_names.size(), 2u);
  EXPECT_EQ(d->extra->old_names[0].target, "dict:vancomycin_hydrochloride");
  EXPECT_EQ(d->extra->old_names[1].cancelled, "99991231");
  const DictEntry& v = d->file->entries[0];
  EXPECT_EQ(v.products.size(), 4u);  // a malformed row is skipped
  EXPECT_EQ(v.products[2].display, "반코 \"특\"");
  EXPECT_EQ(v.n, 2);
  // The null written for ud in the JSON reads as an empty optional, not as an empty key.
  EXPECT_FALSE(v.texts[0].ud);
  EXPECT_EQ(d->file->entries[2].see, std::optional<std::string_view>("piptazo"));

  Dict dict(d->file);
  // Summed in entry order: four vancomycin rows, then one, two and three for the pip_tazo entries,
  // one vaccine, and one from the merged extra entry.
  EXPECT_EQ(dict.productCount(), 4u + 1 + 2 + 3 + 1 + 1);
  EXPECT_EQ(dict.get("new_entry")->ko, "새 성분");
  EXPECT_EQ(dict.get("nope"), nullptr);
}

// The two files fail differently. A main file that is no JSON, no object, or has no entries list
// gives no result at all, whereas a bad extra file costs only the extra part.
TEST(Dict, UnusableFilesFallBack) {
  EXPECT_FALSE(dictFromTexts("{\"entries\": {}}", std::nullopt));
  EXPECT_FALSE(dictFromTexts("not json", std::nullopt));
  EXPECT_FALSE(dictFromTexts("[]", std::nullopt));
  auto noExtra = dictFromTexts(kDict, std::string("{\"old_names\": []}"));  // entries missing: no old names
  ASSERT_TRUE(noExtra);
  EXPECT_FALSE(noExtra->extra);
  EXPECT_EQ(noExtra->file->entries.size(), 5u);
  // The only row holds just a code, so its remaining fields take defaults: no text (-1) and an
  // empty name. The broken extra text "{" does not stop the main file from loading.
  auto bare = dictFromTexts("{\"entries\": [{\"id\": \"a\", \"products\": [[\"1\"]]}]}", std::string("{"));
  ASSERT_TRUE(bare);
  Dict dict(bare->file);
  auto p = dict.product(dict.file().entries[0]);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->textIdx, -1);
  EXPECT_EQ(p->display, "");
  EXPECT_TRUE(dict.blocks("anything").empty());
  // A Dict over a null file is allowed and behaves as an empty one.
  Dict none(nullptr);
  EXPECT_EQ(none.productCount(), 0u);
}

TEST(Dict, LooksUpEntriesProductsAndTexts) {
  auto dict = load();
  ASSERT_TRUE(dict);
  struct IngredientCase {
    const char* name;
    const char* want;  // entry id or nullptr
  } ingredients[] = {
      {"Vancomycin Hydrochloride", "vancomycin_hydrochloride"},
      {"  vancomycin ", "vancomycin_hydrochloride"},  // salt name
      {"Vanco", nullptr},                             // neither exact nor a salt
      {"Piperacillin/Tazobactam", "pip_tazo_big"},    // two parts only; the one with more products
      {"piperacillin / tazobactam sodium", "pip_tazo_big"},
      {"Piperacillin/Cefazolin", nullptr},
      {"", nullptr},
  };
  // For the combined name, pip_tazo_x has the most products, three, but also a third part, so it
  // is out. Of the two entries left, pip_tazo_big wins with two products against one. Null is
  // turned into "(none)" on both sides, because building a std::string from a null pointer is
  // undefined.
  for (auto& c : ingredients) {
    const DictEntry* e = dict->byIngredient(c.name);
    EXPECT_EQ(e ? std::string(e->id) : std::string("(none)"), c.want ? c.want : "(none)") << c.name;
  }

  EXPECT_EQ(dict->entryOfSeq("100000012")->id, "pip_tazo_big");
  EXPECT_EQ(dict->entryOfSeq("100000099")->id, "new_entry");
  EXPECT_EQ(dict->entryOfSeq("000000000"), nullptr);

  const DictEntry& v = *dict->get("vancomycin_hydrochloride");
  // Without a code the first row is given.
  auto first = dict->product(v);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->seq, "100000001");
  EXPECT_TRUE(first->insured);
  EXPECT_FALSE(first->otc);
  auto second = dict->product(v, "100000002");
  EXPECT_TRUE(second->insured && second->otc);
  EXPECT_EQ(dict->product(v, "999")->seq, "100000001");  // unknown code: the first row
  // The row's last field picks the text: 0 leads to the first and 1 to the second.
  EXPECT_EQ(dict->textOf(v, first)->from, "100000001");
  EXPECT_EQ(dict->textOf(v, second)->from, "100000002");
  EXPECT_EQ(dict->textOf(v, dict->product(v, "100000003")), nullptr);  // -1
  EXPECT_EQ(dict->textOf(v, dict->product(v, "100000004")), nullptr);  // out of range
  EXPECT_EQ(dict->textOf(v, std::nullopt), nullptr);
  EXPECT_FALSE(dict->product(*dict->get("pip_tazo_small"))->otc);
  EXPECT_EQ(dict->nameOf(v, "100000002"), "반코신주");
  // An unknown code is given back as its own name, unlike product(), which falls back to the first
  // row.
  EXPECT_EQ(dict->nameOf(v, "123"), "123");

  // A text is JSON held inside a JSON string, so it is parsed a second time, and the HTML entities
  // in it are decoded: &lt;MRSA&gt; becomes <MRSA>.
  const auto& ee = dict->blocks(v.texts[0].ee);
  ASSERT_EQ(ee.size(), 1u);
  EXPECT_EQ(ee[0].text, "감염증 <MRSA>");
  const auto& sp = dict->special(v.texts[0].sp);
  ASSERT_EQ(sp.size(), 2u);  // empty and unknown tags dropped, SPECIAL_TAGS order
  EXPECT_EQ(sp[0].first, "renal");
  EXPECT_EQ(sp[0].second[0].text, "신기능 저하 시 감량");
  EXPECT_EQ(sp[1].first, "child");
  EXPECT_EQ(std::string(specialLabel(sp[1].first)), "소아");
  // The same address on a second call shows that the parsed paragraphs are kept, so a reference
  // from an earlier call stays usable after later look-ups.
  EXPECT_EQ(&dict->special(v.texts[0].sp), &sp);
  EXPECT_TRUE(dict->special("s000000002").empty());  // not an object
  EXPECT_TRUE(dict->special("missing0000").empty());
  EXPECT_TRUE(dict->special(std::nullopt).empty());
}

TEST(Dict, DisplayTitlesAndAddresses) {
  auto dict = load();
  ASSERT_TRUE(dict);
  struct Case {
    const char* id;
    const char* title;
    const char* subtitle;
    bool isLong;
  } cases[] = {
      {"vancomycin_hydrochloride", "반코마이신염산염", "Vancomycin Hydrochloride · 항생제", false},
      {"pip_tazo_big", "피페라실린·타조박탐", "Piperacillin Sodium · Tazobactam Sodium", false},
      {"pip_tazo_x", "Pip + Tazo + Extra", "사전", false},
      // a 31-character name: the first product's name, cut before its parenthesis
      {"long_vaccine", "백신주 프리필드", "백신 · 가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나…", true},
  };
  // The title is the Korean name, or the English one when that is empty, as for pip_tazo_x. The
  // subtitle then has neither an English name nor a class left to show and reads 사전. For
  // long_vaccine the double space in the product name is also reduced to one, and the subtitle
  // gives the class and the first 30 characters of the Korean name instead of the English name.
  for (auto& c : cases) {
    DictDisplay d = dictDisplay(*dict->get(c.id));
    EXPECT_EQ(d.title, c.title) << c.id;
    EXPECT_EQ(d.subtitle, c.subtitle) << c.id;
    EXPECT_EQ(d.isLong, c.isLong) << c.id;
  }
  // With no product name to use, the title is the first 30 of the 31 characters, without an
  // ellipsis; the subtitle has one. The limit counts characters, not bytes: each of these
  // syllables takes three bytes in UTF-8.
  DictEntry noProducts;
  noProducts.ko = "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다";  // 31, no parenthesis
  DictDisplay d = dictDisplay(noProducts);
  EXPECT_TRUE(d.isLong);
  EXPECT_EQ(d.title, "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나");
  EXPECT_EQ(d.subtitle, "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나…");

  EXPECT_EQ(urlMfds("201900123"), "https://nedrug.mfds.go.kr/pbp/CCBBB01/getItemDetail?itemSeq=201900123");
  // The code is percent-encoded, so an & in it cannot begin another query parameter.
  EXPECT_EQ(urlMfds("a b&c"), "https://nedrug.mfds.go.kr/pbp/CCBBB01/getItemDetail?itemSeq=a%20b%26c");
  // A page opened from file: gets no address, even when one is given. Under the other schemes here
  // the given address is kept as it is, version query included, and an empty or absent one becomes
  // ./dict.json.
  EXPECT_EQ(dictUrl("file:", "./dict.json?v=1"), std::nullopt);
  EXPECT_EQ(dictUrl("https:", "./dict.json?v=0123456789"), "./dict.json?v=0123456789");
  EXPECT_EQ(dictUrl("https:", ""), "./dict.json");
  EXPECT_EQ(dictUrl("tivra:", std::nullopt), "./dict.json");
}
