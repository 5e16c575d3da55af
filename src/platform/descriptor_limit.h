#pragma once
// The process's limit on open files: every connection, page and log takes one.

#include <cstdint>

#include "util/result.h"

namespace velkora::platform {

// Raises the soft limit on open files to the hard limit; returns the limit now in force.
Result<std::uint64_t> raise_descriptor_limit();

// The soft limit on open files now in force.
std::uint64_t descriptor_limit();

}  // namespace velkora::platform
