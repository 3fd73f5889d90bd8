// The situation list with its words, the score-sheet words and the bedside drug shorthand.
#include "lib/sheet/situations.h"

namespace tivra {

// Entries are filled by position, in the field order of Situation. Their order matters:
// findSituation settles equally long words in favour of the earlier entry, and visibleSituations
// lists them in this order apart from neonateOnly ones. The first word of each entry is what
// shortSituationQuery writes back, so it has to lead route2 to the same entry. Some ids are also
// spelled out in code, in the exclusion patterns and the "neonate" weight, and must change
// together with them. A pack value may appear in several entries: "cardioversion" rows show under
// both defib and tachy.
const std::vector<Situation> SITUATIONS = {
    {"arrest", "소생 · 심정지", {"심정지", "소생", "cpr", "pals", "코드", "arrest"}, {"arrest"}, {}, "에피"},
    {"defib", "제세동 · J", {"제세동", "디피", "defib", "j", "전기충격", "심율동전환", "cardioversion"},
     {"defib", "cardioversion"}, {"energy"}, std::nullopt},
    {"rsi", "RSI", {"rsi", "삽관", "기관삽관", "신속연속삽관", "기도", "intubation"}, {"rsi", "airway"}, {}, "커프 ETT"},
    {"seizure", "경련", {"경련", "발작", "간질", "경련중첩", "seizure", "se", "epilepticus"}, {"seizure"}, {}, "미다졸람"},
    {"hypoglycemia", "저혈당", {"저혈당", "혈당", "hypoglycemia"}, {"hypoglycemia"}, {}, "포도당"},
    {"anaphylaxis", "아나필락시스", {"아나필락시스", "아나필", "과민", "anaphylaxis"}, {"anaphylaxis"}, {}, "에피"},
    {"shock", "쇼크 · 수액", {"쇼크", "수액", "패혈", "패혈증", "sepsis", "shock", "볼루스"}, {"shock", "sepsis", "fluid"}, {}, "NS"},
    {"tachy", "빈맥 · 서맥",
     {"빈맥", "서맥", "svt", "아데노신", "brady", "tachy", "bradycardia", "tachycardia", "psvt"},
     {"tachy", "brady", "cardioversion"}, {}, std::nullopt},
    {"pressors", "승압제", {"승압제", "점적", "지속주입", "drip", "pressor", "vasopressor"}, {"pressors"}, {}, std::nullopt},
    {"electrolytes", "전해질", {"전해질", "고칼륨", "저칼슘", "고칼륨혈증", "칼륨", "hyperk", "hyperkalemia", "저나트륨"},
     {"hyperk", "electrolytes", "hypoca", "hypona"}, {}, std::nullopt},
    {"hypok", "저칼륨 · KCl",
     {"저칼륨", "저칼륨혈증", "염화칼륨", "kcl", "칼륨보충", "hypok", "hypokalemia", "hypokalaemia", "칼륨낮음", "칼륨부족"},
     {"hypok"}, {}, std::nullopt},
    {"tox", "중독", {"중독", "해독", "tox", "toxicology", "overdose", "toxicity"}, {"tox"}, {}, std::nullopt},
    {"icp", "두개내압", {"두개내압", "icp", "뇌압", "머리외상", "tbi"}, {"icp", "tbi"}, {}, std::nullopt, true},
    {"sedation", "진통 · 진정", {"진정", "진통", "진통진정", "sedation"}, {"sedation", "analgesia"}, {}, std::nullopt},
    {"vomit", "구토", {"구토", "오심", "vomit", "vomiting"}, {"vomit", "antiemetic"}, {}, std::nullopt},
    {"resp", "천식 · 크룹", {"천식", "크룹", "에피네뷸", "에피네뷸라이저", "세기관지염", "asthma", "croup"},
     {"asthma", "croup", "resp"}, {}, std::nullopt},
    {"equip", "장비", {"장비", "ett", "튜브", "튜브크기", "igel", "lma", "흉관"}, {"equip"}, {}, std::nullopt},
    {"vitals", "활력징후", {"활력", "활력징후", "정상활력", "vitals", "정상맥박"}, {"vitals"}, {}, std::nullopt, true},
    {"trauma", "화상 · 외상", {"화상", "외상", "burn", "trauma"}, {"burn", "trauma"}, {}, std::nullopt},
    {"neonate", "신생아", {"신생아", "nrp", "신생아소생"}, {"neonate"}, {}, std::nullopt, false, true},
};

// Compared as they stand with the squashed text, so an entry must be lower case and without spaces
// to be reachable.
const std::vector<std::string> SCORE_ALIASES = {"gcs", "pecarn", "westley", "pews", "apgar", "점수"};

// Keys are compared as written with squashed text, so they need that same form; the right-hand
// names are squashed before use. rowsForDrug reads the list to its end, so of two equal keys the
// later would win. The same list is handed to rowForOrder for typed orders.
const std::vector<std::pair<std::string, std::string>> DRUG_ALIASES = {
    {"에피", "에피네프린"},        {"보스민", "에피네프린"},       {"노르에피", "노르에피네프린"},
    {"큐프린", "노르에피네프린"},  {"노르에피린", "노르에피네프린"}, {"노르핀", "노르에피네프린"},
    {"미다", "미다졸람"},          {"도르미컴", "미다졸람"},       {"도미컴", "미다졸람"},
    {"케프라", "레비티라세탐"},    {"레베티라세탐", "레비티라세탐"}, {"석시", "석시닐콜린"},
    {"아데노코", "아데노신"},      {"코다론", "아미오다론"},       {"도파", "도파민"},
    {"도부", "도부타민"},          {"바소", "바소프레신"},         {"로쿠", "로쿠로늄"},
    {"아티반", "로라제팜"},        {"맥페란", "메토클로프라미드"}, {"케로민", "케토롤락"},
    {"케타라", "케타민"},          {"프리마코", "밀리논"},
};

}  // namespace tivra
