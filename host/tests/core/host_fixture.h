#pragma once

#include <gtest/gtest.h>

#include "core/fakes.h"
#include "core/host.h"
#include "core/log.h"

namespace velmaro::testing {

// A host over fake facilities, with its log captured.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_log_sink([this](std::string_view line) { log.emplace_back(line); });
    presence.attach(&tray);
  }
  void TearDown() override { set_log_sink(nullptr); }

  HostSettings settings(Distribution distribution = Distribution::Direct) {
    HostSettings s;
    s.version = "0.1.0";
    s.portal_origin = "http://127.0.0.1:3000";
    s.distribution = distribution;
    s.os = "linux";
    s.arch = "x86_64";
    s.webview = "WebKitGTK";
    s.geometry_file = dir.path() / "com.velmaro.desk" / "window.json";
    s.launch_arguments = {"--autostart", "tel:+15550100", "--verbose"};
    return s;
  }

  HostFacilities facilities(bool with_autostart = true) {
    HostFacilities f{window, events, credentials, notifier, pages, process};
    f.autostart = with_autostart ? &autostart : nullptr;
    return f;
  }

  Result<json> run(Host& host, std::string_view name, json args = json::object()) {
    return host.commands().dispatch(name, args);
  }

  TempDir dir;
  FakeWindow window;
  FakeEvents events;
  FakeCredentials credentials;
  FakeNotifier notifier;
  FakePages pages;
  FakeProcess process;
  FakeAutostart autostart;
  FakeTray tray;
  TrayPresence presence{{RgbaImage{2, 2, std::vector<std::uint8_t>(16, 9)}}};
  std::vector<std::string> log;
};

}  // namespace velmaro::testing
