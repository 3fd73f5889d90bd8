// The query parser over the doctor's everyday lines and every rewrite step: the whole parsed
// query (patient, labs, intent and the remaining tokens) is compared as JSON.
#include "lib/parse/query.h"

#include <gtest/gtest.h>

using namespace tivra;

namespace {
// One table row pairs a query line with the full result expected from it. Rows that look alike are
// there to pin down where one reading stops and another starts, so keep both halves of such a pair
// when editing. For example, "3주 아기" is an age of 21 days, while "아기 3주 기침" gives no age and turns
// the three weeks into the token "오래". Likewise "30일분" sets days to 30, but "5일분", "10일분" and
// "200일분" stay as plain tokens.
struct Case {
  // The text goes to the parser untouched, so rows can hold full-width letters, unit symbols,
  // split syllables or only blanks. The expected tokens show the normalised form: "ＡＢＣ 정" gives
  // "abc" and "정", "5㎎" gives "5mg", and "N/S 1L" gives "생리식염수" and "1l". Six single syllables are
  // joined back into "세프트리악손", yet the two in "두 통 여" stay apart, with the last word read as the
  // sex.
  const char* raw;
  // The expected text must match character for character, so key order counts: raw, tokens,
  // weight, height and age come before sex, and labs come before gfr. The tokens array is written
  // even when empty, while a value that was not read has its key left out. Zero is not the same as
  // absent: "생후 10일" still prints "ageMonths":0 beside "ageDays":10. Whole numbers lose their
  // decimal point, so "K 7.0" is expected as 7.
  const char* json;
};

// Ages add up in months: "1y 6m" is 12 + 6 = 18, and 50 days is 1 whole month with the days kept
// beside it. A pair such as "120/80" becomes a blood pressure, but "300/100", "120/130" and
// "120/80.5" fall back to two tokens. A number after a lab name is dropped as a result when a dose
// unit follows, so "K 20mg" has no lab while "K 4 mEq" does. With mmol the value is flagged, not
// converted: "Ca 2.1 mmol/L" stays 2.1.
const Case CASES[] = {
      {"4세 16kg", R"({"raw":"4세 16kg","tokens":[],"weightKg":16,"ageMonths":48})"},
      {"68세 남", R"({"raw":"68세 남","tokens":[],"ageMonths":816,"sex":"M"})"},
      {"임신 30주", R"({"raw":"임신 30주","tokens":["임신"],"pregnant":true,"gestWeeks":30})"},
      {"K 7.0", R"({"raw":"K 7.0","tokens":["k"],"labs":[{"name":"K","value":7}]})"},
      {"Cr 1.8 70kg 남", R"({"raw":"Cr 1.8 70kg 남","tokens":["cr"],"weightKg":70,"sex":"M","labs":[{"name":"Cr","value":1.8}]})"},
      {"Dx: 폐렴 CC) 기침", R"({"raw":"Dx: 폐렴 CC) 기침","tokens":["폐렴","기침"]})"},
      {"세 프 트 리 악 손", R"({"raw":"세 프 트 리 악 손","tokens":["세프트리악손"]})"},
      {"남 두 통", R"({"raw":"남 두 통","tokens":["두","통"],"sex":"M"})"},
      {"두 통 여", R"({"raw":"두 통 여","tokens":["두","통"],"sex":"F"})"},
      {"0.1mg/kg 미다졸람", R"({"raw":"0.1mg/kg 미다졸람","tokens":["미다졸람"]})"},
      {"C. diff 장염", R"({"raw":"C. diff 장염","tokens":["cdiff","장염"]})"},
      {"c difficile", R"({"raw":"c difficile","tokens":["cdiff"]})"},
      {"N/S 1L", R"({"raw":"N/S 1L","tokens":["생리식염수","1l"]})"},
      {"D / W", R"({"raw":"D / W","tokens":["포도당수액"]})"},
      {"h/s", R"({"raw":"h/s","tokens":["하트만"]})"},
      {"5미리 타이레놀", R"({"raw":"5미리 타이레놀","tokens":["5mg","타이레놀"]})"},
      {"5밀리리터", R"({"raw":"5밀리리터","tokens":["5밀리리터"]})"},
      {"500그람", R"({"raw":"500그람","tokens":["500g"]})"},
      {"세프트리악손 주", R"({"raw":"세프트리악손 주","tokens":["세프트리악손주"]})"},
      {"임신 12+3w 오심", R"({"raw":"임신 12+3w 오심","tokens":["입덧"],"pregnant":true,"gestWeeks":12})"},
      {"임신중 구토", R"({"raw":"임신중 구토","tokens":["입덧"],"pregnant":true})"},
      {"입덧", R"({"raw":"입덧","tokens":["입덧"],"pregnant":true})"},
      {"출산 후 변비", R"({"raw":"출산 후 변비","tokens":["후","변비"],"lactating":true})"},
      {"산후 출혈", R"({"raw":"산후 출혈","tokens":["출혈"]})"},
      {"산후", R"({"raw":"산후","tokens":["산후"],"lactating":true})"},
      {"혈액투석 환자", R"({"raw":"혈액투석 환자","tokens":["혈액투석"],"dialysis":true})"},
      {"HD 세팅", R"({"raw":"HD 세팅","tokens":["hd","세팅"],"dialysis":true})"},
      {"신부전eGFR30", R"({"raw":"신부전eGFR30","tokens":["신부전","egfr"],"labs":[{"name":"eGFR","value":30}],"gfr":30})"},
      {"eGFR30", R"({"raw":"eGFR30","tokens":["egfr"],"labs":[{"name":"eGFR","value":30}],"gfr":30})"},
      {"abcCr1.5", R"({"raw":"abcCr1.5","tokens":["abc","cr"],"labs":[{"name":"Cr","value":1.5}]})"},
      {"감기7일", R"({"raw":"감기7일","tokens":["감기","7일"]})"},
      {"amoxicillin정", R"({"raw":"amoxicillin정","tokens":["amoxicillin","정"]})"},
      {"아기 3주 기침", R"({"raw":"아기 3주 기침","tokens":["오래","기침"]})"},
      {"기침 3주째", R"({"raw":"기침 3주째","tokens":["기침","오래"]})"},
      {"생후 6주", R"({"raw":"생후 6주","tokens":[],"ageMonths":1,"ageDays":42})"},
      {"30일분 항생제", R"({"raw":"30일분 항생제","tokens":["항생제"],"days":30})"},
      {"10일분", R"({"raw":"10일분","tokens":["10일분"]})"},
      {"50일 된 아기", R"({"raw":"50일 된 아기","tokens":[],"ageMonths":1,"ageDays":50})"},
      {"3일 전부터 발열", R"({"raw":"3일 전부터 발열","tokens":["발열"],"elapsedDays":3})"},
      {"7일간 설사", R"({"raw":"7일간 설사","tokens":["설사"],"elapsedDays":7})"},
      {"리필", R"({"raw":"리필","tokens":[],"refill":true})"},
      {"재처방 혈압약", R"({"raw":"재처방 혈압약","tokens":["혈압약"],"refill":true})"},
      {"wt 16", R"({"raw":"wt 16","tokens":[],"weightKg":16})"},
      {"wt: 16kg", R"({"raw":"wt: 16kg","tokens":[],"weightKg":16})"},
      {"Age 5", R"({"raw":"Age 5","tokens":[],"ageMonths":60})"},
      {"Age: 45 male", R"({"raw":"Age: 45 male","tokens":["male"],"ageMonths":540})"},
      {"Age 3m", R"({"raw":"Age 3m","tokens":[],"ageMonths":3})"},
      {"r/o 폐렴", R"({"raw":"r/o 폐렴","tokens":["폐렴"]})"},
      {"발열 x3d", R"({"raw":"발열 x3d","tokens":["발열"]})"},
      {"x 2 weeks 기침", R"({"raw":"x 2 weeks 기침","tokens":["기침"]})"},
      {"F/32", R"({"raw":"F/32","tokens":[],"ageMonths":384,"sex":"F"})"},
      {"45/M 흉통", R"({"raw":"45/M 흉통","tokens":["흉통"],"ageMonths":540,"sex":"M"})"},
      {"1y 6m", R"({"raw":"1y 6m","tokens":[],"ageMonths":18})"},
      {"2세 3개월", R"({"raw":"2세 3개월","tokens":[],"ageMonths":27})"},
      {"키 120", R"({"raw":"키 120","tokens":[],"heightCm":120})"},
      {"120cm 25kg", R"({"raw":"120cm 25kg","tokens":[],"weightKg":25,"heightCm":120})"},
      {"300cm", R"({"raw":"300cm","tokens":["300cm"]})"},
      {"6개월", R"({"raw":"6개월","tokens":[],"ageMonths":6})"},
      {"5mg", R"({"raw":"5mg","tokens":["5mg"]})"},
      {"5 ml", R"({"raw":"5 ml","tokens":["5","ml"]})"},
      {"3주 아기", R"({"raw":"3주 아기","tokens":[],"ageMonths":0,"ageDays":21})"},
      {"생후 10일", R"({"raw":"생후 10일","tokens":[],"ageMonths":0,"ageDays":10})"},
      {"10일 아기", R"({"raw":"10일 아기","tokens":[],"ageMonths":0,"ageDays":10})"},
      {"신생아 황달", R"({"raw":"신생아 황달","tokens":["신생아","황달"],"ageMonths":0,"neonateWord":true})"},
      {"할아버지", R"({"raw":"할아버지","tokens":[],"ageMonths":780,"ageEstimated":true,"sex":"M"})"},
      {"고령 환자", R"({"raw":"고령 환자","tokens":["고령"],"ageMonths":780,"ageEstimated":true})"},
      {"만 5세", R"({"raw":"만 5세","tokens":[],"ageMonths":60})"},
      {"5yo", R"({"raw":"5yo","tokens":[],"ageMonths":60})"},
      {"5 years", R"({"raw":"5 years","tokens":[],"ageMonths":60})"},
      {"35yCPR", R"({"raw":"35yCPR","tokens":["cpr"],"ageMonths":420})"},
      {"20Y", R"({"raw":"20Y","tokens":[],"ageMonths":240})"},
      {"혈압 160/105", R"({"raw":"혈압 160/105","tokens":[],"labs":[{"name":"BP","value":160,"dia":105}]})"},
      {"bp 90/60", R"({"raw":"bp 90/60","tokens":[],"labs":[{"name":"BP","value":90,"dia":60}]})"},
      {"120/80", R"({"raw":"120/80","tokens":[],"labs":[{"name":"BP","value":120,"dia":80}]})"},
      {"120/80.5", R"({"raw":"120/80.5","tokens":["120","80.5"]})"},
      {"300/100", R"({"raw":"300/100","tokens":["300","100"]})"},
      {"체온 39.5도", R"({"raw":"체온 39.5도","tokens":["체온"],"labs":[{"name":"체온","value":39.5}]})"},
      {"고막 38도", R"({"raw":"고막 38도","tokens":["고막"],"labs":[{"name":"체온","value":38}]})"},
      {"BT 38.5", R"({"raw":"BT 38.5","tokens":["bt"],"labs":[{"name":"BT","value":38.5}]})"},
      {"CK 20000", R"({"raw":"CK 20000","tokens":["ck"],"labs":[{"name":"CK","value":20000}]})"},
      {"CPK: 5000", R"({"raw":"CPK: 5000","tokens":["cpk"],"labs":[{"name":"CPK","value":5000}]})"},
      {"젖산 4.5", R"({"raw":"젖산 4.5","tokens":["젖산"],"labs":[{"name":"젖산","value":4.5}]})"},
      {"lactate 4", R"({"raw":"lactate 4","tokens":["lactate"],"labs":[{"name":"lactate","value":4}]})"},
      {"P 2.1", R"({"raw":"P 2.1","tokens":["p"],"labs":[{"name":"P","value":2.1}]})"},
      {"인 2.1", R"({"raw":"인 2.1","tokens":["인"],"labs":[{"name":"인","value":2.1}]})"},
      {"pH 7.1", R"({"raw":"pH 7.1","tokens":["ph"],"labs":[{"name":"pH","value":7.1}]})"},
      {"Osm 320", R"({"raw":"Osm 320","tokens":["osm"],"labs":[{"name":"Osm","value":320}]})"},
      {"osmolality 290", R"({"raw":"osmolality 290","tokens":["osmolality"],"labs":[{"name":"osmolality","value":290}]})"},
      {"고칼륨 7", R"({"raw":"고칼륨 7","tokens":["고칼륨"],"labs":[{"name":"칼륨","value":7}]})"},
      {"K 20mg", R"({"raw":"K 20mg","tokens":["k","20mg"]})"},
      {"K 4 mEq", R"({"raw":"K 4 mEq","tokens":["k","meq"],"labs":[{"name":"K","value":4}]})"},
      {"Na 120 mmol", R"({"raw":"Na 120 mmol","tokens":["na","mmol"],"labs":[{"name":"Na","value":120,"mmol":true}]})"},
      {"Ca 2.1 mmol/L", R"({"raw":"Ca 2.1 mmol/L","tokens":["ca","mmol","l"],"labs":[{"name":"Ca","value":2.1,"mmol":true}]})"},
      {"Ca 7.5", R"({"raw":"Ca 7.5","tokens":["ca"],"labs":[{"name":"Ca","value":7.5}]})"},
      {"혈당 40", R"({"raw":"혈당 40","tokens":["혈당"],"labs":[{"name":"혈당","value":40}]})"},
      {"BST 450", R"({"raw":"BST 450","tokens":["bst"],"labs":[{"name":"BST","value":450}]})"},
      {"SBP 85", R"({"raw":"SBP 85","tokens":["sbp"],"labs":[{"name":"SBP","value":85}]})"},
      {"DBP 120", R"({"raw":"DBP 120","tokens":["dbp"],"labs":[{"name":"DBP","value":120,"dia":120}]})"},
      {"HR 160", R"({"raw":"HR 160","tokens":["hr"],"labs":[{"name":"HR","value":160}]})"},
      {"맥박 40", R"({"raw":"맥박 40","tokens":["맥박"],"labs":[{"name":"맥박","value":40}]})"},
      {"INR 3.5", R"({"raw":"INR 3.5","tokens":["inr"],"labs":[{"name":"INR","value":3.5}]})"},
      {"SpO2 88", R"({"raw":"SpO2 88","tokens":["spo2"],"labs":[{"name":"SpO2","value":88}]})"},
      {"eGFR 25", R"({"raw":"eGFR 25","tokens":["egfr"],"labs":[{"name":"eGFR","value":25}],"gfr":25})"},
      {"CrCl 30ml/min", R"({"raw":"CrCl 30ml/min","tokens":["crcl","ml","min"],"labs":[{"name":"CrCl","value":30}],"gfr":30})"},
      {"Cr 1.8mg/dL", R"({"raw":"Cr 1.8mg/dL","tokens":["cr","mg","dl"],"labs":[{"name":"Cr","value":1.8}]})"},
      {"K:5.8", R"({"raw":"K:5.8","tokens":["k"],"labs":[{"name":"K","value":5.8}]})"},
      {"K=3.1", R"({"raw":"K=3.1","tokens":["k"],"labs":[{"name":"K","value":3.1}]})"},
      {"디푸루칸 1알", R"({"raw":"디푸루칸 1알","tokens":["디푸루칸","1알"]})"},
      {"디푸루칸 1일 3회 20알", R"({"raw":"디푸루칸 1일 3회 20알","tokens":["디푸루칸","1일","3회","20알"]})"},
      {"타이레놀 20알 먹었", R"({"raw":"타이레놀 20알 먹었","tokens":["타이레놀","먹었"],"intent":"overdose","overdose":{"count":20,"unit":"알"}})"},
      {"타이레놀 10~20정", R"({"raw":"타이레놀 10~20정","tokens":["타이레놀"],"intent":"overdose","overdose":{"count":20,"unit":"정"}})"},
      {"타이레놀 한 통", R"({"raw":"타이레놀 한 통","tokens":["타이레놀","한통"],"intent":"overdose","overdose":{"unknown":true}})"},
      {"락스 마셨", R"({"raw":"락스 마셨","tokens":["락스","마셨"],"intent":"overdose","overdose":{}})"},
      {"수면제 과다복용", R"({"raw":"수면제 과다복용","tokens":["수면제","과다복용"],"intent":"overdose","overdose":{}})"},
      {"타이레놀과다복용", R"({"raw":"타이레놀과다복용","tokens":["타이레놀","과다복용"],"intent":"overdose","overdose":{}})"},
      {"아세트아미노펜 150mg/kg 먹음", R"({"raw":"아세트아미노펜 150mg/kg 먹음","tokens":["아세트아미노펜","먹음"],"intent":"overdose","overdose":{}})"},
      {"아스피린 30g 삼킴", R"({"raw":"아스피린 30g 삼킴","tokens":["아스피린","삼킴"],"intent":"overdose","overdose":{}})"},
      {"여아 발열", R"({"raw":"여아 발열","tokens":["발열"],"sex":"F"})"},
      {"남자아이", R"({"raw":"남자아이","tokens":[],"sex":"M"})"},
      {"5세남", R"({"raw":"5세남","tokens":[],"ageMonths":60,"sex":"M"})"},
      {"여", R"({"raw":"여","tokens":[],"sex":"F"})"},
      {"f 30세", R"({"raw":"f 30세","tokens":[],"ageMonths":360,"sex":"F"})"},
      {"우리애 열", R"({"raw":"우리애 열","tokens":["열"]})"},
      {"와파린 INR 8 출혈 없음", R"({"raw":"와파린 INR 8 출혈 없음","tokens":["와파린","inr"],"labs":[{"name":"INR","value":8}]})"},
      {"발열없음 기침", R"({"raw":"발열없음 기침","tokens":["기침"]})"},
      {"없음", R"({"raw":"없음","tokens":["없음"]})"},
      {"살부타물 용량", R"({"raw":"살부타물 용량","tokens":["살부타물"]})"},
      {"용량", R"({"raw":"용량","tokens":["용량"]})"},
      {"타이레놀 수유중", R"({"raw":"타이레놀 수유중","tokens":["타이레놀"],"lactating":true})"},
      {"할머니", R"({"raw":"할머니","tokens":[],"ageMonths":780,"ageEstimated":true,"sex":"F"})"},
      {"5㎎", R"({"raw":"5㎎","tokens":["5mg"]})"},
      {"ㅋㅍㄹ", R"({"raw":"ㅋㅍㄹ","tokens":["ㅋㅍㄹ"]})"},
      {"세토펜 펌프", R"({"raw":"세토펜 펌프","tokens":["세토펜"],"intent":"infusion"})"},
      {"도파민 희석", R"({"raw":"도파민 희석","tokens":["도파민"],"intent":"infusion"})"},
      {"아기 5kg 세토펜", R"({"raw":"아기 5kg 세토펜","tokens":["세토펜"],"weightKg":5})"},
      {"5세 챔프 발열", R"({"raw":"5세 챔프 발열","tokens":["챔프","발열"],"ageMonths":60})"},
      {"누워만 있는 할머니 Na 155", R"({"raw":"누워만 있는 할머니 Na 155","tokens":["누워만","있는","na"],"ageMonths":780,"ageEstimated":true,"sex":"F","labs":[{"name":"Na","value":155}]})"},
      {"임신 30주 변비", R"({"raw":"임신 30주 변비","tokens":["변비"],"pregnant":true,"gestWeeks":30})"},
      {"기침 2달", R"({"raw":"기침 2달","tokens":["기침","오래"]})"},
      {"기침2달", R"({"raw":"기침2달","tokens":["기침","오래"]})"},
      {"2달 아기", R"({"raw":"2달 아기","tokens":[],"ageMonths":2})"},
      {"생후2달", R"({"raw":"생후2달","tokens":[],"ageMonths":2})"},
      {"1세 6개월", R"({"raw":"1세 6개월","tokens":[],"ageMonths":18})"},
      {"6주 아기", R"({"raw":"6주 아기","tokens":[],"ageMonths":1,"ageDays":42})"},
      {"생후 50일", R"({"raw":"생후 50일","tokens":[],"ageMonths":1,"ageDays":50})"},
      {"IBS90일", R"({"raw":"IBS90일","tokens":["ibs"],"days":90})"},
      {"수족구 열 3일째", R"({"raw":"수족구 열 3일째","tokens":["수족구","열"],"elapsedDays":3})"},
      {"210/120", R"({"raw":"210/120","tokens":[],"labs":[{"name":"BP","value":210,"dia":120}]})"},
      {"120/130", R"({"raw":"120/130","tokens":["120","130"]})"},
      {"39도", R"({"raw":"39도","tokens":["39도"],"labs":[{"name":"체온","value":39}]})"},
      {"열 39도", R"({"raw":"열 39도","tokens":["열","39도"],"labs":[{"name":"체온","value":39}]})"},
      {"심부 39도", R"({"raw":"심부 39도","tokens":["심부"],"labs":[{"name":"체온","value":39}]})"},
      {"2도 화상", R"({"raw":"2도 화상","tokens":["2도","화상"]})"},
      {"브루펜 20알 먹었", R"({"raw":"브루펜 20알 먹었","tokens":["브루펜","먹었"],"intent":"overdose","overdose":{"count":20,"unit":"알"}})"},
      {"IUP 32wk 두통", R"({"raw":"IUP 32wk 두통","tokens":["두통"],"pregnant":true,"gestWeeks":32})"},
      {"GA 34주 혈압 170/112", R"({"raw":"GA 34주 혈압 170/112","tokens":["임신"],"pregnant":true,"gestWeeks":34,"labs":[{"name":"BP","value":170,"dia":112}]})"},
      {"", R"({"raw":"","tokens":[]})"},
      {"   ", R"({"raw":"   ","tokens":[]})"},
      {"ＡＢＣ 정", R"({"raw":"ＡＢＣ 정","tokens":["abc","정"]})"},
      {"5일분", R"({"raw":"5일분","tokens":["5일분"]})"},
      {"200일분", R"({"raw":"200일분","tokens":["200일분"]})"},
};
}  // namespace

// Among the rows, the overdose ones need the closest reading. A count alone is not enough: "디푸루칸
// 1일 3회 20알" keeps its tokens and has no intent, while "타이레놀 20알 먹었" gives the intent with count
// 20. A range takes its upper end, so "10~20정" counts 20. "한 통" sets unknown instead of a count,
// and "락스 마셨" has the intent with an empty overdose object. Negated findings vanish from the
// tokens, as in "발열없음 기침", yet "없음" alone is kept so that the line does not end up with no token.
TEST(ParseQuery, TableOfLines) {
  // A mismatch does not stop the loop, so one run lists every row that a parser change has moved.
  // The rows carry no names, which is why the raw line is added to the failure message. Since the
  // whole JSON is compared, a new key that is printed for common input would break many rows at
  // once.
  for (const Case& c : CASES) EXPECT_EQ(parsedQueryJson(parseQuery(c.raw)), c.json) << c.raw;
}

// Input that no user would type on purpose must still return a result, with the readable parts of
// the line kept. The three blocks cover numeric overflow, bytes that are not valid UTF-8, and one
// very long word.
TEST(ParseQuery, HugeNumbersAndOddBytesDoNotBreakIt) {
  // Both digit runs are larger than a 64-bit integer can hold, so a plain integer conversion of
  // either would overflow.
  ParsedQuery a = parseQuery("99999999999999999999999개월 999999999999999999999kg");
  // 2147483647 is the largest signed 32-bit integer: the age stops at that limit instead of
  // wrapping to a negative or small number.
  EXPECT_EQ(a.ageMonths, 2147483647);
  // Only the presence of the weight is checked here, so the test does not fix which number such a
  // long run of digits becomes.
  EXPECT_TRUE(a.weightKg);
  // The bytes FF and FE never occur in UTF-8, and ED A0 80 would encode a surrogate, which UTF-8
  // forbids. The space after \xFE is needed by the literal too: a hex escape takes in as many hex
  // digits as follow, so the 5 would otherwise become part of it.
  ParsedQuery b = parseQuery("\xFF\xFE 5세 \xED\xA0\x80");
  // The age between the broken bytes is still read: 5 × 12 = 60 months.
  EXPECT_EQ(b.ageMonths, 60);
  std::string lng(20000, 'a');
  // The tokens must equal a list holding just the long word, which shows that the 20,000 letters
  // are neither cut nor split and that the age after them is taken out.
  EXPECT_EQ(parseQuery(lng + " 5세").tokens, std::vector<std::string>{lng});
}

// parsePatient gives the patient values as plain fields, where parseQuery lists creatinine among
// its labs. One crowded line sets nearly all of them, which also shows that neighbouring numbers
// do not take each other's meaning.
TEST(PatientOf, CopiesPatientValuesAndReadsCreatinine) {
  // Creatinine appears twice under different names, and the 30 appears twice with different
  // meanings, first as a filtration rate and then as weeks of pregnancy.
  Patient p = parsePatient("Cr 1.8 크레아티닌 2.5 eGFR 30 임신 30주 수유 HD 70kg 165cm 여 신생아");
  // The first creatinine in the line wins, so 1.8 is kept over the later 2.5.
  EXPECT_EQ(p.scr, 1.8);
  EXPECT_EQ(p.gfr, 30);
  EXPECT_TRUE(p.pregnant);
  // The weeks count as gestation because they follow the pregnancy word; they must not end up as
  // the age of a child.
  EXPECT_EQ(p.gestWeeks, 30);
  EXPECT_TRUE(p.lactating);
  EXPECT_TRUE(p.dialysis);
  EXPECT_EQ(p.weightKg, 70);
  EXPECT_EQ(p.heightCm, 165);
  EXPECT_EQ(p.sex, "F");
  // The newborn word alone gives an age of 0 months. That is a known age and not a missing one, so
  // the check compares with 0.
  EXPECT_EQ(p.ageMonths, 0);
  EXPECT_TRUE(p.neonateWord);
  // With the two names in the other order the first value still wins, so position decides and not
  // which name is used.
  EXPECT_EQ(parsePatient("크레아티닌 2.5 cr 1.1").scr, 2.5);
  // Comparing with a default Patient covers all the compared fields at once, so a drug name that
  // set even one of them by accident would fail here.
  EXPECT_EQ(parsePatient("타이레놀"), Patient{});
}

// The text left after stripping keeps its order and spelling. Words that carry more than a patient
// value remain, even though the parser also reads an age or sex from them.
TEST(StripPatientWords, RemovesPatientValuesOnly) {
  // "할머니" and "신생아" stay although parseQuery derives an age from both, and "r/o" and "x3d" stay
  // although parseQuery drops them from its tokens. Height shows the range limit: "키 120" is
  // removed and "키 300" is left. In "6주 아기 3달 m" both ages and the lone sex letter go, which
  // leaves "아기".
  struct S { const char* in; const char* out; } cases[] = {
      {"5세 16kg 여아 발열", "발열"},
      {"F/32 복통", "복통"},
      {"wt 16 Age 5 열", "열"},
      {"1y 6m 남아 기침", "기침"},
      {"생후 50일 신생아 황달", "신생아 황달"},
      {"키 120 키 300", "키 300"},
      {"M 68세 흉통", "흉통"},
      {"할머니 어지럼", "할머니 어지럼"},
      {"r/o 폐렴 x3d", "r/o 폐렴 x3d"},
      {"6주 아기 3달 m", "아기"},
      {"", ""},
  };
  // The outputs have no leading, trailing or doubled blanks where words were taken out, so the
  // exact comparison also checks how the rest is joined.
  for (auto& c : cases) EXPECT_EQ(stripPatientWords(c.in), c.out) << c.in;
}

// A line that normalises and trims to nothing reads as nothing: no values, no words, its raw text kept.
TEST(ParseQuery, BlankLinesReadAsNothing) {
  // Besides ASCII blanks the list holds the ideographic space, the no-break space and the em
  // space. A trim that knows only ASCII whitespace would leave those as a token.
  for (std::string raw : {"", " ", "\t\n ", "\u3000", "\u00a0\u2003"}) {
    // The trace adds the current line to each failure in the loop body, since the checks below do
    // not name their input.
    SCOPED_TRACE(raw);
    ParsedQuery pq = parseQuery(raw);
    // The raw text must come back with its blanks, so trimming may not be applied to the stored
    // copy.
    EXPECT_EQ(pq.raw, raw);
    EXPECT_TRUE(pq.tokens.empty() && pq.labs.empty());
    // The chain tests whether a value is present, not whether it is nonzero, so an age of 0 months
    // set for a blank line would fail as well.
    EXPECT_FALSE(pq.weightKg || pq.heightCm || pq.ageMonths || pq.ageDays || pq.sex || pq.gestWeeks || pq.days ||
                 pq.elapsedDays || pq.gfr || pq.intent || pq.overdose);
    // These are plain flags that start out false; they are grouped apart from the values above,
    // whose absence is what counts.
    EXPECT_FALSE(pq.neonateWord || pq.ageEstimated || pq.pregnant || pq.lactating || pq.dialysis || pq.refill);
  }
}
