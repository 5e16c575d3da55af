/*
 * Fetches the embedded icon and delivers it as PNG bytes, as a decoded pixbuf or as a file. The
 * last two both start from app_icon_png, so a missing or damaged icon gives them the same error.
 */
#include "shell/gtk/app_icon.h"

#include <fstream>

#include "shell/assets.h"

namespace velkora::gtk {
namespace {
constexpr const char* icon_asset = "icons/logo.png";
}

Result<std::string> app_icon_png() {
  const EmbeddedAsset* asset = find_asset(icon_asset);
  if (!asset)
    return fail(std::string("The application icon ") + icon_asset + " is missing from the build");
  return inflate_asset(*asset);
}

Result<GdkPixbuf*> load_app_icon() {
  auto png = app_icon_png();
  if (!png) return png.take_error();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  // The loader finishes decoding in close, so an error may show only there. A failed write has
  // already closed the loader.
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()),
                                            png->size(), &error) &&
                    gdk_pixbuf_loader_close(loader, &error);
  if (!read) {
    std::string reason = error ? error->message : "unknown reason";
    if (error) g_error_free(error);
    g_object_unref(loader);
    return fail("The application icon cannot be read: " + reason);
  }
  // The loader owns its pixbuf, so a reference is added before the loader goes.
  GdkPixbuf* pixbuf = GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
  g_object_unref(loader);
  return pixbuf;
}

Result<void> write_app_icon(const std::filesystem::path& path) {
  auto png = app_icon_png();
  if (!png) return png.take_error();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(png->data(), static_cast<std::streamsize>(png->size()));
  file.close();
  // Tested after close(), which flushes what is still buffered; a failed open or write shows here
  // too.
  if (!file) return fail("Cannot write the tray icon to " + path.string());
  return {};
}

}  // namespace velkora::gtk
