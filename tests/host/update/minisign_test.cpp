/*
 * Checks signature verification against keys and signatures made at run time. Good signatures in
 * both forms must pass. Each faulty one is built from a good one or from another key, so that a
 * single fault decides the error text. The base64 coder that both sides rely on is tested on its
 * own.
 */
#include "update/minisign.h"

#include <gtest/gtest.h>

#include "minisign_maker.h"

using namespace tivra::update;
using tivra::update::testing::SigningKey;

namespace {

// Decodes the base64 signature text, lets edit change it, encodes it again.
template <class F>
std::string editSignature(const std::string& sig, F edit) {
  // EXPECT is used because ASSERT cannot return from a function with a result.
  std::string text;
  EXPECT_TRUE(decodeBase64(sig, text));
  edit(text);
  return encodeBase64(text);
}

}  // namespace

TEST(Minisign, AcceptsBothFormsFromTheRightKey) {
  SigningKey key;
  // The explicit length, 13 + 1 + 11 = 25, keeps the zero byte and the text after it in the data.
  const std::string data = std::string("package bytes\0with a zero", 25);
  EXPECT_TRUE(verifyMinisign(data, key.sign(data, true), key.publicKey()));
  EXPECT_TRUE(verifyMinisign(data, key.sign(data, false), key.publicKey()));
  EXPECT_TRUE(verifyMinisign("", key.sign("", true), key.publicKey()));
}

TEST(Minisign, RefusesEveryFaultWithItsText) {
  SigningKey key, other;
  const std::string data = "#!/bin/sh\necho installer\n";
  const std::string good = key.sign(data);
  // Same key id, other key pair: the signature does not hold.
  SigningKey impostor = other;
  // With the id copied, the key id check passes and only the signature itself can fail. An
  // untouched other key gives kWrongKey instead.
  std::memcpy(impostor.keyId, key.keyId, 8);
  // The signature over the package still holds here; only the second one, which covers the trusted
  // comment, breaks.
  std::string forgedTrusted = editSignature(good, [](std::string& t) {
    t.replace(t.find("timestamp:1700000000"), 20, "timestamp:1800000000");
  });
  std::string badAlgorithm = editSignature(good, [&](std::string& t) {
    // The second line holds the algorithm letters, key id and signature, so changing its first
    // byte turns "ED" into "XD".
    size_t a = t.find('\n') + 1, b = t.find('\n', a);
    std::string raw;
    ASSERT_TRUE(decodeBase64(t.substr(a, b - a), raw));
    raw[0] = 'X';
    t.replace(a, b - a, encodeBase64(raw));
  });
  struct { const char* name; std::string data, sig, key, error; } cases[] = {
      {"another key", data, other.sign(data), key.publicKey(), kWrongKey},
      {"tampered package", data + " ", good, key.publicKey(), kSignatureFailed},
      {"same key id, other key", data, impostor.sign(data), key.publicKey(), kSignatureFailed},
      {"trusted comment changed", data, forgedTrusted, key.publicKey(), kSignatureFailed},
      {"garbage signature", data, "bm90IGEgc2lnbmF0dXJl", key.publicKey(), kInvalidMinisign},
      {"not base64", data, "!!!", key.publicKey(), kInvalidMinisign},
      {"empty signature", data, "", key.publicKey(), kInvalidMinisign},
      {"unknown algorithm", data, badAlgorithm, key.publicKey(), kInvalidMinisign},
      {"missing lines", data, editSignature(good, [](std::string& t) { t.resize(t.find("trusted")); }),
       key.publicKey(), kInvalidMinisign},
      {"garbage key", data, good, "Z2FyYmFnZQ==", kInvalidMinisign},
  };
  for (auto& c : cases) {
    Status s = verifyMinisign(c.data, c.sig, c.key);
    EXPECT_FALSE(s) << c.name;
    EXPECT_EQ(s.error(), c.error) << c.name;
  }
}

TEST(Minisign, Base64RoundTripsAndRefusesJunk) {
  std::string out;
  for (std::string s : {"", "a", "ab", "abc", "\xff\x00\x10"}) {
    ASSERT_TRUE(decodeBase64(encodeBase64(s), out));
    EXPECT_EQ(out, s);
  }
  // Junk is refused even after a complete group, and so is a space inside the text; whitespace
  // around it is accepted.
  EXPECT_FALSE(decodeBase64("YWJj!", out));
  EXPECT_FALSE(decodeBase64("YW Jj", out));
  EXPECT_TRUE(decodeBase64(" YWJj\n", out));
}
