/*
 * Connects the WebKitGTK page to the host's command table in both directions. The constructor
 * injects a script defining window.__velmaroHost and registers a script-message handler with
 * reply. Each message must pass several checks: the UI is showing, commands are set, the request
 * is readable, the command is known and its arguments are valid. It then runs at once on the main
 * thread, or is queued as a Job on a single-thread pool whose result returns to the main loop
 * through an idle callback before the reply goes out. Events travel the other way as script
 * evaluated in the page.
 */
#include "platform/linux/bridge.h"

#include <memory>
#include <optional>
#include <utility>

#include "core/log.h"

namespace velmaro::linux_host {
namespace {

// Must match both the signal detail connected in the constructor and the messageHandlers property
// the injected script reads.
constexpr const char* kHandlerName = "velmaro";

// Defines window.__velmaroHost before any page script runs. The channel is captured here, so the
// page cannot swap it; listeners live in the page and the host reaches them through emit().
// Elements marked data-drag-region move the frameless window (a double click maximises), unless
// the press lands on something of its own to press.
constexpr const char* kBridgeScript = R"JS((() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.velmaro;
  if (!channel || Object.prototype.hasOwnProperty.call(window, "__velmaroHost")) return;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();
  const asError = (reason) => {
    if (reason instanceof Error) return reason;
    if (typeof reason === "string") return new Error(reason);
    if (reason && typeof reason.message === "string") return new Error(reason.message);
    return new Error(String(reason));
  };
  // Requests travel as JSON text: what cannot be said in JSON (functions, cycles) fails here, at
  // once, instead of leaving the promise to WebKit's cloning.
  const invoke = (cmd, args) => {
    let sent;
    try {
      sent = post(JSON.stringify({ cmd: String(cmd), args: args === undefined || args === null ? {} : args }));
    } catch (error) {
      return Promise.reject(asError(error));
    }
    return Promise.resolve(sent).catch((reason) => {
      throw asError(reason);
    });
  };
  const listen = (event, fn) => {
    if (typeof fn !== "function") return Promise.reject(new TypeError("listen needs a function"));
    const name = String(event);
    let set = listeners.get(name);
    if (!set) {
      set = new Set();
      listeners.set(name, set);
    }
    const entry = (payload) => fn(payload);
    set.add(entry);
    return Promise.resolve(() => {
      set.delete(entry);
    });
  };
  const emit = (event, payload) => {
    const set = listeners.get(String(event));
    if (!set) return;
    for (const entry of Array.from(set)) {
      try {
        entry(payload);
      } catch (error) {
        console.error(error);
      }
    }
  };
  Object.defineProperty(window, "__velmaroHost", {
    value: Object.freeze({ invoke, listen, emit }),
    enumerable: false,
    configurable: false,
    writable: false,
  });

  const OWN_PRESS = "button, a, input, textarea, select, label, [contenteditable], [role=button], [data-no-drag]";
  window.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || event.defaultPrevented) return;
    const target = event.target instanceof Element ? event.target : null;
    if (!target || !target.closest("[data-drag-region]") || target.closest(OWN_PRESS)) return;
    event.preventDefault();
    invoke(event.detail === 2 ? "window_toggle_maximise" : "window_start_drag").catch(() => {});
  });
})();)JS";

// VELMARO_LOG_COMMANDS=1 writes each command's name and whether it was answered or refused (never
// its arguments or answer, which can hold a credential) to the log, for tracing the UI's start.
bool tracing() {
  // Read once, on the first call; later changes to the variable have no effect.
  static const bool on = g_strcmp0(g_getenv("VELMARO_LOG_COMMANDS"), "1") == 0;
  return on;
}

void trace(std::string_view name, std::string_view what) {
  if (tracing()) log_note("command " + std::string(name) + ": " + std::string(what));
}

// A refusal becomes a rejected promise whose message is the error's sentence; an answer is
// serialised to JSON text and rebuilt as a value in the page's own context.
void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const Result<json>& answer,
                std::string_view name = "(unread)") {
  // The name defaults to "(unread)" for refusals that happen before the request's command name is
  // known.
  trace(name, answer ? "answered" : "refused: " + answer.error().sentence);
  if (!answer) {
    webkit_script_message_reply_return_error_message(reply, answer.error().sentence.c_str());
    return;
  }
  // error_handler_t::replace puts the replacement character in place of invalid UTF-8 instead of
  // throwing.
  const std::string text = answer.value().dump(-1, ' ', false, json::error_handler_t::replace);
  JSCValue* value = jsc_value_new_from_json(context, text.c_str());
  // Even when the text is not accepted as a value, the page still gets a rejection rather than no
  // answer.
  if (value == nullptr) {
    webkit_script_message_reply_return_error_message(reply, "The host's answer could not be handed to the page.");
    return;
  }
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// Lets a Job hold its own reference to the reply after the signal handler has returned.
struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

}  // namespace

// One queued worker request: the command and its checked arguments, references that keep the reply
// and script context alive across threads, and the answer the worker fills in before the main loop
// reads it.
struct Bridge::Job {
  const Command* command;
  json args;
  ReplyPtr reply;
  GObjectPtr<JSCContext> context;
  std::optional<Result<json>> answer;
};

Bridge::Bridge(WebView& web) : web_(web) {
  // One thread at most, so jobs run one at a time in push order; this Bridge is passed to run_job
  // as its second argument.
  worker_ = g_thread_pool_new(run_job, this, 1, FALSE, nullptr);
  WebKitUserContentManager* manager = web_.content_manager();
  const std::string allowed = web_.ui_origin() + "/*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  // Top frame only and at document start, so the object exists before any page script runs and no
  // subframe gets it.
  WebKitUserScript* script = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
  // The "::velmaro" detail limits the signal to messages sent to this handler.
  g_signal_connect(manager, "script-message-with-reply-received::velmaro", G_CALLBACK(on_message), this);
}

Bridge::~Bridge() {
  // Disconnecting first stops new messages from reaching this Bridge while the pool drains.
  g_signal_handlers_disconnect_by_data(web_.content_manager(), this);
  // Finishes the queued credential work first: a save the page was promised must reach the store.
  g_thread_pool_free(worker_, FALSE, TRUE);
}

const char* Bridge::injected_script() { return kBridgeScript; }

void Bridge::emit(std::string_view event, const json& payload) {
  // Events are dropped whenever the view shows something other than the UI, matching the refusal
  // in handle.
  if (!web_.showing_ui()) return;
  // ASCII-only JSON is also valid JavaScript source, whatever the payload's text holds.
  const std::string script = "window.__velmaroHost && window.__velmaroHost.emit(" +
                             json(std::string(event)).dump(-1, ' ', true, json::error_handler_t::replace) + ", " +
                             payload.dump(-1, ' ', true, json::error_handler_t::replace) + ");";
  // Neither a cancellable nor a callback is passed, so a script that fails goes unreported.
  webkit_web_view_evaluate_javascript(web_.view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  static_cast<Bridge*>(self)->handle(value, reply);
  // TRUE marks the message as handled here, including when its reply is kept for later.
  return TRUE;
}

void Bridge::handle(JSCValue* value, WebKitScriptMessageReply* reply) {
  JSCContext* context = jsc_value_get_context(value);
  // Only the application's own document may drive the host, not a page it was steered to.
  if (!web_.showing_ui()) {
    reply_with(reply, context, fail("Host commands are only for Velmaro's own page."));
    return;
  }
  // Null before set_commands is called and again after set_commands(nullptr).
  if (commands_ == nullptr) {
    reply_with(reply, context, fail("The host is still starting; try again in a moment."));
    return;
  }
  // A string message is used as it is; any other value is turned into JSON text, and one that
  // cannot be turned is refused below.
  CharPtr text(jsc_value_is_string(value) != FALSE ? jsc_value_to_string(value) : jsc_value_to_json(value, 0));
  if (!text) {
    reply_with(reply, context, fail("The host command could not be read (its arguments are not plain data)."));
    return;
  }
  auto request = read_request(text.get());
  if (!request) {
    reply_with(reply, context, request.error());
    return;
  }
  const Command* command = commands_->find(request.value().name);
  if (command == nullptr) {
    reply_with(reply, context, unknown_command(request.value().name), request.value().name);
    return;
  }
  // Arguments are checked before the thread is chosen, so the worker only ever sees checked input.
  if (const Status checked = check_arguments(command->spec, request.value().args); !checked) {
    reply_with(reply, context, checked.error(), command->spec.name);
    return;
  }

  // The job takes its own references to the reply and context so both outlive this handler until
  // finish_job drops them.
  if (command->spec.thread == CommandThread::Worker) {
    auto job =
        std::make_unique<Job>(Job{command, std::move(request.value().args),
                                  ReplyPtr(webkit_script_message_reply_ref(reply)), retain(context), std::nullopt});
    GErrorSlot error;
    // On a failed push the unique_ptr still owns the job and frees it, and the refusal is sent
    // from here instead.
    if (g_thread_pool_push(worker_, job.get(), error.out()) == FALSE) {
      reply_with(reply, context,
                 fail("The host is too busy to run " + command->spec.name + " (" + error.message() + ")."),
                 command->spec.name);
      return;
    }
    job.release();  // the worker and finish_job own it now
    trace(command->spec.name, "queued for the worker");
    return;
  }

  // Main-thread commands run synchronously inside the signal handler.
  const Result<json> answer = command->run(request.value().args);
  if (!command->spec.answers && answer) {
    // The process is ending or relaunching; the page's promise is never settled. Keeping the reply
    // stops WebKit from answering it with undefined meanwhile.
    webkit_script_message_reply_ref(reply);
    trace(command->spec.name, "ending the process");
    return;
  }
  reply_with(reply, context, answer, command->spec.name);
}

// Runs on the pool thread and touches only the job; the reply is left for the main loop.
void Bridge::run_job(gpointer data, gpointer) {
  auto* job = static_cast<Job*>(data);
  job->answer = job->command->run(job->args);
  // The idle source belongs to the default main context, so finish_job runs on the thread running
  // the main loop.
  g_idle_add(finish_job, job);
}

gboolean Bridge::finish_job(gpointer data) {
  // Taking ownership back releases the job with its reply and context references once the reply is
  // sent.
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  // The answer is always set here, because run_job fills it before scheduling this call.
  reply_with(job->reply.get(), job->context.get(), *job->answer, job->command->spec.name);
  return G_SOURCE_REMOVE;
}

}  // namespace velmaro::linux_host
