#pragma once
// Files a page hands out (e.g. an export) are saved where the user picks in a save dialog,
// parented to the window whose page started the download.

#include <webkit2/webkit2.h>

namespace velkora::gtk {

void save_downloads_by_asking(WebKitWebContext* context);

}  // namespace velkora::gtk
