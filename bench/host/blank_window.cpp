// The floor of the host benchmark: a bare WebKitGTK window with every setting at its default,
// showing an almost blank page, with nothing of Velmaro's (no bridge, no assets, no tray). It asks
// the page for its first contentful paint every 10 ms, as the host's start-up probe does, prints
// one JSON line on stdout (epoch milliseconds), then stays open until it is ended.
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kProbe =
    "(() => { const e = performance.getEntriesByType('paint').find((p) => p.name === 'first-contentful-paint');"
    " return e ? performance.timeOrigin + e.startTime : 0; })()";

gboolean poll(gpointer view);

void on_probe(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  const double epoch = value != nullptr ? jsc_value_to_double(value) : 0;
  if (value != nullptr) g_object_unref(value);
  if (epoch > 0) {
    std::printf("{\"first_paint_epoch_ms\": %.1f, \"seen_epoch_ms\": %.1f}\n", epoch, epoch);
    std::fflush(stdout);
    return;
  }
  g_timeout_add(10, poll, view);
}

gboolean poll(gpointer view) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), kProbe, -1, nullptr, nullptr, nullptr, on_probe, nullptr);
  return G_SOURCE_REMOVE;
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) poll(view);
}

}  // namespace

int main(int argc, char** argv) {
  if (gtk_init_check(&argc, &argv) == FALSE) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 380, 820);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>blank</title><p>.</p>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
