/*
 * Supplies the vocabulary and the random builders that the writers of the data set draw on. The
 * builders index fixed tables with draws from the caller's Rng, and each draw advances that shared
 * generator, so the order of calls decides the output as much as the seed does. The word lists are
 * built on first use and handed out by const reference, and paragraph fills the number marks of
 * one of them. Adding, removing or moving a table entry changes what a given seed produces. The
 * last function turns a total into group sizes.
 */
#include "names.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace tivra::gen {
namespace {

// One name piece in both spellings. Keeping the pair in one entry lets a single draw choose both,
// so the English and Korean names stay in step.
struct Part {
  const char* en;
  const char* ko;
};

// With 85 prefixes and 36 suffixes there are at most 3,060 different ingredient names, so a long
// run of draws will repeat some.
const Part kPrefixes[] = {
    {"amo", "아모"},     {"cef", "세프"},     {"levo", "레보"},   {"nor", "노르"},     {"meto", "메토"},
    {"pred", "프레드"},  {"dexa", "덱사"},    {"hydro", "하이드로"}, {"chlor", "클로르"}, {"flu", "플루"},
    {"keto", "케토"},    {"ibu", "이부"},     {"napro", "나프로"}, {"oxy", "옥시"},    {"tra", "트라"},
    {"ven", "벤"},       {"rani", "라니"},    {"ome", "오메"},    {"eso", "에소"},     {"panto", "판토"},
    {"lanso", "란소"},   {"ator", "아토르"},  {"rosu", "로수"},   {"simva", "심바"},   {"amlo", "암로"},
    {"nife", "니페"},    {"losa", "로사"},    {"val", "발"},      {"cande", "칸데"},   {"telmi", "텔미"},
    {"enala", "에날라"}, {"capto", "캅토"},   {"lisino", "리시노"}, {"met", "메트"},   {"glime", "글리메"},
    {"sita", "시타"},    {"empa", "엠파"},    {"dapa", "다파"},   {"cipro", "시프로"}, {"moxi", "목시"},
    {"azi", "아지"},     {"clari", "클래리"}, {"doxy", "독시"},   {"mino", "미노"},    {"vanco", "반코"},
    {"genta", "겐타"},   {"amika", "아미카"}, {"tobra", "토브라"}, {"pipera", "피페라"}, {"mero", "메로"},
    {"imi", "이미"},     {"erta", "에르타"},  {"acy", "아시"},    {"valacy", "발라시"}, {"oselta", "오셀타"},
    {"itra", "이트라"},  {"vori", "보리"},    {"bisop", "비소프"}, {"carve", "카르베"}, {"pro", "프로"},
    {"ceti", "세티"},    {"lora", "로라"},    {"fexo", "펙소"},   {"monte", "몬테"},   {"sal", "살"},
    {"budeso", "부데소"}, {"ondan", "온단"},  {"grani", "그라니"}, {"domp", "돔"},     {"mosa", "모사"},
    {"rebam", "레바"},   {"famo", "파모"},    {"sucral", "수크랄"}, {"tamsu", "탐스"},  {"fina", "피나"},
    {"sertra", "세르트라"}, {"escita", "에스시타"}, {"queti", "쿠에티"}, {"olanza", "올란자"}, {"halo", "할로"},
    {"loraze", "로라제"}, {"diaze", "디아제"}, {"zolpi", "졸피"},  {"gaba", "가바"},    {"prega", "프레가"},
};

const Part kSuffixes[] = {
    {"cillin", "실린"},     {"mycin", "마이신"},   {"floxacin", "플록사신"}, {"prazole", "프라졸"},
    {"statin", "스타틴"},   {"dipine", "디핀"},    {"sartan", "사르탄"},     {"pril", "프릴"},
    {"olol", "올롤"},       {"zepam", "제팜"},     {"tidine", "티딘"},       {"profen", "프로펜"},
    {"vir", "비르"},        {"conazole", "코나졸"}, {"sone", "손"},          {"lone", "론"},
    {"cycline", "사이클린"}, {"triptan", "트립탄"}, {"setron", "세트론"},    {"pramide", "프라미드"},
    {"gliptin", "글립틴"},  {"gliflozin", "글리플로진"}, {"formin", "포르민"}, {"thiazide", "티아지드"},
    {"semide", "세미드"},   {"tadine", "타딘"},    {"lukast", "루카스트"},   {"terol", "테롤"},
    {"penem", "페넴"},      {"xacin", "사신"},     {"barb", "바르브"},       {"done", "돈"},
    {"pine", "핀"},         {"line", "린"},        {"mide", "미드"},         {"zole", "졸"},
};

const Part kSalts[] = {
    {"hydrochloride", "염산염"}, {"sodium", "나트륨"},   {"potassium", "칼륨"}, {"besylate", "베실산염"},
    {"maleate", "말레산염"},     {"tartrate", "타르타르산염"}, {"sulfate", "황산염"}, {"mesylate", "메실산염"},
    {"calcium", "칼슘"},         {"hydrate", "수화물"},
};

// Two syllables give 56 * 56 = 3,136 stems and three give 175,616, so stems can repeat, more often
// among the short ones.
const char* kSyllables[] = {"아", "모", "세", "프", "린", "탁", "신", "로", "바", "메", "디", "카", "노", "비",
                            "트", "엘", "젠", "큐", "펜", "락", "콜", "베", "타", "닥", "렌", "실", "온", "헬",
                            "미", "유", "한", "대", "웅", "동", "광", "제", "일", "보", "령", "티", "스", "코",
                            "리", "나", "자", "라", "크", "솔", "플", "그", "마", "에", "오", "소", "테", "파"};

}  // namespace

// Takes two draws, prefix first; separate statements keep that order fixed. The pieces "amo" and
// "cillin" give en "amocillin", ko "아모실린" and id "amocillin". Nothing here checks for repeats, so
// a caller that needs unique ids has to do so itself.
Ingredient makeIngredient(Rng& rng) {
  const Part& p = kPrefixes[rng.next() % std::size(kPrefixes)];
  const Part& s = kSuffixes[rng.next() % std::size(kSuffixes)];
  // One operand has to be a std::string, because two const char pointers cannot be added.
  Ingredient i{std::string(p.en) + s.en, std::string(p.ko) + s.ko, ""};
  i.id = i.en;
  return i;
}

// Takes one draw. The English name is joined with a space, the Korean without one and the id with
// an underscore: "amocillin" with "sodium" gives "amocillin sodium", "아모실린나트륨" and
// "amocillin_sodium". The base is left unchanged, and its id is the start of the new one.
Ingredient saltOf(Rng& rng, const Ingredient& base) {
  const Part& s = kSalts[rng.next() % std::size(kSalts)];
  return {base.en + " " + s.en, base.ko + s.ko, base.id + "_" + s.en};
}

// Uses one draw for the length and one for each syllable, so a call advances the generator by
// three or four steps. A syllable may occur twice in one stem.
std::string brandStem(Rng& rng) {
  int n = rng.range(2, 3);
  std::string out;
  for (int i = 0; i < n; ++i) out += kSyllables[rng.next() % std::size(kSyllables)];
  return out;
}

// The static is initialised once, on the first call, so the returned reference stays valid until
// the program ends. The other list functions below work the same way.
const std::vector<std::string>& makers() {
  static const std::vector<std::string> v = {
      "(주)종근당", "한미약품(주)", "(주)유한양행", "(주)대웅제약", "동아에스티(주)", "(주)녹십자", "(주)보령",
      "일동제약(주)", "(주)한독", "제일약품(주)", "삼진제약(주)", "(주)휴온스", "대원제약(주)", "경동제약(주)",
      "안국약품(주)", "명인제약(주)", "환인제약(주)", "한림제약(주)", "부광약품(주)", "(주)제이더블유중외제약",
      "삼일제약(주)", "광동제약(주)", "동국제약(주)", "동화약품(주)", "신풍제약(주)", "일양약품(주)", "현대약품(주)",
      "영진약품(주)", "국제약품(주)", "한국유나이티드제약(주)", "대한약품공업(주)", "비씨월드제약(주)",
      "하나제약(주)", "한국노바티스(주)", "한국화이자제약(주)", "한국엠에스디(유)", "한국아스트라제네카(주)",
      "한국로슈", "한국릴리(유)", "사노피-아벤티스코리아(주)", "한국얀센", "(주)한국산도스", "알보젠코리아(주)",
      "구주제약(주)", "(주)바이넥스", "코오롱제약(주)", "씨제이헬스케어(주)", "(주)대웅바이오", "한국콜마(주)",
      "이연제약(주)", "위더스제약(주)", "(주)파마킹", "아주약품(주)", "대화제약(주)", "한풍제약(주)",
      "영풍제약(주)", "진양제약(주)", "(주)다산제약", "조아제약(주)", "한국프라임제약(주)"};
  return v;
}

// The flags follow the field order oral, liquid, injection. The word is not a unique key: "정" and
// "주" each occur twice, and the two "주" entries differ in the liquid flag, as one is an ampoule of
// solution and the other a vial of powder. The cream has no flag set, and the eye drops are liquid
// but neither oral nor injected.
const std::vector<DoseForm>& doseForms() {
  static const std::vector<DoseForm> v = {
      {"정", "흰색의 원형 필름코팅정", true, false, false},
      {"정", "노란색의 장방형 정제", true, false, false},
      {"서방정", "흰색의 장방형 서방성 필름코팅정", true, false, false},
      {"캡슐", "상부 청색, 하부 흰색의 경질캡슐", true, false, false},
      {"연질캡슐", "적갈색의 타원형 연질캡슐", true, false, false},
      {"시럽", "적색의 과일향 시럽제", true, true, false},
      {"현탁액", "분홍색의 현탁액", true, true, false},
      {"건조시럽", "흰색의 과립 (물에 녹이면 현탁액)", true, true, false},
      {"과립", "흰색의 과립제", true, false, false},
      {"산", "흰색의 가루", true, false, false},
      {"주", "무색 투명한 액이 든 앰플", false, true, true},
      {"주사액", "무색 투명한 액이 든 바이알", false, true, true},
      {"주", "백색의 분말이 든 바이알", false, false, true},
      {"프리필드시린지주", "무색 투명한 액이 충전된 주사기", false, true, true},
      {"크림", "흰색의 크림제", false, false, false},
      {"점안액", "무색 투명한 점안액", false, true, false},
  };
  return v;
}

const std::vector<std::string>& drugClasses() {
  static const std::vector<std::string> v = {
      "해열진통제", "비스테로이드성 소염진통제 (NSAID)", "페니실린계 항생제", "세팔로스포린계 항생제",
      "퀴놀론계 항생제", "마크로라이드계 항생제", "항바이러스제", "항진균제", "위산분비 억제제", "진토제",
      "항히스타민제", "기관지확장제", "흡입 스테로이드", "부신피질호르몬제", "칼슘채널 차단제",
      "안지오텐신 수용체 차단제", "베타 차단제", "이뇨제", "스타틴계 고지혈증 치료제", "경구 혈당강하제",
      "인슐린", "항응고제", "항혈소판제", "벤조디아제핀계 진정제", "항경련제", "항정신병약", "항우울제",
      "마약성 진통제", "국소 마취제", "외용 스테로이드", "승압제", "전해질 보충제", "근이완제", "진해거담제"};
  return v;
}

const std::vector<std::string>& conditions() {
  static const std::vector<std::string> v = {
      "발열", "급성 중이염", "급성 인두염", "급성 부비동염", "방광염", "급성 위장염", "두드러기", "천식 악화",
      "크룹", "지역사회 폐렴", "봉와직염", "신우신염", "급성 위염", "변비", "편두통", "긴장성 두통", "요통",
      "발목 염좌", "세균성 결막염", "대상포진", "감기", "인플루엔자", "알레르기 비염", "역류성 식도염",
      "어지럼증", "불면", "불안 발작", "통풍 발작", "치통", "월경통", "질염", "농가진", "수족구병", "구내염",
      "기관지염", "모세기관지염", "급성 설사", "식중독", "벌에 쏘임", "동물 교상", "화상", "열상 감염 예방",
      "코피", "외이도염", "헬리코박터 제균", "고혈압 조절", "당뇨 조절", "고지혈증", "갑상선 기능 저하", "빈혈"};
  return v;
}

// The length of this list, 40, also decides from which card on writeCards adds a number to the
// title.
const std::vector<std::string>& emergencies() {
  static const std::vector<std::string> v = {
      "심정지", "아나필락시스", "저혈당", "경련 지속", "패혈성 쇼크", "고칼륨혈증", "천식 중증 발작",
      "급성 관상동맥 증후군", "급성 뇌졸중", "급성 폐부종", "상심실성 빈맥", "증상성 서맥", "고혈압 응급",
      "당뇨병성 케톤산증", "심방세동 빠른 맥", "아세트아미노펜 중독", "유기인계 중독", "일산화탄소 중독",
      "급성 부신 위기", "저나트륨혈증 경련", "고칼슘혈증", "저칼슘혈증", "저마그네슘혈증", "출혈성 쇼크",
      "긴장성 기흉", "신속기관삽관", "시술 진정", "섬망 초조", "알코올 금단", "악성 고열", "급성 통증",
      "편두통 응급", "신생아 소생술", "소아 탈수", "두개내압 상승", "폐색전증", "대동맥 박리", "고체온",
      "저체온", "와파린 출혈"};
  return v;
}

// {n} and {k} are marks that paragraph replaces with numbers. It replaces one of each per
// sentence, so a sentence with the same mark twice would keep the second one in the output.
const std::vector<std::string>& sentences() {
  static const std::vector<std::string> v = {
      "이 약은 신장애 환자에게 신중히 투여한다.",
      "간장애 환자에서는 혈중농도가 상승할 수 있으므로 감량을 고려한다.",
      "고령자는 생리기능이 저하되어 있으므로 저용량부터 투여를 시작한다.",
      "소아에 대한 안전성 및 유효성은 확립되어 있지 않다.",
      "수유 중인 여성에게 투여하는 경우 수유를 중단한다.",
      "성인: 1회 {n}mg을 1일 {k}회 경구 투여한다.",
      "소아: 체중 kg당 1일 {n}mg을 {k}회 분할 투여한다.",
      "연령, 증상에 따라 적절히 증감한다.",
      "1일 최대 투여량은 {n}mg을 넘지 않는다.",
      "다음 환자에는 투여하지 말 것: 이 약의 성분에 과민반응 병력이 있는 환자.",
      "임부 또는 임신하고 있을 가능성이 있는 여성에는 투여하지 않는 것이 바람직하다.",
      "드물게 아나필락시스양 증상이 나타날 수 있으므로 충분히 관찰한다.",
      "크레아티닌 청소율이 {n} mL/min 미만인 환자는 투여 간격을 늘린다.",
      "QT 간격 연장을 일으킬 수 있는 약물과 병용 시 주의한다.",
      "장기 투여 시 정기적으로 혈액 검사를 실시한다.",
      "식후에 충분한 물과 함께 복용한다.",
      "정맥 주사 시 {k}분 이상에 걸쳐 천천히 주사한다.",
      "생리식염주사액 또는 5% 포도당주사액 {n} mL에 희석하여 점적 정맥 주사한다.",
      "이상반응으로 구역, 구토, 설사, 두통, 발진이 보고되었다.",
      "과량 투여 시 대증요법 및 보조요법을 실시한다.",
  };
  return v;
}

const std::vector<std::string>& englishWords() {
  static const std::vector<std::string> v = {
      "randomized", "trial", "children", "adults", "emergency", "department", "management", "guideline",
      "acute", "dose", "efficacy", "safety", "pediatric", "intravenous", "oral", "versus", "placebo",
      "systematic", "review", "meta-analysis", "outcomes", "infection", "pain", "fever", "sepsis", "therapy",
      "treatment", "prevention", "clinical", "practice", "update", "evidence", "cohort", "study"};
  return v;
}

// Sentences are picked with replacement, so one may occur twice. Each costs one draw, plus one for
// each mark found in it, so the number of draws depends on the text chosen. An n of zero or less
// gives an empty string.
std::string paragraph(Rng& rng, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    // A copy, since the marks are replaced in place and the sentence bank is shared and const.
    std::string s = rng.pick(sentences());
    // Both marks are three bytes long, which is the fixed length passed to replace below. {n}
    // becomes 5 to 500 and {k} 1 to 4, with {n} drawn first.
    for (auto [mark, lo, hi] : {std::tuple{"{n}", 5, 500}, std::tuple{"{k}", 1, 4}}) {
      size_t at = s.find(mark);
      if (at != std::string::npos) s.replace(at, 3, std::to_string(rng.range(lo, hi)));
    }
    if (i) out += ' ';
    out += s;
  }
  return out;
}

// Gives every group min, then hands out the remainder one unit at a time, with group i chosen in
// proportion to 1 / (i + 1)^skew. A skew of 0 makes all groups equally likely. n must be at least
// 1 and total at least n * min: with a smaller total the loop does not run and the sum is n * min.
std::vector<int> spread(Rng& rng, int n, int total, int min, double skew) {
  std::vector<int> counts(n, min);
  std::vector<double> cum(n);
  double acc = 0;
  // Running sums of the weights: n = 3 with skew 1 gives 1, 1.5 and about 1.83, and acc ends as
  // the last of them.
  for (int i = 0; i < n; ++i) cum[i] = acc += 1.0 / std::pow(i + 1.0, skew);
  for (int left = total - n * min; left > 0; --left) {
    double x = rng.unit() * acc;
    // Finds the first running sum not below x. With the sums 1, 1.5 and 1.83, an x of 1.2 falls to
    // index 1, so each group owns a stretch as long as its weight.
    size_t i = std::lower_bound(cum.begin(), cum.end(), x) - cum.begin();
    // The clamp keeps the index inside counts whatever the search returns.
    ++counts[std::min(i, counts.size() - 1)];
  }
  return counts;
}

}  // namespace tivra::gen
