// GTK windows with their WebKitGTK web views, the host's page scheme, the bridge's message
// channel and the platform's window registry.
#include "platform/gtk/gtk_window.h"

#include <webkit2/webkit2.h>

#include <iostream>

#include "lib/data/json.h"
#include "platform/gtk/gtk_body_stream.h"

namespace tivra::host {

// Builds GTK windows that each hold one web view, serves their pages from the page source and
// carries messages between page scripts and the host. window_build registers the scheme, creates
// the window and only then lists it. A page's message passes through on_bridge_message to the
// bridge handler, and its answer returns through a posted PendingReply; host events travel the
// other way as scripts from event_emit. Signal callbacks run on the loop and keep the state flags
// that some queries read directly. This pointer lets callbacks without a platform argument reach
// it, so register_scheme sets it before a view exists.
GtkPlatform* g_platform_for_windows = nullptr;

namespace {

constexpr const char* kScheme = "tivra";
constexpr const char* kPageBase = "tivra://app/";

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // expanded again: "a-a" with "a" to "aa" gives "aa-aa" and stops. The pattern must not be empty,
  // since an empty one matches everywhere.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

std::string uri_scheme(const char* uri) {
  // A missing or unparsable address gives an empty scheme, which on_decide_policy matches to
  // nothing and therefore ignores.
  if (!uri) return "";
  gchar* s = g_uri_parse_scheme(uri);
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

// Answers one bridge message exactly once; an unanswered message fails when dropped.
struct PendingReply {
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c, GtkPlatform* p) : reply(r), context(c), platform(p) {}
  // A copy would own the same two references and release them a second time, so the bridge shares
  // one object through a shared_ptr instead.
  PendingReply(const PendingReply&) = delete;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  GtkPlatform* platform;
  bool answered = false;
  void answer(Result<std::string> r) {
    if (answered) return;
    answered = true;
    // The posted function captures the raw pointers and not this object, which may be gone by the
    // time it runs, surely so when the destructor is the caller.
    WebKitScriptMessageReply* rep = reply;
    JSCContext* ctx = context;
    // The handler may answer from another thread, while the script objects belong to the loop.
    // Posting brings the reply there, and the references taken in on_bridge_message are released
    // only after it is sent.
    platform->post([rep, ctx, r] {
      if (r.ok()) {
        JSCValue* v = jsc_value_new_string(ctx, r->c_str());
        webkit_script_message_reply_return_value(rep, v);
        g_object_unref(v);
      } else {
        webkit_script_message_reply_return_error_message(rep, r.error().c_str());
      }
      webkit_script_message_reply_unref(rep);
      g_object_unref(ctx);
    });
  }
  ~PendingReply() { answer(Err{"the host gave no answer"}); }
};

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* w = static_cast<GtkHostWindow*>(data);
  // Both references are taken here because the reply and the script context must outlast this
  // callback; the answer may come much later. The shared pointer lets copies of the answer
  // function exist, and dropping the last one unused sends the error.
  auto pending = std::make_shared<PendingReply>(webkit_script_message_reply_ref(reply),
                                                JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                                g_platform_for_windows);
  BridgeCall call;
  call.window_label = w->label();
  const char* uri = webkit_web_view_get_uri(w->web_view());
  call.page_uri = uri ? uri : "";
  call.answer = [pending](Result<std::string> r) { pending->answer(std::move(r)); };
  // A value that is not a string leaves text null and falls into the malformed branch, where
  // g_free accepts null.
  gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  rapidjson::Document doc;
  // The nesting depth is limited while parsing, and valid JSON that is not an object, such as [1],
  // is refused too.
  if (!text || !json::parse(text, doc, nullptr, json::kRequestDepth) || !doc.IsObject()) {
    g_free(text);
    call.answer(Err{"malformed bridge message"});
    return TRUE;
  }
  g_free(text);
  auto token = json::str(doc, "token");
  // create() writes the token into scripts injected in the top frame, so a message that carries it
  // counts as coming from there. A missing or different token does not stop the call; it only
  // leaves main_frame false for the handler to judge.
  call.main_frame = token && *token == g_platform_for_windows->bridge_token();
  // A missing command becomes an empty string and missing arguments an empty object, so the
  // handler gets valid JSON in either case.
  call.command = json::str(doc, "cmd").value_or("");
  const json::Value* args = json::get(doc, "args");
  call.args_json = args ? json::write(*args) : "{}";
  g_platform_for_windows->deliver_bridge_call(std::move(call));
  // TRUE tells WebKit that the reply is taken care of, even though it may be sent after this
  // returns.
  return TRUE;
}

// Pages of the host stay in the host; web addresses open in the user's browser; anything
// else goes nowhere.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision to WebKit's default; response decisions, for example, are not
  // touched here.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string scheme = uri_scheme(uri);
  bool own = scheme == kScheme || scheme == "about" || scheme == "data" || scheme == "blob";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own) return FALSE;
  // The address is not null here, since a null one has an empty scheme and matches none of these.
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel")
    (void)g_platform_for_windows->open_url(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The stream of an answer's body: the reader of a large file, or the body itself, moved into
// the stream without a copy.
GInputStream* body_stream(ServedFile&& f) {
  if (f.reader) return body_stream_new(std::move(f.reader));
  // The string moves to the heap before its data pointer is taken. A short string keeps its
  // characters inside the object, so a pointer taken before the move would refer to the wrong
  // place. The free function deletes it once the last user of the bytes is done.
  auto* body = new std::string(std::move(f.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream holds its own reference, so the bytes live exactly as long as it needs them.
  g_bytes_unref(bytes);
  return stream;
}

}  // namespace

// ---- the page scheme ----

void GtkPlatform::register_scheme() {
  // A scheme can be registered once per web context, and window_build comes through here for every
  // window. create() names no context for its views, so they use the default one set up below.
  if (scheme_registered_) return;
  scheme_registered_ = true;
  g_platform_for_windows = this;
  WebKitWebContext* ctx = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(
      ctx, kScheme,
      [](WebKitURISchemeRequest* request, gpointer self) {
        auto* p = static_cast<GtkPlatform*>(self);
        ServedFile f;
        // Runs on the event loop for each request, so a slow serve function holds up the whole
        // interface.
        if (p->page_source().serve) f = p->page_source().serve(webkit_uri_scheme_request_get_path(request));
        else f.status = 404;
        // Taken before body_stream moves the body out. Only the reader and the body are moved, so
        // status and content_type can still be read from f below.
        uint64_t length = f.reader ? f.size : f.body.size();
        GInputStream* stream = body_stream(std::move(f));
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(length));
        webkit_uri_scheme_response_set_status(response, guint(f.status), f.status == 200 ? "OK" : nullptr);
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", "tivra://app");
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        if (!f.content_type.empty()) soup_message_headers_append(headers, "Content-Type", f.content_type.c_str());
        soup_message_headers_set_content_length(headers, goffset(length));
        // The response takes ownership of the headers, which is why they are not released here,
        // unlike the response and the stream.
        webkit_uri_scheme_response_set_http_headers(response, headers);
        if (!f.content_type.empty()) webkit_uri_scheme_response_set_content_type(response, f.content_type.c_str());
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
      },
      this, nullptr);
  WebKitSecurityManager* sm = webkit_web_context_get_security_manager(ctx);
  // Counts the scheme as a secure origin, so pages may use web features limited to secure
  // contexts; the next call lets cross-origin requests to it follow the CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(sm, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, kScheme);
}

// A later source affects the next requests at once, but injected scripts are read when a window is
// created, so open windows keep the old ones.
void GtkPlatform::set_page_source(PageSource source) { page_source_ = std::move(source); }

Result<WindowPtr> GtkPlatform::window_build(const WindowAttributes& attrs) {
  // Has to come before on_loop, which without a GUI would run the GTK calls right here on the
  // calling thread.
  if (!gui_ready_) return Err{"cannot open the display"};
  return on_loop<Result<WindowPtr>>([this, attrs]() -> Result<WindowPtr> {
    register_scheme();
    auto w = std::make_shared<GtkHostWindow>(*this, attrs);
    if (Status s = w->create(); !s) return Err{s.error()};
    // The lock is taken only after create() succeeds, so other threads cannot find a half-built
    // window and a failed one is never listed.
    std::lock_guard<std::mutex> lock(windows_mutex_);
    windows_.push_back(w);
    return WindowPtr(w);
  });
}

// Labels are not checked for duplicates when building, so with two equal labels the one built
// first is returned.
WindowPtr GtkPlatform::window_get(const std::string& label) {
  std::lock_guard<std::mutex> lock(windows_mutex_);
  for (auto& w : windows_)
    if (w->label() == label) return w;
  return nullptr;
}

std::vector<WindowPtr> GtkPlatform::windows() {
  // Returns a copy, so callers can go through the windows without holding the lock.
  std::lock_guard<std::mutex> lock(windows_mutex_);
  return {windows_.begin(), windows_.end()};
}

Status GtkPlatform::event_emit(const std::string& name, const std::string& payload_json) {
  // The name is quoted but the payload is pasted in as it is, so it must already be valid JSON.
  // The test in front makes the script do nothing on a page that has not defined the receiver.
  std::string js = "window.__TIVRA_HOST_EVENT__ && window.__TIVRA_HOST_EVENT__(" + json::quote(name) + "," +
                   payload_json + ")";
  for (auto& w : windows()) {
    auto gw = std::static_pointer_cast<GtkHostWindow>(w);
    // The captured pointer keeps the window object alive until the script has been started on the
    // loop.
    post([gw, js] { gw->run_script(js); });
  }
  return Ok();
}

void GtkPlatform::on_window_event(std::function<void(Window&, WindowEvent&)> h) { window_handler_ = std::move(h); }
void GtkPlatform::on_bridge_call(std::function<void(BridgeCall)> h) { bridge_handler_ = std::move(h); }
void GtkPlatform::deliver_window_event(Window& w, WindowEvent& e) {
  if (window_handler_) window_handler_(w, e);
}
void GtkPlatform::deliver_bridge_call(BridgeCall call) {
  // Answering here tells the page the reason, instead of leaving it to the general error sent when
  // a call is dropped.
  if (bridge_handler_) bridge_handler_(std::move(call));
  else call.answer(Err{"the host is not ready"});
}

// ---- the window ----

GtkHostWindow::GtkHostWindow(GtkPlatform& platform, const WindowAttributes& attrs)
    : platform_(platform), attrs_(attrs) {}

GtkHostWindow::~GtkHostWindow() = default;

// Must run on the event loop, as window_build arranges; the setters called inside then run at
// once. Signals are connected before the page loads and the window is realized, so the first
// events are not missed.
Status GtkHostWindow::create() {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, attrs_.title.c_str());
  // Adding a half before the cut to int rounds to the nearest pixel: 800.5 becomes 801 and 800.4
  // becomes 800.
  gtk_window_set_default_size(window_, int(attrs_.inner_width + 0.5), int(attrs_.inner_height + 0.5));
  gtk_window_set_decorated(window_, attrs_.decorations);
  gtk_window_set_resizable(window_, attrs_.resizable);
  gtk_window_set_keep_above(window_, attrs_.always_on_top);
  gtk_window_set_keep_below(window_, attrs_.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window_, attrs_.skip_taskbar);
  gtk_window_set_accept_focus(window_, attrs_.focusable);
  gtk_window_set_focus_on_map(window_, attrs_.focused);
  above_ = attrs_.always_on_top;
  (void)set_min_size(attrs_.min_width, attrs_.min_height);
  if (attrs_.position) (void)set_position(*attrs_.position);

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  auto add_script = [ucm](const std::string& text) {
    // Injection at document start runs these before the page's own scripts, so the bridge is there
    // when they first need it.
    WebKitUserScript* us = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, us);
    webkit_user_script_unref(us);
  };
  for (const std::string& script : platform_.page_source().injected_scripts)
    add_script(replace_all(replace_all(script, "@@BRIDGE_TOKEN@@", platform_.bridge_token()), "@@WINDOW_LABEL@@",
                           attrs_.label));
  // Added after the shared scripts, so a window's own scripts can build on what those define.
  // Placeholders are not replaced in these.
  for (const std::string& script : attrs_.init_scripts) add_script(script);
  // Connected before the handler name is registered, so that no message can arrive with nobody
  // listening. The suffix after the colons must equal the registered name.
  g_signal_connect(ucm, "script-message-with-reply-received::tivra", G_CALLBACK(on_bridge_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "tivra", nullptr);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", ucm, nullptr));
  g_object_unref(ucm);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The variable only has to exist; even an empty value turns the console output on.
  if (g_getenv("TIVRA_HOST_CONSOLE")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  // The window manager functions need the system window, which exists only once the widget is
  // realized.
  g_signal_connect(window_, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
                     auto* me = static_cast<GtkHostWindow*>(self);
                     if (!me->attrs_.maximizable)
                       gdk_window_set_functions(gtk_widget_get_window(w),
                                                GdkWMFunction(GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE));
                   }),
                   this);
  // Completes a set_focus made while the window was not mapped. The mark is cleared before
  // presenting, so one request gives one extra present.
  g_signal_connect(window_, "map-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                     gpointer pending = g_object_get_data(G_OBJECT(w), "tivra-focus-pending");
                     if (pending) {
                       g_object_set_data(G_OBJECT(w), "tivra-focus-pending", nullptr);
                       gtk_window_present(GTK_WINDOW(w));
                     }
                     return FALSE;
                   }),
                   nullptr);

  webkit_web_view_load_uri(view_, (std::string(kPageBase) + attrs_.page).c_str());
  gtk_widget_realize(GTK_WIDGET(window_));  // the system window exists from now on, hidden or not
  if (attrs_.visible) gtk_widget_show(GTK_WIDGET(window_));
  return Ok();
}

// For the loop thread only. No callback is passed, so neither the script's result nor an exception
// in it comes back.
void GtkHostWindow::run_script(const std::string& js) {
  webkit_web_view_evaluate_javascript(view_, js.c_str(), gssize(js.size()), nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

// Waits until fn has run. The Ok says only that the request was made; the window manager may carry
// it out later or refuse it.
Status GtkHostWindow::act(std::function<void()> fn) {
  return platform_.on_loop<Status>([fn] {
    fn();
    return Ok();
  });
}

Status GtkHostWindow::show() {
  return act([this] { gtk_widget_show(GTK_WIDGET(window_)); });
}
Status GtkHostWindow::hide() {
  return act([this] { gtk_widget_hide(GTK_WIDGET(window_)); });
}
Status GtkHostWindow::minimize() {
  return act([this] { gtk_window_iconify(window_); });
}
Status GtkHostWindow::unminimize() {
  return act([this] { gtk_window_deiconify(window_); });
}
Status GtkHostWindow::unmaximize() {
  return act([this] { gtk_window_unmaximize(window_); });
}
Status GtkHostWindow::set_focus() {
  return act([this] {
    if (!gtk_widget_get_mapped(GTK_WIDGET(window_)))
      g_object_set_data(G_OBJECT(window_), "tivra-focus-pending", GINT_TO_POINTER(1));
    gtk_window_present(window_);
  });
}
Status GtkHostWindow::set_always_on_top(bool on) {
  // Recorded at once so that is_always_on_top agrees straight away; on_window_state corrects it
  // when the window manager reports a change.
  above_ = on;
  return act([this, on] { gtk_window_set_keep_above(window_, on); });
}
Status GtkHostWindow::start_dragging() {
  return platform_.on_loop<Status>([this]() -> Status {
    // GTK needs the button, root position and time of a real press to begin a move, so this fails
    // until on_button_press has stored one.
    if (!have_press_) return Err{"no pointer button is held"};
    gtk_window_begin_move_drag(window_, int(last_press_.button), int(last_press_.x_root), int(last_press_.y_root),
                               last_press_.time);
    return Ok();
  });
}
Status GtkHostWindow::end_attention_request() {
  return act([this] { gtk_window_set_urgency_hint(window_, FALSE); });
}
Status GtkHostWindow::set_min_size(double width, double height) {
  return act([this, width, height] {
    GdkGeometry g{};
    g.min_width = int(width + 0.5);
    g.min_height = int(height + 0.5);
    int mask = GDK_HINT_MIN_SIZE;
    // A maximum applies only when both sides are given. It is set again here because each call
    // replaces the earlier hints, and a new minimum alone would lose it.
    if (attrs_.max_width && attrs_.max_height) {
      g.max_width = int(*attrs_.max_width + 0.5);
      g.max_height = int(*attrs_.max_height + 0.5);
      mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window_, nullptr, &g, GdkWindowHints(mask));
  });
}
Status GtkHostWindow::set_position(PhysPos p) {
  return act([this, p] {
    // Callers use physical pixels and GTK logical ones, so the position is divided by the scale: x
    // 101 at scale 2 becomes 50, the fraction being cut.
    int s = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
    gtk_window_move(window_, p.x / s, p.y / s);
  });
}
Status GtkHostWindow::set_inner_size(PhysSize size) {
  return act([this, size] {
    int s = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
    // GTK accepts no size below 1, and the division can reach 0: a width of 1 at scale 2 gives 0
    // and is raised to 1.
    gtk_window_resize(window_, std::max(1, int(size.width) / s), std::max(1, int(size.height) / s));
  });
}

Result<bool> GtkHostWindow::is_visible() {
  // Reports whether the widget is shown, which stays true while the window is minimized.
  return platform_.on_loop<Result<bool>>([this] { return Result<bool>(gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE); });
}
Result<bool> GtkHostWindow::is_focused() {
  return platform_.on_loop<Result<bool>>([this] {
    return Result<bool>(gtk_widget_get_mapped(GTK_WIDGET(window_)) && holds_x_focus(window_));
  });
}
// This and the next two read flags without going to the loop, so they give the state last reported
// or requested.
Result<bool> GtkHostWindow::is_minimized() { return bool(iconified_); }
Result<bool> GtkHostWindow::is_maximized() { return bool(maximized_); }
Result<bool> GtkHostWindow::is_always_on_top() { return bool(above_); }
Result<double> GtkHostWindow::scale_factor() {
  return platform_.on_loop<Result<double>>([this] { return Result<double>(double(gtk_widget_get_scale_factor(GTK_WIDGET(window_)))); });
}
Result<PhysSize> GtkHostWindow::inner_size() {
  return platform_.on_loop<Result<PhysSize>>([this] {
    int w = 0, h = 0, s = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    gtk_window_get_size(window_, &w, &h);
    // Turns logical pixels back into physical ones: 800 by 600 at scale 2 is reported as 1600 by
    // 1200.
    return Result<PhysSize>(PhysSize{uint32_t(w * s), uint32_t(h * s)});
  });
}
Result<PhysSize> GtkHostWindow::outer_size() {
  return platform_.on_loop<Result<PhysSize>>([this] {
    int s = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
    // Frame extents mean something only for a mapped window. Before that the size without the
    // window manager's frame is returned, so the value can grow once the window is shown.
    if (gw && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
      GdkRectangle r;
      gdk_window_get_frame_extents(gw, &r);
      return Result<PhysSize>(PhysSize{uint32_t(r.width * s), uint32_t(r.height * s)});
    }
    int w = 0, h = 0;
    gtk_window_get_size(window_, &w, &h);
    return Result<PhysSize>(PhysSize{uint32_t(w * s), uint32_t(h * s)});
  });
}
Result<PhysPos> GtkHostWindow::outer_position() {
  return platform_.on_loop<Result<PhysPos>>([this] {
    int s = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
    // Follows the same rule as outer_size: the frame's corner when mapped, otherwise the position
    // GTK holds for the window.
    if (gw && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
      GdkRectangle r;
      gdk_window_get_frame_extents(gw, &r);
      return Result<PhysPos>(PhysPos{r.x * s, r.y * s});
    }
    int x = 0, y = 0;
    gtk_window_get_position(window_, &x, &y);
    return Result<PhysPos>(PhysPos{x * s, y * s});
  });
}
Result<std::optional<Monitor>> GtkHostWindow::current_monitor() {
  return platform_.on_loop<Result<std::optional<Monitor>>>([this] {
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
    GdkMonitor* m = gw ? gdk_display_get_monitor_at_window(gdk_display_get_default(), gw) : nullptr;
    // No system window or no monitor is an empty value and not an error, so callers must check the
    // inner optional.
    if (!m) return Result<std::optional<Monitor>>(std::optional<Monitor>{});
    return Result<std::optional<Monitor>>(std::optional<Monitor>(monitor_record(m)));
  });
}

// ---- window events ----

gboolean GtkHostWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<GtkHostWindow*>(self);
  WindowEvent e;
  e.kind = WindowEventKind::CloseRequested;
  me->platform_.deliver_window_event(*me, e);
  // TRUE stops GTK's default answer to a close request, which is to destroy the window. The
  // handler must therefore set prevent_close before it returns.
  return e.prevent_close ? TRUE : FALSE;
}

gboolean GtkHostWindow::on_configure(GtkWidget*, GdkEventConfigure* ev, gpointer self) {
  auto* me = static_cast<GtkHostWindow*>(self);
  // One configure event can carry a move and a resize together. A changed size is then reported as
  // Resized alone, and only an unchanged size counts as Moved.
  if (ev->width != me->last_width_ || ev->height != me->last_height_) {
    me->last_width_ = ev->width;
    me->last_height_ = ev->height;
    int s = gtk_widget_get_scale_factor(GTK_WIDGET(me->window_));
    WindowEvent e;
    e.kind = WindowEventKind::Resized;
    e.size = PhysSize{uint32_t(ev->width * s), uint32_t(ev->height * s)};
    me->platform_.deliver_window_event(*me, e);
  } else {
    WindowEvent e;
    // Carries no position; a handler that wants it can ask outer_position().
    e.kind = WindowEventKind::Moved;
    me->platform_.deliver_window_event(*me, e);
  }
  return FALSE;
}

gboolean GtkHostWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<GtkHostWindow*>(self);
  WindowEvent e;
  e.kind = WindowEventKind::Focused;
  me->platform_.deliver_window_event(*me, e);
  return FALSE;
}

gboolean GtkHostWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<GtkHostWindow*>(self);
  WindowEvent e;
  e.kind = WindowEventKind::FocusLost;
  me->platform_.deliver_window_event(*me, e);
  return FALSE;
}

gboolean GtkHostWindow::on_window_state(GtkWidget*, GdkEventWindowState* ev, gpointer self) {
  auto* me = static_cast<GtkHostWindow*>(self);
  me->iconified_ = (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  me->maximized_ = (ev->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  // Updated only when this bit changed, so a minimize or maximize does not overwrite the value
  // set_always_on_top recorded.
  if (ev->changed_mask & GDK_WINDOW_STATE_ABOVE) me->above_ = (ev->new_window_state & GDK_WINDOW_STATE_ABOVE) != 0;
  return FALSE;
}

gboolean GtkHostWindow::on_button_press(GtkWidget*, GdkEventButton* ev, gpointer self) {
  auto* me = static_cast<GtkHostWindow*>(self);
  // Copied because GTK owns the event only for the length of the callback. Returning FALSE
  // afterwards lets the web view still handle the click.
  me->last_press_ = *ev;
  me->have_press_ = true;
  return FALSE;
}

}  // namespace tivra::host
