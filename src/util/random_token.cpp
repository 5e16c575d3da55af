#include "util/random_token.h"

#include <sodium.h>

#include <array>
#include <cstdlib>

namespace velkora {

std::string random_token() {
  if (sodium_init() < 0) std::abort();  // no randomness source: nothing safe can be done
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.pop_back();
  return hex;
}

}  // namespace velkora
