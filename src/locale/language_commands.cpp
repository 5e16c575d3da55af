/*
 * Wraps the language tag read from the environment in a JSON string.
 */
#include "locale/language_commands.h"

#include "locale/ui_language.h"

namespace velkora {

CommandResult get_language_command(const CommandContext& /*ctx*/) {
  return nlohmann::ordered_json(std::string(system_ui_language()));
}

}  // namespace velkora
