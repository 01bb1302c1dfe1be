#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/assets.h"
#include "platform/linux/handles.h"

namespace velmaro::linux_host {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppHost = "velmaro";
inline constexpr const char* kAppOrigin = "app://velmaro";
inline constexpr const char* kDevServerOrigin = "http://127.0.0.1:1420";

struct WebViewOptions {
  AssetTable assets;
  std::string content_security_policy;
  std::string portal_origin;
  bool dev_build = false;
  // Lets WebKitWebDriver drive this view (tests); only when started with --automation.
  bool automation = false;
  std::string version;
  std::string data_dir;
  std::string cache_dir;
  // Opens a web address outside the application, in the person's browser.
  std::function<void(const std::string&)> open_outside;
};

// The system web view drawing the UI: the embedded assets served from app://velmaro with the
// content security policy, navigation kept on the application's own origin, every permission
// prompt of the page declined (the host's commands stand for them).
class WebView {
 public:
  explicit WebView(WebViewOptions options);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  WebKitWebView* view() const { return view_; }
  GtkWidget* widget() const { return GTK_WIDGET(view_); }
  WebKitUserContentManager* content_manager() const { return content_manager_.get(); }

  // The origin the UI is served from: app://velmaro, or the development server.
  std::string ui_origin() const;
  // Whether the view's current document belongs to the UI (and may use the host's commands).
  bool showing_ui() const;

  void load();

 private:
  static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);
  static void on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_download_started(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession* session, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean poll_startup_probe(gpointer self);
  static void on_startup_probe(GObject* view, GAsyncResult* result, gpointer self);
  void serve(WebKitURISchemeRequest* request);
  bool allowed_navigation(const std::string& uri) const;

  WebViewOptions options_;
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  WebKitWebView* view_ = nullptr;
  gint64 last_crash_ = 0;
  int recent_crashes_ = 0;
  // VELMARO_STARTUP_PROBE: the CSS selector of the screen the start-up benchmark waits for.
  std::string probe_selector_;
  gint64 probe_deadline_ = 0;
};

// The origin (scheme://host[:port]) of an absolute address; empty when it has none.
std::string origin_of(const std::string& uri);

}  // namespace velmaro::linux_host
