// The add-to-home-screen line.
#include "ui/a2hs.h"

#include "ui/icons.h"

namespace tivra::ui {

std::string a2hsHtml(bool ios, bool installable) {
  std::string h = "<div class=\"a2hs\" role=\"status\"><span class=\"a2hs-t\">홈 화면에 추가하면 앱처럼 열립니다</span>";
  if (ios)
    h += "<span class=\"a2hs-ios\" role=\"img\" aria-label=\"공유 단추를 누르고 홈 화면에 추가\">" + icon("share", 16) +
         "<span aria-hidden=\"true\">→</span>홈 화면에 추가</span>";
  // The button is written in both cases. When installable is false it carries the hidden
  // attribute, so it can be revealed later without drawing the line again. It does not depend on
  // ios, so the hint and the button can appear together.
  h += std::string("<button type=\"button\" class=\"btn sm\" id=\"a2hs-add\" data-a2hs-add") + (installable ? "" : " hidden") +
       ">추가</button>";
  return h + "<button type=\"button\" class=\"icon-btn\" data-a2hs-close aria-label=\"닫기\" title=\"닫기\">" + icon("x", 18) +
         "</button></div>";
}

}  // namespace tivra::ui
