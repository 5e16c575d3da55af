/*
 * Runs the assistant's tools by name against the storage fixture and checks both the text they
 * return and what they leave in the database. The fixture looks a tool up in the table, wraps the
 * JSON arguments and calls its handler, turning success and failure alike into one string to
 * compare. Rows stay from one call to the next within a test, so the literal ids depend on the
 * order of the calls. The last test needs no fixture: it covers the messages that carry tool calls
 * in and results out.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <boost/asio/thread_pool.hpp>

#include "app_state.h"
#include "assistant_tools/tool_calls.h"
#include "database/storage_fixture.h"
#include "no_shell.h"
#include "reminders/reminder_time.h"

namespace velkora {
namespace {

using nlohmann::json;

class ToolCallsTest : public test::StorageTest {
 protected:
  // The base set-up comes first because AppState is built from db_, which belongs to the base
  // fixture.
  void SetUp() override {
    StorageTest::SetUp();
    app_ = std::make_unique<AppState>(AppState{shell_, pool_, db_});
  }

  // The tool's result as JSON text, or "error: " and its text.
  std::string call(const std::string& name, const json& args) {
    // A local copy, so the iterator found below stays valid until the handler has returned.
    const auto tools = tool_table();
    auto tool =
        std::find_if(tools.begin(), tools.end(), [&](const Tool& t) { return t.name == name; });
    // This text lacks the "error: " prefix, so a mistyped tool name fails the bad-argument cases
    // instead of passing for a refused call.
    if (tool == tools.end()) return "no tool " + name;
    const CommandArgs decoded(tool->name, args);
    const std::string caller = "companion";
    auto result = tool->handler(CommandContext{*app_, decoded, caller});
    return result.ok() ? result->dump() : "error: " + result.error();
  }

  // Puts both tables in one line, such as "1 notes, before, 0 reminders", to be compared before
  // and after a call. On an empty table group_concat gives NULL, hence the fallback. Titles and
  // reminder texts are not part of it, so a change to those alone would not show.
  std::string stored() const {
    return std::to_string(query_int("SELECT COUNT(*) FROM notes")) + " notes, " +
           query_text("SELECT group_concat(content, '|') FROM notes").value_or("") + ", " +
           std::to_string(query_int("SELECT COUNT(*) FROM reminders")) + " reminders";
  }

  // Declared before app_, so the shell and the pool outlive the AppState built from them.
  test::NoShell shell_;
  boost::asio::thread_pool pool_{1};
  std::unique_ptr<AppState> app_;
};

TEST_F(ToolCallsTest, NoteToolsStoreExactlyWhatWasAskedAndTellThePages) {
  EXPECT_EQ(call("create_note", {{"title", "Lin 推荐的书"}, {"content", "《三体》\n第二行"}}),
            R"({"note_id":1})");
  // The tool puts a line break between the old content and the added text, which is why the note
  // ends up with three lines.
  EXPECT_EQ(call("append_to_note", {{"note_id", 1}, {"text", "《活着》"}}), R"({"note_id":1})");
  EXPECT_EQ(call("create_note", {{"title", ""}, {"content", "x"}}), R"({"note_id":2})");
  auto note = db_->get_note(1);
  ASSERT_TRUE(note.ok() && note->has_value());
  EXPECT_EQ((*note)->title, "Lin 推荐的书");
  EXPECT_EQ((*note)->content, "《三体》\n第二行\n《活着》");
  EXPECT_EQ(db_->get_note(2)->value().title, "无标题便签");
  // The word searched for came in through the append, so the search has to see the current
  // content. Note 2 holds only "x" and must not match.
  const json found = json::parse(call("search_notes", {{"query", "活着"}}));
  ASSERT_EQ(found["notes"].size(), 1u) << found;
  EXPECT_EQ(found["notes"][0]["id"], 1);
  // One event for each of the three writes; the search adds none.
  EXPECT_EQ(shell_.emitted(),
            (std::vector<std::string>{"notes-changed", "notes-changed", "notes-changed"}));
}

// Length limits are probed one past the edge: 201 against 200, 20001 against 20000 and 1001
// against 1000. Arguments that are an array or null count as having no members, so they report a
// missing value.
TEST_F(ToolCallsTest, BadArgumentsGetAnErrorAndStoreNothing) {
  // Note 1 has to exist, so that the append cases naming it fail for their arguments and not for a
  // missing note.
  ASSERT_EQ(call("create_note", {{"title", "t"}, {"content", "before"}}), R"({"note_id":1})");
  const std::string before = stored();
  // An hour ahead, so that the cases using it cannot be refused for lying in the past.
  const std::string later = local_text(unix_now() + 3600);
  const struct {
    const char* tool;
    json args;
    const char* error;  // a part of the error text
  } cases[] = {
      {"create_note", {{"content", "c"}}, "`title` for command `create_note`: missing value"},
      {"create_note",
       {{"title", "t"}, {"content", 5}},
       "`content` for command `create_note`: invalid type"},
      {"create_note", {{"title", std::string(201, 't')}, {"content", ""}}, "expected at most 200"},
      {"create_note",
       {{"title", "t"}, {"content", std::string(20'001, 'c')}},
       "expected at most 20000"},
      {"create_note", json::array({"t", "c"}), "missing value"},
      {"append_to_note", {{"note_id", 99}, {"text", "x"}}, "没有 id 为 99 的便签"},
      {"append_to_note",
       {{"note_id", "1"}, {"text", "x"}},
       "`note_id` for command `append_to_note`: invalid type"},
      {"append_to_note", {{"note_id", 1.5}, {"text", "x"}}, "invalid type: floating point"},
      {"append_to_note", {{"note_id", 1}}, "`text` for command `append_to_note`: missing value"},
      {"search_notes", {{"query", ""}}, "empty"},
      {"set_reminder", {{"when", "2001-01-01T09:00"}, {"text", "x"}}, "提醒时间已经过去"},
      {"set_reminder", {{"when", "明天六点"}, {"text", "x"}}, "is not an ISO 8601 time"},
      {"set_reminder",
       {{"when", later}, {"text", std::string(1001, 'x')}},
       "expected at most 1000"},
      {"set_reminder", {{"when", later}}, "`text` for command `set_reminder`: missing value"},
      {"cancel_reminder", {{"reminder_id", 7}}, "没有 id 为 7 的待提醒事项"},
      {"cancel_reminder", {}, "`reminder_id` for command `cancel_reminder`: missing value"},
  };
  for (const auto& c : cases) {
    const std::string result = call(c.tool, c.args);
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.tool << " " << c.args.dump() << ": " << result;
    EXPECT_NE(result.find(c.error), std::string::npos)
        << c.tool << " " << c.args.dump() << ": " << result;
    EXPECT_EQ(stored(), before) << c.tool << " " << c.args.dump();
  }
}

TEST_F(ToolCallsTest, RemindersAreSetListedAndCancelled) {
  // The same text goes in and must come back as due_local, so the conversion to a stored time and
  // back may not shift it.
  const std::string when = local_text(unix_now() + 3600);
  const json set = json::parse(call("set_reminder", {{"when", when}, {"text", "给妈妈打电话"}}));
  EXPECT_EQ(set["reminder_id"], 1) << set;
  EXPECT_EQ(set["due_local"], when) << set;
  const json listed = json::parse(call("list_reminders", json::object()));
  ASSERT_EQ(listed["reminders"].size(), 1u) << listed;
  EXPECT_EQ(listed["reminders"][0]["text"], "给妈妈打电话");
  EXPECT_EQ(call("cancel_reminder", {{"reminder_id", 1}}),
            R"({"reminder_id":1,"status":"cancelled"})");
  EXPECT_EQ(call("list_reminders", json::object()), R"({"reminders":[]})");
}

TEST(ToolCallMessages, AreReadAndAnsweredInTheLinkFormat) {
  auto call = parse_tool_call(
      R"({"type":"tool_call","id":"c1","name":"search_notes","args":{"query":"x"}})");
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call->id, "c1");
  EXPECT_EQ(call->name, "search_notes");
  EXPECT_EQ(call->args, (json{{"query", "x"}}));
  // The first lacks an id, the second has an array as its id, and the third gives the id twice,
  // which an ordinary JSON parse would accept.
  for (const char* text : {R"({"type":"tool_call","name":"x"})", R"({"type":"tool_call","id":[1]})",
                           R"({"type":"tool_call","id":1,"id":2})"}) {
    EXPECT_FALSE(parse_tool_call(text).ok()) << text;
  }
  // The id keeps its JSON type, here a number, and the keys of the result are sorted even though
  // they were given as b, a.
  EXPECT_EQ(tool_result_message(7, nlohmann::ordered_json{{"b", 1}, {"a", 2}}).dump(),
            R"({"id":7,"ok":{"a":2,"b":1},"type":"tool_result"})");
  EXPECT_EQ(tool_result_message("c1", fail("bad")).dump(),
            R"({"error":"bad","id":"c1","type":"tool_result"})");
}

}  // namespace
}  // namespace velkora
