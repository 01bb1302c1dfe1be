#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaro {

struct WebOrigin {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case, brackets kept around an IPv6 address
  std::uint16_t port = 0;

  bool operator==(const WebOrigin&) const = default;
};

// The origin of an absolute http or https address. Deliberately narrower than a browser's parser:
// anything a browser might read differently (credentials, backslashes, spaces or controls,
// percent-escapes in the host) is refused rather than guessed at.
std::optional<WebOrigin> web_origin(std::string_view url);

// The page opener's scope: the portal origin followed by "/*", never the development server.
Status check_page_address(std::string_view url, std::string_view portal_origin, bool dev_build);

}  // namespace velmaro
