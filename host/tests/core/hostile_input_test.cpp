// Nothing the page sends, and nothing found in window.json, may crash the host: a table of hostile
// inputs plus a deterministic mutation run over them, through the same readers the host uses.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/credential.h"
#include "core/geometry.h"
#include "core/host_fixture.h"

namespace velmaro {
namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::vector<std::string> hostile_requests() {
  return {
      "",
      "\xff\xfe\xfd",
      R"({"cmd":"tray_set_badge","args":{"count":1e400}})",
      R"({"cmd":"tray_set_badge","args":{"count":-0}})",
      R"({"cmd":"tray_set_badge","args":{"count":18446744073709551616}})",
      R"({"cmd":"tray_set_badge","args":{"count":-9223372036854775809}})",
      R"({"cmd":"tray_set_tooltip","args":{"text":"\ud800"}})",
      R"({"cmd":"tray_set_tooltip","args":{"text":")" + std::string(1 << 20, 'x') + R"("}})",
      R"({"cmd":"notify_send","args":{"id":1,"title":"t","body":"b","sound":"Default","extra":)" + nested(10000) + "}}",
      R"({"cmd":"notify_send","args":{"id":1,"title":"t","body":"b","sound":"Default","extra":{"a":)" + nested(60) +
          "}}}",
      R"({"cmd":"credential_save","args":{"cred":{"token":"t","expiresAt":"e","account":"a","x":)" + nested(50000) +
          "}}}",
      R"({"cmd":"desk_toast","args":{"title":"t","body":"b","target":{"area":{"deep":"x"}}}})",
      R"({"cmd":"page_open","args":{"url":"http://127.0.0.1:3000@evil/"}})",
      R"({"cmd":"window_set_always_on_top","args":{"on":"true"}})",
      R"({"cmd":"\u0000\u0001","args":{}})",
      R"({"cmd":"app_quit","args":[]})",
      R"({"cmd":"system_info","args":{"__proto__":{"polluted":true}}})",
      R"({"cmd":"deep_link_take","cmd":"credential_clear"})",
      std::string(R"({"cmd":"system_info")") + std::string(1, '\0') + "}",
      nested(100000),
      std::string(100000, '{'),
      std::string(100000, '"'),
  };
}

using HostileInput = testing::HostTest;

TEST_F(HostileInput, CommandRequestsAreRefusedOrAnsweredNeverCrash) {
  Host host(settings(), facilities(), presence);
  for (const std::string& text : hostile_requests()) {
    const auto request = read_request(text);
    if (!request) {
      EXPECT_FALSE(request.error().sentence.empty());
      continue;
    }
    const auto* command = host.commands().find(request.value().name);
    if (command != nullptr && !command->spec.answers) continue;  // would end the process
    const auto answer = host.commands().dispatch(request.value().name, request.value().args);
    if (answer) {
      EXPECT_NO_THROW((void)answer.value().dump(-1, ' ', false, json::error_handler_t::replace));
    } else {
      EXPECT_FALSE(answer.error().sentence.empty());
    }
  }
}

TEST(HostileInputDepth, DeepValuesAreRefusedBeforeParsing) {
  EXPECT_FALSE(read_request(R"({"cmd":"x","args":{"a":)" + nested(kMaxJsonDepth) + "}}"));
  EXPECT_TRUE(read_request(R"({"cmd":"x","args":{"a":)" + nested(kMaxJsonDepth - 2) + "}}"));
  EXPECT_EQ(json_nesting_depth(R"({"a":"[[[[","b":[{}]})"), 3U);
  EXPECT_EQ(json_nesting_depth(R"(["\"]]]"])"), 1U);
}

// Byte-level mutations of valid seeds: flips, insertions of structural characters, truncations.
std::vector<std::string> mutations(const std::vector<std::string>& seeds, std::size_t count) {
  std::mt19937 random(20240611);
  const std::string structural = "{}[]\",:\\0-9e.+ \x80\xff";
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t n = 0; n < count; ++n) {
    std::string text = seeds[random() % seeds.size()];
    const std::size_t edits = 1 + random() % 4;
    for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      switch (random() % 4) {
        case 0:
          text[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          text.insert(at, 1, structural[random() % structural.size()]);
          break;
        case 2:
          text.erase(at, 1 + random() % 3);
          break;
        default:
          text.resize(at);
          break;
      }
    }
    out.push_back(std::move(text));
  }
  return out;
}

TEST_F(HostileInput, MutatedCommandRequestsNeverCrash) {
  Host host(settings(), facilities(), presence);
  const std::vector<std::string> seeds{
      R"({"cmd":"tray_set_badge","args":{"count":3}})",
      R"({"cmd":"tray_set_connection","args":{"state":"offline"}})",
      R"({"cmd":"credential_save","args":{"cred":{"token":"t","expiresAt":"e","account":"a"}}})",
      R"({"cmd":"notify_send","args":{"id":7,"title":"t","body":"b","sound":"Default","extra":{"area":"calls"}}})",
      R"({"cmd":"desk_toast","args":{"title":"t","body":"b","target":{"area":"messaging","id":"1"}}})",
      R"({"cmd":"page_open","args":{"url":"http://127.0.0.1:3000/reset"}})",
      R"({"cmd":"window_toggle_maximise","args":{}})",
  };
  std::size_t answered = 0;
  for (const std::string& text : mutations(seeds, 20000)) {
    const auto request = read_request(text);
    if (!request) continue;
    const auto* command = host.commands().find(request.value().name);
    if (command != nullptr && !command->spec.answers) continue;
    if (host.commands().dispatch(request.value().name, request.value().args)) ++answered;
  }
  EXPECT_GT(answered, 0U);  // the mutations still reach the commands, not only the reader
}

TEST(HostileGeometryFiles, MutatedFilesReadOrAreIgnoredNeverCrash) {
  const std::vector<std::string> seeds{
      R"({"x":-10,"y":20,"width":400,"height":800,"monitor":"HDMI-1","alwaysOnTop":true,"maximised":true})",
      R"({"x":1,"y":2,"width":3,"height":4,"alwaysOnTop":false})",
  };
  for (const std::string& text : mutations(seeds, 20000)) {
    const auto geometry = parse_window_geometry(text);
    if (geometry) {
      EXPECT_EQ(parse_window_geometry(serialise_window_geometry(*geometry)), geometry);
    }
  }
  for (const std::string& text : {nested(100000), std::string(100000, '{'), std::string("\0\0\0", 3)}) {
    EXPECT_EQ(parse_window_geometry(text), std::nullopt);
  }
}

TEST(HostileStoredSecrets, MutatedSecretsParseOrAreRefusedWithoutTheirText) {
  const std::vector<std::string> seeds{R"({"token":"SECRETSECRET","expiresAt":"e","account":"a"})"};
  for (const std::string& text : mutations(seeds, 5000)) {
    const auto parsed = parse_credential(text);
    if (!parsed) {
      EXPECT_EQ(parsed.error().sentence.find("SECRET"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace velmaro
