#include <gtest/gtest.h>

#include "core/case_name.h"
#include "core/hotkey_rules.h"

namespace velmaro {
namespace {

TEST(HotkeyText, ParsesTheSummonCombination) {
  const auto parsed = parse_key_combination(kSummonHotkey);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed.value(), (KeyCombination{true, true, false, false, "space"}));
}

TEST(HotkeyText, RefusesWhatIsNotOneCombination) {
  for (const char* text : {"", "ctrl+shift", "ctrl+ctrl+space", "ctrl+space+a", "ctrl++space", "ctrl+sp ace"}) {
    EXPECT_FALSE(parse_key_combination(text)) << text;
  }
  EXPECT_TRUE(parse_key_combination("Control+Alt+F1"));
}

TEST(HotkeyProblemText, NamesTheKeyAndTheReason) {
  EXPECT_EQ(hotkey_problem_sentence("BadAccess"), "Another program is using Ctrl+Shift+Space (BadAccess).");
}

TEST(HotkeyProblemRecord, IsSetOnceAndNeverCleared) {
  HotkeyProblem problem;
  EXPECT_EQ(problem.get(), std::nullopt);
  problem.set("first");
  problem.set("second");
  EXPECT_EQ(problem.get(), "first");
}

struct ToggleCase {
  std::string name;
  std::optional<bool> visible;
  std::optional<bool> focused;
  std::optional<bool> minimised;
  ToggleAction expected;
};

class Toggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(Toggle, HidesOnlyTheActivePanel) {
  const auto& c = GetParam();
  EXPECT_EQ(decide_toggle(c.visible, c.focused, c.minimised), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, Toggle,
    ::testing::Values(ToggleCase{"visible_focused_shown_hides", true, true, false, ToggleAction::Hide},
                      ToggleCase{"hidden_comes_forward", false, false, false, ToggleAction::BringForward},
                      ToggleCase{"behind_another_window_comes_forward", true, false, false, ToggleAction::BringForward},
                      ToggleCase{"minimised_is_restored", true, true, true, ToggleAction::BringForward},
                      ToggleCase{"visibility_unknown_comes_forward", std::nullopt, true, false,
                                 ToggleAction::BringForward},
                      ToggleCase{"focus_unknown_comes_forward", true, std::nullopt, false, ToggleAction::BringForward},
                      ToggleCase{"minimised_unknown_counts_as_not", true, true, std::nullopt, ToggleAction::Hide}),
    testing::CaseName());

}  // namespace
}  // namespace velmaro
