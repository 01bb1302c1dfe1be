/*
 * Parses key-combination text, builds the sentence kept when the summon hotkey cannot be
 * registered, decides whether a hotkey press hides or brings the window forward, and keeps the
 * first problem sentence behind a lock. Parsing splits the text on '+' and sorts each piece into a
 * modifier flag or the single key.
 */
#include "core/hotkey_rules.h"

#include <utility>
#include <vector>

#include "core/text.h"

namespace velmaro {
namespace {

// Every '+' ends a piece, so "ctrl++a" gives "ctrl", "" and "a", and empty text gives one empty
// piece; the parser refuses both.
std::vector<std::string> split_plus(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    parts.emplace_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return parts;
}

}  // namespace

Result<KeyCombination> parse_key_combination(std::string_view text) {
  KeyCombination combination;
  // Every refusal quotes the whole input text, not the piece that failed.
  const auto refuse = [&] {
    // Appended piece by piece: GCC 12 warns (wrongly) about the overlap of a literal + string chain.
    std::string sentence = "\"";
    sentence.append(text);
    sentence += "\" is not a key combination.";
    return fail(std::move(sentence));
  };
  for (const std::string& raw : split_plus(text)) {
    const std::string part = ascii_lower(raw);
    bool* modifier = nullptr;
    if (part == "ctrl" || part == "control") {
      modifier = &combination.ctrl;
    } else if (part == "shift") {
      modifier = &combination.shift;
    } else if (part == "alt") {
      modifier = &combination.alt;
    } else if (part == "super" || part == "meta") {
      modifier = &combination.super;
    }
    // A modifier named twice, even under both of its names as in "ctrl+control+a", is refused.
    if (modifier != nullptr) {
      if (*modifier) return refuse();
      *modifier = true;
      continue;
    }
    // Order is free ("a+ctrl" parses), but a second key or an empty piece is refused, and only
    // lower-cased ASCII letters and digits may form the key.
    if (part.empty() || !combination.key.empty()) return refuse();
    for (const char c : part) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (!plain) return refuse();
    }
    combination.key = part;
  }
  if (combination.key.empty()) return refuse();
  return combination;
}

std::string hotkey_problem_sentence(std::string_view reason) {
  return "Another program is using " + std::string(kSummonHotkeyName) + " (" + std::string(reason) + ").";
}

ToggleAction decide_toggle(std::optional<bool> visible, std::optional<bool> focused, std::optional<bool> minimised) {
  // Unknown visibility or focus always brings the window forward; an unknown minimised state
  // counts as false, so visible, focused and unknown minimised gives Hide.
  if (!visible || !focused) return ToggleAction::BringForward;
  const bool is_minimised = minimised.value_or(false);
  return *visible && *focused && !is_minimised ? ToggleAction::Hide : ToggleAction::BringForward;
}

void HotkeyProblem::set(std::string sentence) {
  const std::lock_guard guard(lock_);
  // Only the first sentence is kept; later calls change nothing.
  if (!problem_) problem_ = std::move(sentence);
}

std::optional<std::string> HotkeyProblem::get() const {
  const std::lock_guard guard(lock_);
  return problem_;
}

}  // namespace velmaro
