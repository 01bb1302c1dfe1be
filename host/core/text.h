#pragma once

#include <string>
#include <string_view>

namespace velmaro {

// ASCII-only case folding: GTK sets the process locale, which <cctype> would then follow.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

}  // namespace velmaro
