#pragma once
// Note records as pages and storage see them, and their JSON forms. The note operations
// themselves are members of Database (database.h) and live in notes.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace velkora {

struct Note {
  std::int64_t id = 0;
  std::string title;
  std::string content;
  std::string bg_color;
  std::int32_t is_pinned = 0;
  std::string created_at;
  std::string updated_at;
};

// One page of notes and the number of notes stored in all.
struct NotePage {
  std::vector<Note> data;
  std::int64_t total = 0;
};

struct NoteCreate {
  std::string title;
  std::string content;
  std::string bg_color;
};

// The members to change; a member left empty keeps its stored value.
struct NoteUpdate {
  std::optional<std::string> title;
  std::optional<std::string> content;
  std::optional<std::string> bg_color;
  std::optional<std::int32_t> is_pinned;
};

// The note as an object with members id, title, content, bg_color, is_pinned, created_at,
// updated_at.
nlohmann::ordered_json to_json(const Note& note);

// The page as {"data": [notes…], "total": n}.
nlohmann::ordered_json to_json(const NotePage& page);

// Reads {title, content, bg_color}, all strings and all required.
Result<NoteCreate> note_create_from_json(const nlohmann::json& value);

// Reads the optional members title, content, bg_color (strings) and is_pinned (32-bit integer).
Result<NoteUpdate> note_update_from_json(const nlohmann::json& value);

}  // namespace velkora
