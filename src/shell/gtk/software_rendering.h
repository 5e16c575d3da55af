#pragma once
// How the desktop shell's web views draw on a machine without a GPU, where Mesa's llvmpipe
// rasterises WebGL on the CPU.

namespace velkora::gtk {

// True when the machine shows a GPU render node (/dev/dri/renderD*).
bool gpu_present();

// Without a GPU, llvmpipe in each web process rasterises on the thread that draws instead of
// waking a thread per core for every frame. A value the user set is kept. Call before any
// thread starts: the web processes inherit the environment, and setenv races with readers.
void rasterise_on_drawing_thread();

}  // namespace velkora::gtk
