/*
 * Writes and reads freedesktop desktop entries for the program. entry assembles the shared keys
 * around an Exec line built by desktop_exec_argument. autostart_entry and link_handler_entry add
 * their own Exec arguments and extra keys. autostart_entry_enabled scans existing entry text for
 * the keys a desktop uses to switch autostart off. A quoting refusal for the program path is
 * passed straight out, so no entry text is produced for a path that cannot be written.
 */
#include "core/desktop_entry.h"

#include <sstream>

namespace velmaro {
namespace {

// Any of these characters forces the whole argument into double quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// Trims only spaces, tabs and carriage returns, so CRLF files read like LF ones; an all-blank line
// gives an empty string.
std::string trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

Result<std::string> entry(std::string_view executable, std::string_view exec_tail, std::string_view extra) {
  auto program = desktop_exec_argument(executable);
  if (!program) return program.error();
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += "Name=Velmaro\n";
  text += "Comment=Your business phone panel\n";
  text += "Icon=" + std::string(kApplicationId) + "\n";
  text += "Exec=" + program.value() + std::string(exec_tail) + "\n";
  text += "Terminal=false\n";
  // extra is appended as it is and must end with its own newline.
  text += extra;
  return text;
}

}  // namespace

Result<std::string> desktop_exec_argument(std::string_view argument) {
  if (argument.empty()) return fail("An empty program path cannot be started from a desktop entry.");
  bool needs_quotes = false;
  for (const char c : argument) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return fail("The program's path contains a control character, so no desktop entry can start it.");
    }
    if (kReserved.find(c) != std::string_view::npos) needs_quotes = true;
  }
  std::string quoted;
  for (const char c : argument) {
    // Percent is doubled whether or not quotes are needed, because Exec reads % as the start of a
    // field code.
    if (c == '%') {
      quoted += "%%";
    } else if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  if (needs_quotes) quoted = "\"" + quoted + "\"";
  // The Exec value is itself a string value, whose own escape for a backslash is a second one.
  std::string escaped;
  // Example: "/a$b" contains $, so it is quoted and the $ escaped, giving "/a\$b" in double
  // quotes. This pass then doubles the backslash, giving "/a\\$b" in double quotes.
  for (const char c : quoted) {
    escaped += c;
    if (c == '\\') escaped += '\\';
  }
  return escaped;
}

Result<std::string> autostart_entry(std::string_view executable) {
  return entry(executable, " --autostart", "NoDisplay=true\nX-GNOME-Autostart-enabled=true\n");
}

Result<std::string> link_handler_entry(std::string_view executable) {
  return entry(executable, " %u",
               "Categories=Network;Telephony;\n"
               "MimeType=x-scheme-handler/tel;x-scheme-handler/callto;\n"
               "StartupWMClass=" +
                   std::string(kApplicationId) + "\n");
}

bool autostart_entry_enabled(std::string_view text) {
  std::istringstream lines{std::string(text)};
  std::string line;
  bool in_main_group = false;
  bool seen_main_group = false;
  while (std::getline(lines, line)) {
    const std::string trimmed = trim(line);
    // Blank lines and # comments are skipped.
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      // Only keys inside [Desktop Entry] count. Lines in any other group are ignored until a
      // [Desktop Entry] header starts again.
      in_main_group = trimmed == "[Desktop Entry]";
      seen_main_group = seen_main_group || in_main_group;
      continue;
    }
    if (!in_main_group) continue;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trim(trimmed.substr(0, equals));
    const std::string value = trim(trimmed.substr(equals + 1));
    // Keys and values are compared after trimming, so "Hidden = true" switches the entry off, but
    // "Hidden=True" does not.
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  // If neither off switch was found, the entry counts as enabled only if a [Desktop Entry] group
  // appeared, so empty or unrelated text reads as off.
  return seen_main_group;
}

}  // namespace velmaro
