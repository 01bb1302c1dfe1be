/*
 * Hosts the UI in a WebKitGTK view. The constructor builds a private website data manager and web
 * context, registers the app scheme, and connects the view's signals to static handlers. Each
 * handler gets this WebView as its user data. serve() answers app requests from the embedded asset
 * table. Navigation, new windows, permission prompts and the context menu are filtered so the
 * window stays on the UI's origin, and outside web addresses go to options_.open_outside.
 * Downloads land in the user's download folder under cleaned, non-clashing names. A crashed page
 * process is reloaded a bounded number of times, and an optional start-up probe reports paint
 * timings to stdout.
 */
#include "platform/linux/web_view.h"

#include <libsoup/soup.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/json_input.h"
#include "core/log.h"

namespace velmaro::linux_host {
namespace {

// After this many crashes, each within kCrashWindowUs of the one before, the next crash leaves the
// page unloaded instead of reloading it.
constexpr int kMaxCrashReloads = 3;
// Sixty seconds in microseconds, the unit g_get_monotonic_time uses.
constexpr gint64 kCrashWindowUs = 60 * G_USEC_PER_SEC;

// substr clamps to the text's length, so a prefix longer than the text compares unequal instead of
// throwing.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Answers a custom-scheme request with the whole of body as a memory stream, the given status and
// type, and the fixed headers below; the same policy header goes on every answer, errors included.
void finish_with(WebKitURISchemeRequest* request, guint status, const char* reason, GBytes* body,
                 const char* content_type, const std::string& policy) {
  auto stream = adopt(g_memory_input_stream_new_from_bytes(body));
  // The declared length is the exact byte count of body.
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The headers replace the response's own, content type included.
  soup_message_headers_append(headers, "Content-Type", content_type);
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Referrer-Policy", "no-referrer");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A download's suggested name reduced to a plain file name: no folders, no hidden files, no
// control characters.
std::string safe_file_name(const char* suggested) {
  // A suggestion such as x/y\.notes.txt is cut after its last slash of either kind to .notes.txt,
  // and control bytes are dropped. Leading dots and spaces then go, giving notes.txt.
  std::string name = text_of(suggested);
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string clean;
  for (const char c : name) {
    // Bytes below 0x20 and DEL are dropped; bytes of 0x80 and up are kept, so UTF-8 names survive.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  }
  while (!clean.empty() && (clean.front() == '.' || clean.front() == ' ')) clean.erase(0, 1);
  // A name that cleans down to nothing is saved as download.
  return clean.empty() ? std::string("download") : clean;
}

std::string unique_path(const std::string& folder, const std::string& name) {
  // A dot at position 0 counts as no extension. archive.tar.gz splits at its last dot into
  // archive.tar and .gz, so a clash becomes archive.tar (1).gz.
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  CharPtr first(g_build_filename(folder.c_str(), name.c_str(), nullptr));
  std::string path = first.get();
  // Tries the name, then stem (1)ext, stem (2)ext and so on while the path exists, e.g. report.pdf
  // then report (1).pdf. The numbering stops at (999) and the last path built is returned.
  for (int n = 1; g_file_test(path.c_str(), G_FILE_TEST_EXISTS) != FALSE && n < 1000; ++n) {
    const std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    CharPtr next(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    path = next.get();
  }
  return path;
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  // The XDG download folder when one is configured, otherwise Downloads in the home folder.
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  CharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  const std::string folder = downloads != nullptr ? downloads : fallback.get();
  // Any folder this has to create gets owner-only permission bits.
  g_mkdir_with_parents(folder.c_str(), 0700);
  // The name is cleaned before the clash check, so the check sees the name that will actually be
  // written.
  const std::string path = unique_path(folder, safe_file_name(suggested));
  CharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  // The destination is given as a file URI, hence the conversion of the path.
  webkit_download_set_destination(download, uri.get());
  // TRUE tells WebKit the destination has been decided here.
  return TRUE;
}

void on_download_failed(WebKitDownload*, GError* error, gpointer) {
  // WebKit's own message when it gives one.
  log_failure("saving a download", error != nullptr ? error->message : "unknown error");
}

}  // namespace

std::string origin_of(const std::string& uri) {
  const std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string::npos) return {};
  const std::size_t path = uri.find_first_of("/?#", scheme_end + 3);
  // When nothing follows the host, path is npos and the whole address is the origin.
  return uri.substr(0, path);
}

WebView::WebView(WebViewOptions options) : options_(std::move(options)) {
  // The data manager keeps cookies and storage under the given folders, and the context built on
  // it serves this view alone.
  data_manager_ = adopt(webkit_website_data_manager_new("base-data-directory", options_.data_dir.c_str(),
                                                        "base-cache-directory", options_.cache_dir.c_str(), nullptr));
  context_ = adopt(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  // The UI is one document served from memory; a browser's page and resource caches only cost memory.
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // App requests go to on_app_request with this as user data; the null destroy notify means the
  // context never frees this.
  webkit_web_context_register_uri_scheme(context_.get(), kAppScheme, on_app_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  // As a secure scheme, app pages are treated like https pages; CORS-enabled lets them make fetch
  // requests to the scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
  g_signal_connect(context_.get(), "download-started", G_CALLBACK(on_download_started), this);
  // Automation is allowed, and automation-started handled, only when the options ask for it.
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  content_manager_ = adopt(webkit_user_content_manager_new());

  // Developer tools and console output to stdout are on only in development builds. Page cache,
  // swipe navigation, script-opened windows and HTML5 databases are off.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", options_.dev_build ? TRUE : FALSE, "enable-back-forward-navigation-gestures", FALSE,
      "enable-page-cache", FALSE, "javascript-can-open-windows-automatically", FALSE, "enable-html5-database", FALSE,
      "enable-write-console-messages-to-stdout", options_.dev_build ? TRUE : FALSE, nullptr);
  // The view is built on this context and content manager, with the settings passed as a property;
  // the local reference to them is dropped right after.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       content_manager_.get(), "settings", settings, "is-controlled-by-automation",
                                       options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  // ref_sink turns the new widget's floating reference into this object's own, which the
  // destructor gives back.
  g_object_ref_sink(view_);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_process_terminated), this);
  // The start-up probe is wired only when VELMARO_STARTUP_PROBE is set and non-empty; its value
  // becomes the awaited selector.
  if (const char* probe = g_getenv("VELMARO_STARTUP_PROBE"); probe != nullptr && *probe != '\0') {
    probe_selector_ = probe;
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  }
}

WebView::~WebView() {
  // Handlers are disconnected first because their user data is this; a later callback would
  // otherwise reach a destroyed object.
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(context_.get(), this);
  g_object_unref(view_);
}

// Also decides which origin allowed_navigation and showing_ui accept.
std::string WebView::ui_origin() const { return options_.dev_build ? kDevServerOrigin : kAppOrigin; }

bool WebView::showing_ui() const { return origin_of(text_of(webkit_web_view_get_uri(view_))) == ui_origin(); }

void WebView::load() { webkit_web_view_load_uri(view_, (ui_origin() + "/").c_str()); }

void WebView::on_app_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<WebView*>(self)->serve(request);
}

void WebView::serve(WebKitURISchemeRequest* request) {
  const std::string uri = text_of(webkit_uri_scheme_request_get_uri(request));
  const EmbeddedAsset* asset = nullptr;
  if (origin_of(uri) == kAppOrigin)
    asset = find_asset(options_.assets, text_of(webkit_uri_scheme_request_get_path(request)));
  if (asset == nullptr) {
    static constexpr char kMissing[] = "Not found";
    // sizeof counts the terminating NUL, hence the minus one.
    BytesPtr body(g_bytes_new_static(kMissing, sizeof kMissing - 1));
    finish_with(request, 404, "Not Found", body.get(), "text/plain; charset=utf-8", options_.content_security_policy);
    return;
  }
  // An asset whose bytes cannot be recovered is logged and answered with an empty 500.
  auto data = decompress(*asset);
  if (!data) {
    log_failure("serving " + std::string(asset->path), "its embedded copy is damaged");
    BytesPtr body(g_bytes_new_static("", 0));
    finish_with(request, 500, "Internal Server Error", body.get(), "text/plain; charset=utf-8",
                options_.content_security_policy);
    return;
  }
  // The text moves to the heap so it outlives this call, since WebKit may read the stream after
  // serve returns.
  auto owned = std::make_unique<std::string>(std::move(*data));
  const char* bytes = owned->data();
  const std::size_t size = owned->size();
  // The GBytes owns the text from here and frees it when WebKit is done with the stream.
  BytesPtr body(g_bytes_new_with_free_func(
      bytes, size, [](gpointer text) { delete static_cast<std::string*>(text); }, owned.release()));
  const std::string type(asset->mime_type);
  finish_with(request, 200, "OK", body.get(), type.c_str(), options_.content_security_policy);
}

bool WebView::allowed_navigation(const std::string& uri) const {
  // The UI's own origin, plus blob:, about: and data: addresses, may load in the view;
  // on_decide_policy refuses the rest.
  if (origin_of(uri) == ui_origin()) return true;
  // Frames the UI makes itself: fax pages and previews from blob: addresses, empty documents.
  return starts_with(uri, "blob:") || starts_with(uri, "about:") || starts_with(uri, "data:");
}

gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
  auto* web = static_cast<WebView*>(self);
  // Response decisions return FALSE so WebKit applies its default handling to them.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = text_of(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  // Only plain navigations can be allowed; a new-window action is ignored even for an allowed
  // address, so the UI never gets a second view.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && web->allowed_navigation(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Anything else is a page of the wider web: it opens in the person's browser, never inside the
  // window that holds the session and the host's commands.
  webkit_policy_decision_ignore(decision);
  const bool web_page = starts_with(uri, "https://") || starts_with(uri, "http://") || starts_with(uri, "mailto:");
  // Only http, https and mailto addresses reached through a user gesture, with a handler set,
  // leave the application; anything else refused is just logged.
  if (web_page && webkit_navigation_action_is_user_gesture(action) != FALSE && web->options_.open_outside) {
    web->options_.open_outside(uri);
  } else {
    log_note("kept the window on its own page instead of opening another address");
  }
  // TRUE on every path tells WebKit the decision was made here.
  return TRUE;
}

// Returning no widget refuses every request for a new view, such as one from window.open.
GtkWidget* WebView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean WebView::on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Reading the clipboard follows a person's own paste; every other prompt (notifications,
  // location, camera) has a host command in its place or no use here.
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    // Allowing it here leaves the actual read to the page's own clipboard call.
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  // TRUE marks the request as handled, so WebKit applies no default of its own.
  return TRUE;
}

gboolean WebView::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                  gpointer self) {
  // Development builds keep WebKit's full menu, inspector included.
  if (static_cast<WebView*>(self)->options_.dev_build) return FALSE;
  // Editing only: reloading, navigating or inspecting the application's own page is not a thing
  // people should meet in a desktop app.
  static constexpr WebKitContextMenuAction kKept[] = {
      WEBKIT_CONTEXT_MENU_ACTION_COPY,
      WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
      WEBKIT_CONTEXT_MENU_ACTION_DELETE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
      WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
      WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
      WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
  };
  // Removing items changes the menu's own list, so the walk runs over a copy.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* node = items; node != nullptr; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    // An item stays when it is a separator or its stock action is one of kKept.
    bool keep = webkit_context_menu_item_is_separator(item) != FALSE;
    for (const auto kept : kKept) keep = keep || action == kept;
    if (!keep) webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  // Separators left at either end, or doubled, after the removals.
  GList* left = webkit_context_menu_get_items(menu);
  // Leading separators are removed one at a time, re-reading the list after each removal.
  while (left != nullptr && webkit_context_menu_item_is_separator(static_cast<WebKitContextMenuItem*>(left->data))) {
    webkit_context_menu_remove(menu, static_cast<WebKitContextMenuItem*>(left->data));
    left = webkit_context_menu_get_items(menu);
  }
  // TRUE when nothing is left, so no empty menu appears; FALSE lets WebKit show what remains.
  if (webkit_context_menu_get_n_items(menu) == 0) return TRUE;
  return FALSE;
}

void WebView::on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* web = static_cast<WebView*>(self);
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "it crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it ran out of memory"
                                                                         : "it was ended";
  log_failure("drawing the window (the page's process ended)", why);
  const gint64 now = g_get_monotonic_time();
  // The count grows when this crash came within the window of the previous one, and restarts at 1
  // otherwise. Crashes at 0, 50, 100 and 150 seconds count 1 to 4, so the fourth is not reloaded.
  // A crash 61 seconds after the last counts 1 again.
  web->recent_crashes_ = now - web->last_crash_ < kCrashWindowUs ? web->recent_crashes_ + 1 : 1;
  web->last_crash_ = now;
  // A page that keeps dying is left blank rather than reloaded in a loop.
  if (web->recent_crashes_ <= kMaxCrashReloads) webkit_web_view_reload(view);
}

// The start-up benchmark's probe (bench/host): once the document has loaded, the page is asked
// every 10 ms, from a world of its own, for its first contentful paint and for when the awaited
// screen appeared; both go to stdout as one JSON line of epoch milliseconds. Nothing of the page
// is read beyond that, and nothing runs unless the variable is set.
void WebView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* web = static_cast<WebView*>(self);
  // Only the first finished load starts the probe: a non-zero deadline marks it as started, so
  // reloads after a crash do not restart it.
  if (event != WEBKIT_LOAD_FINISHED || web->probe_deadline_ != 0) return;
  // The probe gives up 60 seconds after that first load finishes.
  web->probe_deadline_ = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  // The first poll runs at once; its G_SOURCE_REMOVE result has no meaning on this direct call.
  poll_startup_probe(self);
}

gboolean WebView::poll_startup_probe(gpointer self) {
  auto* web = static_cast<WebView*>(self);
  // The selector goes through JSON encoding with ASCII escaping and invalid UTF-8 replaced, so
  // quotes in it become part of one JavaScript string literal, not code.
  const std::string script =
      "(() => { const p = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');"
      " const seen = document.querySelector(" +
      json(web->probe_selector_).dump(-1, ' ', true, json::error_handler_t::replace) +
      ") ? performance.timeOrigin + performance.now() : 0;"
      " return JSON.stringify({ first_paint_epoch_ms: p ? performance.timeOrigin + p.startTime : 0,"
      " seen_epoch_ms: seen }); })()";
  // Runs in a script world named velmaro-startup-probe, apart from the page's scripts; the reply
  // comes to on_startup_probe.
  webkit_web_view_evaluate_javascript(web->view_, script.c_str(), static_cast<gssize>(script.size()),
                                      "velmaro-startup-probe", nullptr, nullptr, on_startup_probe, self);
  // The timer that called this does not repeat. on_startup_probe schedules the next poll only
  // after each reply, so at most one evaluation is pending.
  return G_SOURCE_REMOVE;
}

void WebView::on_startup_probe(GObject* view, GAsyncResult* result, gpointer self) {
  auto* web = static_cast<WebView*>(self);
  // Errors are not kept; a failed evaluation leaves text empty.
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  std::string text;
  if (value != nullptr) {
    CharPtr raw(jsc_value_to_string(value));
    text = text_of(raw.get());
    g_object_unref(value);
  }
  const auto report = parse_json(text);
  // Complete only when both times are positive; the script returns 0 for a paint or screen not
  // seen yet.
  const bool complete = report && report->is_object() && report->value("first_paint_epoch_ms", 0.0) > 0 &&
                        report->value("seen_epoch_ms", 0.0) > 0;
  // Exactly one line is printed, the page's JSON once complete or {} after the deadline, and
  // polling then stops.
  if (complete || g_get_monotonic_time() > web->probe_deadline_) {
    std::printf("%s\n", complete ? text.c_str() : "{}");
    std::fflush(stdout);
    return;
  }
  // Otherwise the next poll runs in 10 ms.
  g_timeout_add(10, poll_startup_probe, self);
}

void WebView::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Each download gets its destination and failure handlers with no user data, so they never touch
  // this view.
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

void WebView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* web = static_cast<WebView*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "velmaro-desk");
  unsigned major = 0;
  unsigned minor = 0;
  unsigned micro = 0;
  // Missing parts stay 0: a version of 1.4 reports 1.4.0, and text that does not begin with a
  // number reports 0.0.0.
  std::sscanf(web->options_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // A session's request for a view is answered with this existing view.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), self);
}

WebKitWebView* WebView::on_automation_view(WebKitAutomationSession*, gpointer self) {
  // No new view is made, so a WebDriver session drives the same view the window shows.
  return static_cast<WebView*>(self)->view_;
}

}  // namespace velmaro::linux_host
