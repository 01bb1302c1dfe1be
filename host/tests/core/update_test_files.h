#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// Files and shell commands for the tests that sign releases with Debian's minisign.
namespace velmaro::testing {

inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string shell_quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Runs `command` through the shell, quietly; its own redirections still apply.
inline void run_quietly(const std::string& command) {
  ASSERT_EQ(std::system(("{ " + command + "; } >/dev/null 2>&1 </dev/null").c_str()), 0) << command;
}

inline bool minisign_installed() { return std::system("command -v minisign >/dev/null 2>&1") == 0; }

}  // namespace velmaro::testing
