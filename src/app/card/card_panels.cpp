// The card calculator panels: maintenance fluid with the potassium check, burns, tidal volume,
// and the actual and predicted weight line. The formulas are the calculation module's.
#include "app/card/card_screen.h"
#include "lib/calc/bodyweight.h"
#include "lib/calc/fluids.h"
#include "lib/calc/patient.h"
#include "lib/calc/round.h"
#include "lib/text/format.h"
#include "lib/text/jsnum.h"
#include "ui/html.h"
#include "ui/vitals.h"

namespace tivra {

using ui::esc;

namespace {

// Builds the HTML of the card calculator panels for fluids, burns and tidal volume, plus a line
// comparing actual with predicted weight. Each panel reads the patient from the CardCtx, passes
// plain numbers to the calculation functions and wraps the results with the small helpers here. A
// missing input yields a prompt, a shorter panel or an empty string in place of a result. The
// adult or child choice is made once per panel and decides both formula and wording. kclOut and
// burnOut return just the inner result text, which the panels place inside their live output
// elements.
std::string t1(double x) { return jsPlainString(round1(x)); }
// Equal ends collapse to one number, so 42 and 42 give "42 mL/h" while 73 and 88 give "73~88
// mL/h".
std::string rng(Pair p, const std::string& unit) {
  return p.first == p.second ? format::num(p.first) + " " + unit
                             : format::num(p.first) + "~" + format::num(p.second) + " " + unit;
}
// A typed weight suppresses the estimated one, so the vitals row receives at most one of the two.
std::string vitalIn(const CardCtx& c, bool withAge) {
  ui::VitalRow v;
  v.measuredKg = c.pt.measuredKg;
  v.estimatedKg = c.pt.measuredKg ? std::nullopt : c.pt.weightKg;
  v.ageMonths = c.pt.ageMonths;
  v.estimated = c.pt.weightEstimated;
  return ui::vitalInHtml(v, withAge);
}
std::string head(const std::string& title, const std::string& note = {}) {
  return "<h3 class=\"calc-h\">" + esc(title) + (note.empty() ? "" : " <small class=\"muted\">" + esc(note) + "</small>") + "</h3>";
}
// The label is escaped but the second argument goes in as raw HTML, so callers must escape text
// they place there.
std::string item(const std::string& label, const std::string& html) {
  return "<li><span class=\"calc-l\">" + esc(label) + "</span> " + html + "</li>";
}
// A value other than "F", including no value, reads as male. Both callers therefore check that the
// sex is present before using this word.
std::string sexWord(const std::optional<std::string>& s) { return s == std::optional<std::string>("F") ? "여" : "남"; }

}  // namespace

std::string kclOut(std::optional<double> conc, std::optional<double> rate) {
  // Zero counts as a given value here; the prompt appears when a number is absent, and it names
  // which one or both.
  if (!conc || !rate) {
    std::string missing = !conc && !rate ? "칼륨 · 속도" : !conc ? "칼륨" : "속도";
    return "<span class=\"muted\">" + esc(missing) + " 값을 넣으세요</span>";
  }
  KclCheck k = kclMixCheck(*conc, *rate);
  std::string h = esc("시간당 " + jsPlainString(k.mEqPerHour) + " mEq · 24시간 " + jsPlainString(k.mEqPerDay) + " mEq — ");
  if (k.issues.empty()) return h + "<b>허가 상한 안</b>";
  std::string issues;
  for (size_t i = 0; i < k.issues.size(); ++i) issues += (i ? " · " : "") + k.issues[i];
  return h + "<span class=\"warn\">" + esc(issues) + "</span>";
}

namespace {
// With an age, weight is ignored: 216 months is 18 years, and exactly 216 is still handled as a
// child. Without an age, 40 kg and above counts as adult.
bool fluidAdult(const CardCtx& c, double w) { return c.pt.ageMonths ? *c.pt.ageMonths > 216 : w >= 40; }
}  // namespace

// Gives the starting rate for the potassium check, or none without a weight. It uses the same
// fluidAdult choice as the fluid panel, so both follow the same age group.
std::optional<double> kclDefaultRate(const CardCtx& c) {
  if (!c.pt.weightKg) return std::nullopt;
  double w = *c.pt.weightKg;
  double lower = 0;
  if (fluidAdult(c, w)) {
    MaintenanceOptions o;
    o.adult = true;
    // Takes the low end of the adult range. At 70 kg, 25 mL/kg a day is 1750 mL, or about 72.9
    // mL/h, which the rounding below turns into 73.
    lower = maintenanceFluid(w, o).mlPerHour.first;
  } else {
    // The plain Holliday–Segar rate, even when the formula is blocked by age.
    lower = round1(hollidaySegarMlPerDay(w) / 24);
  }
  double rate = jsRound(lower);
  // A rate that rounds to zero is replaced by 100, so the check does not start from an empty flow.
  return rate == 0 ? 100 : rate;
}

// Without a weight the panel stops after the heading and vitals, so the potassium check is left
// out too. With a weight, the potassium check is drawn for adults and children alike, even when
// the child formula is blocked.
std::string fluidPanel(const CardCtx& c) {
  std::string h = "<section class=\"calc-panel\" data-panel=\"fluids\">";
  if (!c.pt.weightKg) return h + head("유지 수액 계산") + vitalIn(c, true) + "</section>";
  double w = *c.pt.weightKg;
  bool adult = fluidAdult(c, w);
  h += head("유지 수액 계산");
  h += vitalIn(c, true);
  if (!c.pt.ageMonths)
    h += "<p class=\"muted\">" + esc(adult ? "(나이 미입력 — 40 kg 이상이라 성인 기준)" : "(나이 미입력 — 40 kg 미만이라 소아 기준)") + "</p>";
  if (!adult) {
    MaintenanceOptions o;
    // Months are converted with 30.4 days each, so 2 months become 60.8 days. An unknown age
    // leaves ageDays unset.
    if (c.pt.ageMonths) o.ageDays = *c.pt.ageMonths * 30.4;
    o.sex = c.pt.sex;
    MaintenanceFluid m = maintenanceFluid(w, o);
    // A blocked result shows its reason in place of the whole list, so the rates and the bolus are
    // read only when the formula applies.
    if (m.blocked) {
      h += "<p class=\"warn\">" + esc(*m.blocked) + "</p>";
    } else {
      // The reduced range needs its own options and a second call. It is reached only after the
      // ordinary calculation was not blocked.
      MaintenanceOptions ro;
      ro.restrict = true;
      ro.sex = c.pt.sex;
      MaintenanceFluid r = maintenanceFluid(w, ro);
      FluidBolus b = fluidBolusMl(w);
      h += "<ul class=\"calc-list\">";
      h += item("유지 (Holliday–Segar)", "<b>" + esc(rng(m.mlPerHour, "mL/h")) + "</b>" + esc(" · 하루 " + rng(m.mlPerDay, "mL")) +
                                            (m.warn ? "<br><span class=\"warn\">" + esc(*m.warn) + "</span>" : ""));
      h += item("ADH 과다 위험 (50~80%)", "<b>" + esc(rng(r.mlPerHour, "mL/h")) + "</b>" + esc(" · 하루 " + rng(r.mlPerDay, "mL")));
      h += item("볼루스", esc("10 mL/kg = ") + "<b>" + esc(format::num(b.ml) + " mL") + "</b>" +
                          (b.capped ? " <span class=\"tag\">상한 500 mL</span>" : ""));
      h += "</ul><p class=\"muted small\">등장 정질액(Na 131~154 mmol/L) + 적절한 KCl · 포도당 (NICE NG29 1.4.3 · AAP 2018). "
           "신경외과 · 심장 · 간 · 암 · 신기능 장애 · 요붕증 · 대량 설사 · 중증 화상은 이 계산 대상이 아님.</p>";
    }
  } else {
    MaintenanceOptions o;
    o.adult = true;
    MaintenanceFluid m = maintenanceFluid(w, o);
    // The options are reused on purpose: adult stays set and low is added after the ordinary range
    // has been computed. Setting low earlier would change the first list item as well.
    o.low = true;
    MaintenanceFluid low = maintenanceFluid(w, o);
    h += "<ul class=\"calc-list\">";
    h += item("유지 25~30 mL/kg/일", "<b>" + esc(rng(m.mlPerHour, "mL/h")) + "</b>" + esc(" · 하루 " + rng(m.mlPerDay, "mL")));
    h += item("적게 20~25 mL/kg/일", "<b>" + esc(rng(low.mlPerHour, "mL/h")) + "</b>" + esc(" · 하루 " + rng(low.mlPerDay, "mL")) +
                                        " <small>(고령 · 쇠약 · 신부전 · 심부전)</small>");
    h += item("전해질 · 포도당 / 일",
              esc("Na · K · Cl 각 약 " + format::num(m.mmolPerDay.value_or(0)) + " mmol · 포도당 50~100 g"));
    h += "</ul><p class=\"muted small\">NICE CG174 1.4.1~1.4.3. 비만이면 이상체중으로 계산 (이 화면은 입력 체중 그대로).</p>";
  }
  // The weight is known here, so the fallback of 100 is not what supplies the number. The same
  // rate fills the input and the first result, which keeps the two in step.
  double rate = kclDefaultRate(c).value_or(100);
  h += "<div class=\"kcl\">" + head("KCl 섞을 때 허가 상한 점검", "(추천 용량 아님)");
  // The concentration field starts at a literal 20, while the first result below is computed from
  // KCL_DEFAULT_CONC. Change them together or the opening text will not match the field.
  h += "<label>칼륨 <input type=\"number\" inputmode=\"numeric\" min=\"0\" step=\"1\" value=\"20\" data-kcl=\"conc\" "
       "aria-label=\"칼륨 mEq/L\"> mEq/L</label> <label>속도 <input type=\"number\" inputmode=\"numeric\" min=\"0\" step=\"1\" "
       "value=\"" + jsPlainString(rate) + "\" data-kcl=\"rate\" aria-label=\"속도 mL/h\"> mL/h</label>";
  h += "<p id=\"kcl-out\" aria-live=\"polite\">" + kclOut(KCL_DEFAULT_CONC, rate) + "</p>";
  h += "<p class=\"muted small\">허가: 칼륨 40 mEq/L 이하 · 시간당 20 mEq 이하 · 1일 100 mEq 이하 (대한염화칼륨 허가사항)</p></div>";
  return h + "</section>";
}

// No weight gives an empty string and no area gives a prompt. Otherwise burnFluid supplies the
// volumes and this function only words them.
std::string burnOut(const CardCtx& c) {
  if (!c.pt.weightKg) return {};
  if (!c.burnTbsa) return "<p class=\"muted\">면적 % 를 넣으세요 — 손바닥(손가락 포함) = 약 1 %</p>";
  double w = *c.pt.weightKg, t = *c.burnTbsa;
  BurnFluid b = burnFluid(w, t, c.burnElectrical);
  // This label must name the factor burnFluid applied. Electrical is tested first, so an
  // electrical burn shows 4 even for a child; an adult of 70 kg with 20 % reads "성인 2 mL × 70 kg ×
  // 20 %".
  std::string kind = c.burnElectrical ? "전기화상 4" : b.child ? "소아(30 kg 이하) 3" : "성인 2";
  std::string h = "<ul class=\"calc-list\">";
  h += item("첫 24시간", "<b>" + esc(format::num(b.total) + " mL") + "</b> " +
                            esc("= " + kind + " mL × " + format::num(w) + " kg × " + format::num(t) + " %"));
  h += item("첫 8시간 (수상 시각부터)", "<b>" + esc(format::num(b.rateFirst8) + " mL/h") + "</b>" + esc(" · " + format::num(b.first8) + " mL"));
  h += item("다음 16시간", "<b>" + esc(format::num(b.rateNext16) + " mL/h") + "</b>" + esc(" · " + format::num(b.next16) + " mL"));
  // Here the child case comes first, the reverse of the factor label, so a child with an
  // electrical burn gets the child urine note.
  std::string urineNote = b.child ? "(1 mL/kg/h · 포도당 든 유지 수액은 따로)" : c.burnElectrical ? "(1~1.5 mL/kg/h)" : "(0.5 mL/kg/h · 30~50)";
  h += item("소변량 목표", esc(rng(b.urineMlH, "mL/h")) + " <small>" + esc(urineNote) + "</small>");
  h += "</ul>";
  // The flag comes from burnFluid; the 10 or 20 in the text merely states the limit for the group.
  // The volumes stay visible above the warning.
  if (b.belowThreshold)
    h += "<p class=\"warn\">" +
         esc("면적 " + format::num(t) + " % — 공식 적용 기준(" + (b.child ? "소아 10" : "성인 20") +
             " % 이상) 아래: 경구 수분 · 유지 수액으로 충분할 수 있음") + "</p>";
  return h;
}

std::string burnPanel(const CardCtx& c) {
  std::string h = "<section class=\"calc-panel\" data-panel=\"burns\">" + head("화상 수액 계산", "2도 이상 면적만");
  h += vitalIn(c, false);
  h += "<div class=\"calc-box\"><p>면적 · 종류 <small class=\"muted\">(수상 시각부터 24시간 — 시작값, 소변량으로 조정)</small></p>";
  h += "<label>면적 <input type=\"number\" inputmode=\"decimal\" min=\"0\" max=\"100\" step=\"1\" placeholder=\"—\" "
       "aria-label=\"화상 면적 % (2도 이상)\" data-burn=\"tbsa\" value=\"" + (c.burnTbsa ? jsPlainString(*c.burnTbsa) : "") +
       "\"> % TBSA</label> ";
  h += std::string("<label><input type=\"checkbox\" data-burn-elec=\"\"") + (c.burnElectrical ? " checked" : "") +
       "> 전기화상 (4 mL/kg/%)</label></div>";
  return h + "<div id=\"burn-out\" aria-live=\"polite\">" + burnOut(c) + "</div></section>";
}

// Children are dosed on body weight, others on predicted weight from height and sex. A patient can
// be classed as a child without a known weight, so that branch checks for one before calculating.
std::string ventPanel(const CardCtx& c) {
  std::string h = "<section class=\"calc-panel\" data-panel=\"vent\">";
  auto vol = [](std::optional<double> v) { return v ? "<b>" + esc(format::num(*v)) + "</b> mL" : std::string("—"); };
  if (isPedsPatient(c.pt.ageMonths, c.pt.weightKg)) {
    if (!c.pt.weightKg) return h + head("일회호흡량 계산 — 소아") + vitalIn(c, true) + "</section>";
    double w = *c.pt.weightKg;
    h += head("일회호흡량 — 소아", std::string(c.pt.weightEstimated ? "추정 체중 · " : "") + "PALICC-2 6~8 mL/kg");
    h += vitalIn(c, true) + "<ul class=\"calc-list\">";
    for (double k : {6.0, 7.0, 8.0}) h += item(jsPlainString(k) + " mL/kg", vol(tidalVolumeMl(w, k)));
    return h + "</ul><p class=\"muted small\">고원압 · 구동압이 한계를 넘으면 6 mL/kg 미만 — 호흡수는 '소아 응급 한 장' 활력징후 나이 줄</p></section>";
  }
  auto pbw = predictedBodyWeightKg(c.pt.heightCm, c.pt.sex);
  // Without both height and sex there is no predicted weight, so the panel asks for them and does
  // not fall back to actual weight.
  if (!pbw || !c.pt.sex) {
    h += head("일회호흡량 — 예측체중");
    h += "<div class=\"ask\"><p>키와 성별을 알려 주세요 — 예측체중(ARDSNet)으로 6~8 mL/kg</p>"
         "<label><input type=\"number\" inputmode=\"decimal\" placeholder=\"키\" data-height-input=\"\" aria-label=\"키 cm\"> cm</label> "
         "<button type=\"button\" class=\"chip\" data-sex=\"M\">남</button> <button type=\"button\" class=\"chip\" data-sex=\"F\">여</button></div>";
    return h + "</section>";
  }
  std::string note = "PBW " + t1(*pbw) + " kg (키 " + jsPlainString(*c.pt.heightCm) + " cm · " + sexWord(c.pt.sex) + ")";
  // The actual weight is added for comparison and does not enter the volumes. A man of 170 cm has
  // a predicted weight of about 66 kg, so 6 mL/kg is about 396 mL whatever he weighs.
  if (c.pt.weightKg) note += " · 실체중 " + jsPlainString(*c.pt.weightKg) + " kg";
  h += head("일회호흡량 — 예측체중", note + " · ARDSNet") + "<ul class=\"calc-list\">";
  h += item("8 mL/kg (시작)", vol(tidalVolumeMl(*pbw, 8)));
  h += item("7 mL/kg", vol(tidalVolumeMl(*pbw, 7)));
  h += item("6 mL/kg (목표)", vol(tidalVolumeMl(*pbw, 6)));
  return h + "</ul><p class=\"muted small\">PBW 남 50 + 2.3 × (키 inch − 60) · 여 45.5 + 2.3 × (키 inch − 60) — 실체중이 아니라 예측체중으로</p></section>";
}

// Returns an empty string unless the card is one of four ids, the patient is not a child, and
// height and sex are known. A missing actual weight shows as a dash and does not hide the line.
std::string pbwLine(const CardCtx& c, const Card& card) {
  static const std::vector<std::string> ids = {"rsi", "sedation", "ventilator_initial", "maintenance_fluids"};
  if (std::find(ids.begin(), ids.end(), card.id) == ids.end()) return {};
  if (isPedsPatient(c.pt.ageMonths, c.pt.weightKg) || !c.pt.heightCm || !c.pt.sex) return {};
  auto pbw = predictedBodyWeightKg(c.pt.heightCm, c.pt.sex);
  if (!pbw) return {};
  std::string h = "<p class=\"pbw-line\">" +
                  esc("실체중 " + (c.pt.weightKg ? jsPlainString(*c.pt.weightKg) : std::string("—")) + " kg · 예측체중 " +
                      t1(*pbw) + " kg (키 " + jsPlainString(*c.pt.heightCm) + " cm · " + sexWord(c.pt.sex) + ")");
  h += " <small class=\"muted\">" +
       esc(card.id == "rsi" ? "약마다 쓴 체중(TBW · IBW · AdjBW)은 표와 답에 — BMI 규칙" : "어느 체중을 쓰는지는 카드 문장대로 — 적힌 것이 없으면 실체중") +
       "</small></p>";
  return h;
}

}  // namespace tivra
