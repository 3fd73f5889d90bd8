// The first-run confirmation's gate, record and date.
#include <gtest/gtest.h>

#include "lib/hcp/hcp.h"

namespace tivra {
namespace {

// Tests the gate, which needs both an accepted role and the flag, and the stored JSON record,
// whose role is checked again when it is read.
TEST(Hcp, CanStartTable) {
  struct Case {
    const char* role;
    bool ok, want;
  } cases[] = {{"간호사", false, false}, {"간호사", true, true}, {"", true, false}, {"의사", true, true},
               {"기타 의료인", true, true}, {"학생", true, false}, {"의사 ", true, false}};
  // Roles must match exactly: "의사 " with a trailing space fails.
  for (const Case& c : cases) EXPECT_EQ(hcpCanStart(c.role, c.ok), c.want) << c.role << c.ok;
}

TEST(Hcp, StoredRecord) {
  std::string r = hcpRecord("간호사", "2026-12-17");
  EXPECT_EQ(r, R"({"role":"간호사","at":"2026-12-17"})");
  EXPECT_TRUE(hcpConfirmed(r));
  EXPECT_FALSE(hcpConfirmed(std::nullopt));
  EXPECT_FALSE(hcpConfirmed(std::string(R"({"role":"학생","at":"2026-12-17"})")));
  EXPECT_FALSE(hcpConfirmed(std::string("not json")));
  // An accepted role in an array is still no record.
  EXPECT_FALSE(hcpConfirmed(std::string(R"(["의사"])")));
}

}  // namespace
}  // namespace tivra
