/*
 * Checks the pure update rules with table-driven gtest suites. The rules covered are filling the
 * feed address template, ranking version strings, and turning a feed's HTTP status and body into
 * no update, a release, or an error sentence. The last suite matches the version a signature
 * vouches for against the record's version. Each row carries a name that CaseName turns into the
 * case label. Expected values are compared whole, so a changed sentence or url fails its row.
 * Every read_release call here reads for the same linux x86_64 platform and a running version of
 * 0.1.0.
 */
#include "core/update_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "core/case_name.h"

namespace velmaro {
namespace {

// One template case: the text to fill, the running version to put in it, and the exact url
// expected once target and arch are filled in too.
struct Endpoint {
  std::string name;
  std::string template_text;
  std::string version;
  std::string expected;
};

class UpdateEndpoint : public ::testing::TestWithParam<Endpoint> {};

// Target and arch are fixed to linux and x86_64, so only the template and version vary by row. For
// example, the first row appends kUpdateEndpointTemplate to a loopback origin and expects
// /desk/update/linux/x86_64/0.1.0 after it.
TEST_P(UpdateEndpoint, FillsEveryPlaceholderForm) {
  EXPECT_EQ(update_endpoint(GetParam().template_text, "linux", "x86_64", GetParam().version), GetParam().expected);
}

// Placeholders may arrive percent-encoded in either hex case, and every repeat of one is filled. A
// filled value is itself encoded, so the +, space and / of 1.0.0+build 7/x become %2B, %20 and
// %2F. Unknown names, and a placeholder missing a closing brace, stay in the url untouched.
INSTANTIATE_TEST_SUITE_P(
    Templates, UpdateEndpoint,
    ::testing::Values(
        Endpoint{"the_product_template", "http://127.0.0.1:3000" + std::string(kUpdateEndpointTemplate), "0.1.0",
                 "http://127.0.0.1:3000/desk/update/linux/x86_64/0.1.0"},
        Endpoint{"percent_encoded_upper_hex",
                 "https://p.example/u/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D", "0.2.12",
                 "https://p.example/u/linux/x86_64/0.2.12"},
        Endpoint{"percent_encoded_lower_hex", "https://p.example/u/%7b%7btarget%7d%7d?v=%7b%7bcurrent_version%7d%7d",
                 "1.0.0", "https://p.example/u/linux?v=1.0.0"},
        Endpoint{"repeated", "https://p.example/{{target}}/{{target}}", "1.0.0", "https://p.example/linux/linux"},
        Endpoint{"value_needing_encoding", "https://p.example/{{current_version}}", "1.0.0+build 7/x",
                 "https://p.example/1.0.0%2Bbuild%207%2Fx"},
        Endpoint{"unknown_placeholder_kept", "https://p.example/{{channel}}/{{arch}}", "1.0.0",
                 "https://p.example/{{channel}}/x86_64"},
        Endpoint{"half_a_placeholder_kept", "https://p.example/{{target}/{{arch}}", "1.0.0",
                 "https://p.example/{{target}/x86_64"}),
    testing::CaseName());

// expected is the sign of compare_versions(a, b): 1 when a is later, 0 when equal, -1 when
// earlier. It is nullopt when a cannot be read as a version.
struct Order {
  std::string name;
  std::string a;
  std::string b;
  std::optional<int> expected;
};

class VersionOrder : public ::testing::TestWithParam<Order> {};

// For every row with an answer, swapping the arguments must negate it, so each such row checks the
// ranking both ways. Rows without an answer are checked one way only.
TEST_P(VersionOrder, RanksReleasesAsPeopleNumberThem) {
  EXPECT_EQ(compare_versions(GetParam().a, GetParam().b), GetParam().expected);
  if (GetParam().expected) {
    EXPECT_EQ(compare_versions(GetParam().b, GetParam().a), -*GetParam().expected);
  }
}

// Parts compare as numbers, so 0.2.12 beats 0.2.9. Absent parts count as zero, a leading v is
// allowed and a +build suffix is ignored. A pre-release ranks below its release, numeric
// identifiers rank below words and compare numerically (rc.10 above rc.2), and a longer
// pre-release with an equal prefix ranks higher. Words, an empty string, a leading minus, an empty
// part and a 31-digit part give no answer.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionOrder,
    ::testing::Values(Order{"patch_higher", "0.1.1", "0.1.0", 1}, Order{"equal", "0.2.12", "0.2.12", 0},
                      Order{"numbers_not_text", "0.2.12", "0.2.9", 1}, Order{"major_wins", "1.0.0", "0.99.99", 1},
                      Order{"missing_parts_are_zero", "1.2", "1.2.0", 0},
                      Order{"pre_release_below_release", "1.0.0-rc.1", "1.0.0", -1},
                      Order{"pre_release_numbers", "1.0.0-rc.10", "1.0.0-rc.2", 1},
                      Order{"pre_release_words", "1.0.0-beta", "1.0.0-alpha", 1},
                      Order{"numeric_pre_release_below_words", "1.0.0-1", "1.0.0-alpha", -1},
                      Order{"longer_pre_release_higher", "1.0.0-alpha.1", "1.0.0-alpha", 1},
                      Order{"build_ignored", "1.0.0+abc", "1.0.0", 0}, Order{"leading_v", "v1.0.1", "1.0.0", 1},
                      Order{"words_unreadable", "latest", "1.0.0", std::nullopt},
                      Order{"empty_unreadable", "", "1.0.0", std::nullopt},
                      Order{"negative_unreadable", "-1.0.0", "1.0.0", std::nullopt},
                      Order{"double_dot_unreadable", "1..0", "1.0.0", std::nullopt},
                      Order{"huge_number_unreadable", "1" + std::string(30, '0'), "1.0.0", std::nullopt}),
    testing::CaseName());

// The platform every read_release call below reads for: target linux, arch x86_64 and the
// installer kind kInstallerKind.
const ReleasePlatform kPlatform{"linux", "x86_64", kInstallerKind};

// One reply from the update service: the status and body handed to read_release.
struct Answer {
  std::string name;
  long status;
  std::string body;
  // Empty: no update. Otherwise the url the record resolves to, or "error: <sentence>".
  std::string expected;
};

class ReleaseAnswer : public ::testing::TestWithParam<Answer> {};

// The expected string picks one of three outcomes. A leading "error: " means the read must fail
// with exactly that sentence. Empty means it succeeds with no release, and anything else is the
// url of the release it must pick. The success assertion prints the error sentence, so an
// unexpected failure says why.
TEST_P(ReleaseAnswer, IsReadByTheKeyRule) {
  const auto read = read_release(GetParam().status, GetParam().body, kPlatform, "0.1.0");
  if (GetParam().expected.starts_with("error: ")) {
    ASSERT_FALSE(read);
    EXPECT_EQ("error: " + read.error().sentence, GetParam().expected);
    return;
  }
  ASSERT_TRUE(read) << read.error().sentence;
  if (GetParam().expected.empty()) {
    EXPECT_FALSE(read.value().has_value());
  } else {
    ASSERT_TRUE(read.value().has_value());
    EXPECT_EQ(read.value()->url, GetParam().expected);
  }
}

// A complete top-level record one patch above the running 0.1.0, so it counts as an update.
const std::string kTop = R"({"version":"0.1.1","url":"https://p/top","signature":"sig"})";

// 204 means no update. In a platforms map the linux-x86_64-binary entry is taken before plain
// linux-x86_64, and other kinds or platforms never count. When neither key is present the
// top-level url is used, so a map of foreign entries with no top-level url is an error. A version
// equal to, older than, or a pre-release of 0.1.0 is no update. Non-200 statuses, non-object
// bodies, a missing or non-string version, a missing signature or url, a file: address and 500
// levels of array nesting each give their own sentence.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReleaseAnswer,
    ::testing::Values(
        Answer{"no_content_is_no_update", 204, "", ""}, Answer{"top_level_record", 200, kTop, "https://p/top"},
        Answer{"kind_key_first", 200,
               R"({"version":"0.1.1","platforms":{"linux-x86_64":{"url":"https://p/plain","signature":"s"},
                   "linux-x86_64-binary":{"url":"https://p/kind","signature":"s"}}})",
               "https://p/kind"},
        Answer{"plain_key_next", 200,
               R"({"version":"0.1.1","platforms":{"linux-x86_64":{"url":"https://p/plain","signature":"s"},
                   "windows-x86_64":{"url":"https://p/win","signature":"s"}}})",
               "https://p/plain"},
        Answer{"other_kind_is_not_ours", 200,
               R"({"version":"0.1.1","platforms":{"linux-x86_64-appimage":{"url":"https://p/a","signature":"s"}}})",
               "error: The release record offers nothing for linux-x86_64."},
        Answer{"other_platforms_only", 200,
               R"({"version":"0.1.1","platforms":{"linux-aarch64":{"url":"https://p/a","signature":"s"}}})",
               "error: The release record offers nothing for linux-x86_64."},
        Answer{"platforms_without_ours_falls_back_to_top_level", 200,
               R"({"version":"0.1.1","url":"https://p/top","signature":"s","platforms":{}})", "https://p/top"},
        Answer{"same_version_is_no_update", 200, R"({"version":"0.1.0","url":"https://p/top","signature":"s"})", ""},
        Answer{"older_version_is_no_update", 200, R"({"version":"0.0.9","url":"https://p/top","signature":"s"})", ""},
        Answer{"pre_release_of_the_running_version_is_no_update", 200,
               R"({"version":"0.1.0-rc.1","url":"https://p/top","signature":"s"})", ""},
        Answer{"server_error", 500, "{}", "error: The update service answered with status 500."},
        Answer{"not_found", 404, "", "error: The update service answered with status 404."},
        Answer{"html_page", 200, "<html>", "error: The update service's answer is not a release record."},
        Answer{"json_array", 200, "[]", "error: The update service's answer is not a release record."},
        Answer{"no_version", 200, R"({"url":"https://p/top","signature":"s"})",
               "error: The release record names no version."},
        Answer{"version_as_number", 200, R"({"version":2,"url":"https://p/top","signature":"s"})",
               "error: The release record names no version."},
        Answer{"version_unreadable", 200, R"({"version":"newest","url":"https://p/top","signature":"s"})",
               "error: The release record's version \"newest\" is not a version number."},
        Answer{"no_signature", 200, R"({"version":"0.1.1","url":"https://p/top"})",
               "error: The release record for linux-x86_64 carries no signature for its installer."},
        Answer{"no_url", 200, R"({"version":"0.1.1","signature":"s"})",
               "error: The release record for linux-x86_64 gives no installer address."},
        Answer{"file_address_refused", 200, R"({"version":"0.1.1","url":"file:///etc/passwd","signature":"s"})",
               "error: The release record's installer address is not a web address."},
        Answer{"nested_too_deeply", 200, std::string(500, '[') + std::string(500, ']'),
               "error: The update service's answer is not a release record."}),
    testing::CaseName());

// Notes and pub_date are carried as they stand when they are strings. A numeric notes value
// becomes nullopt instead of failing the read, and an absent pub_date is nullopt too.
TEST(ReleaseRecordFields, NotesAndDateAreOptionalText) {
  const auto full = read_release(
      200,
      R"({"version":"0.1.1","notes":"Faster start","pub_date":"2026-05-01T10:00:00Z","url":"https://p/x","signature":"s"})",
      kPlatform, "0.1.0");
  ASSERT_TRUE(full && full.value());
  EXPECT_EQ(full.value()->version, "0.1.1");
  EXPECT_EQ(full.value()->notes, "Faster start");
  EXPECT_EQ(full.value()->date, "2026-05-01T10:00:00Z");
  EXPECT_EQ(full.value()->signature, "s");

  const auto bare =
      read_release(200, R"({"version":"0.1.1","notes":7,"url":"https://p/x","signature":"s"})", kPlatform, "0.1.0");
  ASSERT_TRUE(bare && bare.value());
  EXPECT_EQ(bare.value()->notes, std::nullopt);
  EXPECT_EQ(bare.value()->date, std::nullopt);
}

// A 5000-character version must still fail the read, yet the sentence naming it stays under 120
// characters, so the message never carries the whole value.
TEST(ReleaseRecordFields, AHostileVersionIsNotEchoedWhole) {
  const std::string long_version(5000, 'x');
  const auto read = read_release(200, R"({"version":")" + long_version + R"(","url":"https://p/x","signature":"s"})",
                                 kPlatform, "0.1.0");
  ASSERT_FALSE(read);
  EXPECT_LT(read.error().sentence.size(), 120u);
}

// trusted_comment is a signature's trusted comment, a tab-separated list of key:value fields, as
// the no_version_signed row shows.
struct SignedFor {
  std::string name;
  std::string trusted_comment;
  std::string record_version;
  bool accepted;
};

class SignedVersionRule : public ::testing::TestWithParam<SignedFor> {};

// Every refusal's sentence must contain the word signature.
TEST_P(SignedVersionRule, AcceptsOnlyTheVersionOffered) {
  const Status verdict = check_signed_version(GetParam().trusted_comment, GetParam().record_version);
  EXPECT_EQ(verdict.ok(), GetParam().accepted);
  if (!verdict) {
    EXPECT_NE(verdict.error().sentence.find("signature"), std::string::npos);
  }
}

// Matching is exact, not by compare_versions: a build suffix that ranking ignores still makes
// 0.1.1+b2 differ from 0.1.1. A comment with no version field is refused.
INSTANTIATE_TEST_SUITE_P(Comments, SignedVersionRule,
                         ::testing::Values(SignedFor{"same", "version:0.1.1", "0.1.1", true},
                                           SignedFor{"old_installer_offered_as_new", "version:0.1.0", "0.1.1", false},
                                           SignedFor{"no_version_signed", "timestamp:1\tfile:x\thashed", "0.1.1",
                                                     false},
                                           SignedFor{"build_suffix_differs", "version:0.1.1+b2", "0.1.1", false}),
                         testing::CaseName());

}  // namespace
}  // namespace velmaro
