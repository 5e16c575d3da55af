#pragma once
// One running copy per user and application id. The first launch holds the guard; a later launch
// hands its arguments to the holder and ends.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace velkora::platform {

class SingleInstanceGuard;

// Called in the running copy, on the guard's own thread, with a later launch's arguments.
using SecondLaunchHandler = std::function<void(std::vector<std::string> args)>;

struct InstanceClaim {
  // Set when this process is the one running copy; it keeps the guard while it lives.
  std::unique_ptr<SingleInstanceGuard> guard;
  // When another copy already runs: true once it has been told of this launch.
  bool handed_over = false;
};

// The directory for the guard: $XDG_RUNTIME_DIR, else a private per-user directory under /tmp.
Result<std::filesystem::path> runtime_dir();

// Claims the guard for `app_id`. When another copy holds it, passes `args` to it instead.
Result<InstanceClaim> claim_single_instance(std::string_view app_id,
                                            const std::vector<std::string>& args,
                                            SecondLaunchHandler on_second_launch);

class SingleInstanceGuard {
 public:
  virtual ~SingleInstanceGuard() = default;
};

}  // namespace velkora::platform
