/*
 * Checks which texts are read as a 16-bit port number and which give no value at all.
 */
#include "companion/companion_endpoint.h"

#include <gtest/gtest.h>

namespace velkora {
namespace {

TEST(ParsePortVariable, AcceptsDecimalPortsWithAnOptionalPlus) {
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"9000", 9000}, {"+9000", 9000}, {"0", 0}, {"65535", 65535}, {"009000", 9000},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(parse_port_variable(text), port) << text;
}

TEST(ParsePortVariable, RefusesAnythingElse) {
  // 65536 is one past the range, and the twenty-digit number overflows even 64 bits, so it must
  // not wrap into range. "-0" is refused for its sign, although its value would fit.
  for (const char* text : {"", "+", "9000 ", " 9000", "70000", "65536", "-1", "-0", "++9000", "9e3",
                           "0x10", "9000a", "99999999999999999999"})
    EXPECT_EQ(parse_port_variable(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace velkora
