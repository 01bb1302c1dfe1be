#include "core/geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/case_name.h"

namespace velmaro {
namespace {

struct ParseCase {
  std::string name;
  std::string text;
  std::optional<WindowGeometry> expected;
};

class ParseGeometry : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseGeometry, ReadsOrRefuses) { EXPECT_EQ(parse_window_geometry(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Files, ParseGeometry,
    ::testing::Values(
        ParseCase{"complete",
                  R"({"x":-10,"y":20,"width":400,"height":800,"monitor":"HDMI-1","alwaysOnTop":true,"maximised":true})",
                  WindowGeometry{-10, 20, 400, 800, "HDMI-1", true, true}},
        ParseCase{"monitor_and_maximised_missing_read_as_null_and_false",
                  R"({"x":1,"y":2,"width":3,"height":4,"alwaysOnTop":false})",
                  WindowGeometry{1, 2, 3, 4, std::nullopt, false, false}},
        ParseCase{"monitor_null", R"({"x":1,"y":2,"width":3,"height":4,"monitor":null,"alwaysOnTop":false})",
                  WindowGeometry{1, 2, 3, 4, std::nullopt, false, false}},
        ParseCase{"unknown_members_ignored", R"({"x":1,"y":2,"width":3,"height":4,"alwaysOnTop":false,"zoom":2})",
                  WindowGeometry{1, 2, 3, 4, std::nullopt, false, false}},
        ParseCase{"extremes_of_each_range",
                  R"({"x":-2147483648,"y":2147483647,"width":4294967295,"height":0,"alwaysOnTop":false})",
                  WindowGeometry{INT32_MIN, INT32_MAX, UINT32_MAX, 0, std::nullopt, false, false}},
        ParseCase{"always_on_top_missing_is_no_record", R"({"x":1,"y":2,"width":3,"height":4})", std::nullopt},
        ParseCase{"x_missing", R"({"y":2,"width":3,"height":4,"alwaysOnTop":false})", std::nullopt},
        ParseCase{"height_missing", R"({"x":1,"y":2,"width":3,"alwaysOnTop":false})", std::nullopt},
        ParseCase{"negative_width", R"({"x":1,"y":2,"width":-3,"height":4,"alwaysOnTop":false})", std::nullopt},
        ParseCase{"fractional_x", R"({"x":1.5,"y":2,"width":3,"height":4,"alwaysOnTop":false})", std::nullopt},
        ParseCase{"x_beyond_32_bits", R"({"x":2147483648,"y":2,"width":3,"height":4,"alwaysOnTop":false})",
                  std::nullopt},
        ParseCase{"width_beyond_32_bits", R"({"x":1,"y":2,"width":4294967296,"height":4,"alwaysOnTop":false})",
                  std::nullopt},
        ParseCase{"x_as_text", R"({"x":"1","y":2,"width":3,"height":4,"alwaysOnTop":false})", std::nullopt},
        ParseCase{"always_on_top_as_number", R"({"x":1,"y":2,"width":3,"height":4,"alwaysOnTop":1})", std::nullopt},
        ParseCase{"maximised_as_text", R"({"x":1,"y":2,"width":3,"height":4,"alwaysOnTop":false,"maximised":"yes"})",
                  std::nullopt},
        ParseCase{"monitor_as_number", R"({"x":1,"y":2,"width":3,"height":4,"alwaysOnTop":false,"monitor":7})",
                  std::nullopt},
        ParseCase{"not_json", "{x: 1", std::nullopt}, ParseCase{"empty_file", "", std::nullopt},
        ParseCase{"array", "[1,2,3,4]", std::nullopt}, ParseCase{"null", "null", std::nullopt}),
    testing::CaseName());

TEST(SerialiseGeometry, PrettyPrintedInTheDocumentedOrder) {
  const WindowGeometry geometry{-8, 16, 380, 820, "eDP-1", false, true};
  EXPECT_EQ(serialise_window_geometry(geometry),
            "{\n"
            "  \"x\": -8,\n"
            "  \"y\": 16,\n"
            "  \"width\": 380,\n"
            "  \"height\": 820,\n"
            "  \"monitor\": \"eDP-1\",\n"
            "  \"alwaysOnTop\": false,\n"
            "  \"maximised\": true\n"
            "}");
}

TEST(SerialiseGeometry, NoMonitorIsWrittenAsNullAndReadsBack) {
  const WindowGeometry geometry{1, 2, 3, 4, std::nullopt, true, false};
  const std::string text = serialise_window_geometry(geometry);
  EXPECT_NE(text.find("\"monitor\": null"), std::string::npos);
  EXPECT_EQ(parse_window_geometry(text), geometry);
}

struct ReachCase {
  std::string name;
  WindowGeometry geometry;
  std::vector<ScreenRect> monitors;
  bool reachable;
};

class Reachability : public ::testing::TestWithParam<ReachCase> {};

TEST_P(Reachability, NeedsAnOverlapOfAtLeast160By60) {
  EXPECT_EQ(is_reachable(GetParam().geometry, GetParam().monitors), GetParam().reachable);
}

const std::vector<ScreenRect> kOneMonitor{{0, 0, 1920, 1080}};

WindowGeometry rect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  return WindowGeometry{x, y, width, height, std::nullopt, false, false};
}

INSTANTIATE_TEST_SUITE_P(Rectangles, Reachability,
                         ::testing::Values(
                             // The window hangs off the right and bottom edges, leaving exactly the overlap named.
                             ReachCase{"overlap_160_by_60", rect(1760, 1020, 400, 800), kOneMonitor, true},
                             ReachCase{"overlap_159_by_60", rect(1761, 1020, 400, 800), kOneMonitor, false},
                             ReachCase{"overlap_160_by_59", rect(1760, 1021, 400, 800), kOneMonitor, false},
                             ReachCase{"hanging_off_the_top_left", rect(-240, -740, 400, 800), kOneMonitor, true},
                             ReachCase{"fully_inside", rect(100, 100, 380, 820), kOneMonitor, true},
                             ReachCase{"width_0_counts_as_1_pixel", rect(100, 100, 0, 820), kOneMonitor, false},
                             ReachCase{"height_0_counts_as_1_pixel", rect(100, 100, 380, 0), kOneMonitor, false},
                             ReachCase{"on_a_removed_monitor_to_the_right", rect(2000, 100, 380, 820), kOneMonitor,
                                       false},
                             ReachCase{"second_monitor_left_of_the_first",
                                       rect(-1500, 100, 380, 820),
                                       {{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}},
                                       true},
                             ReachCase{"split_across_two_monitors_counts_each_alone",
                                       rect(1800, 100, 200, 820),
                                       {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
                                       false},
                             ReachCase{"no_monitors", rect(100, 100, 380, 820), {}, false},
                             ReachCase{"far_corner_of_the_32_bit_plane",
                                       rect(INT32_MAX, INT32_MAX, UINT32_MAX, UINT32_MAX), kOneMonitor, false}),
                         testing::CaseName());

}  // namespace
}  // namespace velmaro
