#include "shell/gtk/software_rendering.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velkora::gtk {

bool gpu_present() {
  static const bool present = [] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
      if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
  }();
  return present;
}

void rasterise_on_drawing_thread() {
  // The character's frames are small: one thread draws one in a few milliseconds, while waking
  // llvmpipe's pool (a thread per core) for each of them cost a third of the web process's CPU on
  // a 15-core machine. "0" keeps all rasterising on the calling thread.
  if (!gpu_present()) setenv("LP_NUM_THREADS", "0", /*overwrite=*/0);
}

}  // namespace velkora::gtk
