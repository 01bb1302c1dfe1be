#pragma once

#include <string>
#include <string_view>

namespace velmaro {

// The content security policy sent with the UI document. Scripts, fonts and everything not
// listed fall back to default-src, so only the application's own assets run.
std::string content_security_policy(std::string_view portal_origin, bool dev_build);

}  // namespace velmaro
