/*
 * Makes one blocking D-Bus call to the session's notification service through GLib. The
 * connection, reply and errors are held by smart pointers whose deleters call the matching GLib
 * release function, so early returns release them too.
 */
#include "platform/desktop_notification.h"

#include <gio/gio.h>

#include <memory>

namespace velkora::platform {
namespace {

// Bounds the Notify call only; getting the bus connection before it takes no timeout.
constexpr int call_timeout_ms = 3000;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};

std::string message_of(GError* error) { return error && error->message ? error->message : "?"; }

}  // namespace

Result<void> show_desktop_notification(const std::string& title, const std::string& body) {
  GError* raw_error = nullptr;
  std::unique_ptr<GDBusConnection, ObjectUnref> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (!bus) return fail("no session bus: " + message_of(error.get()));

  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  GVariant* arguments = g_variant_new("(susssasa{sv}i)", "Velkora", 0u, "", title.c_str(),
                                      body.c_str(), nullptr, nullptr, -1);
  // GLib requires the error slot to be null on entry to a call.
  raw_error = nullptr;
  std::unique_ptr<GVariant, VariantUnref> reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "Notify", arguments, G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &raw_error));
  error.reset(raw_error);
  if (!reply) return fail("no notification service: " + message_of(error.get()));
  return {};
}

}  // namespace velkora::platform
