/*
 * Checks that a token is 64 lowercase hex digits, four bits each, and differs between two calls.
 */
#include "util/random_token.h"

#include <gtest/gtest.h>

namespace velkora {
namespace {

TEST(RandomToken, IsFreshHexOf256Bits) {
  const std::string a = random_token();
  const std::string b = random_token();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
}

}  // namespace
}  // namespace velkora
