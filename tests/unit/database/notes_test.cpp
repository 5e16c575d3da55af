/*
 * Checks how notes are stored, listed, changed and deleted, and how they are turned to and from
 * JSON. Most tests work through the fixture's database object and use direct SQL for what it
 * cannot do: filling the table quickly, setting times, planting rows of the wrong type or adding
 * triggers that make a write fail halfway. Several tests run a table of cases and empty the notes
 * table before each one, so that counts start afresh. The JSON tests at the end need no database.
 */
#include <algorithm>
#include <limits>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "database/db/database.h"
#include "database/db/notes.h"
#include "database/storage_fixture.h"

namespace velkora {
namespace {

using nlohmann::json;
using test::StorageTest;
using namespace std::string_literals;

// Keeps the order of the page, so comparing the result checks the sorting as well.
std::vector<std::int64_t> ids_of(const NotePage& page) {
  std::vector<std::int64_t> ids;
  for (const auto& note : page.data) ids.push_back(note.id);
  return ids;
}

class NotesTest : public StorageTest {
 protected:
  // On failure it records the error and returns -1, which no stored note has here, so the calling
  // test goes on and fails where it uses the id.
  std::int64_t add(const std::string& title) {
    auto id = db_->add_note({title, "content of " + title, "#ffffff"});
    EXPECT_TRUE(id.ok()) << id.error();
    return id.ok() ? *id : -1;
  }

  // Gives an empty Note when there is none, so that the comparisons after it fail without reading
  // a missing value.
  Note get(std::int64_t id) {
    auto note = db_->get_note(id);
    EXPECT_TRUE(note.ok() && note->has_value()) << "note " << id;
    return note.ok() && note->has_value() ? **note : Note{};
  }
};

TEST_F(NotesTest, AddedNoteReadsBackWithDefaults) {
  // The s suffix keeps the full length; a plain literal turned into a string would end at the zero
  // byte. Binding or reading the text without its length would lose the rest in the same way.
  const std::string content = "line\0after nul \xE2\x9C\x93"s;  // must survive whole
  auto id = db_->add_note({"Shopping", content, "#123456"});
  ASSERT_TRUE(id.ok()) << id.error();
  Note note = get(*id);
  EXPECT_EQ(note.id, *id);
  EXPECT_EQ(note.title, "Shopping");
  EXPECT_EQ(note.content, content);
  EXPECT_EQ(note.bg_color, "#123456");
  EXPECT_EQ(note.is_pinned, 0);
  EXPECT_EQ(note.created_at.size(), 19u) << note.created_at;  // "YYYY-MM-DD HH:MM:SS"
  // This holds across a change of second only if both times come from one reading of the clock.
  EXPECT_EQ(note.updated_at, note.created_at);
}

TEST_F(NotesTest, GetOfAMissingNoteIsNone) {
  // A missing note is a successful result without a value; an error is kept for a query that
  // fails.
  auto note = db_->get_note(42);
  ASSERT_TRUE(note.ok()) << note.error();
  EXPECT_FALSE(note->has_value());
}

TEST_F(NotesTest, EmptyTableGivesAnEmptyPage) {
  auto page = db_->list_notes(1, 10);
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_TRUE(page->data.empty());
  EXPECT_EQ(page->total, 0);
}

TEST_F(NotesTest, PagingCountsFromOneAndFollowsSqliteLimits) {
  // One row more than the page size of 1000, so page 2 has exactly one row and a limit that
  // wrongly capped the result would show.
  ASSERT_EQ(exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
                 "INSERT INTO notes (title, content) SELECT 'note ' || i, '' FROM n"),
            "");
  struct Case {
    std::int32_t page, limit;
    std::size_t rows;
  };
  // The offset is (page - 1) * limit: page 2 skips 1000 of 1001 rows and leaves 1, while page -5
  // with limit 10 gives -60, which SQLite treats as 0. In the last row an offset of 1 leaves 1000
  // rows.
  const Case cases[] = {
      {1, 1000, 1000},
      {2, 1000, 1},
      {3, 1000, 0},
      {0, 1000, 1000},  // offset -1000 is read as 0
      {-5, 10, 10},     // likewise
      {1, -1, 1001},    // a negative limit is no limit
      {1, 0, 0},
      // (-2^31 - 1) * (2^31 - 1) wraps in 32 bits to offset 1
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 1000},
  };
  for (const auto& c : cases) {
    auto page = db_->list_notes(c.page, c.limit);
    ASSERT_TRUE(page.ok()) << "page " << c.page << " limit " << c.limit << ": " << page.error();
    EXPECT_EQ(page->data.size(), c.rows) << "page " << c.page << " limit " << c.limit;
    // The total counts the whole table, whatever the page holds, even when it is empty.
    EXPECT_EQ(page->total, 1001) << "page " << c.page << " limit " << c.limit;
  }
  // Page 0 has to give the same rows as page 1, not just as many.
  auto zero = db_->list_notes(0, 7), one = db_->list_notes(1, 7);
  ASSERT_TRUE(zero.ok() && one.ok());
  EXPECT_EQ(ids_of(*zero), ids_of(*one));
}

TEST_F(NotesTest, PinnedComeFirstThenMostRecentlyUpdated) {
  for (int i = 1; i <= 5; ++i) add("n" + std::to_string(i));
  // The id becomes the last digit of the seconds, so note 3 gets 00:00:03. Notes added in a quick
  // loop would otherwise share one second and have no defined order.
  ASSERT_EQ(exec("UPDATE notes SET updated_at = '2024-01-01 00:00:0' || id;"
                 "UPDATE notes SET is_pinned = 1 WHERE id IN (2, 4)"),
            "");
  auto page = db_->list_notes(1, 10);
  ASSERT_TRUE(page.ok()) << page.error();
  // The pinned notes 4 and 2 come first, the newer one leading, then 5, 3 and 1.
  EXPECT_EQ(ids_of(*page), (std::vector<std::int64_t>{4, 2, 5, 3, 1}));
  auto second = db_->list_notes(2, 2);
  ASSERT_TRUE(second.ok()) << second.error();
  // Two rows a page: the first page takes the pinned 4 and 2, so the second starts with 5.
  EXPECT_EQ(ids_of(*second), (std::vector<std::int64_t>{5, 3}));
}

// SQLite columns accept values of other types, so such rows can exist: an INTEGER column keeps
// 'yes' and 1.5 as they are, NOT NULL lets a blob through, and is_pinned and created_at may be
// NULL. 1099511627776 is 2^40, which a cast to 32 bits would turn into a harmless-looking 0.
TEST_F(NotesTest, UnreadableRowsAreLeftOutButCounted) {
  struct Case {
    const char* what;
    const char* values;  // title, content, is_pinned, created_at
  };
  const Case cases[] = {
      {"is_pinned beyond 32 bits", "'t', 'c', 1099511627776, '2024-01-01 00:00:00'"},
      {"is_pinned text", "'t', 'c', 'yes', '2024-01-01 00:00:00'"},
      {"is_pinned real", "'t', 'c', 1.5, '2024-01-01 00:00:00'"},
      {"is_pinned null", "'t', 'c', NULL, '2024-01-01 00:00:00'"},
      {"title a blob", "X'6869', 'c', 0, '2024-01-01 00:00:00'"},
      {"title not UTF-8", "CAST(X'FF' AS TEXT), 'c', 0, '2024-01-01 00:00:00'"},
      {"created_at null", "'t', 'c', 0, NULL"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(exec("DELETE FROM notes"), "");
    const std::int64_t good = add("good");
    ASSERT_EQ(
        exec(std::string("INSERT INTO notes (title, content, is_pinned, created_at) VALUES (") +
             c.values + ")"),
        "")
        << c.what;
    // Inserted last, so the bad row has the highest id.
    const std::int64_t bad = query_int("SELECT MAX(id) FROM notes");

    auto page = db_->list_notes(1, 10);
    ASSERT_TRUE(page.ok()) << c.what << ": " << page.error();
    // One bad row must not fail the whole page. It is left out of the data, yet the total stays 2,
    // so a page can be shorter than its total suggests.
    EXPECT_EQ(ids_of(*page), std::vector<std::int64_t>{good}) << c.what;
    EXPECT_EQ(page->total, 2) << c.what;
    // Fetched alone, the bad row looks like a missing note and not like an error.
    auto note = db_->get_note(bad);
    ASSERT_TRUE(note.ok()) << c.what;
    EXPECT_FALSE(note->has_value()) << c.what;
  }
}

TEST_F(NotesTest, UpdateChangesOnlyTheGivenMembers) {
  struct Case {
    const char* changes;
    Note expected;  // id and times are not compared
    bool touches_updated_at;
  };
  // A null member means the same as an absent one: the third case keeps the title "old". An empty
  // change leaves updated_at alone too, so the note does not move up in the list.
  const Case cases[] = {
      {R"({"title": "new"})", {0, "new", "content of old", "#ffffff", 0, "", ""}, true},
      {R"({"content": "body", "is_pinned": 1})", {0, "old", "body", "#ffffff", 1, "", ""}, true},
      {R"({"bg_color": "#000", "title": null})",
       {0, "old", "content of old", "#000", 0, "", ""},
       true},
      {R"({})", {0, "old", "content of old", "#ffffff", 0, "", ""}, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(exec("DELETE FROM notes"), "");
    const std::int64_t id = add("old");
    // Set far back, because an update within the same second as the insert would leave a time that
    // looks untouched.
    ASSERT_EQ(exec("UPDATE notes SET updated_at = '2000-01-01 00:00:00'"), "");
    auto changes = note_update_from_json(json::parse(c.changes));
    ASSERT_TRUE(changes.ok()) << c.changes << ": " << changes.error();
    auto updated = db_->update_note(id, *changes);
    ASSERT_TRUE(updated.ok()) << c.changes << ": " << updated.error();
    Note note = get(id);
    EXPECT_EQ(note.title, c.expected.title) << c.changes;
    EXPECT_EQ(note.content, c.expected.content) << c.changes;
    EXPECT_EQ(note.bg_color, c.expected.bg_color) << c.changes;
    EXPECT_EQ(note.is_pinned, c.expected.is_pinned) << c.changes;
    EXPECT_EQ(note.updated_at != "2000-01-01 00:00:00", c.touches_updated_at) << c.changes;
  }
}

TEST_F(NotesTest, UpdateOfAMissingNoteChangesNothing) {
  const std::int64_t id = add("kept");
  // The members are title, content, colour and pin state, in that order; the empty braces leave a
  // member unchanged. An id that matches no row is a success, not an error.
  auto updated = db_->update_note(id + 100, NoteUpdate{std::string("other"), {}, {}, 1});
  ASSERT_TRUE(updated.ok()) << updated.error();
  EXPECT_EQ(get(id).title, "kept");
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM notes"), 1);
}

TEST_F(NotesTest, UpdateAppliesEveryMemberOrNone) {
  const std::int64_t id = add("old");
  // The trigger rejects only a change of content. If the title were written by a statement of its
  // own, that write would have gone through first and would have to be rolled back.
  ASSERT_EQ(exec("CREATE TRIGGER no_content BEFORE UPDATE OF content ON notes "
                 "WHEN NEW.content <> OLD.content "
                 "BEGIN SELECT RAISE(ABORT, 'content is frozen'); END"),
            "");
  auto updated = db_->update_note(
      id, NoteUpdate{std::string("new"), std::string("x"), std::string("#000"), {}});
  ASSERT_FALSE(updated.ok());
  // The text given to RAISE reaches the caller unchanged.
  EXPECT_EQ(updated.error(), "content is frozen");
  Note note = get(id);
  EXPECT_EQ(note.title, "old");
  EXPECT_EQ(note.content, "content of old");
  EXPECT_EQ(note.bg_color, "#ffffff");
}

TEST_F(NotesTest, DeleteOfAMissingNoteSucceeds) {
  add("kept");
  // Deleting is judged by the outcome: the note is not there afterwards, so a missing id is no
  // failure.
  auto deleted = db_->delete_note(12345);
  ASSERT_TRUE(deleted.ok()) << deleted.error();
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM notes"), 1);
}

TEST_F(NotesTest, BatchDeleteToleratesRepeatsAndMissingIds) {
  struct Case {
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> left;
  };
  const Case cases[] = {
      {{}, {1, 2, 3, 4, 5}},
      {{5, 5, 99999}, {1, 2, 3, 4}},
      {{1, 3}, {2, 4, 5}},
  };
  for (const auto& c : cases) {
    // Clearing sqlite_sequence restarts the ids at 1. Without it the second case would get notes 6
    // to 10 and the literal ids would match nothing.
    ASSERT_EQ(exec("DELETE FROM notes; DELETE FROM sqlite_sequence"), "");
    for (int i = 1; i <= 5; ++i) add("n" + std::to_string(i));
    auto deleted = db_->delete_notes(c.ids);
    ASSERT_TRUE(deleted.ok()) << c.ids.size() << " ids: " << deleted.error();
    // A limit of -1 fetches all rows.
    auto page = db_->list_notes(1, -1);
    ASSERT_TRUE(page.ok());
    auto left = ids_of(*page);
    // The list is ordered by update time, which these notes may share, so the ids are sorted
    // before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << c.ids.size() << " ids";
  }
}

TEST_F(NotesTest, BatchDeleteIsAllOrNothing) {
  for (int i = 1; i <= 4; ++i) add("n" + std::to_string(i));
  // Note 3 refuses to go. Note 1 comes before it in the batch, so its deletion must be undone when
  // the batch fails, and all four notes remain.
  ASSERT_EQ(exec("CREATE TRIGGER keep_three BEFORE DELETE ON notes WHEN old.id = 3 "
                 "BEGIN SELECT RAISE(ABORT, 'nope'); END"),
            "");
  auto deleted = db_->delete_notes({1, 3, 4});
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error(), "nope");
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM notes"), 4);

  // The failed batch left no transaction open: later work commits and other connections see it.
  auto next = db_->delete_notes({1, 2});
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM notes"), 2);
}

TEST_F(NotesTest, ConcurrentAddsGetDistinctIds) {
  constexpr int threads = 6, per_thread = 15;
  std::vector<std::vector<std::int64_t>> ids(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      // Each worker writes only to its own inner list, and the outer vector is never resized, so
      // no lock is needed here. t is captured by value because the loop goes on changing it while
      // the workers run.
      for (int i = 0; i < per_thread; ++i) {
        auto id = db_->add_note({"t" + std::to_string(t), "c", "#fff"});
        // A failure is noted as -1 and checked on the main thread after the join.
        ids[t].push_back(id.ok() ? *id : -1);
      }
    });
  for (auto& worker : workers) worker.join();
  std::set<std::int64_t> distinct;
  for (const auto& list : ids) distinct.insert(list.begin(), list.end());
  // A repeated id would make the set smaller than 6 * 15 = 90. The row count below checks that
  // each returned id also stands for a stored note.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(threads * per_thread));
  EXPECT_FALSE(distinct.contains(-1));
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM notes"), threads * per_thread);
}

// The members come out in this order and not sorted by key, which would put bg_color first.
TEST(NoteJson, NoteWritesMembersInOrder) {
  const Note note{7, "T", "C", "#abc", 1, "2024-01-01 00:00:00", "2024-01-02 00:00:00"};
  EXPECT_EQ(to_json(note).dump(),
            R"({"id":7,"title":"T","content":"C","bg_color":"#abc","is_pinned":1,)"
            R"("created_at":"2024-01-01 00:00:00","updated_at":"2024-01-02 00:00:00"})");
}

TEST(NoteJson, ReadersRefuseWhatIsNotANote) {
  struct Case {
    const char* input;
    const char* error;  // empty when the input is accepted
  };
  // A new note needs all three texts, so null is refused here, while an unknown key is ignored.
  const Case creates[] = {
      {R"({"title": "t", "content": "c", "bg_color": "#fff", "extra": 1})", ""},
      {R"({"content": "c", "bg_color": "#fff"})", "missing field `title`"},
      {R"({"title": "t", "content": 5, "bg_color": "#fff"})",
       "field `content`: invalid type: integer `5`, expected a string"},
      {R"({"title": "t", "content": "c", "bg_color": null})",
       "field `bg_color`: invalid type: null, expected a string"},
      {R"([])", "invalid type: an array, expected a note object"},
  };
  for (const auto& c : creates) {
    auto read = note_create_from_json(json::parse(c.input));
    EXPECT_EQ(read.ok() ? "" : read.error(), c.error) << c.input;
  }
  // In a change, null stands for "leave as it is", for the number too. 2147483648 is one past the
  // 32-bit range and is refused, not wrapped, and true is not taken for 1.
  const Case updates[] = {
      {R"({})", ""},
      {R"({"title": null, "is_pinned": null})", ""},
      {R"({"is_pinned": 2147483648})",
       "field `is_pinned`: invalid value: integer `2147483648`, expected a 32-bit signed integer"},
      {R"({"is_pinned": true})",
       "field `is_pinned`: invalid type: boolean `true`, expected a 32-bit signed integer"},
      {R"({"title": 1})", "field `title`: invalid type: integer `1`, expected a string"},
      {R"("x")", "invalid type: string \"x\", expected an object of note changes"},
  };
  for (const auto& c : updates) {
    auto read = note_update_from_json(json::parse(c.input));
    EXPECT_EQ(read.ok() ? "" : read.error(), c.error) << c.input;
  }
}

}  // namespace
}  // namespace velkora
