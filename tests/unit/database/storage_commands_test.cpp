#include <gtest/gtest.h>
#include <boost/asio/thread_pool.hpp>

#include "app_state.h"
#include "command_table.h"
#include "database/db/settings_store.h"
#include "database/note_commands.h"
#include "database/settings_commands.h"
#include "database/storage_fixture.h"
#include "no_shell.h"

namespace velkora {
namespace {

using nlohmann::json;
using test::StorageTest;

using test::NoShell;

class StorageCommandsTest : public StorageTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because it opens the `db_` that goes into the state on the
    // next line.
    StorageTest::SetUp();
    app_ = std::make_unique<AppState>(AppState{shell_, pool_, db_});
  }

  // Runs `handler` as command `name` with `args`; the result as JSON text (member order kept), or
  // "error: " and its text.
  std::string call(CommandHandler handler, const char* name, const json& args) {
    // The command's name is passed along with the arguments because argument errors quote it, as
    // in "for command `add_note`".
    CommandArgs decoded(name, args);
    const std::string label = "main";
    auto result = handler(CommandContext{*app_, decoded, label});
    return result.ok() ? result->dump() : "error: " + result.error();
  }

  NoShell shell_;
  boost::asio::thread_pool pool_{1};
  // Declared after the shell and the pool so that it is destroyed before them; a thread pool
  // cannot be copied, so the state can only refer to it.
  std::unique_ptr<AppState> app_;
};

// The name must match the handler by hand: it does not choose the handler, it only appears in
// messages. A null `result` marks a call whose output is checked separately.
struct Call {
  CommandHandler handler;
  const char* name;
  const char* args;
  const char* result;  // JSON text, or "error: " and the message
};

TEST_F(StorageCommandsTest, NoteCommandsWorkInSequence) {
  ASSERT_TRUE(db_->add_note({"first", "one", "#fff"}).ok());
  // Fixed times make the first note's full JSON predictable.
  ASSERT_EQ(exec("UPDATE notes SET created_at = '2024-01-01 00:00:00', updated_at = '2024-01-01 "
                 "00:00:00'"),
            "");
  // Ids follow from the order: the note added above is 1, so id 2 is null until `add_note` creates
  // it. Pinning note 2 then brings it to the front of the page. The batch [1, 1, 77] shows that a
  // repeated id and an unknown one are both accepted, leaving just note 2 for the single delete.
  const std::vector<Call> calls = {
      {get_note_command, "get_note", R"({"id": 1})",
       R"({"id":1,"title":"first","content":"one","bg_color":"#fff","is_pinned":0,)"
       R"("created_at":"2024-01-01 00:00:00","updated_at":"2024-01-01 00:00:00"})"},
      {get_note_command, "get_note", R"({"id": 2})", "null"},
      {add_note_command, "add_note",
       R"({"note": {"title": "second", "content": "two", "bg_color": "#000"}})", "2"},
      {update_note_command, "update_note", R"({"id": 2, "note": {"is_pinned": 1}})", "null"},
      {get_notes_command, "get_notes", R"({"page": 1, "limit": 1})", nullptr},
      {batch_delete_notes_command, "batch_delete_notes", R"({"ids": [1, 1, 77]})", "null"},
      {delete_note_command, "delete_note", R"({"id": 2})", "null"},
      {get_notes_command, "get_notes", R"({"page": 1, "limit": 10})", R"({"data":[],"total":0})"},
  };
  for (const auto& c : calls) {
    const std::string result = call(c.handler, c.name, json::parse(c.args));
    if (!c.result) {  // the pinned note comes first; its times are the clock's
      const json page = json::parse(result);
      // The total counts all notes, not those on the page: it is 2 although the limit of 1 returns
      // a single note.
      EXPECT_EQ(page["total"], 2) << result;
      ASSERT_EQ(page["data"].size(), 1u) << result;
      EXPECT_EQ(page["data"][0]["id"], 2) << result;
      EXPECT_EQ(page["data"][0]["is_pinned"], 1) << result;
      continue;
    }
    EXPECT_EQ(result, c.result) << c.name << " " << c.args;
  }
}

TEST_F(StorageCommandsTest, NoteCommandsNameTheFaultyArgument) {
  // Arguments are checked one at a time and the first fault is reported: with a text id and a note
  // of 5, only `id` is named. The limit 4294967296 is 2^32, which would become 0 if cut to 32
  // bits, so it has to be refused. List elements are counted from 0, so "2" in [1, "2"] is element
  // 1.
  const std::vector<Call> calls = {
      {add_note_command, "add_note", R"({"note": {"content": "c", "bg_color": "#fff"}})",
       "error: invalid args `note` for command `add_note`: missing field `title`"},
      {update_note_command, "update_note", R"({"id": "1", "note": 5})",
       "error: invalid args `id` for command `update_note`: invalid type: string \"1\", expected a "
       "64-bit signed "
       "integer"},
      {update_note_command, "update_note", R"({"id": 1})",
       "error: invalid args `note` for command `update_note`: missing value"},
      {get_notes_command, "get_notes", R"({"page": 1, "limit": 4294967296})",
       "error: invalid args `limit` for command `get_notes`: invalid value: integer `4294967296`, "
       "expected a 32-bit "
       "signed integer"},
      {batch_delete_notes_command, "batch_delete_notes", R"({"ids": [1, "2"]})",
       "error: invalid args `ids` for command `batch_delete_notes`: element 1: invalid type: "
       "string \"2\", expected "
       "a 64-bit signed integer"},
  };
  for (const auto& c : calls)
    EXPECT_EQ(call(c.handler, c.name, json::parse(c.args)), c.result) << c.name << " " << c.args;
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM notes"), 0);
}

TEST_F(StorageCommandsTest, SettingsCommandsRoundTripPlainValues) {
  // Saving returns the new row's id, while updating returns null and also works when no row exists
  // yet. The ids 12345 and 3 match no row, yet the calls succeed: the key alone picks the record.
  // The unknown member "extra" is gone when the record is read back.
  const std::vector<Call> calls = {
      {get_settings_command, "get_settings", R"({"key": "ai_settings"})", "null"},
      {save_settings_command, "save_settings",
       R"({"key": "ai_settings", "settings": {"platform": "p", "model": "m", "base_url": "u",)"
       R"( "api_key": "sk-1", "system_prompt": "s", "extra": true}})",
       "1"},
      {get_settings_command, "get_settings", R"({"key": "ai_settings"})",
       R"({"platform":"p","model":"m","base_url":"u","api_key":"sk-1","system_prompt":"s"})"},
      {update_settings_command, "update_settings",
       R"({"key": "backend_settings", "settings": {"port": 9000}, "id": 12345})", "null"},
      {get_settings_command, "get_settings", R"({"key": "backend_settings"})", R"({"port":9000})"},
      {delete_settings_command, "delete_settings", R"({"key": "backend_settings", "id": 3})",
       "null"},
      {get_settings_command, "get_settings", R"({"key": "backend_settings"})", "null"},
  };
  for (const auto& c : calls)
    EXPECT_EQ(call(c.handler, c.name, json::parse(c.args)), c.result) << c.name << " " << c.args;
}

TEST_F(StorageCommandsTest, SettingsCommandsRefuseWithoutWriting) {
  // The key is judged before the settings: "chat_settings" with the value 5 gives the unknown type
  // error, not a complaint about 5. An `id` must be present and an integer even though its value
  // does not select the row.
  const std::vector<Call> calls = {
      {get_settings_command, "get_settings", R"({"key": "chat_settings"})",
       "error: Unknown settings type"},
      {save_settings_command, "save_settings", R"({"key": "chat_settings", "settings": 5})",
       "error: Unknown settings type"},
      {update_settings_command, "update_settings", R"({"key": "nope", "settings": {}, "id": 1})",
       "error: Unknown settings type"},
      {delete_settings_command, "delete_settings", R"({"key": "nope", "id": 1})",
       "error: Unknown settings type"},
      {save_settings_command, "save_settings",
       R"({"key": "backend_settings", "settings": {"port": 70000}})",
       "error: field `port`: invalid value: integer `70000`, expected an integer from 0 to 65535"},
      {save_settings_command, "save_settings", R"({"key": "backend_settings"})",
       "error: invalid args `settings` for command `save_settings`: missing value"},
      {update_settings_command, "update_settings",
       R"({"key": "backend_settings", "settings": {"port": 1}})",
       "error: invalid args `id` for command `update_settings`: missing value"},
      {update_settings_command, "update_settings",
       R"({"key": "backend_settings", "settings": {"port": 1}, "id": 1.5})",
       "error: invalid args `id` for command `update_settings`: invalid type: floating point "
       "`1.5`, expected a "
       "64-bit signed integer"},
      {delete_settings_command, "delete_settings", R"({"key": "backend_settings"})",
       "error: invalid args `id` for command `delete_settings`: missing value"},
      {save_settings_command, "save_settings", R"({"settings": {"port": 1}})",
       "error: invalid args `key` for command `save_settings`: missing value"},
  };
  for (const auto& c : calls)
    EXPECT_EQ(call(c.handler, c.name, json::parse(c.args)), c.result) << c.name << " " << c.args;
  // Counting the rows catches a handler that writes first and reports the error afterwards.
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM settings"), 0);
}

TEST_F(StorageCommandsTest, CommandsFailCleanlyWithoutADatabase) {
  // Empties the state's database after set-up; handlers must test for it before use and answer
  // with an error instead of dereferencing null.
  app_->database.reset();
  EXPECT_EQ(call(get_note_command, "get_note", json{{"id", 1}}), "error: The database is not open");
  EXPECT_EQ(call(get_settings_command, "get_settings", json{{"key", "ai_settings"}}),
            "error: The database is not open");
}

}  // namespace
}  // namespace velkora
