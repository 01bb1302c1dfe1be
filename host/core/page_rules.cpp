/*
 * Reduces an address to its scheme, lower-cased host and port, and refuses anything outside a
 * narrow http/https grammar. The page check then lets a page through only when that origin equals
 * the portal's. `web_origin` does all the parsing, and `check_page_address` runs it on both the
 * page address and the portal origin, so a portal origin that fails to parse refuses every page.
 * In a development build the local server on port 1420 is refused too, even when it is the portal
 * origin.
 */
#include "core/page_rules.h"

#include "core/text.h"

namespace velmaro {
namespace {

// Expects lower case, since callers fold each character first; '%' is not allowed, so a
// percent-escaped host fails here.
bool host_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'; }

// Empty digits mean no port was written and give the scheme's default. The bound is checked after
// every digit, so "65536" fails on its last digit and "80x" fails at 'x'.
std::optional<std::uint16_t> parse_port(std::string_view digits, std::uint16_t fallback) {
  if (digits.empty()) return fallback;
  std::uint32_t port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
    if (port > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(port);
}

// Only these two host spellings match, so "[::1]" is not treated as the development server.
bool is_dev_server(const WebOrigin& origin) {
  return origin.scheme == "http" && origin.port == 1420 && (origin.host == "127.0.0.1" || origin.host == "localhost");
}

}  // namespace

std::optional<WebOrigin> web_origin(std::string_view url) {
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Applies to the whole address, path and query included, not just the authority.
    if (byte <= 0x20 || byte == 0x7F || c == '\\') return std::nullopt;
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  WebOrigin origin;
  origin.scheme = ascii_lower(url.substr(0, colon));
  std::uint16_t default_port = 0;
  if (origin.scheme == "http") {
    default_port = 80;
  } else if (origin.scheme == "https") {
    default_port = 443;
  } else {
    return std::nullopt;
  }
  std::string_view rest = url.substr(colon + 1);
  // Addresses like "https:example.com" or "https:/example.com" are refused.
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host;
  std::string_view port;
  // The bracketed host runs to the first ']' and keeps its brackets; only ":port" or nothing may
  // follow.
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
    for (const char c : host.substr(1, host.size() - 2)) {
      const char l = ascii_lower(c);
      if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f') || l == ':' || l == '.')) return std::nullopt;
    }
  } else {
    // The last colon splits off the port, so "example.com:" gives an empty port and thus the
    // default. Any colon left in the host then fails `host_char`.
    const std::size_t port_colon = authority.rfind(':');
    host = authority.substr(0, port_colon);
    if (port_colon != std::string_view::npos) port = authority.substr(port_colon + 1);
    if (host.empty()) return std::nullopt;
    for (const char c : host) {
      if (!host_char(ascii_lower(c))) return std::nullopt;
    }
  }
  const auto port_number = parse_port(port, default_port);
  if (!port_number) return std::nullopt;
  origin.host = ascii_lower(host);
  origin.port = *port_number;
  return origin;
}

Status check_page_address(std::string_view url, std::string_view portal_origin, bool dev_build) {
  const std::string refusal = "Only pages of " + std::string(portal_origin) + " can be opened from Velmaro.";
  const auto portal = web_origin(portal_origin);
  const auto origin = web_origin(url);
  // All three fields must match, so an explicit ":443" on https equals the default port, while
  // http and https never match each other.
  if (!portal || !origin || *origin != *portal) return fail(refusal);
  if (dev_build && is_dev_server(*origin)) return fail("The development server's pages are not opened in the browser.");
  return {};
}

}  // namespace velmaro
