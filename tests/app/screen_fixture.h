// A screen context over the sample data with the neutral seams, for the screen functions on their own.
#pragma once
#include <memory>

#include "app/screen_ctx.h"
#include "app_fixture.h"
#include "lib/rx/context.h"
#include "ui/html.h"

namespace tivra::testing {

struct ScreenFixture {
  Seams seams = defaultSeams();
  ScreenCtx ctx{*sampleData(), seams};
  ScreenFixture() {
    ctx.rxc = rxContextOf(nullptr, nullptr, nullptr);
    ctx.pick = [](const Drug& d, const Regimen* r, const RxPatient& p) { return autoPick(d, r, p); };
    ctx.grayLine = [](const std::optional<GraySlot>& g) {
      return g ? "<div class=\"gray-line\" data-gray=\"" + g->kind + "\">" + ui::esc(g->text) + "</div>" : std::string();
    };
  }
  // The patient: age in months and measured weight.
  void patient(std::optional<double> ageMonths, std::optional<double> kg) {
    ctx.rx = {};
    ctx.rx.ageMonths = ageMonths;
    ctx.rx.weightKg = kg;
    ctx.entered = {};
    ctx.entered.ageMonths = ageMonths;
    ctx.entered.weightKg = kg;
    ctx.hasAgeOrWeight = ageMonths || kg;
  }
};

}  // namespace tivra::testing
