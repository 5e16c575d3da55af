#pragma once
// One desktop window: a GTK window holding one web view that shows the window's page.
// Everything here runs on the UI thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <boost/asio/any_io_executor.hpp>

#include "shell/gtk/page_call_queue.h"
#include "shell/gtk/pointer_watch.h"
#include "shell/shell.h"
#include "util/result.h"

namespace velkora::gtk {

// What every page window needs from its shell; owned by the shell and outliving its windows.
struct PageHooks {
  // A close request of any kind; the window stays open.
  std::function<void(const std::string& label)> close_requested;
  // A page's command call; the reply may come from any thread.
  CommandDispatcher dispatch;
  // Queues work for the UI thread.
  std::function<void(std::function<void()>)> post_to_ui;
  // Decodes large page messages off the UI thread.
  boost::asio::any_io_executor decoder;
  // The user has finished dragging a window to a new logical place.
  std::function<void(const std::string& label, Position place)> moved;
};

class PendingReply;

class PageWindow {
 public:
  // Builds the window of `spec`, at `position` (logical) when given, loads its page and shows it.
  // `related` (may be null) is a web view whose web process the new one shares.
  PageWindow(const WindowSpec& spec, std::optional<Position> position, WebKitWebContext* context,
             WebKitWebView* related, const PageHooks& hooks);
  ~PageWindow();
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  void show();
  void hide();
  void focus();
  bool visible() const;
  // Logical desktop position; where it was, when hidden.
  Position position() const;
  void move_to(Position position);
  // Only `region` (window coordinates) takes pointer input; none gives it all back.
  void set_input_region(const std::optional<std::vector<Rect>>& region);
  void set_keyboard_wanted(bool wanted);
  // Runs `script` in the page.
  void run_script(const std::string& script);

  WebKitWebView* web_view() const { return view_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_button(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_unmap(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);

  // Runs a page's decoded call and answers it through `pending`.
  void run(Result<PageCall> call, const std::shared_ptr<PendingReply>& pending);
  // The page's own window operations ("window:…"); the answer or the error text.
  Result<nlohmann::ordered_json> window_operation(const std::string& command);
  void start_dragging();

  std::string label_;
  const PageHooks& hooks_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GdkEvent* held_button_ = nullptr;    // the press of the button still held, for dragging
  std::optional<Position> hidden_at_;  // where the window was when hidden, to show it there again
  // A drag is over once the window has kept still for a moment: the window manager moves it and
  // sends no release.
  bool dragging_ = false;
  guint drag_settle_source_ = 0;
  std::unique_ptr<PointerWatch> pointer_watch_;
  std::shared_ptr<PageCallQueue> calls_;
};

}  // namespace velkora::gtk
