/*
 * Reads the arguments in one pass from left to right and stops at the first error. A repeated
 * option overwrites its earlier value.
 */
#include "app_options.h"

#include <charconv>

namespace velkora {
namespace {

// The whole text must be the number: "80a" leaves a rest, "" has no digits, and "70000" overflows
// a 16-bit port, so all three fail.
template <class Number>
bool parse_number(std::string_view text, Number& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first x, so "800x600x2" fails because "600x2" is not a number.
Result<Monitor> parse_monitor(std::string_view text) {
  auto x = text.find('x');
  int width = 0;
  int height = 0;
  if (x == std::string_view::npos || !parse_number(text.substr(0, x), width) ||
      !parse_number(text.substr(x + 1), height) || width <= 0 || height <= 0)
    return fail("--web-monitor takes WIDTHxHEIGHT in pixels, e.g. 1920x1080");
  return Monitor{width, height, 1.0};
}

}  // namespace

Result<AppOptions> parse_app_options(const std::vector<std::string>& args) {
  AppOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i past the value so that the loop does not read it as an option. The next argument is
    // taken whatever it looks like: "--web-port --web" fails as a bad port.
    auto value = [&]() -> Result<std::string> {
      if (i + 1 >= args.size()) return fail(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--web") {
      options.web = true;
    } else if (arg == "--wayland") {
      options.wayland = true;
    } else if (arg == "--web-port") {
      auto text = value();
      if (!text) return text.take_error();
      if (!parse_number(*text, options.web_port))
        return fail("--web-port takes a port from 0 to 65535");
      // A port implies the web shell; --web-monitor leaves that choice alone.
      options.web = true;
    } else if (arg == "--web-monitor") {
      auto text = value();
      if (!text) return text.take_error();
      auto monitor = parse_monitor(*text);
      if (!monitor) return monitor.take_error();
      options.web_monitor = *monitor;
    } else {
      return fail("Unknown option: " + arg);
    }
  }
  return options;
}

}  // namespace velkora
