/*
 * Drives the reminder and note calls of a real database opened by the fixture and checks the rows
 * that come back. Reminders go in through a small helper that hands back ids, so the tests compare
 * id lists instead of whole records. Times are plain "YYYY-MM-DD HH:MM:SS" text, and the expected
 * results hang on their order. One test closes and reopens the store to see a dropped table
 * return.
 */
#include <gtest/gtest.h>

#include "database/db/database.h"
#include "database/storage_fixture.h"

namespace velkora {
namespace {

using test::StorageTest;

class RemindersTest : public StorageTest {
 protected:
  // Gives -1 when the insert fails; EXPECT does not stop the test, so later checks run with an id
  // that matches no row.
  std::int64_t add(const std::string& text, const std::string& due_at) {
    auto id = db_->add_reminder({text, due_at, "Asia/Shanghai"});
    EXPECT_TRUE(id.ok()) << id.error();
    return id.ok() ? *id : -1;
  }

  std::vector<std::int64_t> listed(bool pending_only) {
    auto reminders = db_->list_reminders(100, pending_only);
    EXPECT_TRUE(reminders.ok()) << reminders.error();
    std::vector<std::int64_t> ids;
    if (reminders.ok())
      for (const auto& reminder : *reminders) ids.push_back(reminder.id);
    return ids;
  }
};

TEST_F(RemindersTest, PendingListSoonestFirstThenFinishedLatestFirst) {
  const auto later = add("later", "2030-01-02 00:00:00");
  const auto sooner = add("sooner", "2030-01-01 00:00:00");
  const auto fired = add("fired", "2020-01-01 00:00:00");
  const auto cancelled = add("cancelled", "2021-01-01 00:00:00");
  ASSERT_TRUE(db_->mark_reminder_done(fired, true).ok());
  ASSERT_TRUE(db_->cancel_reminder(cancelled).ok());
  // Pending rows rise by due time (1 January 2030, then 2 January), and finished ones follow in
  // falling order: 2021 before 2020.
  EXPECT_EQ(listed(false), (std::vector<std::int64_t>{sooner, later, cancelled, fired}));
  EXPECT_EQ(listed(true), (std::vector<std::int64_t>{sooner, later}));

  auto done = db_->get_reminder(fired);
  ASSERT_TRUE(done.ok() && done->has_value());
  EXPECT_EQ((*done)->status, "done");
  EXPECT_TRUE((*done)->late);
  EXPECT_TRUE((*done)->fired_at.has_value());
  EXPECT_EQ((*done)->time_zone, "Asia/Shanghai");
}

TEST_F(RemindersTest, OnlyPendingRemindersChangeFireOrCancel) {
  const auto id = add("tea", "2030-01-01 00:00:00");
  // Two layers are read here: `*` opens the Result, and the bool inside tells whether a pending
  // row was changed.
  EXPECT_TRUE(*db_->update_reminder(id, {"green tea", std::nullopt, std::nullopt}));
  EXPECT_TRUE(*db_->mark_reminder_done(id, false));
  EXPECT_FALSE(*db_->mark_reminder_done(id, false)) << "fires once";
  EXPECT_FALSE(*db_->cancel_reminder(id));
  EXPECT_FALSE(*db_->update_reminder(id, {"black tea", std::nullopt, std::nullopt}));
  EXPECT_FALSE(*db_->cancel_reminder(999));
  auto reminder = db_->get_reminder(id);
  ASSERT_TRUE(reminder.ok() && reminder->has_value());
  EXPECT_EQ((*reminder)->text, "green tea");
  EXPECT_EQ((*reminder)->status, "done");
  EXPECT_FALSE((*reminder)->late);
}

TEST_F(RemindersTest, DueAndNextComeFromPendingOnes) {
  add("past", "2020-01-01 00:00:00");
  const auto cancelled = add("cancelled", "2019-01-01 00:00:00");
  add("future", "2030-01-01 00:00:00");
  ASSERT_TRUE(db_->cancel_reminder(cancelled).ok());
  // The cutoff lies between 2020 and 2030, so only "past" is due. The cancelled one is older still
  // and would come first if status were ignored.
  auto due = db_->due_reminders("2025-01-01 00:00:00");
  ASSERT_TRUE(due.ok());
  ASSERT_EQ(due->size(), 1u);
  EXPECT_EQ(due->front().text, "past");
  EXPECT_EQ(**db_->next_reminder_due(), "2020-01-01 00:00:00");
}

TEST_F(RemindersTest, AnExistingStoreGainsTheTableAndKeepsItsNotes) {
  ASSERT_TRUE(db_->add_note({"kept", "text", "#fff"}).ok());
  // The store is closed before its table is dropped, and reopening has to create the table again.
  db_.reset();
  ASSERT_EQ(exec("DROP TABLE reminders"), "");
  reopen();
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM notes"), 1);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM reminders"), 0);
  EXPECT_EQ(add("new", "2030-01-01 00:00:00"), 1);
}

TEST_F(RemindersTest, NotesAreAppendedToAndSearched) {
  const auto empty = *db_->add_note({"Books", "", "#fff"});
  const auto full = *db_->add_note({"Shopping", "milk", "#fff"});
  EXPECT_TRUE(*db_->append_to_note(empty, "Dune"));
  EXPECT_TRUE(*db_->append_to_note(full, "100% eggs"));
  EXPECT_FALSE(*db_->append_to_note(999, "nothing"));
  EXPECT_EQ(db_->get_note(empty)->value().content, "Dune");
  EXPECT_EQ(db_->get_note(full)->value().content, "milk\n100% eggs");

  // "%" and "_" are plain characters here: as wildcards they would match both notes, yet "%" finds
  // just "100% eggs" and "_" finds nothing. Letter case is ignored.
  const struct {
    const char* query;
    std::vector<std::int64_t> found;
  } cases[] = {{"dune", {empty}}, {"SHOP", {full}}, {"%", {full}}, {"_", {}}, {"o", {full, empty}}};
  for (const auto& c : cases) {
    auto notes = db_->search_notes(c.query, 10);
    ASSERT_TRUE(notes.ok()) << c.query;
    std::vector<std::int64_t> ids;
    for (const auto& note : *notes) ids.push_back(note.id);
    EXPECT_EQ(ids, c.found) << c.query;
  }
}

}  // namespace
}  // namespace velkora
