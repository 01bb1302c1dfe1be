#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace velmaro {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// Deeper input is refused before it is parsed: copying or printing a value recurses once per
// level, so a hostile page could otherwise overflow the stack with a few hundred kilobytes.
inline constexpr std::size_t kMaxJsonDepth = 64;

// How deeply arrays and objects nest in `text`, counted without parsing (brackets inside strings
// do not count). Unbalanced text gives whatever depth it reached; the parser refuses it later.
std::size_t json_nesting_depth(std::string_view text);

// The parsed value, or nothing when `text` is not JSON or nests deeper than `max_depth`.
std::optional<json> parse_json(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// Whole numbers only: JSON writes 3 as an integer and 2.5 or 1e400 as a floating-point number.
std::optional<std::int64_t> as_integer(const json& value);

}  // namespace velmaro
