/*
 * Reads and sets RLIMIT_NOFILE, which holds for the whole process. Raising the soft limit as far
 * as the hard one needs no privilege.
 */
#include "platform/descriptor_limit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace velkora::platform {

Result<std::uint64_t> raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return fail(std::string("Cannot read the open-file limit: ") + std::strerror(errno));
  if (limit.rlim_cur == limit.rlim_max) return std::uint64_t{limit.rlim_cur};
  // Kept for the error message, because the next line overwrites the soft limit: with 1024 soft
  // and 4096 hard, a failure reports 1024.
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
    return fail("Cannot raise the open-file limit from " + std::to_string(before) + ": " +
                std::strerror(errno));
  return std::uint64_t{limit.rlim_cur};
}

std::uint64_t descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;  // the usual default
  return limit.rlim_cur;
}

}  // namespace velkora::platform
