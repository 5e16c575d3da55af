#pragma once
// Processes this one does not hold as its children: what they run, and ending them.

#include <chrono>
#include <string>
#include <vector>

#include "util/result.h"

namespace velkora::platform {

// The command line process `pid` runs, one argument per element (the program first). Fails when
// no such process runs (or it is a zombie, whose command line is empty).
Result<std::vector<std::string>> process_arguments(int pid);

// Sends SIGKILL to the process group `pid` leads, or to `pid` alone when it leads none, and waits
// up to `patience` until it is gone. Fails with the system's reason, or when it outlives the wait.
Result<void> end_process(int pid, std::chrono::milliseconds patience);

}  // namespace velkora::platform
