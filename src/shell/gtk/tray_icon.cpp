#include "shell/gtk/tray_icon.h"

#include <libayatana-appindicator/app-indicator.h>

#include <array>
#include <string>

#include "platform/single_instance.h"
#include "shell/gtk/app_icon.h"
#include "shell/gtk/layer_surface.h"

namespace velkora::gtk {
namespace {

constexpr const char* indicator_id = "velkora";
constexpr const char* icon_name = "com.hollenby.velkora-tray";
constexpr const char* item_path =
    "/org/ayatana/NotificationItem/velkora";  // the library's path for the id
constexpr const char* item_interface = "org.kde.StatusNotifierItem";

// Without a tray host the library falls back to a GtkStatusIcon, which exists on X11 only: on a
// Wayland display it is a broken widget that GTK complains about and that shows nothing. There the
// tray icon is left to a StatusNotifier host, or is absent.
void keep_off_status_icon_on_wayland() {
  if (!on_wayland()) return;
  auto* indicator_class = static_cast<AppIndicatorClass*>(g_type_class_ref(APP_INDICATOR_TYPE));
  indicator_class->fallback = nullptr;
  g_type_class_unref(indicator_class);  // the type's class lives as long as the process
}

struct Entry {
  const char* id;
  const char* text;
};
constexpr std::array<Entry, 3> entries{
    {{"toggle", "显示/隐藏"}, {"setting", "设置"}, {"quit", "退出"}}};

class IndicatorTray final : public TrayIcon {
 public:
  IndicatorTray(TrayHandlers handlers, std::function<void(std::function<void()>)> post_to_ui)
      : handlers_(std::move(handlers)), post_to_ui_(std::move(post_to_ui)) {}

  ~IndicatorTray() override {
    // A filter call already under way on the bus thread can only queue UI work, and that no
    // longer runs once the loop has ended, before the tray goes.
    if (bus_) {
      g_dbus_connection_remove_filter(bus_, filter_id_);
      g_object_unref(bus_);
    }
    if (indicator_) g_object_unref(indicator_);
  }

  Result<void> build() {
    auto dir = platform::runtime_dir();
    if (!dir) return dir.take_error();
    auto written = write_app_icon(*dir / (std::string(icon_name) + ".png"));
    if (!written) return written;

    GtkWidget* menu = gtk_menu_new();
    for (const Entry& entry : entries) {
      GtkWidget* item = gtk_menu_item_new_with_label(entry.text);
      g_object_set_data(G_OBJECT(item), "velkora-entry", const_cast<char*>(entry.id));
      g_signal_connect(item, "activate", G_CALLBACK(on_entry), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);

    keep_off_status_icon_on_wayland();
    // The library's fallback looks for the icon directory in the default icon theme's search path
    // and, when it is missing, reads past the end of that list (a crash, now and then). Present,
    // it is found before the end.
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), dir->c_str());
    indicator_ = app_indicator_new_with_path(
        indicator_id, icon_name, APP_INDICATOR_CATEGORY_APPLICATION_STATUS, dir->c_str());
    if (!indicator_) return fail("Cannot create the tray icon");
    // StatusNotifier has no tooltip of its own here; hosts show the title in its place.
    app_indicator_set_title(indicator_, "Velkora");
    app_indicator_set_menu(indicator_, GTK_MENU(menu));
    watch_activation();
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    return {};
  }

 private:
  static void on_entry(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<IndicatorTray*>(data);
    self->handlers_.on_menu(
        static_cast<const char*>(g_object_get_data(G_OBJECT(item), "velkora-entry")));
  }

  // A tray host reports a click on the icon by calling Activate (the primary click, where the
  // host does not open the menu instead) or SecondaryActivate / XAyatanaSecondaryActivate (the
  // middle click) on the item. The indicator library offers no hook for them, so the application
  // watches for them on its bus connection. Without a session bus there is no tray to click.
  void watch_activation() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus_) return;
    filter_id_ = g_dbus_connection_add_filter(bus_, on_bus_message, this, nullptr);
  }

  // Runs on the bus's own thread: only looks, and hands the click to the UI thread.
  static GDBusMessage* on_bus_message(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                      gpointer data) {
    auto* self = static_cast<IndicatorTray*>(data);
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
        g_strcmp0(g_dbus_message_get_path(message), item_path) == 0 &&
        g_strcmp0(g_dbus_message_get_interface(message), item_interface) == 0) {
      const char* member = g_dbus_message_get_member(message);
      if (g_strcmp0(member, "Activate") == 0 || g_strcmp0(member, "SecondaryActivate") == 0 ||
          g_strcmp0(member, "XAyatanaSecondaryActivate") == 0)
        self->post_to_ui_([self] { self->handlers_.on_left_click(); });
    }
    return message;
  }

  TrayHandlers handlers_;
  std::function<void(std::function<void()>)> post_to_ui_;
  AppIndicator* indicator_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  guint filter_id_ = 0;
};

}  // namespace

Result<std::unique_ptr<TrayIcon>> create_tray_icon(
    TrayHandlers handlers, std::function<void(std::function<void()>)> post_to_ui) {
  auto tray = std::make_unique<IndicatorTray>(std::move(handlers), std::move(post_to_ui));
  auto built = tray->build();
  if (!built) return built.take_error();
  return std::unique_ptr<TrayIcon>(std::move(tray));
}

}  // namespace velkora::gtk
