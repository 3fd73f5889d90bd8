// The add-to-home-screen line of the phone layout: an invitation to install the web page, with the
// iPhone's share-menu hint and the browser's own install offer behind "추가".
#pragma once
#include <string>

namespace tivra::ui {

// "홈 화면에 추가하면 앱처럼 열립니다", on an iPhone or iPad the figure of the share button, the
// "추가" button (id a2hs-add, data-a2hs-add; hidden until the install offer exists) and "닫기".
std::string a2hsHtml(bool ios, bool installable);

}  // namespace tivra::ui
