#include "shell/gtk/script_heap.h"

#include <cstdlib>

namespace velkora::gtk {

void collect_script_garbage_sooner() {
  // JavaScriptCore sizes a web process's heap for a browser: answering a chat with speech every
  // 10 s, the character's page let some 56 MiB of new objects pile up between collections two to
  // three minutes apart, and the web process's memory swung by 30-60 MiB. A floor of 8 MiB (32 by
  // default) brings the pile to about 32 MiB; a collection of it takes a few milliseconds.
  setenv("JSC_largeHeapSize", "8388608", /*overwrite=*/0);
}

}  // namespace velkora::gtk
