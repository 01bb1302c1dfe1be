/*
 * Recognises telephone links among launch arguments: each argument is trimmed and stripped of tabs
 * and newlines, its scheme is read up to the first colon, and only tel or callto text is rewritten
 * with a lower-case scheme and percent-encoded control and non-ASCII bytes. PendingLink keeps the
 * latest such link under a lock until one caller takes it.
 */
#include "core/links.h"

#include <utility>

#include "core/text.h"

namespace velmaro {
namespace {

bool is_c0_or_space(unsigned char c) { return c <= 0x20; }

bool is_ascii_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(unsigned char c) {
  return is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The URL standard's basic clean-up: outer C0 controls and spaces go, tabs and newlines anywhere
// go, and the opaque rest keeps its text with controls and non-ASCII bytes percent-encoded.
std::string clean(std::string_view text) {
  // Bytes up to 0x20 are trimmed only at the two ends; inner tabs, carriage returns and newlines
  // are dropped wherever they are, while an inner space stays.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_c0_or_space(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && is_c0_or_space(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view text) {
  const std::string cleaned = clean(text);
  const std::size_t colon = cleaned.find(':');
  // A colon first, or no colon at all, means no scheme; the first character must also be a letter,
  // so "1tel:5" is refused.
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  if (!is_ascii_alpha(static_cast<unsigned char>(cleaned[0]))) return std::nullopt;
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(cleaned[i]);
    if (!is_scheme_char(c)) return std::nullopt;
    scheme.push_back(ascii_lower(static_cast<char>(c)));
  }
  return scheme;
}

std::optional<std::string> telephone_link(std::string_view text) {
  const auto scheme = url_scheme(text);
  if (!scheme || (*scheme != "tel" && *scheme != "callto")) return std::nullopt;
  const std::string cleaned = clean(text);
  std::string out = *scheme;
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The scheme is written back lower-cased and copying resumes at the colon: "  TEL:+1 555\n"
  // becomes "tel:+1 555", the inner space kept since 0x20 is not below the range, while a byte
  // 0xC3 would become "%C3".
  for (std::size_t i = scheme->size(); i < cleaned.size(); ++i) {
    const auto c = static_cast<unsigned char>(cleaned[i]);
    if (c < 0x20 || c > 0x7E) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::vector<std::string> telephone_links(const std::vector<std::string>& arguments) {
  std::vector<std::string> links;
  for (const std::string& argument : arguments) {
    if (auto link = telephone_link(argument)) links.push_back(std::move(*link));
  }
  return links;
}

void PendingLink::set(std::string link) {
  const std::lock_guard guard(lock_);
  link_ = std::move(link);
}

std::optional<std::string> PendingLink::take() {
  const std::lock_guard guard(lock_);
  // Taking empties the slot, so a link is handed out once; set overwrites any link not yet taken.
  return std::exchange(link_, std::nullopt);
}

}  // namespace velmaro
