// The 37 account error codes and their texts.
#include "account/errors.h"


namespace tivra::account {
namespace {

// Maps account error codes to Korean sentences and builds the AccountError records that show them.
// errorText and errorCodes both read one constant table, and message() gets its sentence through
// errorText. The rows are views of string literals, so the views handed out stay valid for the
// whole run. accountError and supaError fill the same record and do not check the code against the
// table; an unlisted code shows up in message() as the text of "unknown".
struct Entry {
  std::string_view code, text;
};

constexpr Entry kTable[] = {
    {"not_verified", "이 계정으로는 할 수 없는 요청입니다."},
    {"banned", "이용이 정지된 계정입니다."},
    {"nickname_taken", "이미 쓰는 닉네임입니다."},
    {"nickname_invalid", "닉네임은 한글·영문·숫자·_ 2~12자입니다."},
    {"nickname_reserved", "쓸 수 없는 닉네임입니다."},
    {"specialty_invalid", "전공을 골라 주세요."},
    {"real_name_invalid", "실명을 확인해 주세요."},
    {"license_invalid", "면허번호는 숫자 1~6자리입니다."},
    {"license_photo_missing", "면허증 사진을 올려 주세요."},
    {"not_admin", "관리자만 할 수 있습니다."},
    {"bad_transition", "지금 상태에서는 바꿀 수 없습니다."},
    {"self_dm", "나에게는 보낼 수 없습니다."},
    {"user_unavailable", "대화할 수 없는 회원입니다."},
    {"blocked", "차단한(또는 차단된) 회원과는 대화할 수 없습니다."},
    {"rate_limited", "요청이 너무 잦습니다. 잠시 뒤에 다시 시도해 주세요."},
    {"empty", "내용을 입력하세요."},
    {"too_long", "2000자까지 쓸 수 있습니다."},
    {"pii_rrn", "주민등록번호로 보이는 숫자가 있어 보내지 않았습니다."},
    {"pii_phone", "채널에는 전화번호를 쓸 수 없습니다. 1:1 대화를 쓰세요."},
    {"banned_word", "쓸 수 없는 표현이 있습니다."},
    {"read_only", "공지 채널에는 쓸 수 없습니다."},
    {"not_found", "메시지를 찾을 수 없습니다."},
    {"already_reported", "이미 신고한 메시지입니다."},
    {"cannot_report_own", "내 메시지는 신고할 수 없습니다."},
    {"card_invalid", "처방 카드 형식이 맞지 않습니다."},
    {"friend_limit", "친구는 300명까지 둘 수 있습니다."},
    {"request_limit", "대기 중인 친구 신청이 50건입니다. 보낸 신청을 정리한 뒤 다시 보내세요."},
    {"group_invalid", "그룹 이름은 1~12자로 정해 주세요."},
    {"group_taken", "같은 이름의 그룹이 있습니다."},
    {"group_limit", "그룹은 20개까지 만들 수 있습니다."},
    {"network", "서버에 연결하지 못했습니다. 인터넷 연결을 확인하세요."},
    {"auth_invalid", "이메일 또는 비밀번호가 맞지 않습니다."},
    {"email_taken", "이미 가입한 이메일입니다."},
    {"weak_password", "비밀번호는 8자 이상으로 정해 주세요."},
    {"code_invalid", "코드가 맞지 않거나 시간이 지났습니다."},
    {"email_unconfirmed", "메일함에서 [티브라] 가입 확인 메일의 링크를 누른 뒤 로그인하세요."},
    {"unknown", "문제가 생겼습니다. 잠시 뒤에 다시 시도해 주세요."},
};

}  // namespace

// Scans in table order with an exact, case-sensitive comparison, so the first row would win if a
// code were listed twice.
std::optional<std::string_view> errorText(std::string_view code) {
  for (const Entry& e : kTable)
    if (e.code == code) return e.text;
  return std::nullopt;
}

std::vector<std::string_view> errorCodes() {
  std::vector<std::string_view> out;
  for (const Entry& e : kTable) out.push_back(e.code);
  return out;
}

std::string AccountError::message() const {
  // value_or receives its argument already evaluated, so the "unknown" row is dereferenced even
  // when the code is found, and the table must keep that row. Code "empty" with detail "x" gives
  // "내용을 입력하세요. (x)".
  std::string m(errorText(code).value_or(*errorText("unknown")));
  if (detail) m += " (" + *detail + ")";
  return m;
}

AccountError accountError(std::string code, std::optional<std::string> detail) {
  return AccountError{std::move(code), std::move(detail), false, 0, std::nullopt};
}

AccountError supaError(std::string code, int status, std::optional<std::string> detail,
                       std::optional<std::string> pgCode) {
  return AccountError{std::move(code), std::move(detail), true, status, std::move(pgCode)};
}

}  // namespace tivra::account
