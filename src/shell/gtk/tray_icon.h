#pragma once
// The tray icon: a StatusNotifier item (Ayatana AppIndicator) with the menu "显示/隐藏", "设置",
// "退出". Where no tray host runs (a bare X server) the icon has nowhere to show, and the
// application runs on without it. UI thread.

#include <functional>
#include <memory>

#include "shell/shell.h"
#include "util/result.h"

namespace velkora::gtk {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
};

// The menu's entries call `handlers.on_menu`; a click on the icon that the tray host reports
// calls `handlers.on_left_click`, queued through `post_to_ui`.
Result<std::unique_ptr<TrayIcon>> create_tray_icon(
    TrayHandlers handlers, std::function<void(std::function<void()>)> post_to_ui);

}  // namespace velkora::gtk
