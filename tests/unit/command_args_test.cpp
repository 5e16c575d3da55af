/*
 * Checks how command arguments are read from JSON and which commands the table holds. A reader is
 * built from a command name and a JSON value, then asked for one key at a time as a given type; a
 * refusal is an error result, not an exception or a default. The integer tests sit at the edges of
 * each width, where a careless conversion would hand a command a different number. The table test
 * fixes the set of names and the thread on which each command runs.
 */
#include "command_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "command_table.h"

namespace velkora {
namespace {

using nlohmann::json;

// The value is compared only for accepted input; refused rows carry 0 as a filler.
struct Int64Case {
  const char* args;
  bool accepted;
  std::int64_t value;
};

TEST(CommandArgs, Int64AcceptsOnlyWholeIntegersInRange) {
  // 9223372036854775808 is one past INT64_MAX; the parser can still hold it as an unsigned number,
  // so a plain conversion would turn it negative. 5.0 and 5e0 are whole in value but parsed as
  // floating point, so they are refused by how they are written. The last two rows have no key to
  // find, one in an empty object and one in an array.
  const Int64Case cases[] = {
      {R"({"id": 5})", true, 5},
      {R"({"id": -1})", true, -1},
      {R"({"id": 9223372036854775807})", true, INT64_MAX},
      {R"({"id": -9223372036854775808})", true, INT64_MIN},
      {R"({"id": 9223372036854775808})", false, 0},
      {R"({"id": 5.0})", false, 0},
      {R"({"id": 5e0})", false, 0},
      {R"({"id": "5"})", false, 0},
      {R"({"id": null})", false, 0},
      {R"({"id": true})", false, 0},
      {R"({"id": [5]})", false, 0},
      {R"({})", false, 0},
      {R"([])", false, 0},
  };
  for (const auto& c : cases) {
    const json args = json::parse(c.args);
    auto id = CommandArgs("get_note", args).int64("id");
    EXPECT_EQ(id.ok(), c.accepted) << c.args;
    if (!c.accepted) {
      // Stops here on a wrong success, because error() below may only be read from a failed
      // result.
      ASSERT_FALSE(id.ok()) << c.args;
      EXPECT_EQ(id.error().rfind("invalid args `id` for command `get_note`: ", 0), 0u)
          << c.args << " → " << id.error();
    } else if (id) {
      EXPECT_EQ(*id, c.value) << c.args;
    }
  }
}

// A plain cast would turn 70000 into 4464 and -1 into 65535, both believable ports, and 2147483648
// into INT32_MIN. The values that just fit, 65535 and -2147483648, have to pass.
TEST(CommandArgs, NarrowIntegersRefuseValuesOutsideTheirRange) {
  const json args = json::parse(
      R"({"port": 70000, "ok_port": 65535, "neg": -1, "page": 2147483648, "limit": -2147483648})");
  const CommandArgs decoded("start_python_backend", args);
  EXPECT_FALSE(decoded.uint16("port").ok());
  EXPECT_EQ(*decoded.uint16("ok_port"), 65535);
  EXPECT_FALSE(decoded.uint16("neg").ok());
  EXPECT_FALSE(decoded.int32("page").ok());
  EXPECT_EQ(*decoded.int32("limit"), INT32_MIN);
}

TEST(CommandArgs, ArraysAndStringsAreStrict) {
  const json args = json::parse(
      R"({"ids": [1, 2, 3], "bad_ids": [1, "2"], "float_ids": [1.5], "key": "ai", "num": 1})");
  const CommandArgs decoded("batch_delete_notes", args);
  EXPECT_EQ(*decoded.int64_array("ids"), (std::vector<std::int64_t>{1, 2, 3}));
  // One bad element refuses the whole array; the valid 1 before it is not returned as a partial
  // result. A batch delete must not run on half a list.
  EXPECT_FALSE(decoded.int64_array("bad_ids").ok());
  EXPECT_FALSE(decoded.int64_array("float_ids").ok());
  EXPECT_EQ(*decoded.string("key"), "ai");
  EXPECT_FALSE(decoded.string("num").ok());
  // Even the reader without a fixed type needs the key to be there, and its error names the key.
  auto missing = decoded.any("data");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("`data`"), std::string::npos);
}

// A command added to the table, removed or renamed has to be changed here too. The list has no
// repeats, so equal sizes together with a successful lookup of each name rule out both an extra
// entry and a duplicate.
TEST(CommandTable, HasEveryCommandOnceAndMatchesNamesExactly) {
  const char* names[] = {"get_notes",
                         "get_note",
                         "add_note",
                         "update_note",
                         "delete_note",
                         "batch_delete_notes",
                         "get_startup_notice",
                         "list_reminders",
                         "add_reminder",
                         "update_reminder",
                         "cancel_reminder",
                         "get_settings",
                         "save_settings",
                         "update_settings",
                         "delete_settings",
                         "set_setting",
                         "sync_all_settings",
                         "chat",
                         "get_memories",
                         "add_memory",
                         "update_memory",
                         "delete_memory",
                         "forget_memories",
                         "export_memories",
                         "get_memory_settings",
                         "set_memory_settings",
                         "get_voice_devices",
                         "get_voice_level",
                         "test_voice_input",
                         "get_conversation",
                         "clear_conversation",
                         "start_python_backend",
                         "stop_python_backend",
                         "get_backend_status",
                         "ws_connect",
                         "ws_send",
                         "ws_send_tts_done",
                         "ws_is_connected",
                         "ws_subscribe",
                         "open_window",
                         "open_note_window",
                         "show_window",
                         "hide_window",
                         "focus_window",
                         "close_window",
                         "toggle_window",
                         "set_input_region",
                         "set_keyboard_wanted",
                         "get_language",
                         "list_ai_models",
                         "test_ai",
                         "check_voice",
                         "preview_voice"};
  EXPECT_EQ(command_table().size(), std::size(names));
  for (const char* name : names) {
    const Command* command = find_command(name);
    ASSERT_NE(command, nullptr) << name;
    // Two commands are expected on the ui thread and the others on a task thread. The string_view
    // makes this a comparison of text; comparing the bare pointers would compare addresses.
    EXPECT_EQ(command->thread, std::string_view(name) == "get_backend_status" ||
                                       std::string_view(name) == "get_language"
                                   ? CommandThread::ui
                                   : CommandThread::task)
        << name;
  }
  // Lookup neither folds case nor trims: one trailing space is enough to miss.
  for (const char* near_miss : {"Get_Notes", "GET_NOTE", "get_notes ", "", "window:close"})
    EXPECT_EQ(find_command(near_miss), nullptr) << near_miss;
}

}  // namespace
}  // namespace velkora
