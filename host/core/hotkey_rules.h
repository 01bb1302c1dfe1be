#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaro {

inline constexpr std::string_view kSummonHotkey = "ctrl+shift+space";
inline constexpr std::string_view kSummonHotkeyName = "Ctrl+Shift+Space";

struct KeyCombination {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  // The key's name in lower case ("space", "f1", "a").
  std::string key;

  bool operator==(const KeyCombination&) const = default;
};

// "ctrl+shift+space" and the like; modifier names in any case, exactly one key, no repeats.
Result<KeyCombination> parse_key_combination(std::string_view text);

// The sentence kept in `HotkeyProblem` when registration fails for `reason`.
std::string hotkey_problem_sentence(std::string_view reason);

enum class ToggleAction { Hide, BringForward };

// Hide only a panel that is visible, focused and not minimised; a question that could not be
// answered (none) counts as not visible, not focused and not minimised.
ToggleAction decide_toggle(std::optional<bool> visible, std::optional<bool> focused, std::optional<bool> minimised);

// `HotkeyProblem`: set at most once, at start-up; never cleared.
class HotkeyProblem {
 public:
  void set(std::string sentence);
  std::optional<std::string> get() const;

 private:
  mutable std::mutex lock_;
  std::optional<std::string> problem_;
};

}  // namespace velmaro
