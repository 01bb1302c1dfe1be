/*
 * Tests how desktop entry files are written and read: desktop_exec_argument quotes a path for an
 * Exec line, autostart_entry and link_handler_entry build whole entries around that path, and
 * autostart_entry_enabled decides from an entry's text whether autostart is on.
 */
#include "core/desktop_entry.h"

#include <gtest/gtest.h>

#include "core/case_name.h"

namespace velmaro {
namespace {

struct ExecCase {
  std::string name;
  std::string argument;
  std::string expected;
};

class ExecQuoting : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecQuoting, FollowsTheDesktopEntryRules) {
  const auto quoted = desktop_exec_argument(GetParam().argument);
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted.value(), GetParam().expected);
}

// A plain path stays bare and a percent sign is doubled without quoting; a space or single quote
// only adds double quotes, while dollar, double quote and backslash are backslash-escaped inside
// the quotes and that backslash is escaped once more, which the expected strings show through C++
// escaping.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoting,
    ::testing::Values(ExecCase{"plain", "/opt/velmaro/velmaro-desk", "/opt/velmaro/velmaro-desk"},
                      ExecCase{"space", "/home/ana/My Apps/velmaro", "\"/home/ana/My Apps/velmaro\""},
                      ExecCase{"percent_doubled", "/opt/100%/v", "/opt/100%%/v"},
                      ExecCase{"dollar_escaped_inside_quotes", "/opt/$HOME/v", "\"/opt/\\\\$HOME/v\""},
                      ExecCase{"double_quote", "/opt/a\"b", "\"/opt/a\\\\\"b\""},
                      ExecCase{"backslash_twice_escaped", "/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
                      ExecCase{"single_quote_only_quoted", "/opt/it's", "\"/opt/it's\""}),
    testing::CaseName());

TEST(ExecQuoting, RefusesControlCharacters) {
  EXPECT_FALSE(desktop_exec_argument("/opt/a\nb"));
  // The empty path is refused as well as the one holding a newline.
  EXPECT_FALSE(desktop_exec_argument(""));
}

TEST(AutostartEntry, LaunchesWithTheAutostartFlag) {
  const auto text = autostart_entry("/opt/velmaro/velmaro-desk");
  ASSERT_TRUE(text);
  // Searching with a newline on each side makes sure Exec is a whole line and the flag is its only
  // argument; the written entry must also read back as enabled.
  EXPECT_NE(text.value().find("\nExec=/opt/velmaro/velmaro-desk --autostart\n"), std::string::npos);
  EXPECT_TRUE(autostart_entry_enabled(text.value()));
}

TEST(LinkHandlerEntry, DeclaresBothSchemes) {
  const auto text = link_handler_entry("/opt/velmaro/velmaro-desk");
  ASSERT_TRUE(text);
  EXPECT_NE(text.value().find("\nExec=/opt/velmaro/velmaro-desk %u\n"), std::string::npos);
  // %u is the desktop entry field code through which a single clicked link is passed to the
  // program.
  EXPECT_NE(text.value().find("\nMimeType=x-scheme-handler/tel;x-scheme-handler/callto;\n"), std::string::npos);
}

struct EnabledCase {
  std::string name;
  std::string text;
  bool enabled;
};

class AutostartSwitch : public ::testing::TestWithParam<EnabledCase> {};

TEST_P(AutostartSwitch, ReadsTheDesktopsOwnOffSwitches) {
  EXPECT_EQ(autostart_entry_enabled(GetParam().text), GetParam().enabled);
}

// Only the [Desktop Entry] group counts: Hidden=true or the GNOME enabled key set to false turns
// autostart off, a Hidden key in another group is ignored, and text with no entry group, empty
// text included, reads as off.
INSTANTIATE_TEST_SUITE_P(
    Entries, AutostartSwitch,
    ::testing::Values(EnabledCase{"plain", "[Desktop Entry]\nExec=v --autostart\n", true},
                      EnabledCase{"hidden", "[Desktop Entry]\nHidden=true\n", false},
                      EnabledCase{"hidden_false", "[Desktop Entry]\nHidden=false\n", true},
                      EnabledCase{"gnome_switched_off", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
                      EnabledCase{"hidden_in_another_group_ignored", "[Desktop Entry]\n[Extra]\nHidden=true\n", true},
                      EnabledCase{"no_entry_group", "Hidden=false\n", false}, EnabledCase{"empty", "", false}),
    testing::CaseName());

}  // namespace
}  // namespace velmaro
