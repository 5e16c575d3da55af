/*
 * Finds an argument by key and words the error for a bad one, on behalf of CommandArgs::get.
 */
#include "command_args.h"

namespace velkora {

const nlohmann::json* CommandArgs::find(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  // A key that holds null still yields a pointer, so the reader judges the null instead of the key
  // counting as missing.
  return it == args_.end() ? nullptr : &*it;
}

std::string CommandArgs::invalid(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
         "`: " + std::string(reason);
}

}  // namespace velkora
