#include "shell/gtk/page_window.h"

#include <cstring>

#include "shell/gtk/app_scheme.h"
#include "shell/gtk/layer_surface.h"
#include "shell/gtk/navigation_policy.h"
#include "shell/gtk/software_rendering.h"
#include "shell/page_message.h"
#include "shell/window_operation.h"
#include "util/log.h"

namespace velkora::gtk {

using nlohmann::ordered_json;

// A page's call waiting for its answer. Answered once, on the UI thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() { release(); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const Result<ordered_json>& result) {
    if (!reply_) return;
    if (!result) {
      webkit_script_message_reply_return_error_message(reply_, result.error().c_str());
    } else {
      // Text the core could not vouch for as UTF-8 must not stop the answer.
      const std::string json = result->dump(-1, ' ', false, ordered_json::error_handler_t::replace);
      JSCValue* value = jsc_value_new_from_json(context_, json.c_str());
      if (value) {
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(
            reply_, "The answer could not be handed to the page");
      }
    }
    release();
  }

 private:
  void release() {
    if (reply_) webkit_script_message_reply_unref(reply_);
    if (context_) g_object_unref(context_);
    reply_ = nullptr;
    context_ = nullptr;
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

namespace {

constexpr const char* message_handler_name = "velkora";
constexpr guint drag_settle_ms = 300;

void open_in_default_handler(GtkWidget* window, const char* uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(GTK_WINDOW(window), uri, GDK_CURRENT_TIME, &error)) {
    log_error_line(std::string("Cannot open ") + uri + ": " + error->message);
    g_error_free(error);
  }
}

WebKitWebView* make_web_view(WebKitWebContext* context, WebKitWebView* related,
                             WebKitUserContentManager* content, bool transparent) {
  // Speech arrives without a click; a desktop application plays it.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  WebKitSettings* settings = webkit_settings_new();
  // Without a GPU, WebKit's compositing draws every frame twice on the CPU (the page's layers,
  // then the window); painting the page straight into the window costs about half as much. Not
  // for a transparent page: painted straight in, each update is laid over what the window showed
  // before, so whatever moves leaves its old picture behind.
  if (!gpu_present() && !transparent)
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gpointer view =
      related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                             content, "website-policies", policies, "settings", settings, nullptr)
              : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                             content, "website-policies", policies, "settings", settings, nullptr);
  g_object_unref(policies);
  g_object_unref(settings);
  return WEBKIT_WEB_VIEW(view);
}

// The page names its window in the language the user chose; an untitled page keeps the table's.
void on_title_changed(WebKitWebView* view, GParamSpec* /*property*/, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  if (title && *title) gtk_window_set_title(GTK_WINDOW(window), title);
}

}  // namespace

PageWindow::PageWindow(const WindowSpec& spec, std::optional<Position> position,
                       WebKitWebContext* context, WebKitWebView* related, const PageHooks& hooks)
    : label_(spec.label),
      hooks_(hooks),
      calls_(std::make_shared<PageCallQueue>(hooks.decoder, hooks.post_to_ui)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, spec.title.c_str());
  // Titles follow the language and several windows share one; the role (WM_WINDOW_ROLE) tells
  // them apart for window-manager rules and session managers.
  gtk_window_set_role(window, spec.label.c_str());
  gtk_window_set_default_size(window, spec.size.width, spec.size.height);
  GdkGeometry limits{};
  limits.min_width = spec.min_size.width;
  limits.min_height = spec.min_size.height;
  limits.max_width = spec.max_size.width;
  limits.max_height = spec.max_size.height;
  gtk_window_set_geometry_hints(window, nullptr, &limits,
                                GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, spec.skip_taskbar);
  if (position) gtk_window_move(window, position->x, position->y);
  if (spec.overlay && on_wayland()) {
    if (make_overlay_surface(window))
      log_line("The character window is an overlay layer surface");
    else
      log_line(
          "The Wayland compositor offers no layer-shell: keeping the character window on top "
          "and its placement are up to the compositor");
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, message_handler_name, nullptr);
  g_signal_connect(content, "script-message-with-reply-received::velkora", G_CALLBACK(on_message),
                   this);
  view_ = make_web_view(context, related, content, spec.transparent);
  g_object_unref(content);  // the view holds it
  // A window that cannot be resized keeps its size only if the page asks for exactly that much.
  gtk_widget_set_size_request(GTK_WIDGET(view_),
                              spec.resizable ? spec.min_size.width : spec.size.width,
                              spec.resizable ? spec.min_size.height : spec.size.height);

  if (spec.transparent) {
    // Where the page paints nothing the desktop shows through (given a compositor; black without).
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_)))
      gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);
  g_signal_connect(window_, "unmap-event", G_CALLBACK(on_unmap), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title_changed), window_);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, page_uri(spec).c_str());
  gtk_widget_show_all(window_);
  if (spec.follows_pointer) {
    pointer_watch_ = std::make_unique<PointerWatch>(window_, [this](Position at) {
      run_script("window.__velkoraEmit?.(\"pointer\", {\"x\": " + std::to_string(at.x) +
                 ", \"y\": " + std::to_string(at.y) + "});");
    });
  }
}

PageWindow::~PageWindow() {
  pointer_watch_.reset();  // its timer calls into this window
  if (drag_settle_source_) g_source_remove(drag_settle_source_);
  if (held_button_) gdk_event_free(held_button_);
  gtk_widget_destroy(window_);
}

void PageWindow::show() {
  if (hidden_at_ && !gtk_widget_get_visible(window_))
    gtk_window_move(GTK_WINDOW(window_), hidden_at_->x, hidden_at_->y);
  hidden_at_.reset();
  gtk_widget_show(window_);
  gtk_window_deiconify(GTK_WINDOW(window_));
}

void PageWindow::hide() {
  if (gtk_widget_get_visible(window_)) {
    Position at;
    gtk_window_get_position(GTK_WINDOW(window_), &at.x, &at.y);
    hidden_at_ = at;
  }
  gtk_widget_hide(window_);
}

void PageWindow::focus() { gtk_window_present(GTK_WINDOW(window_)); }

bool PageWindow::visible() const { return gtk_widget_get_visible(window_); }

Position PageWindow::position() const {
  if (hidden_at_ && !gtk_widget_get_visible(window_)) return *hidden_at_;
  Position at;
  gtk_window_get_position(GTK_WINDOW(window_), &at.x, &at.y);
  return at;
}

void PageWindow::move_to(Position position) {
  // An overlay surface sits where its anchors put it.
  if (is_overlay_surface(GTK_WINDOW(window_))) return;
  gtk_window_move(GTK_WINDOW(window_), position.x, position.y);
}

void PageWindow::set_input_region(const std::optional<std::vector<Rect>>& region) {
  if (!region) {
    gtk_widget_input_shape_combine_region(window_, nullptr);
    return;
  }
  cairo_region_t* shape = cairo_region_create();
  for (const Rect& rect : *region) {
    const cairo_rectangle_int_t area{rect.x, rect.y, rect.width, rect.height};
    cairo_region_union_rectangle(shape, &area);
  }
  gtk_widget_input_shape_combine_region(window_, shape);
  cairo_region_destroy(shape);
}

void PageWindow::set_keyboard_wanted(bool wanted) {
  set_overlay_keyboard(GTK_WINDOW(window_), wanted);
}

void PageWindow::run_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

gboolean PageWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<PageWindow*>(data);
  self->hooks_.close_requested(self->label_);
  return TRUE;  // the window stays; the close request decides what happens to it
}

gboolean PageWindow::on_button(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<PageWindow*>(data);
  // Double and triple presses come after a plain press of the same button, which stays the one
  // held.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return FALSE;
  if (self->held_button_) gdk_event_free(self->held_button_);
  self->held_button_ = event->type == GDK_BUTTON_PRESS ? gdk_event_copy(event) : nullptr;
  return FALSE;  // the page gets every click as usual
}

gboolean PageWindow::on_map(GtkWidget*, GdkEvent*, gpointer data) {
  // Under Wayland no tool can list a client's windows; this line says each one reached the screen.
  auto* self = static_cast<PageWindow*>(data);
  log_line("Window mapped: " + self->label_);
  gtk_widget_show(GTK_WIDGET(self->view_));
  return FALSE;
}

// A window the window manager takes off the screen (to another workspace) stays mapped as far as
// GTK knows, so its page would go on drawing for nobody: its view is hidden until it is back.
gboolean PageWindow::on_unmap(GtkWidget*, GdkEvent*, gpointer data) {
  gtk_widget_hide(GTK_WIDGET(static_cast<PageWindow*>(data)->view_));
  return FALSE;
}

gboolean PageWindow::on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<PageWindow*>(data);
  if (!self->dragging_) return FALSE;
  if (self->drag_settle_source_) g_source_remove(self->drag_settle_source_);
  self->drag_settle_source_ = g_timeout_add(
      drag_settle_ms,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<PageWindow*>(data);
        self->drag_settle_source_ = 0;
        self->dragging_ = false;
        self->hooks_.moved(self->label_, self->position());
        return G_SOURCE_REMOVE;
      },
      self);
  return FALSE;
}

gboolean PageWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* self = static_cast<PageWindow*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool link_with_modifier =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      (webkit_navigation_action_get_modifiers(action) & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
  const bool new_window =
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || link_with_modifier;
  switch (judge_navigation(uri ? uri : "", new_window, app_origin)) {
    case NavigationVerdict::allow:
      webkit_policy_decision_use(decision);
      return TRUE;
    case NavigationVerdict::open_externally:
      open_in_default_handler(self->window_, uri);
      break;
    case NavigationVerdict::block:
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean PageWindow::on_message(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<PageWindow*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  // The value can be read only here, on the UI thread; its text can be decoded anywhere.
  std::shared_ptr<const char> text(jsc_value_to_json(message, 0), g_free);
  const std::size_t size = text ? std::strlen(text.get()) : 0;
  self->calls_->push(
      [text] { return decode_page_call(text ? std::string_view(text.get()) : std::string_view()); },
      size > max_message_decoded_inline,
      [self, pending](Result<PageCall> call) { self->run(std::move(call), pending); });
  return TRUE;
}

void PageWindow::run(Result<PageCall> call, const std::shared_ptr<PendingReply>& pending) {
  if (!call) {
    pending->answer(call.take_error());
    return;
  }
  if (is_window_operation(call->command)) {
    pending->answer(window_operation(call->command));
    return;
  }
  hooks_.dispatch(label_, call->command, std::move(call->args),
                  [pending, post = hooks_.post_to_ui](Result<ordered_json> result) {
                    post([pending, result = std::move(result)] { pending->answer(result); });
                  });
}

Result<ordered_json> PageWindow::window_operation(const std::string& command) {
  auto operation = parse_window_operation(command);
  if (!operation) return fail("window operation " + command + " not found");
  GtkWindow* window = GTK_WINDOW(window_);
  switch (*operation) {
    case WindowOperation::start_dragging:
      start_dragging();
      break;
    case WindowOperation::minimize:
      gtk_window_iconify(window);
      break;
    case WindowOperation::maximize:
      gtk_window_maximize(window);
      break;
    case WindowOperation::unmaximize:
      gtk_window_unmaximize(window);
      break;
    case WindowOperation::is_maximized:
      return ordered_json(static_cast<bool>(gtk_window_is_maximized(window)));
    case WindowOperation::close:
      hooks_.close_requested(label_);
      break;
  }
  return ordered_json(nullptr);
}

// The window follows the pointer whose press the page is reacting to; when that button is
// already up there is nothing left to drag.
void PageWindow::start_dragging() {
  GdkWindow* surface = gtk_widget_get_window(window_);
  if (!held_button_ || !surface) return;
  guint button = 0;
  gdouble x_root = 0;
  gdouble y_root = 0;
  gdk_event_get_button(held_button_, &button);
  gdk_event_get_root_coords(held_button_, &x_root, &y_root);
  // A Wayland client never learns where the compositor puts it: nothing to remember there.
  dragging_ = !on_wayland();
  gdk_window_begin_move_drag_for_device(
      surface, gdk_event_get_device(held_button_), static_cast<gint>(button),
      static_cast<gint>(x_root), static_cast<gint>(y_root), gdk_event_get_time(held_button_));
  gdk_event_free(held_button_);
  held_button_ = nullptr;
}

}  // namespace velkora::gtk
