// The notes store under load: one page of 1,000 notes out of 1,001, and adding a note, on a
// database file in a temporary directory.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "database/db/database.h"
#include "temp_dir.h"

namespace {

using velkora::Database;
using velkora::NoteCreate;
using velkora::test::TempDir;

// A note of the size a sticky note usually has.
NoteCreate sample_note(int n) {
  return NoteCreate{"Note " + std::to_string(n),
                    "Buy milk, eggs and bread; call the dentist about Thursday; water the plants. "
                    "Remember the meeting notes for the quarterly review (item " +
                        std::to_string(n) + ").",
                    "#fff9e6"};
}

// A database holding `count` notes, or none (with the reason in `error`).
std::shared_ptr<Database> database_with_notes(const TempDir& dir, int count, std::string& error) {
  if (dir.path().empty()) {
    error = "cannot create a temporary directory";
    return nullptr;
  }
  auto db = Database::open(dir.path() / "velkora.db");
  if (!db) {
    error = db.error();
    return nullptr;
  }
  for (int n = 0; n < count; ++n) {
    if (auto added = (*db)->add_note(sample_note(n)); !added) {
      error = added.error();
      return nullptr;
    }
  }
  return *db;
}

constexpr int stored_notes = 1001;
constexpr int page_size = 1000;

// Database::list_notes(1, 1000): the query, reading the rows, and the count.
void BM_ListNotes_1000of1001(benchmark::State& state) {
  TempDir dir;
  std::string error;
  auto db = database_with_notes(dir, stored_notes, error);
  if (!db) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    auto page = db->list_notes(1, page_size);
    if (!page || page->data.size() != page_size || page->total != stored_notes)
      return state.SkipWithError("list_notes did not give 1000 of 1001 notes");
    benchmark::DoNotOptimize(page);
  }
  state.SetItemsProcessed(state.iterations() * page_size);
}
BENCHMARK(BM_ListNotes_1000of1001)->Unit(benchmark::kMillisecond);

// The same page made into the JSON text the bridge sends: list_notes plus conversion and dump.
void BM_ListNotes_1000of1001_AsBridgeText(benchmark::State& state) {
  TempDir dir;
  std::string error;
  auto db = database_with_notes(dir, stored_notes, error);
  if (!db) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    auto page = db->list_notes(1, page_size);
    if (!page) return state.SkipWithError(page.error().c_str());
    nlohmann::ordered_json answer;
    answer["id"] = 1;
    answer["ok"] = velkora::to_json(*page);
    std::string text = answer.dump();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * page_size);
}
BENCHMARK(BM_ListNotes_1000of1001_AsBridgeText)->Unit(benchmark::kMillisecond);

// Database::add_note: one insert, committed on its own, into a growing table.
void BM_AddNote(benchmark::State& state) {
  TempDir dir;
  std::string error;
  auto db = database_with_notes(dir, 0, error);
  if (!db) return state.SkipWithError(error.c_str());
  int n = 0;
  for (auto _ : state) {
    auto id = db->add_note(sample_note(n++));
    if (!id) return state.SkipWithError(id.error().c_str());
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_AddNote)->Unit(benchmark::kMicrosecond);

}  // namespace
