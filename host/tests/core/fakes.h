/*
 * Test doubles for the host's platform facilities. Each fake answers from public fields the test
 * sets beforehand and records what the code under test asked of it, so a test arranges state, runs
 * the portable code and then inspects the fields. FakeWindow logs each method name into calls and
 * fails those named in failing, leaving its state unchanged; the other fakes fail through an
 * optional sentence or flag where they can fail at all. TempDir gives each test its own folder,
 * deleted when it goes out of scope.
 */
#pragma once

// Stand-ins for the facilities, recording what the portable rules asked of them.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/autostart.h"
#include "core/credential_store.h"
#include "core/desktop.h"
#include "core/hotkey.h"
#include "core/notifier.h"
#include "core/tray.h"
#include "core/window.h"

namespace velmaro::testing {

// A window whose answers are set by the test; a question or change named in `failing` fails.
struct FakeWindow : MainWindow {
  bool visible = true;
  bool focused = true;
  bool minimised = false;
  bool maximised = false;
  bool on_top = false;
  WindowPosition position{100, 200};
  WindowSize size{380, 820};
  std::optional<std::string> monitor = std::string("HDMI-1");
  std::vector<ScreenRect> screens{{0, 0, 1920, 1080}};
  double scale = 1.0;
  // Method names to refuse; a listed name makes that change or question return the sentence
  // "<name> refused".
  std::vector<std::string> failing;
  // Each call, refused or not, is appended here in order, so called can confirm a method was tried
  // even when it failed.
  std::vector<std::string> calls;

  // The call is recorded before failing is checked, so a refused call still shows up in calls.
  bool fails(const std::string& name) {
    calls.push_back(name);
    for (const auto& f : failing) {
      if (f == name) return true;
    }
    return false;
  }
  // Used by changes that have no field to update, such as centre and begin_move_drag.
  Status change(const std::string& name) {
    if (fails(name)) return fail(name + " refused");
    return {};
  }
  template <class T>
  Result<T> answer(const std::string& name, T value) {
    if (fails(name)) return fail(name + " refused");
    return value;
  }

  Status show() override {
    // A refused change returns before touching its field, so the fake keeps its earlier state;
    // each change below follows the same pattern.
    if (fails("show")) return fail("show refused");
    visible = true;
    return {};
  }
  Status hide() override {
    if (fails("hide")) return fail("hide refused");
    visible = false;
    return {};
  }
  Status minimise() override {
    if (fails("minimise")) return fail("minimise refused");
    minimised = true;
    return {};
  }
  Status unminimise() override {
    if (fails("unminimise")) return fail("unminimise refused");
    minimised = false;
    return {};
  }
  Status focus() override {
    if (fails("focus")) return fail("focus refused");
    focused = true;
    return {};
  }
  Status maximise() override {
    if (fails("maximise")) return fail("maximise refused");
    maximised = true;
    return {};
  }
  Status unmaximise() override {
    if (fails("unmaximise")) return fail("unmaximise refused");
    maximised = false;
    return {};
  }
  Status set_always_on_top(bool on) override {
    if (fails("set_always_on_top")) return fail("set_always_on_top refused");
    on_top = on;
    return {};
  }
  Status set_client_size(WindowSize s) override {
    if (fails("set_client_size")) return fail("set_client_size refused");
    size = s;
    return {};
  }
  Status move_outer(WindowPosition p) override {
    if (fails("move_outer")) return fail("move_outer refused");
    position = p;
    return {};
  }
  Status centre() override { return change("centre"); }
  Status begin_move_drag() override { return change("begin_move_drag"); }

  Result<bool> is_visible() override { return answer("is_visible", visible); }
  Result<bool> is_focused() override { return answer("is_focused", focused); }
  Result<bool> is_minimised() override { return answer("is_minimised", minimised); }
  Result<bool> is_maximised() override { return answer("is_maximised", maximised); }
  Result<bool> is_always_on_top() override { return answer("is_always_on_top", on_top); }
  Result<WindowPosition> outer_position() override { return answer("outer_position", position); }
  Result<WindowSize> client_size() override { return answer("client_size", size); }
  Result<std::optional<std::string>> current_monitor_name() override { return answer("current_monitor_name", monitor); }
  Result<std::vector<ScreenRect>> monitors() override { return answer("monitors", screens); }
  Result<double> scale_factor() override { return answer("scale_factor", scale); }

  // A linear search over calls; a name called several times still only needs one match.
  bool called(const std::string& name) const {
    for (const auto& c : calls) {
      if (c == name) return true;
    }
    return false;
  }
};

struct FakeEvents : EventSink {
  // Each emitted event with its payload, kept in emission order.
  std::vector<std::pair<std::string, json>> emitted;
  void emit(std::string_view event, const json& payload) override { emitted.emplace_back(std::string(event), payload); }
};

struct FakeCredentials : CredentialStore {
  // The last saved text, or empty when nothing was saved or after clear.
  std::optional<std::string> secret;
  // When set, save, load and clear all fail with this sentence and leave secret untouched.
  std::optional<std::string> failure;
  Status save(std::string_view text) override {
    if (failure) return fail(*failure);
    secret = std::string(text);
    return {};
  }
  Result<std::optional<std::string>> load() override {
    if (failure) return fail(*failure);
    return secret;
  }
  Status clear() override {
    if (failure) return fail(*failure);
    secret.reset();
    return {};
  }
};

struct FakeNotifier : Notifier {
  // Returned by every permission call; send records notifications without consulting it.
  NotificationPermission answer = NotificationPermission::Granted;
  std::vector<DesktopNotification> sent;
  NotificationPermission permission() override { return answer; }
  Status send(const DesktopNotification& n) override {
    sent.push_back(n);
    return {};
  }
};

struct FakePages : PageOpener {
  std::vector<std::string> opened;
  Status open(std::string_view url) override {
    opened.emplace_back(url);
    return {};
  }
};

struct FakeProcess : Process {
  std::optional<int> exit_code;
  std::optional<std::vector<std::string>> restarted_with;
  // Only records the code, so the test process keeps running after the code under test asks to
  // exit.
  void exit(int code) override { exit_code = code; }
  Status restart(const std::vector<std::string>& arguments) override {
    restarted_with = arguments;
    return {};
  }
};

struct FakeAutostart : Autostart {
  bool on = false;
  // Reports the last value passed to set; neither method can fail.
  Result<bool> enabled() override { return on; }
  Status set(bool value) override {
    on = value;
    return {};
  }
};

struct FakeTray : Tray {
  std::vector<std::string> tooltips;
  std::vector<std::vector<RgbaImage>> pictures;
  // When true, set_picture fails and records nothing; set_tooltip cannot fail.
  bool picture_fails = false;
  Status set_tooltip(std::string_view text) override {
    tooltips.emplace_back(text);
    return {};
  }
  Status set_picture(const std::vector<RgbaImage>& sizes) override {
    if (picture_fails) return fail("the panel refused the picture");
    pictures.push_back(sizes);
    return {};
  }
};

struct FakeHotkey : Hotkey {
  // When set, grab fails with this sentence and keeps any earlier combination and callback.
  std::optional<std::string> refusal;
  // The stored callback, so a test can simulate a key press by calling it.
  std::function<void()> press;
  KeyCombination grabbed;
  Status grab(const KeyCombination& combination, std::function<void()> on_press) override {
    if (refusal) return fail(*refusal);
    grabbed = combination;
    press = std::move(on_press);
    return {};
  }
};

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    // The process id plus a per-process counter keep folder names apart between test processes and
    // between folders made in one run; remove_all first clears any leftover folder with the same
    // name.
    path_ = std::filesystem::temp_directory_path() /
            ("velmaro-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload of remove_all reports failures here instead of throwing, so the
    // destructor cannot throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  // A function-local static, so one count is shared by every TempDir in the process and starts at
  // zero on first use.
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

}  // namespace velmaro::testing
