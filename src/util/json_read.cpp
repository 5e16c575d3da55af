/*
 * Turns JSON text into checked values in two stages. parse() and parse_record() first run
 * check_bounds() over the raw text, then let the library build the tree. The typed readers then
 * take single values from that tree without converting between kinds, and word their failures with
 * describe(). The integer readers share integer_in(), which holds the range check.
 */
#include "util/json_read.h"

#include <algorithm>
#include <limits>
#include <set>

namespace velkora::json_read {
namespace {

// `min` must be zero or less and `max` must not be negative: the unsigned branch compares with
// `max` alone.
Result<std::int64_t> integer_in(const json& value, std::int64_t min, std::int64_t max,
                                std::string_view expected) {
  // Must come before the signed branch, since is_number_integer() is also true for unsigned values
  // and reading one above the signed maximum as int64 would turn it negative.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(max))
      return fail("invalid value: integer `" + std::to_string(n) + "`, expected " +
                  std::string(expected));
    return static_cast<std::int64_t>(n);
  }
  // Negative numbers arrive here: -1 read as uint16 falls below the minimum of 0 and is refused.
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < min || n > max)
      return fail("invalid value: integer `" + std::to_string(n) + "`, expected " +
                  std::string(expected));
    return n;
  }
  return fail("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

}  // namespace

// Scalars are shown with their value, while arrays and objects are named by kind alone, which
// keeps error texts short.
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case json::value_t::string:
      return "string " + value.dump();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

Result<std::int64_t> int64(const json& value) {
  return integer_in(value, std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max(), "a 64-bit signed integer");
}

Result<std::int32_t> int32(const json& value) {
  auto n = integer_in(value, std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(), "a 32-bit signed integer");
  if (!n) return n.take_error();
  // The range check above makes this narrowing lossless.
  return static_cast<std::int32_t>(*n);
}

Result<std::uint16_t> uint16(const json& value) {
  auto n = integer_in(value, 0, 65535, "an integer from 0 to 65535");
  if (!n) return n.take_error();
  return static_cast<std::uint16_t>(*n);
}

Result<std::string> string(const json& value) {
  if (!value.is_string()) return fail("invalid type: " + describe(value) + ", expected a string");
  return value.get<std::string>();
}

Result<bool> boolean(const json& value) {
  if (!value.is_boolean()) return fail("invalid type: " + describe(value) + ", expected a boolean");
  return value.get<bool>();
}

// Stops at the first bad element and names its zero-based index: [1, "a"] fails with "element 1:
// ...".
Result<std::vector<std::int64_t>> int64_array(const json& value) {
  if (!value.is_array())
    return fail("invalid type: " + describe(value) + ", expected an array of 64-bit integers");
  std::vector<std::int64_t> numbers;
  numbers.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto n = int64(value[i]);
    if (!n) return fail("element " + std::to_string(i) + ": " + n.error());
    numbers.push_back(*n);
  }
  return numbers;
}

Result<void> expect_object(const json& value, std::string_view what) {
  if (!value.is_object())
    return fail("invalid type: " + describe(value) + ", expected " + std::string(what));
  return {};
}

Result<void> check_bounds(std::string_view text) {
  std::size_t depth = 0;
  // Starts at one for the outermost value. Each opening bracket and each comma then adds one:
  // [1,2] gives 1 + 1 + 1 = 3, the array and its two elements. An empty array counts as 2, so the
  // count may run above the real number.
  std::size_t values = 1;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    // Brackets and commas inside a string are plain text. A backslash covers exactly the next
    // character, so an escaped quote does not end the string.
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        // Depth 256 is still accepted; the 257th open bracket fails.
        if (++depth > max_nesting)
          return fail("JSON nested deeper than " + std::to_string(max_nesting) + " levels");
        [[fallthrough]];
      case ',':
        if (++values > max_values)
          return fail("JSON with more than " + std::to_string(max_values) + " values");
        break;
      case ']':
      case '}':
        // Without the test, a stray close would wrap the unsigned depth to a huge number and the
        // next open bracket would bring it back to zero.
        if (depth > 0) --depth;  // an unbalanced close is the parser's to report
        break;
      default:
        break;
    }
  }
  return {};
}

Result<json> parse(std::string_view text) {
  // Checked before parsing, so an oversized text is refused before a tree is built for it.
  if (auto bounded = check_bounds(text); !bounded) return bounded.take_error();
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {  // also a number too large, e.g. 1e999
    return fail(e.what());
  }
}

Result<json> parse_record(std::string_view text, std::string_view what,
                          std::initializer_list<std::string_view> fields) {
  std::set<std::string, std::less<>> seen;
  std::string repeated;
  // Repeats have to be caught while parsing, because the finished object holds one value per key.
  // Depth 1 is the top-level object's own keys; nested keys come deeper and may reuse a name. Keys
  // not in `fields` may repeat too.
  auto note_fields = [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth == 1 && event == json::parse_event_t::key && repeated.empty()) {
      const auto& key = parsed.get_ref<const std::string&>();
      const bool known = std::find(fields.begin(), fields.end(), key) != fields.end();
      // insert() reports false for a key already seen: with "a" in `fields`, {"a":1,"a":2} sets
      // `repeated` at the second "a".
      if (known && !seen.insert(key).second) repeated = key;
    }
    // True tells the parser to keep what it has just read.
    return true;
  };
  if (auto bounded = check_bounds(text); !bounded) return bounded.take_error();
  json value;
  try {
    value = json::parse(text.begin(), text.end(), note_fields);
  } catch (const json::exception& e) {
    return fail(e.what());
  }
  if (!repeated.empty()) return fail("duplicate field `" + repeated + "`");
  if (auto object = expect_object(value, what); !object) return object.take_error();
  return value;
}

}  // namespace velkora::json_read
