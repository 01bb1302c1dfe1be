#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/case_name.h"
#include "core/fakes.h"
#include "core/log.h"
#include "core/tray_presence.h"
#include "core/tray_rules.h"

namespace velmaro {
namespace {

const std::string kDash = "\u2014";

struct TooltipCase {
  std::string name;
  std::string tooltip;
  std::string connection;
  std::uint32_t badge;
  TrayLook expected;
};

class TrayComposition : public ::testing::TestWithParam<TooltipCase> {};

TEST_P(TrayComposition, ComposesTooltipAndVariant) {
  const auto& c = GetParam();
  EXPECT_EQ(compose_tray(c.tooltip, normalise_connection(c.connection), c.badge), c.expected);
}

const std::string kBase = "Velmaro " + kDash + " Harbour Dental";

INSTANTIATE_TEST_SUITE_P(
    Inputs, TrayComposition,
    ::testing::Values(
        TooltipCase{"count_3_live", kBase, "live", 3, {kBase + " " + kDash + " 3 need you", TrayVariant::Needs}},
        TooltipCase{"count_1_keeps_the_plural_wording",
                    kBase,
                    "live",
                    1,
                    {kBase + " " + kDash + " 1 need you", TrayVariant::Needs}},
        TooltipCase{"offline_hides_the_count",
                    kBase,
                    "offline",
                    3,
                    {kBase + " " + kDash + " offline, reconnecting", TrayVariant::Offline}},
        TooltipCase{"signed_out_ignores_tooltip_and_count",
                    kBase,
                    "signed-out",
                    9,
                    {"Velmaro " + kDash + " signed out", TrayVariant::SignedOut}},
        TooltipCase{"empty_everything_is_plain_velmaro", "", "", 0, {"Velmaro", TrayVariant::Plain}},
        TooltipCase{"empty_tooltip_offline_uses_the_product_name",
                    "",
                    "offline",
                    0,
                    {"Velmaro " + kDash + " offline, reconnecting", TrayVariant::Offline}},
        TooltipCase{"unknown_word_reads_as_live",
                    kBase,
                    "reconnecting",
                    2,
                    {kBase + " " + kDash + " 2 need you", TrayVariant::Needs}},
        TooltipCase{"connection_words_are_exact", kBase, "Offline", 0, {kBase, TrayVariant::Plain}},
        TooltipCase{
            "largest_count", "", "", 4294967295U, {"Velmaro " + kDash + " 4294967295 need you", TrayVariant::Needs}}),
    testing::CaseName());

TEST(TrayConnection, KeepsOnlyOfflineAndSignedOut) {
  EXPECT_EQ(normalise_connection("offline"), "offline");
  EXPECT_EQ(normalise_connection("signed-out"), "signed-out");
  EXPECT_EQ(normalise_connection("live"), "");
  EXPECT_EQ(normalise_connection(""), "");
  EXPECT_EQ(normalise_connection("signed out"), "");
}

TEST(TrayVariantWords, AreTheFixedWords) {
  EXPECT_EQ(variant_word(TrayVariant::Plain), "plain");
  EXPECT_EQ(variant_word(TrayVariant::Needs), "needs");
  EXPECT_EQ(variant_word(TrayVariant::Offline), "offline");
  EXPECT_EQ(variant_word(TrayVariant::SignedOut), "signed-out");
}

RgbaImage filled(std::uint32_t size, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  RgbaImage image{size, size, {}};
  for (std::uint32_t i = 0; i < size * size; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
  return image;
}

std::array<std::uint8_t, 4> pixel(const RgbaImage& image, std::uint32_t i, std::uint32_t j) {
  const std::size_t at = (std::size_t{j} * image.width + i) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

using Px = std::array<std::uint8_t, 4>;
const Px kBlank{10, 20, 30, 40};
const Px kWhite{255, 255, 255, 255};
const Px kRed{229, 72, 77, 255};

struct DotCase {
  std::string name;
  std::uint32_t size;
  std::uint32_t i;
  std::uint32_t j;
  Px expected;
};

class DotPixels : public ::testing::TestWithParam<DotCase> {};

TEST_P(DotPixels, FollowTheRingGeometry) {
  RgbaImage image = filled(GetParam().size, 10, 20, 30, 40);
  draw_dot(image, kNeedsDot);
  EXPECT_EQ(pixel(image, GetParam().i, GetParam().j), GetParam().expected);
}

// 32 x 32: D = 14.4, Ro = 7.2, ring 1.728, Ri = 5.472, centre (24.8, 24.8).
// 16 x 16: D = 7.2 (above the 6.0 floor), Ro = 3.6, ring 1.0 (the floor), Ri = 2.6, centre (12.4, 12.4).
INSTANTIATE_TEST_SUITE_P(Pixels, DotPixels,
                         ::testing::Values(DotCase{"s32_centre_is_the_colour", 32, 24, 24, kRed},
                                           DotCase{"s32_d_4_71_inside_ri", 32, 29, 24, kRed},
                                           DotCase{"s32_d_5_57_in_a_1_728_ring", 32, 26, 19, kWhite},
                                           DotCase{"s32_d_6_71_in_the_ring", 32, 31, 24, kWhite},
                                           DotCase{"s32_d_7_31_beyond_ro", 32, 17, 24, kBlank},
                                           DotCase{"s32_corner_beyond_ro", 32, 31, 31, kBlank},
                                           DotCase{"s32_top_left_untouched", 32, 0, 0, kBlank},
                                           DotCase{"s16_centre_is_the_colour", 16, 12, 12, kRed},
                                           DotCase{"s16_d_2_10_inside_ri", 16, 14, 12, kRed},
                                           DotCase{"s16_d_2_69_in_the_1_0_ring_floor", 16, 10, 10, kWhite},
                                           DotCase{"s16_d_3_10_in_the_ring", 16, 15, 12, kWhite},
                                           DotCase{"s16_d_3_90_beyond_ro", 16, 8, 12, kBlank}),
                         testing::CaseName());

TEST(TrayPixels, SmallIconsUseTheSixPixelFloor) {
  // 8 x 8: 0.45 * 8 = 3.6 < 6, so D = 6, Ro = 3, Ri = 2, centre (5, 5).
  RgbaImage image = filled(8, 10, 20, 30, 40);
  draw_dot(image, kOfflineDot);
  EXPECT_EQ(pixel(image, 5, 5), (Px{245, 165, 36, 255}));
  EXPECT_EQ(pixel(image, 2, 5), kWhite);  // d = 2.5
  EXPECT_EQ(pixel(image, 1, 5), kBlank);  // d = 3.5
}

TEST(TrayPixels, EmptyPictureIsLeftAlone) {
  RgbaImage image{0, 16, {}};
  draw_dot(image, kNeedsDot);
  EXPECT_TRUE(image.pixels.empty());
}

TEST(TrayPixels, GreyingWeighsChannelsAndFadesAlpha) {
  RgbaImage image{2, 1, {200, 100, 50, 255, 0, 0, 100, 100}};
  grey_out(image);
  // 0.3*200 + 0.59*100 + 0.11*50 = 124.5 -> 124; 0.55*255 = 140.25 -> 140.
  EXPECT_EQ(pixel(image, 0, 0), (Px{124, 124, 124, 140}));
  // 0.11*100 = 11; 0.55*100 = 55.
  EXPECT_EQ(pixel(image, 1, 0), (Px{11, 11, 11, 55}));
}

TEST(TrayPixels, PlainVariantIsAnUnchangedCopy) {
  const RgbaImage icon = filled(32, 1, 2, 3, 4);
  EXPECT_EQ(draw_variant(icon, TrayVariant::Plain), icon);
  EXPECT_NE(draw_variant(icon, TrayVariant::SignedOut), icon);
}

class TrayRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    set_log_sink([](std::string_view) {});
    presence.attach(&tray);
  }
  void TearDown() override { set_log_sink(nullptr); }

  testing::FakeTray tray;
  TrayPresence presence{{filled(32, 1, 2, 3, 4)}};
};

TEST_F(TrayRefresh, FirstRefreshAlwaysSetsAPicture) {
  presence.refresh();
  ASSERT_EQ(tray.pictures.size(), 1U);
  EXPECT_EQ(tray.tooltips, (std::vector<std::string>{"Velmaro"}));
  EXPECT_EQ(presence.applied_variant(), TrayVariant::Plain);
}

TEST_F(TrayRefresh, CountChangesRedrawOnlyWhenTheVariantChanges) {
  presence.set_tooltip(kBase);
  for (const std::uint32_t count : {3U, 4U, 0U}) {
    presence.set_badge(count);
    presence.refresh();
  }
  EXPECT_EQ(tray.tooltips.back(), kBase);
  EXPECT_EQ(tray.tooltips.size(), 3U);
  ASSERT_EQ(tray.pictures.size(), 2U);  // needs at 3, plain at 0; 4 changed only the tooltip
  EXPECT_EQ(tray.pictures[1][0], filled(32, 1, 2, 3, 4));
}

TEST_F(TrayRefresh, AFailedPictureIsTriedAgainAtTheNextRefresh) {
  tray.picture_fails = true;
  presence.set_connection("offline");
  presence.refresh();
  EXPECT_EQ(presence.applied_variant(), std::nullopt);
  tray.picture_fails = false;
  presence.refresh();
  EXPECT_EQ(tray.pictures.size(), 1U);
  EXPECT_EQ(presence.applied_variant(), TrayVariant::Offline);
}

TEST(TrayRefreshWithout, ATrayDoesNothing) {
  TrayPresence presence{{}};
  presence.set_badge(3);
  presence.refresh();
  EXPECT_EQ(presence.look().variant, TrayVariant::Needs);
}

TEST(TrayRefreshWithout, AnIconStillChangesTheTooltip) {
  testing::FakeTray tray;
  TrayPresence presence{{}};
  presence.attach(&tray);
  presence.set_connection("signed-out");
  presence.refresh();
  EXPECT_EQ(tray.tooltips, (std::vector<std::string>{"Velmaro " + kDash + " signed out"}));
  EXPECT_TRUE(tray.pictures.empty());
}

}  // namespace
}  // namespace velmaro
