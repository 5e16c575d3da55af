#pragma once
// Strict readers from JSON values to native types. Each failure says what was found and what
// was expected, so callers can name the key or field in front of it.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace velkora::json_read {

using nlohmann::json;

// Integers must be written without fraction or exponent: 5.0 and 5e0 are refused.
Result<std::int64_t> int64(const json& value);
Result<std::int32_t> int32(const json& value);
Result<std::uint16_t> uint16(const json& value);
Result<std::string> string(const json& value);
Result<bool> boolean(const json& value);
Result<std::vector<std::int64_t>> int64_array(const json& value);

// A reader of strings of at most `max_bytes` bytes (of UTF-8), for texts that reach the store
// from a source that may write without end (the model).
inline auto string_up_to(std::size_t max_bytes) {
  return [max_bytes](const json& value) -> Result<std::string> {
    auto text = string(value);
    if (text && text->size() > max_bytes)
      return fail("a text of " + std::to_string(text->size()) + " bytes, expected at most " +
                  std::to_string(max_bytes));
    return text;
  };
}

// Reads member `key` of `object` with `reader`; a missing member is "missing field `key`",
// a wrong one "field `key`: <reason>".
template <class Reader>
auto field(const json& object, std::string_view key, Reader reader) -> decltype(reader(object)) {
  auto it = object.find(key);
  if (it == object.end()) return fail("missing field `" + std::string(key) + "`");
  auto read = reader(*it);
  if (!read) return fail("field `" + std::string(key) + "`: " + read.error());
  return read;
}

// Like field(), but a missing member or null is "not given".
template <class Reader>
auto optional_field(const json& object, std::string_view key, Reader reader)
    -> Result<std::optional<typename decltype(reader(object))::value_type>> {
  using Value = typename decltype(reader(object))::value_type;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<Value>{};
  auto read = reader(*it);
  if (!read) return fail("field `" + std::string(key) + "`: " + read.error());
  return std::optional<Value>(std::move(read).value());
}

// Short description of a JSON value for error texts, e.g. string "5", floating point `5.0`.
std::string describe(const json& value);

// Fails unless `value` is an object; `what` names the expected record.
Result<void> expect_object(const json& value, std::string_view what);

// The deepest nesting of arrays and objects taken from pages, the service or the database. Far
// above any record's, far below what would exhaust the stack of code that walks a value.
inline constexpr std::size_t max_nesting = 256;
// The most values in one text. Each value costs tens of bytes once parsed, however few it takes
// as text ("1,"); this keeps a parsed message within a small multiple of its text.
inline constexpr std::size_t max_values = 100'000;

// Fails when arrays and objects in `text` nest deeper than max_nesting, or it holds more than
// max_values values. Reads the text once without building anything, so a hostile message costs
// no more than its own size.
Result<void> check_bounds(std::string_view text);

// Parses `text` as one JSON value; fails with the parser's reason or when it is out of bounds.
Result<json> parse(std::string_view text);

// Parses `text` as the JSON object of record `what`. Fails as parse() does, when the value is not
// an object, or when one of `fields` is given twice at its top level (a record's field
// has one value; a later one must not silently replace it).
Result<json> parse_record(std::string_view text, std::string_view what,
                          std::initializer_list<std::string_view> fields);

}  // namespace velkora::json_read
