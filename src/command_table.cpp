/*
 * Holds the fixed list of page commands and looks entries up by name. The list is a compile-time
 * constant that is never changed, so it can be read from several threads without a lock, and
 * pointers and spans into it stay valid for the whole run. A dispatcher takes the found entry's
 * handler and thread from here, so a handler without a row cannot be reached by name.
 */
#include "command_table.h"

#include <algorithm>
#include <array>

#include "companion/conversation_commands.h"
#include "companion/http_commands.h"
#include "companion/link_commands.h"
#include "companion/memory_commands.h"
#include "companion/process_commands.h"
#include "companion/setup_check_commands.h"
#include "companion/voice_commands.h"
#include "database/note_commands.h"
#include "database/settings_commands.h"
#include "locale/language_commands.h"
#include "reminders/reminder_commands.h"
#include "windows/window_commands.h"

namespace velkora {
namespace {

// Shortens the rows below, nearly all of which run on the runtime.
constexpr CommandThread task = CommandThread::task;

// The size must be changed together with the rows. One row too many does not compile, but one too
// few leaves a slot with an empty name, the UI thread and a null handler, and a lookup of "" would
// return it. Whether a handler is plain or waiting is not written in the row: the function's own
// signature selects the variant's alternative. A row with a waiting handler should therefore say
// `task`, which is where it runs anyway.
constexpr std::array<Command, 53> commands{{
    {"get_notes", task, get_notes_command},
    {"get_note", task, get_note_command},
    {"add_note", task, add_note_command},
    {"update_note", task, update_note_command},
    {"delete_note", task, delete_note_command},
    {"batch_delete_notes", task, batch_delete_notes_command},
    {"get_startup_notice", task, get_startup_notice_command},
    {"list_reminders", task, list_reminders_command},
    {"add_reminder", task, add_reminder_command},
    {"update_reminder", task, update_reminder_command},
    {"cancel_reminder", task, cancel_reminder_command},
    {"get_settings", task, get_settings_command},
    {"save_settings", task, save_settings_command},
    {"update_settings", task, update_settings_command},
    {"delete_settings", task, delete_settings_command},
    {"set_setting", task, set_setting_command},
    {"sync_all_settings", task, sync_all_settings_command},
    {"chat", task, chat_command},
    {"get_memories", task, get_memories_command},
    {"add_memory", task, add_memory_command},
    {"update_memory", task, update_memory_command},
    {"delete_memory", task, delete_memory_command},
    {"forget_memories", task, forget_memories_command},
    {"export_memories", task, export_memories_command},
    {"get_memory_settings", task, get_memory_settings_command},
    {"set_memory_settings", task, set_memory_settings_command},
    {"get_voice_devices", task, get_voice_devices_command},
    {"get_voice_level", task, get_voice_level_command},
    {"test_voice_input", task, test_voice_input_command},
    {"get_conversation", task, get_conversation_command},
    {"clear_conversation", task, clear_conversation_command},
    {"start_python_backend", task, start_python_backend_command},
    {"stop_python_backend", task, stop_python_backend_command},
    {"get_backend_status", CommandThread::ui, get_backend_status_command},
    {"ws_connect", task, ws_connect_command},
    {"ws_send", task, ws_send_command},
    {"ws_send_tts_done", task, ws_send_tts_done_command},
    {"ws_is_connected", task, ws_is_connected_command},
    {"ws_subscribe", task, ws_subscribe_command},
    {"open_window", task, open_window_command},
    {"open_note_window", task, open_note_window_command},
    {"show_window", task, show_window_command},
    {"hide_window", task, hide_window_command},
    {"focus_window", task, focus_window_command},
    {"close_window", task, close_window_command},
    {"toggle_window", task, toggle_window_command},
    {"set_input_region", task, set_input_region_command},
    {"set_keyboard_wanted", task, set_keyboard_wanted_command},
    {"get_language", CommandThread::ui, get_language_command},
    {"list_ai_models", task, list_ai_models_command},
    {"test_ai", task, test_ai_command},
    {"check_voice", task, check_voice_command},
    {"preview_voice", task, preview_voice_command},
}};

}  // namespace

// The span refers to the static array itself, so nothing is copied and callers may keep it.
std::span<const Command> command_table() { return commands; }

// Scans the rows in order and returns the first match, so a second row with the same name would
// never be reached. The comparison is exact: "chat" is found, "Chat" is not.
const Command* find_command(std::string_view name) {
  auto it = std::find_if(commands.begin(), commands.end(),
                         [name](const Command& command) { return command.name == name; });
  // Callers may keep this pointer past the call, as a posted task does, because the array is never
  // moved or freed.
  return it == commands.end() ? nullptr : &*it;
}

}  // namespace velkora
