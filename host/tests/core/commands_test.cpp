/*
 * Tests how host commands are read, checked and dispatched. Raw request text goes through
 * read_request to a name and an argument object; check_arguments then compares that object with a
 * command's spec, and CommandTable::dispatch refuses unknown names and runs a handler only after
 * its arguments pass. The table-driven suite builds a full Host from the HostTest fixture to fetch
 * the real specs of registered commands, so its rows pin down each argument kind the host accepts.
 */
#include "core/commands.h"

#include <gtest/gtest.h>

#include "core/case_name.h"
#include "core/host_fixture.h"

namespace velmaro {
namespace {

TEST(CommandRequests, ReadNameAndArguments) {
  const auto request = read_request(R"({"cmd":"tray_set_badge","args":{"count":3}})");
  ASSERT_TRUE(request);
  EXPECT_EQ(request.value().name, "tray_set_badge");
  EXPECT_EQ(request.value().args, (json{{"count", 3}}));
}

TEST(CommandRequests, AbsentOrNullArgumentsReadAsAnEmptyObject) {
  // An omitted args member and an explicit null must both be read as an empty object, so handlers
  // see the same value either way.
  for (const char* text : {R"({"cmd":"system_info"})", R"({"cmd":"system_info","args":null})"}) {
    const auto request = read_request(text);
    ASSERT_TRUE(request) << text;
    EXPECT_EQ(request.value().args, json::object());
  }
}

TEST(CommandRequests, RefuseWhatIsNotARequest) {
  // Covers empty and unparsable text, JSON that is not an object, a missing or non-text cmd, args
  // given as an array or as text, and cut-off JSON; every refusal must still carry a sentence.
  for (const char* text : {"", "null", "[]", R"("system_info")", R"({"args":{}})", R"({"cmd":7})",
                           R"({"cmd":"x","args":[1]})", R"({"cmd":"x","args":"count=3"})", R"({"cmd":"x",)"}) {
    const auto request = read_request(text);
    ASSERT_FALSE(request) << text;
    EXPECT_FALSE(request.error().sentence.empty());
  }
}

struct ArgCase {
  std::string name;
  std::string command;
  json args;
  bool accepted;
};

// Combines the host fixture, which supplies settings, facilities and presence, with one row of the
// case table as the parameter.
class CommandArguments : public testing::HostTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(CommandArguments, AreCheckedBeforeTheCommandRuns) {
  Host host(settings(), facilities(), presence);
  const auto* command = host.commands().find(GetParam().command);
  ASSERT_NE(command, nullptr);
  const Status checked = check_arguments(command->spec, GetParam().args);
  // The arguments are dumped on failure so the report shows exactly which JSON was misjudged.
  EXPECT_EQ(checked.ok(), GetParam().accepted) << GetParam().args.dump();
  if (!checked) {
    // A refusal must name the command it was meant for, so the sentence is searched for the
    // command name.
    EXPECT_NE(checked.error().sentence.find(GetParam().command), std::string::npos);
  }
}

// A complete credential argument with all three members as text, reused by the credential rows
// below.
const json kCred{{"token", "t"}, {"expiresAt", "e"}, {"account", "a"}};

// Rows name themselves through CaseName. Counts are checked as unsigned 32-bit integers:
// 4294967295 passes while 4294967296, -1, 2.5, text and null fail. Booleans refuse 1, connection
// state takes any text, a toast target may be null or absent but its members must be text, notify
// extra may be absent but not an array, and extra members are ignored when a command needs none.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandArguments,
    ::testing::Values(
        ArgCase{"badge_3", "tray_set_badge", {{"count", 3}}, true},
        ArgCase{"badge_0", "tray_set_badge", {{"count", 0}}, true},
        ArgCase{"badge_u32_max", "tray_set_badge", {{"count", 4294967295U}}, true},
        ArgCase{"badge_minus_1", "tray_set_badge", {{"count", -1}}, false},
        ArgCase{"badge_2_5", "tray_set_badge", {{"count", 2.5}}, false},
        ArgCase{"badge_beyond_u32", "tray_set_badge", {{"count", 4294967296U}}, false},
        ArgCase{"badge_as_text", "tray_set_badge", {{"count", "3"}}, false},
        ArgCase{"badge_missing", "tray_set_badge", json::object(), false},
        ArgCase{"badge_null", "tray_set_badge", {{"count", nullptr}}, false},
        ArgCase{"on_top_true", "window_set_always_on_top", {{"on", true}}, true},
        ArgCase{"on_top_as_number", "window_set_always_on_top", {{"on", 1}}, false},
        ArgCase{"tooltip_text", "tray_set_tooltip", {{"text", "Velmaro"}}, true},
        ArgCase{"tooltip_missing", "tray_set_tooltip", {{"txt", "Velmaro"}}, false},
        ArgCase{"connection_any_word", "tray_set_connection", {{"state", "live"}}, true},
        ArgCase{"connection_not_text", "tray_set_connection", {{"state", false}}, false},
        ArgCase{"credential_complete", "credential_save", {{"cred", kCred}}, true},
        ArgCase{
            "credential_without_account", "credential_save", {{"cred", {{"token", "t"}, {"expiresAt", "e"}}}}, false},
        ArgCase{"credential_token_null",
                "credential_save",
                {{"cred", {{"token", nullptr}, {"expiresAt", "e"}, {"account", "a"}}}},
                false},
        ArgCase{"credential_missing", "credential_save", json::object(), false},
        ArgCase{"toast_with_target",
                "desk_toast",
                {{"title", "t"}, {"body", "b"}, {"target", {{"area", "messaging"}, {"id", "7"}}}},
                true},
        ArgCase{"toast_target_null", "desk_toast", {{"title", "t"}, {"body", "b"}, {"target", nullptr}}, true},
        ArgCase{"toast_target_absent_reads_as_null", "desk_toast", {{"title", "t"}, {"body", "b"}}, true},
        ArgCase{"toast_target_with_a_number",
                "desk_toast",
                {{"title", "t"}, {"body", "b"}, {"target", {{"id", 7}}}},
                false},
        ArgCase{"toast_title_missing", "desk_toast", {{"body", "b"}, {"target", nullptr}}, false},
        ArgCase{"notify_complete",
                "notify_send",
                {{"id", 17}, {"title", "t"}, {"body", "b"}, {"sound", "Default"}, {"extra", {{"area", "calls"}}}},
                true},
        ArgCase{"notify_extra_absent",
                "notify_send",
                {{"id", 17}, {"title", "t"}, {"body", "b"}, {"sound", "Default"}},
                true},
        ArgCase{"notify_id_fraction",
                "notify_send",
                {{"id", 1.5}, {"title", "t"}, {"body", "b"}, {"sound", "Default"}, {"extra", nullptr}},
                false},
        ArgCase{"notify_extra_array",
                "notify_send",
                {{"id", 1}, {"title", "t"}, {"body", "b"}, {"sound", "Default"}, {"extra", json::array()}},
                false},
        ArgCase{"autostart_set_on", "autostart_set", {{"on", false}}, true},
        ArgCase{"autostart_set_text", "autostart_set", {{"on", "yes"}}, false},
        ArgCase{"page_open_text", "page_open", {{"url", "http://127.0.0.1:3000/"}}, true},
        ArgCase{"page_open_number", "page_open", {{"url", 3000}}, false},
        ArgCase{"no_arguments_needed_extra_ignored", "system_info", {{"verbose", true}}, true}),
    testing::CaseName());

TEST(CommandTableDispatch, RefusesAnUnknownCommandByName) {
  CommandTable table;
  // An unknown name fails in dispatch itself, and the sentence quotes the name back.
  const auto answer = table.dispatch("window_explode", json::object());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().sentence, "Velmaro has no host command named window_explode.");
}

TEST(CommandTableDispatch, ShortensALongUnknownNameWithoutSplittingCharacters) {
  CommandTable table;
  // The name is 63 ASCII bytes, a two-byte é, then 100 more; the expected sentence keeps only the
  // 63 a's before the ellipsis, so the é is dropped whole instead of being cut between its bytes.
  const std::string name = std::string(63, 'a') + "\u00e9" + std::string(100, 'b');
  const auto answer = table.dispatch(name, json::object());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().sentence, "Velmaro has no host command named " + std::string(63, 'a') + "....");
}

TEST(CommandTableDispatch, ChecksArgumentsBeforeRunning) {
  CommandTable table;
  bool ran = false;
  // The handler only records that it ran; a spec of one required boolean gives one call that must
  // fail and one that must pass.
  table.add({"thing_do", {{"on", ArgKind::Boolean}}}, [&ran](const json&) -> Result<json> {
    ran = true;
    return json(nullptr);
  });
  // Empty arguments lack the required boolean, so dispatch must fail without ever calling the
  // handler.
  EXPECT_FALSE(table.dispatch("thing_do", json::object()));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(table.dispatch("thing_do", json{{"on", true}}));
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace velmaro
