/*
 * Guards JSON input: a cheap bracket count rejects deeply nested text before the nlohmann parser
 * sees it, and integer extraction refuses values that do not fit a signed 64-bit number.
 */
#include "core/json_input.h"

#include <limits>

namespace velmaro {

std::size_t json_nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    // Inside a string only an unescaped closing quote matters, so an escaped quote does not end
    // the string and brackets after it stay uncounted.
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
      if (depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<json> parse_json(std::string_view text, std::size_t max_depth) {
  if (json_nesting_depth(text) > max_depth) return std::nullopt;
  json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> as_integer(const json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    // Values from 2^63 upward arrive as unsigned and are refused rather than wrapped to a negative
    // number.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

}  // namespace velmaro
