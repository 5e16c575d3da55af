#pragma once
// Secrets for one run: the web shell's page token, the companion service's key.

#include <string>

namespace velkora {

// 32 random bytes from the system's secure source (libsodium), as 64 lowercase hex digits.
std::string random_token();

}  // namespace velkora
