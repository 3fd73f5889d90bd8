// Short display names: company prefixes, salt words, unit words and the space before an amount.
#include "lib/pick/pname.h"

#include <gtest/gtest.h>

#include "../calc/fixture.h"

using namespace tivra;
using namespace tivra::test;

// Checks how a long product name is cut down for display. A table of names runs through shortName,
// which takes the product and its ingredient; the helpers for maker prefixes and ingredient stems
// are then checked on their own. Where cutting would leave nothing, the text stays as it was.
TEST(PName, ShortName) {
  // In the first row the maker's 국제 and the salt words go, 밀리그램 becomes mg and a space is put
  // before 100. A bare 375/125 has no unit and stays joined to the name.
  struct { const char* name; const char* display; const char* maker; const char* ingredient; const char* out; } cases[] = {
      {"국제독시사이클린하이클레이트수화물캡슐100밀리그램", nullptr, "국제약품", "독시사이클린", "독시사이클린캡슐 100mg"},
      {"코아세트정", nullptr, "코아팜바이오", "아세트아미노펜", "코아세트정"},
      {"타이레놀정500밀리그람(아세트아미노펜)", nullptr, "한국얀센", "아세트아미노펜", "타이레놀정 500mg"},
      {"(주)무명", nullptr, "", "", "(주)무명"},  // nothing would be left
      {"세티리진염산염정10㎎", nullptr, "", "세티리진 (항히스타민)", "세티리진정 10mg"},
      {"비타민D3 1000국제단위", nullptr, "", "", "비타민D3 1000IU"},
      {"시럽 5㎖", nullptr, "", "", "시럽 5mL"},
      {"가나  다라", "레보티록신정25마이크로그램", "", "", "레보티록신정 25mcg"},
      {"오구멘틴정 [수출용]", nullptr, "", "", "오구멘틴정"},
      {"아모크라정375/125", nullptr, "", "", "아모크라정375/125"},
      {"아모크라정250/125mg", nullptr, "", "", "아모크라정 250/125mg"},
      {"영풍아스피린정100mg", nullptr, "(주)영풍제약", "아스피린", "아스피린정 100mg"},
      {"포타슘2그램", nullptr, "", "", "포타슘 2g"},
      {"헤파린주(헤파린나트륨)5000단위", nullptr, "", "", "헤파린주"},
  };
  for (auto& c : cases) {
    Product p;
    p.name = c.name;
    // Left unset when the row has none. Where it is set, as in the 가나 row, the result comes from
    // it and not from the name.
    if (c.display) p.display = c.display;
    p.maker = c.maker;
    EXPECT_EQ(shortName(p, c.ingredient), c.out) << c.name;
  }
}

TEST(PName, MakerPrefixes) {
  EXPECT_EQ(makerShort("(주)영풍제약"), "영풍");
  EXPECT_EQ(makerShort("코아팜바이오"), "코아");
  EXPECT_EQ(makerShort("한국얀센"), "한국얀센");
  EXPECT_EQ(makerShort(""), "");
  EXPECT_EQ(makerShort("팜"), "팜");  // nothing shorter remains
  // The company form and the inner space are removed first; the longer prefix comes before the
  // shorter one.
  EXPECT_EQ(makerPrefixes("유한회사 한미 약품"), (std::vector<std::string>{"한미약품", "한미"}));
  EXPECT_EQ(ingredientStem("아세트아미노펜 (파라세타몰)"), "아세트아미노펜");
  EXPECT_EQ(ingredientStem("아목시실린/클라불란산"), "아목시실린/클라불란산");
}
