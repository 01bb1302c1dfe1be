#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/commands.h"
#include "core/desktop.h"
#include "platform/linux/web_view.h"

namespace velmaro::linux_host {

// The page's one door to the host: `window.__velmaroHost`, injected at document start. Commands
// arrive as script messages with a reply; events leave as calls of the page's own receiver.
class Bridge : public EventSink {
 public:
  explicit Bridge(WebView& web);
  ~Bridge() override;
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Until the commands are set, every request is refused as too early.
  void set_commands(const CommandTable* commands) { commands_ = commands; }

  void emit(std::string_view event, const json& payload) override;

  // The script that defines `window.__velmaroHost` (and moves the frameless window from the UI's
  // drag regions).
  static const char* injected_script();

 private:
  struct Job;
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static void run_job(gpointer job, gpointer self);
  static gboolean finish_job(gpointer job);
  void handle(JSCValue* value, WebKitScriptMessageReply* reply);

  WebView& web_;
  const CommandTable* commands_ = nullptr;
  // One worker, so credential commands keep the order the page sent them in.
  GThreadPool* worker_ = nullptr;
};

}  // namespace velmaro::linux_host
