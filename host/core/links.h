#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmaro {

// The link's scheme as a URL parser gives it (lower case), or none when the text has no valid
// scheme.
std::optional<std::string> url_scheme(std::string_view text);

// The link's whole text as the URL parser writes it back, when its scheme is `tel` or `callto`;
// none for every other text (a web address, `mailto:`, a file name, an option).
std::optional<std::string> telephone_link(std::string_view text);

// The telephone links among a launch's arguments, in order.
std::vector<std::string> telephone_links(const std::vector<std::string>& arguments);

// `PendingLink`: the last link handed to the application that nobody has taken yet.
class PendingLink {
 public:
  void set(std::string link);
  std::optional<std::string> take();

 private:
  std::mutex lock_;
  std::optional<std::string> link_;
};

}  // namespace velmaro
