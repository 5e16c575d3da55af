#pragma once
// Decodes one command's arguments by key. Every failure names the argument key and the command,
// e.g. "invalid args `id` for command `get_note`: invalid type: string "5", expected ...".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json_read.h"
#include "util/result.h"

namespace velkora {

class CommandArgs {
 public:
  // `args` must outlive this object; a non-object `args` makes every key missing.
  CommandArgs(std::string_view command, const nlohmann::json& args)
      : command_(command), args_(args) {}

  Result<std::int64_t> int64(std::string_view key) const { return get(key, json_read::int64); }
  Result<std::int32_t> int32(std::string_view key) const { return get(key, json_read::int32); }
  Result<std::uint16_t> uint16(std::string_view key) const { return get(key, json_read::uint16); }
  Result<std::string> string(std::string_view key) const { return get(key, json_read::string); }
  Result<std::vector<std::int64_t>> int64_array(std::string_view key) const {
    return get(key, json_read::int64_array);
  }
  // Any JSON value, null included; only a missing key fails.
  Result<nlohmann::json> any(std::string_view key) const {
    return get(key, [](const nlohmann::json& v) -> Result<nlohmann::json> { return v; });
  }

  // Decodes the value under `key` with `reader` (a function from json to Result<T>).
  template <class Reader>
  auto get(std::string_view key, Reader reader) const -> decltype(reader(nlohmann::json())) {
    const nlohmann::json* value = find(key);
    if (!value) return fail(invalid(key, "missing value"));
    auto read = reader(*value);
    if (!read) return fail(invalid(key, read.error()));
    return read;
  }

  std::string_view command() const { return command_; }

 private:
  const nlohmann::json* find(std::string_view key) const;
  std::string invalid(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  const nlohmann::json& args_;
};

}  // namespace velkora
