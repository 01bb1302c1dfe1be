/*
 * Host connects the page to the window, tray, credential store, notifier, updater, autostart and
 * process facilities. Its constructor registers the host commands in commands_. The window's
 * callbacks for close, resize, hotkey, notification click and second launch funnel into a few
 * helpers that save geometry, hide the window or bring it forward, and emit events to the page.
 * Two pieces of state are kept between calls: the pending telephone link that deep_link_take
 * reads, and the hotkey problem sentence that hotkey_status reports. Geometry is saved before each
 * hide, quit and restart.
 */
#include "core/host.h"

#include <algorithm>
#include <utility>

#include "core/credential.h"
#include "core/log.h"
#include "core/page_rules.h"

namespace velmaro {
namespace {

constexpr std::string_view kAutostartFlag = "--autostart";

// Turns a Status into a command answer: its error on failure, or JSON null on success.
Result<json> answer_null(const Status& status) {
  if (!status) return status.error();
  return json(nullptr);
}

std::string_view permission_word(NotificationPermission permission) {
  switch (permission) {
    case NotificationPermission::Granted:
      return "granted";
    case NotificationPermission::Denied:
      return "denied";
    case NotificationPermission::Default:
      return "default";
  }
  return "default";
}

Error no_updater() {
  return fail("This edition of Velmaro is updated by the system's own app store, so it does not update itself.");
}

Error no_autostart() {
  return fail("This edition of Velmaro is started by the system's own app store, so it has no autostart switch.");
}

}  // namespace

Host::Host(HostSettings settings, HostFacilities facilities, TrayPresence& tray)
    : settings_(std::move(settings)), facilities_(facilities), tray_(tray) {
  register_commands();
}

void Host::bring_forward() { velmaro::bring_forward(facilities_.window); }

void Host::restore_geometry() { velmaro::restore_geometry(facilities_.window, settings_.geometry_file); }

void Host::save_geometry() { velmaro::save_geometry(facilities_.window, settings_.geometry_file); }

// Geometry is saved first because exit ends the process once the current event has been handled.
void Host::quit() {
  save_geometry();
  facilities_.process.exit(0);
}

// Closing hides the window rather than ending the process. A failed hide is only logged, because
// no caller is waiting for an answer.
void Host::on_close_request() {
  save_geometry();
  if (const Status hidden = facilities_.window.hide(); !hidden)
    log_failure("hiding the window", hidden.error().sentence);
}

void Host::on_resized() {
  const auto maximised = facilities_.window.is_maximised();
  // If the state cannot be read, it is reported as not maximised.
  facilities_.events.emit(kMaximisedEvent, maximised.value_or(false));
}

void Host::on_hotkey_pressed() {
  MainWindow& window = facilities_.window;
  // Each query that fails becomes none, so decide_toggle chooses using only what is known.
  const auto as_optional = [](const Result<bool>& answer) -> std::optional<bool> {
    if (!answer) return std::nullopt;
    return answer.value();
  };
  const auto visible = window.is_visible();
  const auto focused = window.is_focused();
  const auto minimised = window.is_minimised();
  if (decide_toggle(as_optional(visible), as_optional(focused), as_optional(minimised)) == ToggleAction::Hide) {
    save_geometry();
    if (const Status hidden = window.hide(); !hidden) log_failure("hiding the window", hidden.error().sentence);
    return;
  }
  bring_forward();
}

void Host::on_notification_clicked(const json& id, const json& extra) {
  bring_forward();
  facilities_.events.emit(kNotificationEvent, json{{"id", id}, {"extra", extra}});
}

void Host::register_hotkey(Hotkey* hotkey) {
  const auto combination = parse_key_combination(kSummonHotkey);
  if (!combination) {
    // Each failure stores a sentence, and hotkey_status reports the key as registered only while
    // no sentence is stored. Because the combination is checked first, a bad combination text is
    // reported even when no hotkey facility exists.
    hotkey_problem_.set(hotkey_problem_sentence(combination.error().sentence));
    return;
  }
  if (hotkey == nullptr) {
    hotkey_problem_.set(hotkey_problem_sentence("this desktop offers applications no system-wide keys"));
    return;
  }
  // The callback captures this, so the grab must not outlast the Host.
  const Status grabbed = hotkey->grab(combination.value(), [this] { on_hotkey_pressed(); });
  if (!grabbed) hotkey_problem_.set(hotkey_problem_sentence(grabbed.error().sentence));
}

void Host::hand_off(std::string link) {
  // The link is both stored for deep_link_take and emitted as an event, so it can reach the page
  // either way.
  pending_link_.set(link);
  bring_forward();
  facilities_.events.emit(kLinkEvent, link);
}

void Host::hand_off_links(const std::vector<std::string>& arguments) {
  for (std::string& link : telephone_links(arguments)) hand_off(std::move(link));
}

void Host::on_second_launch(const std::vector<std::string>& arguments) {
  // hand_off already brings the window forward for each link; the call below also shows the
  // running window when the new launch carried no link.
  hand_off_links(arguments);
  bring_forward();
}

// Example: started with [--autostart, tel:123, --debug], this gives [--debug] while the window is
// visible and [--debug, --autostart] while it is hidden. If visibility cannot be read, the window
// counts as visible.
std::vector<std::string> Host::restart_arguments() {
  std::vector<std::string> arguments;
  for (const std::string& argument : settings_.launch_arguments) {
    // A link was handed off when it arrived; carrying it again would offer the same call twice.
    if (argument == kAutostartFlag || telephone_link(argument)) continue;
    arguments.push_back(argument);
  }
  const auto visible = facilities_.window.is_visible();
  if (!visible.value_or(true)) arguments.emplace_back(kAutostartFlag);
  return arguments;
}

json Host::system_info() {
  const auto scale = facilities_.window.scale_factor();
  // The scale falls back to 1.0 when the window cannot report it.
  return json{{"app_version", settings_.version},
              {"os", settings_.os},
              {"arch", settings_.arch},
              {"webview", settings_.webview},
              {"dpi_scale", scale.value_or(1.0)}};
}

json Host::hotkey_status() const {
  const auto problem = hotkey_problem_.get();
  return json{{"key", kSummonHotkeyName},
              {"registered", !problem.has_value()},
              {"problem", problem ? json(*problem) : json(nullptr)}};
}

void Host::register_commands() {
  MainWindow& window = facilities_.window;
  const auto on_window = CommandThread::Window;

  // The window commands capture window by reference and report a failed Status as the command's
  // error through answer_null.
  commands_.add({"window_set_always_on_top", {{"on", ArgKind::Boolean}}, on_window},
                [&window](const json& args) { return answer_null(window.set_always_on_top(args["on"].get<bool>())); });
  commands_.add({"window_minimise", {}, on_window}, [&window](const json&) { return answer_null(window.minimise()); });
  commands_.add({"window_hide_to_tray", {}, on_window}, [&window](const json&) { return answer_null(window.hide()); });
  // Answers with the new state: true after maximising and false after restoring. A failed query or
  // change answers with its error instead.
  commands_.add({"window_toggle_maximise", {}, on_window}, [&window](const json&) -> Result<json> {
    const auto maximised = window.is_maximised();
    if (!maximised) return maximised.error();
    const Status changed = maximised.value() ? window.unmaximise() : window.maximise();
    if (!changed) return changed.error();
    return json(!maximised.value());
  });
  commands_.add({"window_is_maximised", {}, on_window},
                [&window](const json&) -> Result<json> { return json(window.is_maximised().value_or(false)); });
  commands_.add({"window_start_drag", {}, on_window},
                [&window](const json&) { return answer_null(window.begin_move_drag()); });
  // answers is false, because quit ends the process and the null returned here is never sent.
  commands_.add({"app_quit", {}, on_window, /*answers=*/false}, [this](const json&) -> Result<json> {
    quit();
    return json(nullptr);
  });
  commands_.add({"app_restart", {}, on_window, /*answers=*/false}, [this](const json&) -> Result<json> {
    // The arguments are taken from the launch arguments, minus --autostart and telephone links,
    // and --autostart is added back when the window is hidden now.
    const std::vector<std::string> arguments = restart_arguments();
    save_geometry();
    return answer_null(facilities_.process.restart(arguments));
  });

  commands_.add({"tray_set_badge", {{"count", ArgKind::UnsignedInt32}}, on_window},
                [this](const json& args) -> Result<json> {
                  // Each tray setter is followed by refresh so the change shows at once. The get<>
                  // calls are safe because the argument kinds have already been checked.
                  tray_.set_badge(args["count"].get<std::uint32_t>());
                  tray_.refresh();
                  return json(nullptr);
                });
  commands_.add({"tray_set_tooltip", {{"text", ArgKind::Text}}, on_window}, [this](const json& args) -> Result<json> {
    tray_.set_tooltip(args["text"].get<std::string>());
    tray_.refresh();
    return json(nullptr);
  });
  commands_.add({"tray_set_connection", {{"state", ArgKind::Text}}, on_window},
                [this](const json& args) -> Result<json> {
                  tray_.set_connection(args["state"].get<std::string>());
                  tray_.refresh();
                  return json(nullptr);
                });

  CredentialStore& credentials = facilities_.credentials;
  const auto on_worker = CommandThread::Worker;
  commands_.add({"credential_save", {{"cred", ArgKind::Credential}}, on_worker},
                [&credentials](const json& args) -> Result<json> {
                  const auto credential = credential_from_json(args["cred"]);
                  // The dereference holds because check_arguments already required the Credential
                  // kind, which checks the same three text members that credential_from_json
                  // reads.
                  return answer_null(credentials.save(serialise_credential(*credential)));
                });
  commands_.add({"credential_load", {}, on_worker}, [&credentials](const json&) -> Result<json> {
    // There are three outcomes. A store error passes through, a missing entry answers null, and a
    // stored secret that fails parse_credential answers with its refusal, which never quotes the
    // secret.
    const auto secret = credentials.load();
    if (!secret) return secret.error();
    if (!secret.value()) return json(nullptr);
    const auto credential = parse_credential(*secret.value());
    if (!credential) return credential.error();
    return json(credential_to_json(credential.value()));
  });
  commands_.add({"credential_clear", {}, on_worker},
                [&credentials](const json&) { return answer_null(credentials.clear()); });

  commands_.add({"deep_link_take", {}, on_window}, [this](const json&) -> Result<json> {
    // Answers the pending link held by pending_link_, or null when there is none.
    auto link = pending_link_.take();
    return link ? json(std::move(*link)) : json(nullptr);
  });
  commands_.add({"hotkey_status", {}, on_window}, [this](const json&) -> Result<json> { return hotkey_status(); });
  commands_.add({"system_info", {}, on_window}, [this](const json&) -> Result<json> { return system_info(); });
  // No package identity exists here, so the ordinary notification path always runs.
  commands_.add(
      {"desk_toast", {{"title", ArgKind::Text}, {"body", ArgKind::Text}, {"target", ArgKind::ToastTarget}}, on_window},
      [](const json&) -> Result<json> { return json(false); });

  Notifier& notifier = facilities_.notifier;
  // notify_request answers with the same current permission as notify_permission and asks nothing
  // more of the notifier.
  const auto permission = [&notifier](const json&) -> Result<json> {
    return json(std::string(permission_word(notifier.permission())));
  };
  commands_.add({"notify_permission", {}, on_window}, permission);
  commands_.add({"notify_request", {}, on_window}, permission);
  commands_.add(
      {"notify_send",
       {{"id", ArgKind::WholeNumber},
        {"title", ArgKind::Text},
        {"body", ArgKind::Text},
        {"sound", ArgKind::Text},
        {"extra", ArgKind::ObjectOrNull}},
       on_window},
      [&notifier](const json& args) {
        // id is passed on as JSON as it is. extra falls back to null when absent, which the
        // ObjectOrNull kind allows.
        return answer_null(notifier.send({args["id"], args["title"].get<std::string>(), args["body"].get<std::string>(),
                                          args["sound"].get<std::string>(), args.value("extra", json(nullptr))}));
      });

  // A null autostart or updater means this edition has no such facility, and each of those
  // commands answers with its fixed sentence instead.
  Autostart* autostart = facilities_.autostart;
  commands_.add({"autostart_enabled", {}, on_window}, [autostart](const json&) -> Result<json> {
    if (autostart == nullptr) return no_autostart();
    const auto enabled = autostart->enabled();
    if (!enabled) return enabled.error();
    return json(enabled.value());
  });
  commands_.add({"autostart_set", {{"on", ArgKind::Boolean}}, on_window},
                [autostart](const json& args) -> Result<json> {
                  if (autostart == nullptr) return no_autostart();
                  return answer_null(autostart->set(args["on"].get<bool>()));
                });

  // A look or a download can take the whole of its time limit, so neither holds up the window.
  Updater* updater = facilities_.updater;
  commands_.add({"update_check", {{"timeout_ms", ArgKind::WholeNumber}}, on_worker},
                [updater](const json& args) -> Result<json> {
                  if (updater == nullptr) return no_updater();
                  // timeout_ms is read as an int64_t; the WholeNumber check only guarantees a
                  // non-negative integer.
                  const auto found = updater->check(std::chrono::milliseconds(args["timeout_ms"].get<std::int64_t>()));
                  if (!found) return found.error();
                  // An empty result from check answers null; otherwise the release's version,
                  // notes and date are sent, with null for each optional one that is absent.
                  if (!found.value()) return json(nullptr);
                  const FoundRelease& release = *found.value();
                  return json{{"version", release.version},
                              {"notes", release.notes ? json(*release.notes) : json(nullptr)},
                              {"date", release.date ? json(*release.date) : json(nullptr)}};
                });
  commands_.add({"update_download", {{"version", ArgKind::Text}}, on_worker},
                [updater](const json& args) -> Result<json> {
                  if (updater == nullptr) return no_updater();
                  return answer_null(updater->download(args["version"].get<std::string>()));
                });
  // This runs on the window thread and does not answer, because a successful install ends in a
  // restart.
  commands_.add({"update_install", {{"version", ArgKind::Text}}, on_window, /*answers=*/false},
                [this, updater](const json& args) -> Result<json> {
                  if (updater == nullptr) return no_updater();
                  // Read before the swap: the relaunch comes back hidden exactly when the window is hidden now.
                  const std::vector<std::string> arguments = restart_arguments();
                  if (const Status installed = updater->install(args["version"].get<std::string>()); !installed) {
                    return installed.error();
                  }
                  save_geometry();
                  return answer_null(facilities_.process.restart(arguments));
                });

  commands_.add({"page_open", {{"url", ArgKind::Text}}, on_window}, [this](const json& args) -> Result<json> {
    const std::string url = args["url"].get<std::string>();
    // The address is checked against the portal origin and the dev-build flag before the browser
    // opens it; a refusal goes back to the page as the command's error.
    if (const Status allowed = check_page_address(url, settings_.portal_origin, settings_.dev_build); !allowed) {
      return allowed.error();
    }
    return answer_null(facilities_.pages.open(url));
  });
}

}  // namespace velmaro
