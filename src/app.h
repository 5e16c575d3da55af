#pragma once

namespace velkora {

// Builds and runs the application; returns the process exit code when it ends.
int run(int argc, char** argv);

}  // namespace velkora
