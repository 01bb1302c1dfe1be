#include "core/minisign.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/case_name.h"
#include "core/update_rules.h"
#include "core/update_test_files.h"

namespace velmaro {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::run_quietly;
using testing::shell_quoted;
using testing::write_file;

// Keys and signatures made by Debian's own minisign at test time, so the parser is held to what
// the real tool writes rather than to our idea of it.
class MinisignTool : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("velmaro-minisign-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (!testing::minisign_installed()) {
      tool_missing_ = true;
      return;
    }
    make_key("release");
    make_key("stranger");
    std::string installer;
    for (int i = 0; i < 200000; ++i) installer += static_cast<char>('A' + (i * 7) % 26);
    write_file(dir_ / "installer", installer);
    write_file(dir_ / "empty", "");
    sign("release", "installer", "installer.minisig", "version:0.2.0", false);
    sign("release", "installer", "installer.legacy.minisig", "version:0.2.0", true);
    sign("stranger", "installer", "installer.stranger.minisig", "version:0.2.0", false);
    sign("release", "empty", "empty.minisig", "timestamp:1700000000\tfile:empty\thashed", false);
  }

  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    if (tool_missing_) FAIL() << "minisign is not installed; scripts/setup.sh installs it.";
  }

  static void make_key(const std::string& name) {
    run_quietly("minisign -G -W -p " + shell_quoted(dir_ / (name + ".pub")) + " -s " +
                shell_quoted(dir_ / (name + ".key")));
  }

  static void sign(const std::string& key, const std::string& file, const std::string& out, const std::string& comment,
                   bool legacy) {
    run_quietly("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + shell_quoted(dir_ / (key + ".key")) +
                " -m " + shell_quoted(dir_ / file) + " -x " + shell_quoted(dir_ / out) + " -t '" + comment + "'");
  }

  static minisign::PublicKey key(const std::string& name) {
    const auto parsed = minisign::parse_public_key(read_file(dir_ / (name + ".pub")));
    EXPECT_TRUE(parsed) << parsed.error().sentence;
    return parsed.value_or({});
  }

  static std::string text(const std::string& name) { return read_file(dir_ / name); }
  static fs::path path(const std::string& name) { return dir_ / name; }

  static std::vector<std::uint8_t> bytes(const std::string& name) {
    const std::string t = text(name);
    return {t.begin(), t.end()};
  }

  static std::string base64(const std::string& name) {
    const fs::path out = dir_ / (name + ".b64");
    run_quietly("base64 -w0 " + shell_quoted(dir_ / name) + " > " + shell_quoted(out));
    return read_file(out);
  }

  static inline fs::path dir_;
  static inline bool tool_missing_ = false;
};

TEST_F(MinisignTool, PublicKeyReadsTheSameInEveryFormTheToolAndTheBuildUse) {
  const std::string file = text("release.pub");
  const std::string line = file.substr(file.find('\n') + 1);
  const auto from_file = minisign::parse_public_key(file);
  const auto from_base64 = minisign::parse_public_key(base64("release.pub"));
  const auto from_line = minisign::parse_public_key(line);
  ASSERT_TRUE(from_file && from_base64 && from_line);
  EXPECT_EQ(base64("release.pub").size(), 152u);
  EXPECT_EQ(from_base64.value().key, from_file.value().key);
  EXPECT_EQ(from_line.value().key_id, from_file.value().key_id);
  // The tool prints the key id in its comment line; ours must read it the same way.
  EXPECT_NE(file.find(minisign::key_id_text(from_file.value().key_id)), std::string::npos);
}

TEST_F(MinisignTool, MalformedPublicKeysAreRefusedWithASentence) {
  const std::string line = text("release.pub").substr(text("release.pub").find('\n') + 1);
  for (const std::string& bad : std::vector<std::string>{"", std::string("not base64 at all"), line.substr(0, 40),
                                                         "untrusted comment: x\n", std::string(20000, 'A')}) {
    const auto parsed = minisign::parse_public_key(bad);
    ASSERT_FALSE(parsed) << bad;
    EXPECT_NE(parsed.error().sentence.find("signature"), std::string::npos);
  }
}

TEST_F(MinisignTool, AGoodPrehashedSignatureVerifiesInMemoryAndOnDisk) {
  const auto signature = minisign::parse_signature(text("installer.minisig"));
  ASSERT_TRUE(signature) << signature.error().sentence;
  EXPECT_TRUE(signature.value().prehashed);
  EXPECT_EQ(signature.value().trusted_comment, "version:0.2.0");
  const Status in_memory = minisign::verify(key("release"), signature.value(), bytes("installer"));
  EXPECT_TRUE(in_memory) << in_memory.error().sentence;
  const Status on_disk = minisign::verify_file(key("release"), signature.value(), path("installer"));
  EXPECT_TRUE(on_disk) << on_disk.error().sentence;
}

TEST_F(MinisignTool, AnEmptyFileSignedWithTheToolsDefaultCommentVerifies) {
  const auto signature = minisign::parse_signature(text("empty.minisig"));
  ASSERT_TRUE(signature);
  EXPECT_TRUE(minisign::verify_file(key("release"), signature.value(), path("empty")));
  EXPECT_EQ(minisign::signed_version(signature.value().trusted_comment), std::nullopt);
}

TEST_F(MinisignTool, TheSignatureMayArriveAsTheBase64OfItsFile) {
  const auto signature = minisign::parse_signature(base64("installer.minisig"));
  ASSERT_TRUE(signature) << signature.error().sentence;
  EXPECT_TRUE(minisign::verify(key("release"), signature.value(), bytes("installer")));
}

struct Refusal {
  std::string name;
  // Builds the case from the real tool's output: the signature text, the file on disk, the key.
  std::function<void(std::string& signature, std::string& file, std::string& key)> make;
  std::string sentence_part;
};

class RefusedRelease : public MinisignTool, public ::testing::WithParamInterface<Refusal> {};

std::string replace_line(const std::string& text, std::size_t index, const std::string& with) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines.at(index) = with;
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST_P(RefusedRelease, IsNeverVerifiedAndSaysSignature) {
  std::string signature_text = text("installer.minisig");
  std::string file = "installer";
  std::string key_name = "release";
  GetParam().make(signature_text, file, key_name);

  const auto signature = minisign::parse_signature(signature_text);
  const Status verdict =
      signature ? minisign::verify_file(key(key_name), signature.value(), path(file)) : Status(signature.error());
  ASSERT_FALSE(verdict);
  EXPECT_NE(verdict.error().sentence.find(GetParam().sentence_part), std::string::npos) << verdict.error().sentence;
  EXPECT_NE(verdict.error().sentence.find("signature"), std::string::npos) << verdict.error().sentence;
}

INSTANTIATE_TEST_SUITE_P(
    MadeByTheTool, RefusedRelease,
    ::testing::Values(
        Refusal{"signed_with_another_key",
                [](std::string& s, std::string&, std::string&) {
                  s = read_file(MinisignTool::path("installer.stranger.minisig"));
                },
                "another key"},
        Refusal{"checked_against_another_key", [](std::string&, std::string&, std::string& k) { k = "stranger"; },
                "another key"},
        Refusal{"tampered_file",
                [](std::string&, std::string& f, std::string&) {
                  std::string bytes = read_file(MinisignTool::path("installer"));
                  bytes[bytes.size() / 2] ^= 0x01;
                  write_file(MinisignTool::path("installer.tampered"), bytes);
                  f = "installer.tampered";
                },
                "does not match the downloaded file"},
        Refusal{"file_cut_short",
                [](std::string&, std::string& f, std::string&) {
                  const std::string bytes = read_file(MinisignTool::path("installer"));
                  write_file(MinisignTool::path("installer.short"), bytes.substr(0, bytes.size() - 1));
                  f = "installer.short";
                },
                "does not match the downloaded file"},
        Refusal{"legacy_form",
                [](std::string& s, std::string&, std::string&) {
                  s = read_file(MinisignTool::path("installer.legacy.minisig"));
                },
                "legacy form"},
        Refusal{"trusted_comment_edited",
                [](std::string& s, std::string&, std::string&) {
                  s = replace_line(s, 2, "trusted comment: version:9.9.9");
                },
                "trusted comment"},
        Refusal{
            "truncated_signature_line",
            [](std::string& s, std::string&, std::string&) { s = replace_line(s, 1, "RUTd8b5F2O+NkUto+TEoCfgC40kh9"); },
            "not a minisign signature file"},
        Refusal{"not_base64",
                [](std::string& s, std::string&, std::string&) { s = replace_line(s, 1, std::string(100, '!')); },
                "not a minisign signature file"},
        Refusal{"global_signature_missing",
                [](std::string& s, std::string&, std::string&) { s = s.substr(0, s.rfind('\n', s.size() - 2) + 1); },
                "not a minisign signature file"},
        Refusal{"unknown_algorithm",
                [](std::string& s, std::string&, std::string&) {
                  std::string l = s.substr(s.find('\n') + 1);
                  l = l.substr(0, l.find('\n'));
                  l[1] = 'X';  // "RU…" → "RX…": the algorithm bytes are no longer "ED"
                  s = replace_line(s, 1, l);
                },
                "not a minisign signature file"},
        Refusal{"empty_text", [](std::string& s, std::string&, std::string&) { s.clear(); },
                "not a minisign signature file"},
        Refusal{"random_text", [](std::string& s, std::string&, std::string&) { s = "hello"; },
                "not a minisign signature file"}),
    testing::CaseName());

TEST_F(MinisignTool, AStrangersSignatureWearingTheReleaseKeyIdStillFails) {
  auto forged = minisign::parse_signature(text("installer.stranger.minisig"));
  ASSERT_TRUE(forged);
  forged.value().key_id = key("release").key_id;
  const Status verdict = minisign::verify_file(key("release"), forged.value(), path("installer"));
  ASSERT_FALSE(verdict);
  EXPECT_NE(verdict.error().sentence.find("signature"), std::string::npos);
}

TEST_F(MinisignTool, TheSignedVersionMustBeTheOfferedOne) {
  const auto signature = minisign::parse_signature(text("installer.minisig"));
  ASSERT_TRUE(signature);
  EXPECT_TRUE(check_signed_version(signature.value().trusted_comment, "0.2.0"));
  const Status older_offered_as_newer = check_signed_version(signature.value().trusted_comment, "0.3.0");
  ASSERT_FALSE(older_offered_as_newer);
  EXPECT_EQ(older_offered_as_newer.error().sentence,
            "The update's signature is for version 0.2.0, not the 0.3.0 the update service offered.");
}

struct Comment {
  std::string name;
  std::string trusted_comment;
  std::optional<std::string> version;
};

class SignedVersion : public ::testing::TestWithParam<Comment> {};

TEST_P(SignedVersion, IsTheOneVersionWord) {
  EXPECT_EQ(minisign::signed_version(GetParam().trusted_comment), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Comments, SignedVersion,
                         ::testing::Values(Comment{"alone", "version:1.2.3", "1.2.3"},
                                           Comment{"among_the_tools_words",
                                                   "timestamp:1700000000\tfile:velmaro\tversion:1.2.3", "1.2.3"},
                                           Comment{"none", "timestamp:1700000000\tfile:velmaro", std::nullopt},
                                           Comment{"empty_value", "version:", std::nullopt},
                                           Comment{"two_disagreeing", "version:1.2.3 version:9.0.0", std::nullopt},
                                           Comment{"inside_another_word", "myversion:1.2.3", std::nullopt}),
                         testing::CaseName());

}  // namespace
}  // namespace velmaro
