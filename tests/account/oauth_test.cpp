// Sign-in returns in the page's address and the address without them.
#include <gtest/gtest.h>

#include "account/oauth.h"
#include "app/memory_env.h"

using namespace tivra;
using namespace tivra::account;

TEST(AuthReturn, FragmentsAndQueries) {
  // The tokens come in the fragment and expires_in stays text at this stage; no number is made of
  // it here.
  auto s = readAuthReturn("", "#access_token=a.b.c&refresh_token=r1&expires_in=3600&type=signup");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, "session");
  EXPECT_EQ(s->accessToken, "a.b.c");
  EXPECT_EQ(s->expiresIn, "3600");
  // A recovery link's tokens are ignored (and still removed from the address).
  EXPECT_EQ(readAuthReturn("", "#access_token=a&refresh_token=r&type=recovery")->kind, "ignore");
  // Once the tokens are removed nothing is left of the fragment, so the # goes too.
  EXPECT_EQ(cleanAuthUrl("/app/", "", "#access_token=a&refresh_token=r&type=recovery"), "/app/");
  // An error code of 80 characters is cut to 60, which bounds what an address can pass on.
  std::string longCode(80, 'x');
  auto e = readAuthReturn("", "#error=access_denied&error_code=" + longCode);
  EXPECT_EQ(e->kind, "error");
  EXPECT_EQ(e->code.size(), 60u);
  EXPECT_FALSE(readAuthReturn("?code=abcdefg", ""));  // 7 characters: no return
  // Eight characters is the shortest code accepted.
  EXPECT_EQ(readAuthReturn("?code=abcdefgh", "")->kind, "code");
  // Long enough, but the escaped space rules the value out as a code.
  EXPECT_FALSE(readAuthReturn("?code=abc%20defgh", ""));
  EXPECT_EQ(readAuthReturn("?error=server_error", "")->code, "server_error");
  EXPECT_FALSE(readAuthReturn("?q=x", "#signup"));
  // The bare name access_token has no value, so an ordinary anchor is not taken for a return.
  EXPECT_FALSE(readAuthReturn("", "#section&access_token"));
  // The tokens need not come first in the fragment.
  EXPECT_EQ(readAuthReturn("", "#x=1&access_token=a&refresh_token=b&type=magiclink")->kind, "session");
}

TEST(AuthReturn, CleanAddress) {
  // Only the sign-in parameters go; the others keep their order and spelling, and a plain anchor
  // stays.
  EXPECT_EQ(cleanAuthUrl("/app/", "?q=아목시&code=abcdefgh&tab=2&error_description=x", "#signup"), "/app/?q=아목시&tab=2#signup");
  EXPECT_EQ(cleanAuthUrl("/app/", "?code=abcdefgh", "#error=denied"), "/app/");
}

TEST(AuthReturn, PendingMarkerLastsAWeek) {
  MemoryStorage store;
  EXPECT_FALSE(authPending(store, 1'000'000));
  markAuthPending(store, 1'000'000);
  // Six days after marking is inside the week and eight days is past it.
  EXPECT_TRUE(authPending(store, 1'000'000 + 6 * 24 * 3'600'000.0));
  EXPECT_FALSE(authPending(store, 1'000'000 + 8 * 24 * 3'600'000.0));
  // A stored value that is not a time counts as no marker.
  store.set(kAuthPendingKey, "soon");
  EXPECT_FALSE(authPending(store, 1'000'000));
  clearAuthPending(store);
  EXPECT_FALSE(store.get(kAuthPendingKey));
}
