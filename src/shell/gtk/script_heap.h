#pragma once
// How much garbage the web processes' JavaScript heap lets pile up before collecting it.

namespace velkora::gtk {

// Each web process's JavaScriptCore collects new objects sooner than its defaults, so that the
// pages' memory stays close to what they hold. A value the user set is kept. Call before any
// thread starts, as for rasterise_on_drawing_thread().
void collect_script_garbage_sooner();

}  // namespace velkora::gtk
