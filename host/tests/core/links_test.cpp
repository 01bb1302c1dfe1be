#include "core/links.h"

#include <gtest/gtest.h>

#include "core/case_name.h"

namespace velmaro {
namespace {

struct LinkCase {
  std::string name;
  std::string text;
  std::optional<std::string> expected;
};

class TelephoneLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(TelephoneLinks, KeepsOnlyTelAndCallto) { EXPECT_EQ(telephone_link(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Texts, TelephoneLinks,
    ::testing::Values(LinkCase{"tel", "tel:+15550100", "tel:+15550100"},
                      LinkCase{"callto", "callto:+44 20 7946 0018", "callto:+44 20 7946 0018"},
                      LinkCase{"scheme_in_capitals_is_lowered", "TEL:+15550100", "tel:+15550100"},
                      LinkCase{"callto_with_slashes", "callto://+15550100", "callto://+15550100"},
                      LinkCase{"outer_spaces_trimmed", "  tel:555\n", "tel:555"},
                      LinkCase{"inner_newline_and_tab_removed", "tel:55\n5\t0", "tel:5550"},
                      LinkCase{"non_ascii_percent_encoded", "tel:\xe2\x80\x8b+1", "tel:%E2%80%8B+1"},
                      LinkCase{"inner_control_character_percent_encoded",
                               std::string("tel:1\x01"
                                           "2",
                                           7),
                               "tel:1%012"},
                      LinkCase{"outer_control_character_trimmed", std::string("tel:1\x01", 6), "tel:1"},
                      LinkCase{"empty_number_still_a_tel_link", "tel:", "tel:"},
                      LinkCase{"mailto_ignored", "mailto:someone@example.com", std::nullopt},
                      LinkCase{"web_address_ignored", "https://example.com/tel:1", std::nullopt},
                      LinkCase{"telnet_ignored", "telnet:host", std::nullopt},
                      LinkCase{"scheme_must_start_with_a_letter", "1tel:555", std::nullopt},
                      LinkCase{"autostart_option_ignored", "--autostart", std::nullopt},
                      LinkCase{"file_name_ignored", "/home/me/tel:555", std::nullopt},
                      LinkCase{"no_colon", "tel", std::nullopt}, LinkCase{"empty", "", std::nullopt}),
    testing::CaseName());

TEST(TelephoneLinksAmongArguments, AreKeptInOrder) {
  EXPECT_EQ(telephone_links({"--autostart", "callto:1", "https://x", "tel:2"}),
            (std::vector<std::string>{"callto:1", "tel:2"}));
}

TEST(PendingLinkTake, AnswersTheLastLinkOnce) {
  PendingLink pending;
  EXPECT_EQ(pending.take(), std::nullopt);
  pending.set("tel:1");
  pending.set("tel:2");
  EXPECT_EQ(pending.take(), "tel:2");
  EXPECT_EQ(pending.take(), std::nullopt);
}

}  // namespace
}  // namespace velmaro
