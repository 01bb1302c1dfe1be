/*
 * Builds the content security policy text. A fixed list of six directives, each a name with its
 * sources, is joined into the form "name src src; name src", keeping the listed order of
 * directives and sources. In development builds, the image and connection sources are widened to
 * include the local servers.
 */
#include "core/csp.h"

#include <utility>
#include <vector>

namespace velmaro {
namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// The development servers: the mock on 4310, the stand-in service by address and by name.
const std::vector<std::string>& local_servers() {
  static const std::vector<std::string> servers{"http://127.0.0.1:4310", "http://127.0.0.1:3000",
                                                "http://localhost:3000"};
  return servers;
}

// Appends tail after head and keeps the order. head is taken by value, so the caller's list is
// left unchanged.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace

std::string content_security_policy(std::string_view portal_origin, bool dev_build) {
  const std::string portal(portal_origin);
  std::vector<Directive> directives{
      {"default-src", {"'self'"}},         {"img-src", {"'self'", "data:", "blob:", portal}},
      {"media-src", {"'self'", "blob:"}},  {"style-src", {"'self'", "'unsafe-inline'"}},
      {"connect-src", {"'self'", portal}}, {"frame-src", {"'self'", "blob:"}},
  };
  if (dev_build) {
    // Indices 1 and 4 are img-src and connect-src in the list above, so reordering that list
    // changes which directives are widened. In dev builds img-src drops the portal origin and
    // allows any https: source instead.
    directives[1].sources = with({"'self'", "data:", "blob:", "https:"}, local_servers());
    directives[4].sources = with(with({"'self'", portal}, local_servers()), {"ws://127.0.0.1:1420"});
  }
  std::string policy;
  for (const Directive& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const std::string& source : directive.sources) policy += " " + source;
  }
  return policy;
}

}  // namespace velmaro
