/*
 * Tests the stored sign-in secret. serialise_credential writes compact JSON with token, expiresAt
 * and account in that order, parse_credential reads it back and ignores unknown members, and
 * credential_from_json checks the same shape when it arrives as a command argument. Each unusable
 * stored text is refused with a fixed sentence that quotes none of its content.
 */
#include "core/credential.h"

#include <gtest/gtest.h>

#include "core/case_name.h"

namespace velmaro {
namespace {

// The token holds an escaped quote and a non-ASCII character, so the round trip also exercises
// JSON escaping and UTF-8.
const StoredCredential kCredential{"tok-\"secret\"-\u00e9", "2031-01-01T00:00:00Z", "ana@example.com"};

TEST(CredentialSecret, IsCompactJsonInTheDocumentedOrder) {
  EXPECT_EQ(serialise_credential({"t", "e", "a"}), R"({"token":"t","expiresAt":"e","account":"a"})");
}

TEST(CredentialSecret, RoundTrips) {
  const auto parsed = parse_credential(serialise_credential(kCredential));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed.value(), kCredential);
}

TEST(CredentialSecret, IgnoresUnknownMembers) {
  // Members arrive in a different order with an extra one, and must still parse to the same value.
  const auto parsed = parse_credential(R"({"account":"a","expiresAt":"e","token":"t","tenant":"x"})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed.value(), (StoredCredential{"t", "e", "a"}));
}

struct BadSecret {
  std::string name;
  std::string secret;
  std::string sentence;
};

class UnusableSecret : public ::testing::TestWithParam<BadSecret> {};

TEST_P(UnusableSecret, IsRefusedWithoutRepeatingTheSecret) {
  const auto parsed = parse_credential(GetParam().secret);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().sentence, GetParam().sentence);
  // Every bad input carries this same marker text, so finding it in the sentence would mean the
  // error quotes the stored text.
  EXPECT_EQ(parsed.error().sentence.find("sk-live"), std::string::npos);
}

// Plain text, cut-off JSON and 200-deep nesting all give the invalid-JSON sentence, so nesting too
// deep is treated like a parse failure; the other rows check the wording for a wrong top-level
// type, a missing token and a non-text account.
INSTANTIATE_TEST_SUITE_P(
    Secrets, UnusableSecret,
    ::testing::Values(BadSecret{"edited_by_hand", "sk-live-12345 expires tomorrow",
                                "The stored sign-in is not valid JSON, so it cannot be used."},
                      BadSecret{"truncated", R"({"token":"sk-live-12345","expiresAt":)",
                                "The stored sign-in is not valid JSON, so it cannot be used."},
                      BadSecret{"not_an_object", R"(["sk-live-12345"])",
                                "The stored sign-in is not a JSON object, so it cannot be used."},
                      BadSecret{"token_missing", R"({"expiresAt":"e","account":"sk-live"})",
                                "The stored sign-in has no token, so it cannot be used."},
                      BadSecret{"account_not_text", R"({"token":"sk-live","expiresAt":"e","account":7})",
                                "The stored sign-in's account is not text, so it cannot be used."},
                      BadSecret{"nested_too_deeply", std::string(200, '[') + "\"sk-live\"" + std::string(200, ']'),
                                "The stored sign-in is not valid JSON, so it cannot be used."}),
    testing::CaseName());

TEST(CredentialArgument, NeedsAllThreeTexts) {
  EXPECT_TRUE(credential_from_json(json{{"token", "t"}, {"expiresAt", "e"}, {"account", "a"}}));
  EXPECT_FALSE(credential_from_json(json{{"token", "t"}, {"expiresAt", "e"}}));
  EXPECT_FALSE(credential_from_json(json{{"token", 1}, {"expiresAt", "e"}, {"account", "a"}}));
  // A bare string is not an object and is refused.
  EXPECT_FALSE(credential_from_json(json("t")));
}

}  // namespace
}  // namespace velmaro
