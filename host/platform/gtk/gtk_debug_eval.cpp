// For end-to-end tests and benchmarks: when TIVRA_HOST_EVAL_DIR names a folder, every "NAME.js"
// placed there is run as the body of an async function in window "main"'s page, and its result
// as JSON (or {"error": text}) is written to "NAME.out". A "NAME.hook" holding "close LABEL"
// sends that window a close request through the X server; one holding "tray ITEM" activates the
// tray menu's item as a click would (no status-notifier host runs under a bare X server); either
// answers true or false in "NAME.out". Nothing happens without the variable.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gtk/gtk_window.h"

namespace tivra::host {

namespace {

struct EvalJob {
  std::string out_path;
};

void write_out(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
  }
  std::filesystem::rename(tmp, path);
}

void on_result(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<EvalJob> job(static_cast<EvalJob*>(data));
  GError* error = nullptr;
  JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
  if (!v) {
    std::string msg = error ? error->message : "failed";
    g_clear_error(&error);
    gchar* q = g_strescape(msg.c_str(), nullptr);
    write_out(job->out_path, std::string("{\"error\":\"") + q + "\"}");
    g_free(q);
    return;
  }
  gchar* json = jsc_value_is_string(v) ? jsc_value_to_string(v) : nullptr;
  write_out(job->out_path, json ? json : "null");
  g_free(json);
  g_object_unref(v);
}

void run_hook(GtkPlatform& p, const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string verb, arg;
  in >> verb >> arg;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  bool done = false;
  if (verb == "close") {
    if (auto w = std::static_pointer_cast<GtkHostWindow>(p.window_get(arg))) done = x_request_close(w->gtk_window());
  } else if (verb == "tray") {
    done = p.activate_tray_item(arg);
  }
  write_out((file.parent_path() / file.stem()).string() + ".out", done ? "true" : "false");
}

gboolean poll_dir(gpointer data) {
  auto* p = static_cast<GtkPlatform*>(data);
  const char* dir = g_getenv("TIVRA_HOST_EVAL_DIR");
  auto w = std::static_pointer_cast<GtkHostWindow>(p->window_get("main"));
  if (!dir || !w) return G_SOURCE_CONTINUE;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".hook") {
      run_hook(*p, e.path());
      continue;
    }
    if (e.path().extension() != ".js") continue;
    std::ifstream in(e.path());
    std::stringstream body;
    body << in.rdbuf();
    std::filesystem::remove(e.path(), ec);
    auto* job = new EvalJob{(e.path().parent_path() / e.path().stem()).string() + ".out"};
    // the answer comes back as JSON text made in the page
    std::string js = "return JSON.stringify(await (async () => {\n" + body.str() + "\n})()) ?? 'null';";
    webkit_web_view_call_async_javascript_function(w->web_view(), js.c_str(), gssize(js.size()), nullptr, nullptr,
                                                   nullptr, nullptr, on_result, job);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void start_debug_eval(GtkPlatform& platform) {
  if (g_getenv("TIVRA_HOST_EVAL_DIR")) g_timeout_add(10, poll_dir, &platform);
}

}  // namespace tivra::host
