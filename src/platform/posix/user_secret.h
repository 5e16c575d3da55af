#pragma once
// Secret fields (API keys, passwords) kept at rest only in a form that needs this user's own key:
// a random 32-byte key in $XDG_DATA_HOME/velkora/secret.key, readable by the user alone.

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace velkora::platform {

// Marks a protected value; what follows is base64 of nonce || ciphertext.
inline constexpr std::string_view protected_secret_prefix = "sodium:v1:";

// Where the key lives: $XDG_DATA_HOME/velkora/secret.key, or ~/.local/share/velkora/secret.key.
Result<std::filesystem::path> secret_key_path();

// Encrypts `plain` under the user's key (created on first use), bound to the field's name.
Result<std::string> protect_secret(std::string_view field, std::string_view plain);

// Reverses protect_secret(); a value without the prefix was saved before protection and is
// returned unchanged. Fails, naming the field, when the value cannot be decrypted here.
Result<std::string> unprotect_secret(std::string_view field, std::string_view stored);

}  // namespace velkora::platform
