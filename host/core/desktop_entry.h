#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaro {

inline constexpr std::string_view kApplicationId = "com.velmaro.desk";

// One argument of a desktop entry's Exec key, quoted and escaped as the freedesktop desktop-entry
// format requires (reserved characters, "%" and the string-value backslash). Control
// characters cannot be written there at all.
Result<std::string> desktop_exec_argument(std::string_view argument);

// The entry that starts the application at sign-in: `executable --autostart`.
Result<std::string> autostart_entry(std::string_view executable);

// The entry that declares the application as able to open tel: and callto: links.
Result<std::string> link_handler_entry(std::string_view executable);

// Whether an autostart entry's text still starts the application (desktops switch an entry off
// with Hidden=true or X-GNOME-Autostart-enabled=false rather than deleting it).
bool autostart_entry_enabled(std::string_view text);

}  // namespace velmaro
